// column_dots with AVX2: 8 x 6 tiles, two 4-lane vectors per column of the
// tile, so 12 of the 16 vector registers hold sums. Built with -mavx2 and
// without -mfma: multiplies and adds stay separate instructions.
#include <immintrin.h>

#include "coldots_kernel.h"

namespace {

struct avx2_ops {
  using vec = __m256d;
  static constexpr bool transposes = false;
  static constexpr int lanes = 4;
  static vec zero() { return _mm256_setzero_pd(); }
  static vec load(const double *p) { return _mm256_load_pd(p); }
  static vec loadu(const double *p) { return _mm256_loadu_pd(p); }
  static void storeu(double *p, vec v) { _mm256_storeu_pd(p, v); }
  static vec times(vec a, const double *p) { return _mm256_mul_pd(a, _mm256_broadcast_sd(p)); }
  static vec add(vec a, vec b) { return _mm256_add_pd(a, b); }
};

#include "coldots_blocked.h"

} // namespace

void mexconv::column_dots_avx2(const double *A, long len, long width, double *R) {
  column_dots_blocked<avx2_ops, 8, 6, 512, 48>(A, len, width, R);
}
