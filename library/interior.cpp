#include "interior.h"

#include <cpuid.h>

namespace mexconv {

namespace {

// The plain loops, with (SkipZeros) or without the test for zero taps.
template <bool SkipZeros> void reduce_block_loops(const reduce_block &b) {
  const std::ptrdiff_t in_nx = b.in_nx;
  for (int j = 0; j < b.count_y; ++j) {
    const double *row = b.in + (std::ptrdiff_t)(b.oy0 + (std::ptrdiff_t)j * b.dy) * in_nx;
    double *out_row = b.out + (std::ptrdiff_t)j * b.out_stride;
    for (int i = 0; i < b.count_x; ++i) {
      const double *window = row + b.ox0 + (std::ptrdiff_t)i * b.dx;
      const double *tap = b.kern;
      double sum = 0.0;
      for (int r = 0; r < b.kern_ny; ++r, window += in_nx)
        for (int c = 0; c < b.kern_nx; ++c, ++tap)
          if (!SkipZeros || !is_zero_tap(*tap)) sum = sum + window[c] * *tap;
      out_row[i] = sum;
    }
  }
}

// Adds the contribution of grid point (i, j): the scaled kernel, taps in
// row-major order, on the columns inside the clip.
template <bool SkipZeros>
void expand_point_scalar(const expand_block &b, int i, int j) {
  const std::ptrdiff_t out_nx = b.out_nx;
  const double v = b.in[(std::ptrdiff_t)j * b.in_stride + i];
  const std::ptrdiff_t ox = b.ox0 + (std::ptrdiff_t)i * b.dx;
  double *window = b.out + (std::ptrdiff_t)(b.oy0 + (std::ptrdiff_t)j * b.dy) * out_nx + ox;
  const std::ptrdiff_t c_lo = b.clip_lo > ox ? b.clip_lo - ox : 0;
  const std::ptrdiff_t c_hi = b.clip_hi - ox < b.kern_nx ? b.clip_hi - ox : b.kern_nx;
  const double *taps = b.kern;
  for (int r = 0; r < b.kern_ny; ++r, window += out_nx, taps += b.kern_nx)
    for (std::ptrdiff_t c = c_lo; c < c_hi; ++c)
      if (!SkipZeros || !is_zero_tap(taps[c])) window[c] = window[c] + v * taps[c];
}

template <bool SkipZeros> void expand_block_loops(const expand_block &b) {
  if (b.rows_first) {
    for (int j = 0; j < b.count_y; ++j)
      for (int i = 0; i < b.count_x; ++i) expand_point_scalar<SkipZeros>(b, i, j);
  } else {
    for (int i = 0; i < b.count_x; ++i)
      for (int j = 0; j < b.count_y; ++j) expand_point_scalar<SkipZeros>(b, i, j);
  }
}

} // namespace

void reduce_block_scalar(const reduce_block &b) {
  if (has_zero_tap(b.kern, (std::ptrdiff_t)b.kern_nx * b.kern_ny))
    reduce_block_loops<true>(b);
  else
    reduce_block_loops<false>(b);
}

void expand_block_scalar(const expand_block &b) {
  if (has_zero_tap(b.kern, (std::ptrdiff_t)b.kern_nx * b.kern_ny))
    expand_block_loops<true>(b);
  else
    expand_block_loops<false>(b);
}

// Dispatch.  No state is kept between calls: the CPU is asked on every call
// (a few cpuid instructions), which keeps the library free of constructors
// and mutable globals.

const block_kernels block_kernels_by_level[simd_level_count] = {
    {"scalar", reduce_block_scalar, expand_block_scalar},
    {"sse2", reduce_block_sse2, expand_block_sse2},
    {"avx2", reduce_block_avx2, expand_block_avx2},
    {"avx512", reduce_block_avx512, expand_block_avx512},
};

namespace {

struct cpu_features {
  bool sse2, avx2, avx512f;
};

// The XCR0 register: which register states the operating system saves on a
// context switch.  Only valid when cpuid reports OSXSAVE.
unsigned long long read_xcr0() {
  unsigned lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return ((unsigned long long)hi << 32) | lo;
}

// Two cpuid instructions (each one costs microseconds under a hypervisor).
// Leaf 1 exists on every x86-64 CPU; a CPU that reports AVX and XSAVE there
// also has leaf 7, since its XSAVE state is described by the later leaf 13.
cpu_features query_cpu() {
  cpu_features f{true, false, false}; // SSE2 is part of x86-64
  unsigned eax, ebx, ecx, edx;
  __cpuid(1, eax, ebx, ecx, edx);
  const bool osxsave = (ecx & bit_OSXSAVE) != 0;
  const bool avx = (ecx & bit_AVX) != 0;
  if (!osxsave || !avx) return f;
  const unsigned long long xcr0 = read_xcr0();
  const bool ymm_saved = (xcr0 & 0x6) == 0x6;                // XMM and YMM state
  const bool zmm_saved = ymm_saved && (xcr0 & 0xe0) == 0xe0; // opmask, ZMM_Hi256, Hi16_ZMM
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  f.avx2 = ymm_saved && (ebx & bit_AVX2) != 0;
  f.avx512f = zmm_saved && f.avx2 && (ebx & bit_AVX512F) != 0;
  return f;
}

bool supported(const cpu_features &f, simd_level level) {
  switch (level) {
  case simd_level::scalar: return true;
  case simd_level::sse2: return f.sse2;
  case simd_level::avx2: return f.avx2;
  case simd_level::avx512: return f.avx512f;
  }
  return false;
}

} // namespace

bool level_available(simd_level level) { return supported(query_cpu(), level); }

simd_level best_level() {
  const cpu_features f = query_cpu();
  for (int l = simd_level_count - 1; l > 0; --l)
    if (supported(f, (simd_level)l)) return (simd_level)l;
  return simd_level::scalar;
}

} // namespace mexconv
