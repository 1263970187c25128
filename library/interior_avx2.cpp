// Interior kernels for AVX2: four doubles per vector.  Compiled with -mavx2
// but without -mfma, so no fused multiply-add can appear.
#include "../cpu/vector_levels.h"

#include <cstdint>
#include <type_traits>

#include "kernels/expand.h"
#include "kernels/reduce.h"
#include "kernels/separable.h"
#include "sample_types.h"

namespace mexconv {
namespace {

// The AVX2 vectors (cpu/vector_levels.h) with the kernels' shapes for them,
// the loads and stores of the other sample classes, and the add and
// multiply in their written operand order.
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
  using simd::avx2::load;
  using simd::avx2::store;
  // The other sample classes, four samples widened to doubles in registers
  // (exactly: every value of these classes is a double).  An unsigned
  // 32-bit sample is read as signed with its top bit flipped, which is the
  // sample minus 2^31, and 2^31 added back in double.
  template <class T> static reg load(const T *p) {
    if constexpr (std::is_same_v<T, float>) {
      return _mm256_cvtps_pd(_mm_loadu_ps(p));
    } else if constexpr (sizeof(T) == 1) {
      // Four bytes by the unaligned 32-bit load, not a memcpy: the module
      // objects are built with the string functions as plain calls, so a
      // memcpy would be one.
      const __m128i b = _mm_loadu_si32(p);
      if constexpr (std::is_same_v<T, signed char>)
        return _mm256_cvtepi32_pd(_mm_cvtepi8_epi32(b));
      else if constexpr (std::is_same_v<T, unsigned char>)
        return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(b));
      else // logical: any nonzero byte is 1
        return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_min_epu8(b, _mm_set1_epi8(1))));
    } else if constexpr (sizeof(T) == 2) {
      const __m128i h = _mm_loadl_epi64((const __m128i *)p);
      if constexpr (std::is_signed_v<T>)
        return _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(h));
      else
        return _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(h));
    } else {
      const __m128i w = _mm_loadu_si128((const __m128i *)p);
      if constexpr (std::is_signed_v<T>)
        return _mm256_cvtepi32_pd(w);
      else
        return _mm256_add_pd(
            _mm256_cvtepi32_pd(_mm_xor_si128(w, _mm_set1_epi32(INT32_MIN))),
            _mm256_set1_pd(2147483648.0));
    }
  }
  static void store(float *p, reg v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
  // In the written operand order (add_in_order, interior.h).
  static reg add(reg a, reg b) {
    reg sum;
    asm("vaddpd %2, %1, %0" : "=x"(sum) : "x"(a), "x"(b));
    return sum;
  }
  static reg mul(reg a, reg b) {
    reg product;
    asm("vmulpd %2, %1, %0" : "=x"(product) : "x"(a), "x"(b));
    return product;
  }
};

} // namespace

template <class In, class Out> void reduce_block_avx2(const basic_reduce_block<In, Out> &b) {
  reduce_block_fast<avx2_vec>(b);
}
#define MEXCONV_INSTANTIATE(In, Out)                                                          \
  template void reduce_block_avx2(const basic_reduce_block<In, Out> &b);
MEXCONV_REDUCE_CLASSES(MEXCONV_INSTANTIATE)
#undef MEXCONV_INSTANTIATE
template <class In> void expand_block_avx2(const basic_expand_block<In> &b) {
  expand_block_fast<avx2_vec>(b);
}
#define MEXCONV_INSTANTIATE(In) template void expand_block_avx2(const basic_expand_block<In> &b);
MEXCONV_EXPAND_CLASSES(MEXCONV_INSTANTIATE)
#undef MEXCONV_INSTANTIATE
void row_dots_avx2(const row_dots_block &b) { row_dots_fast<avx2_vec>(b); }
void weighted_rows_avx2(const weighted_rows_block &b) { weighted_rows_fast<avx2_vec>(b); }
void row_adds_avx2(const row_adds_block &b) { row_adds_fast<avx2_vec>(b); }

} // namespace mexconv
