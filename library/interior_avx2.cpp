// Interior kernels for AVX2: four doubles per vector.  Compiled with -mavx2
// but without -mfma, so no fused multiply-add can appear.
#include "../cpu/vector_levels.h"

#include <cstdint>
#include <type_traits>

#include "kernels/vector.h"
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
  // In the written operand order (in_order.h).
  static reg add(reg a, reg b) { return add_in_order(a, b); }
  static reg mul(reg a, reg b) { return mul_in_order(a, b); }
};

} // namespace
} // namespace mexconv

#define MEXCONV_LEVEL avx2
#define MEXCONV_LEVEL_VECTORS mexconv::avx2_vec
#include "kernels/level_entries.h"
