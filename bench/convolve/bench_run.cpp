// The benchmark's own choice of interior kernels: the level it is measuring,
// set before each case.  (The library proper asks the CPU once per call.)
#include "bench_run.h"

#include "interior_runner.h"

namespace convolve_bench {
const mexconv::block_kernels *current_kernels = &mexconv::block_kernels_by_level[0];
}

namespace mexconv {

// The library's own small rule, then the level measured.
const block_kernels &kernels_for_block(double taps, double call_taps, const block_kernels *&) {
  if (runs_scalar(taps, call_taps)) return block_kernels_by_level[(int)simd_level::scalar];
  return *convolve_bench::current_kernels;
}

} // namespace mexconv
