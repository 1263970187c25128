// Chooses the kernel of each call: the plain loop for a small call, which
// never asks the processor, else the widest level its features allow, asked
// once for the call (the rule of cpu/cpu_features.h).  The table is
// constant, so nothing runs at load time and nothing is kept between calls.
#include "coldots_kernel.h"

#include "../../cpu/cpu_features.h"

namespace mexconv {

const column_dots_level column_dots_levels[] = {
    {"avx512", column_dots_needs_avx512, column_dots_avx512},
    {"avx2", column_dots_needs_avx2, column_dots_avx2},
    {"sse2", 0, column_dots_sse2},
};
const int column_dots_level_count =
    sizeof column_dots_levels / sizeof column_dots_levels[0];

namespace {

unsigned needs_met(const cpu_features &f) {
  return (f.avx2 ? column_dots_needs_avx2 : 0u) | (f.avx512 ? column_dots_needs_avx512 : 0u);
}

bool meets(unsigned met, const column_dots_level &level) {
  return (met & level.needs) == level.needs;
}

} // namespace

const column_dots_level &column_dots_level_for(const cpu_features &f) {
  const unsigned met = needs_met(f);
  for (const column_dots_level &level : column_dots_levels)
    if (meets(met, level)) return level;
  return column_dots_levels[column_dots_level_count - 1]; // SSE2 needs nothing
}

bool column_dots_level_available(const column_dots_level &level) {
  return meets(needs_met(read_cpu_features()), level);
}

double column_dots_multiply_adds(long len, long width) {
  return (double)len * width * (width + 1) / 2;
}

column_dots_fn column_dots_kernel_for(long len, long width) {
  if (is_small_call(column_dots_multiply_adds(len, width))) return column_dots_reference;
  return column_dots_level_for(read_cpu_features()).fill;
}

void column_dots(const double *A, long len, long width, double *R) {
  column_dots_kernel_for(len, width)(A, len, width, R);
}

} // namespace mexconv
