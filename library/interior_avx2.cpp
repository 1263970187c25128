// Interior kernels for AVX2: four doubles per vector.  Compiled with -mavx2
// but without -mfma, so no fused multiply-add can appear.
#include <immintrin.h>

#include <cstdint>
#include <type_traits>

#include "kernels/expand.h"
#include "kernels/reduce.h"
#include "kernels/separable.h"
#include "sample_types.h"

namespace mexconv {
namespace {

struct avx2_vec {
  using reg = __m256d;
  static constexpr int width = 4;
  static constexpr int block = 4;
  static constexpr int rows = 2;
  // Vectors per strip of the step-1 reduce with a five-row kernel: five
  // rows of accumulators, the input vectors, a tap and a product in the
  // sixteen registers.
  static constexpr int strip_vectors = 2;
  static reg zero() { return _mm256_setzero_pd(); }
  static reg load(const double *p) { return _mm256_loadu_pd(p); }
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
  static void store(double *p, reg v) { _mm256_storeu_pd(p, v); }
  static void store(float *p, reg v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
  // A non-temporal store (p aligned to 32 bytes), and the fence that
  // orders such stores after the earlier ones.
  static void stream(double *p, reg v) { _mm256_stream_pd(p, v); }
  static void fence() { _mm_sfence(); }
  static void clear_upper() { _mm256_zeroupper(); }
  // Stores lanes first ... end - 1 of v (0 <= first < end <= width).
  static void store_lanes(double *p, reg v, int first, int end) {
    alignas(32) static const long long ones[12] = {0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0};
    // Lane l is stored when both masks have it: l >= first and l < end.
    const __m256i from = _mm256_loadu_si256((const __m256i *)(ones + 4 - first));
    const __m256i below = _mm256_loadu_si256((const __m256i *)(ones + 8 - end));
    _mm256_maskstore_pd(p, _mm256_and_si256(from, below), v);
  }
  // The kernels of a pyramid level (steps 2, 5 x 5: reduce_pair_sweep.h,
  // expand_pair_rows.h), measured faster here than the general step-2 code.
  static constexpr bool pyramid_kernels = true;
  // The step-2 sweep's samples: unpack_lo(load(p), load(p + 4)) is
  // (p0 p4 p2 p6), the even samples of p[0 ... 7] in the lane order
  // 0 2 1 3, which in_order undoes.
  static constexpr int pair_offset = 4;
  static reg unpack_lo(reg a, reg b) { return _mm256_unpacklo_pd(a, b); }
  static reg unpack_hi(reg a, reg b) { return _mm256_unpackhi_pd(a, b); }
  static reg in_order(reg v) { return _mm256_permute4x64_pd(v, 0xd8); }
  static reg bcast(double v) { return _mm256_set1_pd(v); }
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
  // (a0 a1 a2 a3), (a4 a5 a6 a7) -> (a0 a2 a4 a6), (a1 a3 a5 a7)
  static void store_from(double *p, reg v, int skip) {
    // Lane l is stored when mask lane l is all ones: l >= skip.
    alignas(32) static const long long ones_from[8] = {0, 0, 0, 0, -1, -1, -1, -1};
    _mm256_maskstore_pd(p, _mm256_loadu_si256((const __m256i *)(ones_from + 4 - skip)), v);
  }
  static void deinterleave(reg lo, reg hi, reg &even, reg &odd) {
    even = _mm256_permute4x64_pd(_mm256_unpacklo_pd(lo, hi), 0xd8);
    odd = _mm256_permute4x64_pd(_mm256_unpackhi_pd(lo, hi), 0xd8);
  }
  static void interleave(reg even, reg odd, reg &lo, reg &hi) {
    const reg a = _mm256_unpacklo_pd(even, odd); // e0 o0 e2 o2
    const reg b = _mm256_unpackhi_pd(even, odd); // e1 o1 e3 o3
    lo = _mm256_permute2f128_pd(a, b, 0x20);
    hi = _mm256_permute2f128_pd(a, b, 0x31);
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
