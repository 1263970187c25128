// Interior kernels for AVX-512F: eight doubles per vector.  Compiled with
// -mavx512f -mavx512vl; -ffp-contract=off keeps every multiply and add separate.
#include <immintrin.h>

#include <type_traits>

#include "kernels/expand.h"
#include "kernels/reduce.h"
#include "kernels/separable.h"
#include "sample_types.h"

namespace mexconv {
namespace {

struct avx512_vec {
  using reg = __m512d;
  static constexpr int width = 8;
  static constexpr int block = 4;
  static constexpr int rows = 4;
  // Vectors per strip of the step-1 reduce with a five-row kernel: five
  // rows of accumulators, the input vectors and a tap in the registers.
  static constexpr int strip_vectors = 4;
  static reg zero() { return _mm512_setzero_pd(); }
  static reg load(const double *p) { return _mm512_loadu_pd(p); }
  // The other sample classes, eight samples widened to doubles in
  // registers (exactly: every value of these classes is a double); the
  // conversions in their zero-masking forms, as for unpack_lo below.
  template <class T> static reg load(const T *p) {
    if constexpr (std::is_same_v<T, float>) {
      return _mm512_maskz_cvtps_pd(all_lanes, _mm256_loadu_ps(p));
    } else if constexpr (sizeof(T) == 1) {
      const __m128i b = _mm_loadl_epi64((const __m128i *)p);
      if constexpr (std::is_same_v<T, signed char>)
        return _mm512_maskz_cvtepi32_pd(all_lanes, _mm256_cvtepi8_epi32(b));
      else if constexpr (std::is_same_v<T, unsigned char>)
        return _mm512_maskz_cvtepi32_pd(all_lanes, _mm256_cvtepu8_epi32(b));
      else // logical: any nonzero byte is 1
        return _mm512_maskz_cvtepi32_pd(all_lanes, _mm256_cvtepu8_epi32(_mm_min_epu8(b, _mm_set1_epi8(1))));
    } else if constexpr (sizeof(T) == 2) {
      const __m128i h = _mm_loadu_si128((const __m128i *)p);
      if constexpr (std::is_signed_v<T>)
        return _mm512_maskz_cvtepi32_pd(all_lanes, _mm256_cvtepi16_epi32(h));
      else
        return _mm512_maskz_cvtepi32_pd(all_lanes, _mm256_cvtepu16_epi32(h));
    } else {
      const __m256i w = _mm256_loadu_si256((const __m256i *)p);
      if constexpr (std::is_signed_v<T>)
        return _mm512_maskz_cvtepi32_pd(all_lanes, w);
      else
        return _mm512_maskz_cvtepu32_pd(all_lanes, w);
    }
  }
  static void store(double *p, reg v) { _mm512_storeu_pd(p, v); }
  static void store(float *p, reg v) { _mm256_storeu_ps(p, _mm512_maskz_cvtpd_ps(all_lanes, v)); }
  // A non-temporal store of a whole 64-byte line (p aligned to 64), and
  // the fence that orders such stores after the earlier ones.
  static void stream(double *p, reg v) { _mm512_stream_pd(p, v); }
  // The same for a float result: eight floats, half a line (p aligned to 32).
  static void stream(float *p, reg v) {
    _mm256_stream_ps(p, _mm512_maskz_cvtpd_ps(all_lanes, v));
  }
  static void fence() { _mm_sfence(); }
  static void clear_upper() { _mm256_zeroupper(); }
  // Stores lanes first ... end - 1 of v (0 <= first < end <= width).
  static void store_lanes(double *p, reg v, int first, int end) {
    _mm512_mask_storeu_pd(p, (__mmask8)((0xffu << first) & (0xffu >> (8 - end))), v);
  }
  static void store_lanes(float *p, reg v, int first, int end) {
    _mm256_mask_storeu_ps(p, (__mmask8)((0xffu << first) & (0xffu >> (8 - end))),
                          _mm512_maskz_cvtpd_ps(all_lanes, v));
  }
  // The kernels of a pyramid level (steps 2, 5 x 5: reduce_pair_sweep.h,
  // expand_pair_rows.h).
  static constexpr bool pyramid_kernels = true;
  // The step-2 sweep's samples: unpack_lo(load(p), load(p + 8)) is
  // (p0 p8 p2 p10 p4 p12 p6 p14), the even samples of p[0 ... 15] in the
  // lane order 0 4 1 5 2 6 3 7, which in_order undoes.
  static constexpr int pair_offset = 8;
  // The zero-masking forms with every lane kept compile to the plain
  // instructions; the plain intrinsics start from an undefined vector,
  // which GCC 12 warns of as uninitialised.
  static reg unpack_lo(reg a, reg b) { return _mm512_maskz_unpacklo_pd(all_lanes, a, b); }
  static reg unpack_hi(reg a, reg b) { return _mm512_maskz_unpackhi_pd(all_lanes, a, b); }
  static reg in_order(reg v) {
    return _mm512_maskz_permutexvar_pd(all_lanes, _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), v);
  }
  static constexpr __mmask8 all_lanes = 0xff;
  static reg bcast(double v) { return _mm512_set1_pd(v); }
  // In the written operand order (add_in_order, interior.h).
  static reg add(reg a, reg b) {
    reg sum;
    asm("vaddpd %2, %1, %0" : "=v"(sum) : "v"(a), "v"(b));
    return sum;
  }
  static reg mul(reg a, reg b) {
    reg product;
    asm("vmulpd %2, %1, %0" : "=v"(product) : "v"(a), "v"(b));
    return product;
  }
  static void store_from(double *p, reg v, int skip) {
    _mm512_mask_storeu_pd(p, (__mmask8)(0xff << skip), v);
  }
  static void deinterleave(reg lo, reg hi, reg &even, reg &odd) {
    even = _mm512_permutex2var_pd(lo, _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), hi);
    odd = _mm512_permutex2var_pd(lo, _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15), hi);
  }
  static void interleave(reg even, reg odd, reg &lo, reg &hi) {
    lo = _mm512_permutex2var_pd(even, _mm512_setr_epi64(0, 8, 1, 9, 2, 10, 3, 11), odd);
    hi = _mm512_permutex2var_pd(even, _mm512_setr_epi64(4, 12, 5, 13, 6, 14, 7, 15), odd);
  }
};

} // namespace

template <class In, class Out> void reduce_block_avx512(const basic_reduce_block<In, Out> &b) {
  reduce_block_fast<avx512_vec>(b);
}
#define MEXCONV_INSTANTIATE(In, Out)                                                          \
  template void reduce_block_avx512(const basic_reduce_block<In, Out> &b);
MEXCONV_REDUCE_CLASSES(MEXCONV_INSTANTIATE)
#undef MEXCONV_INSTANTIATE
template <class In> void expand_block_avx512(const basic_expand_block<In> &b) {
  expand_block_fast<avx512_vec>(b);
}
#define MEXCONV_INSTANTIATE(In) template void expand_block_avx512(const basic_expand_block<In> &b);
MEXCONV_EXPAND_CLASSES(MEXCONV_INSTANTIATE)
#undef MEXCONV_INSTANTIATE
void row_dots_avx512(const row_dots_block &b) { row_dots_fast<avx512_vec>(b); }
void weighted_rows_avx512(const weighted_rows_block &b) { weighted_rows_fast<avx512_vec>(b); }
void row_adds_avx512(const row_adds_block &b) { row_adds_fast<avx512_vec>(b); }

} // namespace mexconv
