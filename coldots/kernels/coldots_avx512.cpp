// column_dots with AVX-512F: 24 x 8 tiles, three 8-lane vectors per column
// of the tile, so 24 of the 32 vector registers hold sums, and the values of
// i are broadcast by the multiplies themselves, straight from memory. Built
// with -mavx512f -mavx512vl and -ffp-contract=off: multiplies and adds stay separate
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

  // An 8 x 8 transpose in three rounds of shuffles: pairs, then 128-bit
  // lanes, then 256-bit halves. (The zero-masking forms with a full mask are
  // the plain shuffles; GCC's plain forms warn about their undefined
  // pass-through operand.)
  static constexpr bool transposes = true;
  static vec low_pairs(vec a, vec b) { return _mm512_maskz_unpacklo_pd(0xff, a, b); }
  static vec high_pairs(vec a, vec b) { return _mm512_maskz_unpackhi_pd(0xff, a, b); }
  static vec even_quarters(vec a, vec b) { return _mm512_maskz_shuffle_f64x2(0xff, a, b, 0x88); }
  static vec odd_quarters(vec a, vec b) { return _mm512_maskz_shuffle_f64x2(0xff, a, b, 0xdd); }
  static void transpose_store(const vec (&rows)[8], double *out, long stride) {
    vec pairs[8], quads[8];
    for (int r = 0; r < 8; r += 2) {
      pairs[r] = low_pairs(rows[r], rows[r + 1]);      // lanes 0 2 4 6
      pairs[r + 1] = high_pairs(rows[r], rows[r + 1]); // lanes 1 3 5 7
    }
    for (int r = 0; r < 8; r += 4) {
      for (int odd = 0; odd < 2; ++odd) {
        quads[r + odd] = even_quarters(pairs[r + odd], pairs[r + odd + 2]);
        quads[r + odd + 2] = odd_quarters(pairs[r + odd], pairs[r + odd + 2]);
      }
    }
    // quads[0..3] hold rows 0-3 of lanes (0,4), (1,5), (2,6), (3,7); quads[4..7]
    // the same of rows 4-7.
    for (int lane = 0; lane < 4; ++lane) {
      _mm512_storeu_pd(out + lane * stride, even_quarters(quads[lane], quads[lane + 4]));
      _mm512_storeu_pd(out + (lane + 4) * stride, odd_quarters(quads[lane], quads[lane + 4]));
    }
  }
};

#include "coldots_blocked.h"

} // namespace

void mexconv::column_dots_avx512(const double *A, long len, long width, double *R) {
  column_dots_blocked<avx512_ops, 24, 8, 512, 48>(A, len, width, R);
}
