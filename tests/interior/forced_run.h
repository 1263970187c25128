// The walk tests' own choice of interior kernels: the library is linked with
// forced_run.cpp in place of interior_run.cpp, so that a test can run the
// whole operations with the kernels of one level.
#pragma once

#include "interior.h"

namespace mexconv_test {
// The kernels that every interior block runs on.
extern const mexconv::block_kernels *forced_kernels;
} // namespace mexconv_test
