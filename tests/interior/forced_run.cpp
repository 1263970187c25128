#include "forced_run.h"

#include "interior_runner.h"

namespace mexconv_test {
const mexconv::block_kernels *forced_kernels = &mexconv::block_kernels_by_level[0];
} // namespace mexconv_test

namespace mexconv {

// Every block, small or not, on the forced kernels.
const block_kernels &kernels_for_block(double, double, const block_kernels *&) {
  return *mexconv_test::forced_kernels;
}

} // namespace mexconv
