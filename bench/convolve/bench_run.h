#pragma once

#include "interior.h"

namespace convolve_bench {
// The kernels that reduce_block_run / expand_block_run use in the benchmark.
extern const mexconv::block_kernels *current_kernels;
}
