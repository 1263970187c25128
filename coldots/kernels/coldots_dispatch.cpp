// Chooses the kernel of each call: the plain loop for a small call, which
// never asks the processor, else the kernel of the level its features give,
// asked once for the call (the rule and the choice of level are those of
// cpu/cpu_features.h, which the library follows too).  The table is
// constant, so nothing runs at load time and nothing is kept between calls.
#include "coldots_kernel.h"

#include "../../cpu/cpu_features.h"

namespace mexconv {

const column_dots_fn column_dots_by_level[simd_level_count] = {
    column_dots_reference, column_dots_sse2, column_dots_avx2, column_dots_avx512};

double column_dots_multiply_adds(long len, long width) {
  return (double)len * width * (width + 1) / 2;
}

column_dots_fn column_dots_kernel_for(long len, long width) {
  if (is_small_call(column_dots_multiply_adds(len, width))) return column_dots_reference;
  return column_dots_by_level[(int)best_level()];
}

void column_dots(const double *A, long len, long width, double *R) {
  column_dots_kernel_for(len, width)(A, len, width, R);
}

} // namespace mexconv
