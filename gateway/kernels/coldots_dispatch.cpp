// Chooses the kernel level per call from the processor's features. The
// table is constant and the features are asked afresh each time (a cpuid and
// an xgetbv cost far less than any product worth computing), so nothing runs
// at load time and nothing is cached in mutable state.
#include <cpuid.h>

#include "coldots_kernel.h"

namespace {

// XCR0 bits the operating system sets when it saves a vector state on
// context switches: SSE and AVX (YMM upper halves); AVX-512 adds the opmask
// registers, the ZMM upper halves and registers 16 to 31.
constexpr unsigned long long xcr0_ymm = 0x6;
constexpr unsigned long long xcr0_zmm = 0xe6;

unsigned long long read_xcr0() {
  unsigned eax, edx;
  __asm__("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
  return (static_cast<unsigned long long>(edx) << 32) | eax;
}

unsigned processor_features() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
  const bool has_osxsave = (ecx >> 27) & 1, has_avx = (ecx >> 28) & 1;
  if (!has_osxsave || !has_avx) return 0;
  const unsigned long long xcr0 = read_xcr0();
  if ((xcr0 & xcr0_ymm) != xcr0_ymm) return 0;
  if (__get_cpuid_max(0, nullptr) < 7) return 0;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  unsigned features = 0;
  if ((ebx >> 5) & 1) features |= mexconv::column_dots_needs_avx2;
  if (((ebx >> 16) & 1) && (xcr0 & xcr0_zmm) == xcr0_zmm)
    features |= mexconv::column_dots_needs_avx512;
  return features;
}

} // namespace

namespace mexconv {

const column_dots_level column_dots_levels[] = {
    {"avx512", column_dots_needs_avx512, column_dots_avx512},
    {"avx2", column_dots_needs_avx2, column_dots_avx2},
    {"sse2", 0, column_dots_sse2},
};
const int column_dots_level_count =
    sizeof column_dots_levels / sizeof column_dots_levels[0];

bool column_dots_level_available(const column_dots_level &level) {
  return (processor_features() & level.needs) == level.needs;
}

void column_dots(const double *A, long len, long width, double *R) {
  const unsigned features = processor_features();
  for (const column_dots_level &level : column_dots_levels) {
    if ((features & level.needs) == level.needs) {
      level.fill(A, len, width, R);
      return;
    }
  }
}

} // namespace mexconv
