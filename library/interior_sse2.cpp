// Interior kernels for SSE2 (every x86-64 CPU): two doubles per vector.
#include "../cpu/vector_levels.h"

#include <type_traits>

#include "kernels/vector.h"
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
  // In the written operand order (in_order.h).
  static reg add(reg a, reg b) { return add_in_order(a, b); }
  static reg mul(reg a, reg b) { return mul_in_order(a, b); }
};

} // namespace
} // namespace mexconv

#define MEXCONV_LEVEL sse2
#define MEXCONV_LEVEL_VECTORS mexconv::sse2_vec
#include "kernels/level_entries.h"
