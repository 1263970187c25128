// column_dots with AVX-512F: 24 x 8 tiles, three 8-lane vectors per column
// of the tile, so 24 of the 32 vector registers hold sums, and the values of
// i are broadcast by the multiplies themselves, straight from memory; tiles
// above the diagonal store their mirror transposed in registers. Built with
// -mavx512f -mavx512vl and -ffp-contract=off: multiplies and adds stay
// separate instructions.
#include "coldots_blocked.h"
#include "coldots_kernel.h"

void mexconv::column_dots_avx512(const double *A, long len, long width, double *R) {
  column_dots_blocked<simd::avx512, 24, 8, 512, 48>(A, len, width, R);
}
