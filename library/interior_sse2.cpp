// Interior kernels for SSE2 (every x86-64 CPU): two doubles per vector.
#include "../cpu/vector_levels.h"

#include "kernels/expand.h"
#include "kernels/reduce.h"
#include "kernels/separable.h"

namespace mexconv {
namespace {

// The SSE2 vectors (cpu/vector_levels.h) with the kernels' shapes for them.
struct sse2_vec : simd::sse2 {
  static constexpr int block = 4;
  static constexpr int rows = 2;
};

} // namespace

void reduce_block_sse2(const reduce_block &b) { reduce_block_fast<sse2_vec>(b); }
void expand_block_sse2(const expand_block &b) { expand_block_fast<sse2_vec>(b); }
void row_dots_sse2(const row_dots_block &b) { row_dots_fast<sse2_vec>(b); }
void weighted_rows_sse2(const weighted_rows_block &b) { weighted_rows_fast<sse2_vec>(b); }
void row_adds_sse2(const row_adds_block &b) { row_adds_fast<sse2_vec>(b); }

} // namespace mexconv
