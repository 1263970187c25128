// column_dots with AVX-512F: 24 x 8 tiles, three 8-lane vectors per column
// of the tile, so 24 of the 32 vector registers hold sums, and the values of
// i are broadcast by the multiplies themselves, straight from memory. Built
// with -mavx512f and -ffp-contract=off: multiplies and adds stay separate
// instructions.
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
  // vmulpd with an embedded broadcast of the memory operand: the load unit
  // spreads *p over the lanes, while a separate broadcast instruction would
  // take a slot on the vector pipes that the multiplies and adds need.
  static vec times(vec a, const double *p) {
    vec product;
    __asm__("vmulpd %1%{1to8%}, %2, %0" : "=v"(product) : "m"(*p), "v"(a));
    return product;
  }
  static vec add(vec a, vec b) { return _mm512_add_pd(a, b); }
};

#include "coldots_blocked.h"

} // namespace

void mexconv::column_dots_avx512(const double *A, long len, long width, double *R) {
  column_dots_blocked<avx512_ops, 24, 8, 512, 48>(A, len, width, R);
}
