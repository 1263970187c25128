// Interior kernels for AVX-512F: eight doubles per vector.  Compiled with
// -mavx512f -mavx512vl; -ffp-contract=off keeps every multiply and add separate.
#include "../cpu/vector_levels.h"

#include <type_traits>

#include "kernels/vector.h"
#include "sample_types.h"

namespace mexconv {
namespace {

// The AVX-512 vectors (cpu/vector_levels.h) with the kernels' shapes for
// them, the loads and stores of the other sample classes, and the add and
// multiply in their written operand order.
struct avx512_vec : simd::avx512 {
  static constexpr int block = 4;
  static constexpr int rows = 4;
  // Vectors per strip of the step-1 reduce with a five-row kernel: five
  // rows of accumulators, the input vectors and a tap in the registers.
  static constexpr int strip_vectors = 4;
  // The kernels of a pyramid level (steps 2, 5 x 5: reduce_pair_sweep.h,
  // expand_pair_rows.h).
  static constexpr bool pyramid_kernels = true;
  using simd::avx512::load;
  using simd::avx512::store;
  using simd::avx512::stream;
  using simd::avx512::store_lanes;
  // The other sample classes, eight samples widened to doubles in
  // registers (exactly: every value of these classes is a double); the
  // conversions in their zero-masking forms, as for unpack_lo.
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
        return _mm512_maskz_cvtepi32_pd(all_lanes,
                                        _mm256_cvtepu8_epi32(_mm_min_epu8(b, _mm_set1_epi8(1))));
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
  static void store(float *p, reg v) { _mm256_storeu_ps(p, _mm512_maskz_cvtpd_ps(all_lanes, v)); }
  // A non-temporal store of a float result: eight floats, half a line (p
  // aligned to 32).
  static void stream(float *p, reg v) {
    _mm256_stream_ps(p, _mm512_maskz_cvtpd_ps(all_lanes, v));
  }
  static void store_lanes(float *p, reg v, int first, int end) {
    _mm256_mask_storeu_ps(p, (__mmask8)((0xffu << first) & (0xffu >> (8 - end))),
                          _mm512_maskz_cvtpd_ps(all_lanes, v));
  }
  // In the written operand order (in_order.h).
  static reg add(reg a, reg b) { return add_in_order(a, b); }
  static reg mul(reg a, reg b) { return mul_in_order(a, b); }
};

} // namespace
} // namespace mexconv

#define MEXCONV_LEVEL avx512
#define MEXCONV_LEVEL_VECTORS mexconv::avx512_vec
#include "kernels/level_entries.h"
