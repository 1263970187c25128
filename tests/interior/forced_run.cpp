#include "forced_run.h"

namespace mexconv_test {
const mexconv::block_kernels *forced_kernels = &mexconv::block_kernels_by_level[0];
} // namespace mexconv_test

namespace mexconv {

const block_kernels &best_kernels() { return *mexconv_test::forced_kernels; }
void reduce_block_run(const reduce_block &b) { mexconv_test::forced_kernels->reduce(b); }
void expand_block_run(const expand_block &b) { mexconv_test::forced_kernels->expand(b); }

} // namespace mexconv
