// column_dots with AVX2: 8 x 6 tiles, two 4-lane vectors per column of the
// tile, so 12 of the 16 vector registers hold sums. Built with -mavx2 and
// without -mfma: multiplies and adds stay separate instructions.
#include "coldots_blocked.h"
#include "coldots_kernel.h"

void mexconv::column_dots_avx2(const double *A, long len, long width, double *R) {
  column_dots_blocked<simd::avx2, 8, 6, 512, 48>(A, len, width, R);
}
