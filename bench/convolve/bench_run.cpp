// The benchmark's own choice of interior kernels: the level it is measuring,
// set before each case.  (The library proper asks the CPU on every call.)
#include "bench_run.h"

namespace convolve_bench {
const mexconv::block_kernels *current_kernels = &mexconv::block_kernels_by_level[0];
}

namespace mexconv {

const block_kernels &best_kernels() { return *convolve_bench::current_kernels; }
void reduce_block_run(const reduce_block &b) { convolve_bench::current_kernels->reduce(b); }
void expand_block_run(const expand_block &b) { convolve_bench::current_kernels->expand(b); }

} // namespace mexconv
