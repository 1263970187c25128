// Interior kernels for AVX2: four doubles per vector.  Compiled with -mavx2
// but without -mfma, so no fused multiply-add can appear.
#include "../cpu/vector_levels.h"

#include "kernels/expand.h"
#include "kernels/reduce.h"
#include "kernels/separable.h"

namespace mexconv {
namespace {

// The AVX2 vectors (cpu/vector_levels.h) with the kernels' shapes for them.
struct avx2_vec : simd::avx2 {
  static constexpr int block = 4;
  static constexpr int rows = 2;
  // Vectors per strip of the step-1 reduce with a five-row kernel: five
  // rows of accumulators, the input vectors, a tap and a product in the
  // sixteen registers.
  static constexpr int strip_vectors = 2;
  // The kernels of a pyramid level (steps 2, 5 x 5: reduce_pair_sweep.h,
  // expand_pair_rows.h), measured faster here than the general step-2 code.
  static constexpr bool pyramid_kernels = true;
};

} // namespace

void reduce_block_avx2(const reduce_block &b) { reduce_block_fast<avx2_vec>(b); }
void expand_block_avx2(const expand_block &b) { expand_block_fast<avx2_vec>(b); }
void row_dots_avx2(const row_dots_block &b) { row_dots_fast<avx2_vec>(b); }
void weighted_rows_avx2(const weighted_rows_block &b) { weighted_rows_fast<avx2_vec>(b); }
void row_adds_avx2(const row_adds_block &b) { row_adds_fast<avx2_vec>(b); }

} // namespace mexconv
