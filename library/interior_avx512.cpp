// Interior kernels for AVX-512F: eight doubles per vector.  Compiled with
// -mavx512f -mavx512vl; -ffp-contract=off keeps every multiply and add separate.
#include "../cpu/vector_levels.h"

#include "kernels/expand.h"
#include "kernels/reduce.h"
#include "kernels/separable.h"

namespace mexconv {
namespace {

// The AVX-512 vectors (cpu/vector_levels.h) with the kernels' shapes for
// them.
struct avx512_vec : simd::avx512 {
  static constexpr int block = 4;
  static constexpr int rows = 4;
  // Vectors per strip of the step-1 reduce with a five-row kernel: five
  // rows of accumulators, the input vectors and a tap in the registers.
  static constexpr int strip_vectors = 4;
  // The kernels of a pyramid level (steps 2, 5 x 5: reduce_pair_sweep.h,
  // expand_pair_rows.h).
  static constexpr bool pyramid_kernels = true;
};

} // namespace

void reduce_block_avx512(const reduce_block &b) { reduce_block_fast<avx512_vec>(b); }
void expand_block_avx512(const expand_block &b) { expand_block_fast<avx512_vec>(b); }
void row_dots_avx512(const row_dots_block &b) { row_dots_fast<avx512_vec>(b); }
void weighted_rows_avx512(const weighted_rows_block &b) { weighted_rows_fast<avx512_vec>(b); }
void row_adds_avx512(const row_adds_block &b) { row_adds_fast<avx512_vec>(b); }

} // namespace mexconv
