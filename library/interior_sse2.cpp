// Interior kernels for SSE2 (every x86-64 CPU): two doubles per vector.
#include "../cpu/vector_levels.h"

#include <type_traits>

#include "kernels/expand.h"
#include "kernels/reduce.h"
#include "kernels/separable.h"
#include "sample_types.h"

namespace mexconv {
namespace {

// The SSE2 vectors (cpu/vector_levels.h) with the kernels' shapes for them,
// the loads and stores of the other sample classes, and the add and
// multiply in their written operand order.
struct sse2_vec : simd::sse2 {
  static constexpr int block = 4;
  static constexpr int rows = 2;
  using simd::sse2::load;
  using simd::sse2::store;
  // The other sample classes: two floats widened, or (SSE2 has no integer
  // widening to doubles) two samples converted one by one.
  template <class T> static reg load(const T *p) {
    if constexpr (std::is_same_v<T, float>)
      return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64((const __m128i *)p)));
    else
      return _mm_setr_pd(sample_value(p[0]), sample_value(p[1]));
  }
  static void store(float *p, reg v) {
    _mm_storel_epi64((__m128i *)p, _mm_castps_si128(_mm_cvtpd_ps(v)));
  }
  // In the written operand order (add_in_order, interior.h).
  static reg add(reg a, reg b) {
    asm("addpd %1, %0" : "+x"(a) : "x"(b));
    return a;
  }
  static reg mul(reg a, reg b) {
    asm("mulpd %1, %0" : "+x"(a) : "x"(b));
    return a;
  }
};

} // namespace

template <class In, class Out> void reduce_block_sse2(const basic_reduce_block<In, Out> &b) {
  reduce_block_fast<sse2_vec>(b);
}
#define MEXCONV_INSTANTIATE(In, Out)                                                          \
  template void reduce_block_sse2(const basic_reduce_block<In, Out> &b);
MEXCONV_REDUCE_CLASSES(MEXCONV_INSTANTIATE)
#undef MEXCONV_INSTANTIATE
template <class In> void expand_block_sse2(const basic_expand_block<In> &b) {
  expand_block_fast<sse2_vec>(b);
}
#define MEXCONV_INSTANTIATE(In) template void expand_block_sse2(const basic_expand_block<In> &b);
MEXCONV_EXPAND_CLASSES(MEXCONV_INSTANTIATE)
#undef MEXCONV_INSTANTIATE
void row_dots_sse2(const row_dots_block &b) { row_dots_fast<sse2_vec>(b); }
void weighted_rows_sse2(const weighted_rows_block &b) { weighted_rows_fast<sse2_vec>(b); }
void row_adds_sse2(const row_adds_block &b) { row_adds_fast<sse2_vec>(b); }

} // namespace mexconv
