// column_dots with SSE2, which every x86-64 processor has: 4 x 6 tiles, two
// 2-lane vectors per column of the tile, 12 of the 16 registers holding sums.
#include "coldots_blocked.h"
#include "coldots_kernel.h"

void mexconv::column_dots_sse2(const double *A, long len, long width, double *R) {
  column_dots_blocked<simd::sse2, 4, 6, 512, 48>(A, len, width, R);
}
