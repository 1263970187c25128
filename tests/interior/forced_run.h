// The walk tests' own choice of interior kernels: the library is linked with
// forced_run.cpp in place of interior_run.cpp, so that a test can run the
// whole operations with the kernels of one level.
#pragma once

#include <string>

#include "../../cpu/cpu_features.h"
#include "interior.h"

namespace mexconv_test {
// The kernels that every interior block runs on.
extern const mexconv::block_kernels *forced_kernels;

inline std::string level_name(mexconv::simd_level l) {
  return mexconv::block_kernels_by_level[(int)l].name;
}

// Forces the level for the test, or returns false on a CPU that lacks it
// (the test then skips).
inline bool force_level(mexconv::simd_level l) {
  if (!mexconv::level_available(l)) return false;
  forced_kernels = &mexconv::block_kernels_by_level[(int)l];
  return true;
}
} // namespace mexconv_test
