// The library's own choice of kernels for a block: the small rule,
// then the kernels of the best level, asked for once per runner.  Kept in a
// file of its own so that a test or a benchmark can link the library with a
// choice of its own in place of this one.
#include "interior_runner.h"

namespace mexconv {

const block_kernels &kernels_for_block(double taps, double call_taps,
                                       const block_kernels *&asked) {
  if (runs_scalar(taps, call_taps)) return block_kernels_by_level[(int)simd_level::scalar];
  if (asked == nullptr) asked = &block_kernels_by_level[(int)level_for(read_cpu_features())];
  return *asked;
}

} // namespace mexconv
