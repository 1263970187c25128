// column_dots with SSE2, which every x86-64 processor has: 4 x 6 tiles, two
// 2-lane vectors per column of the tile, 12 of the 16 registers holding sums.
#include <emmintrin.h>

#include "coldots_kernel.h"

namespace {

struct sse2_ops {
  using vec = __m128d;
  static constexpr bool transposes = false;
  static constexpr int lanes = 2;
  static vec zero() { return _mm_setzero_pd(); }
  static vec load(const double *p) { return _mm_load_pd(p); }
  static vec loadu(const double *p) { return _mm_loadu_pd(p); }
  static void storeu(double *p, vec v) { _mm_storeu_pd(p, v); }
  static vec times(vec a, const double *p) { return _mm_mul_pd(a, _mm_load1_pd(p)); }
  static vec add(vec a, vec b) { return _mm_add_pd(a, b); }
};

#include "coldots_blocked.h"

} // namespace

void mexconv::column_dots_sse2(const double *A, long len, long width, double *R) {
  column_dots_blocked<sse2_ops, 4, 6, 512, 48>(A, len, width, R);
}
