// column_dots with AVX-512F: 24 x 8 tiles, three 8-lane vectors per column
// of the tile, so 24 of the 32 vector registers hold sums and the products'
// broadcasts come straight from memory. Built with -mavx512f and
// -ffp-contract=off: multiplies and adds stay separate instructions.
#include <immintrin.h>

#include "coldots_kernel.h"

namespace {

struct avx512_ops {
  using vec = __m512d;
  static constexpr int lanes = 8;
  static vec zero() { return _mm512_setzero_pd(); }
  static vec load(const double *p) { return _mm512_load_pd(p); }
  static vec loadu(const double *p) { return _mm512_loadu_pd(p); }
  static void storeu(double *p, vec v) { _mm512_storeu_pd(p, v); }
  static vec broadcast(const double *p) { return _mm512_set1_pd(*p); }
  static vec mul(vec a, vec b) { return _mm512_mul_pd(a, b); }
  static vec add(vec a, vec b) { return _mm512_add_pd(a, b); }
};

#include "coldots_blocked.h"

} // namespace

void mexconv::column_dots_avx512(const double *A, long len, long width, double *R) {
  column_dots_blocked<avx512_ops, 24, 8, 128, 168>(A, len, width, R);
}
