#pragma once

#include "interior.h"

namespace convolve_bench {
// The kernels that the benchmark's interior blocks run on (all but the
// small ones, which run on the scalar kernel as in the library).
extern const mexconv::block_kernels *current_kernels;
}
