// Which kernel level each set of processor features gets: the words that
// cpuid and xgetbv report, through the one feature reader, to the level of
// the convolution kernels and to that of colDots.  Every row is a processor
// (or a hypervisor's view of one) that this machine need not be.
#include <string>

#include <gtest/gtest.h>

#include "coldots_kernel.h"
#include "interior_runner.h"

namespace {

using mexconv::cpu_words;
using mexconv::simd_level;

constexpr unsigned osxsave = 1u << 27, avx = 1u << 28; // leaf 1, ecx
constexpr unsigned avx2 = 1u << 5, avx512f = 1u << 16, avx512vl = 1u << 31; // leaf 7, ebx
constexpr unsigned avx512 = avx512f | avx512vl;
constexpr unsigned long long xmm = 0x2, ymm = 0x4, opmask = 0x20, zmm_hi256 = 0x40,
                             hi16_zmm = 0x80;
constexpr unsigned long long os_ymm = 0x1 | xmm | ymm;
constexpr unsigned long long os_zmm = os_ymm | opmask | zmm_hi256 | hi16_zmm;

struct row {
  const char *processor;
  cpu_words words;
  simd_level convolve;
  const char *coldots;
};

const row rows[] = {
    {"no cpuid leaf 1", {0, 0, 0, 0}, simd_level::sse2, "sse2"},
    {"SSE only", {13, 0, 0, 0}, simd_level::sse2, "sse2"},
    {"AVX2 but no OSXSAVE", {13, avx, avx2 | avx512, 0}, simd_level::sse2, "sse2"},
    {"AVX2 but AVX off", {13, osxsave, avx2, os_ymm}, simd_level::sse2, "sse2"},
    {"AVX2, no leaf 7", {6, osxsave | avx, avx2, os_ymm}, simd_level::sse2, "sse2"},
    {"AVX2, YMM not saved", {13, osxsave | avx, avx2, 0x1 | xmm}, simd_level::sse2, "sse2"},
    {"AVX without AVX2", {13, osxsave | avx, 0, os_ymm}, simd_level::sse2, "sse2"},
    {"AVX2", {13, osxsave | avx, avx2, os_ymm}, simd_level::avx2, "avx2"},
    {"AVX2, ZMM saved but no AVX-512F", {13, osxsave | avx, avx2, os_zmm}, simd_level::avx2,
     "avx2"},
    {"AVX-512, only YMM saved", {13, osxsave | avx, avx2 | avx512, os_ymm}, simd_level::avx2,
     "avx2"},
    {"AVX-512, Hi16_ZMM not saved", {13, osxsave | avx, avx2 | avx512, os_zmm & ~hi16_zmm},
     simd_level::avx2, "avx2"},
    {"AVX-512, opmask not saved", {13, osxsave | avx, avx2 | avx512, os_zmm & ~opmask},
     simd_level::avx2, "avx2"},
    {"AVX-512, ZMM saved, YMM not", {13, osxsave | avx, avx2 | avx512, os_zmm & ~ymm},
     simd_level::sse2, "sse2"},
    {"AVX-512 without AVX2", {13, osxsave | avx, avx512, os_zmm}, simd_level::sse2, "sse2"},
    {"AVX-512F without VL (Xeon Phi)", {13, osxsave | avx, avx2 | avx512f, os_zmm},
     simd_level::avx2, "avx2"},
    {"AVX-512F and VL", {13, osxsave | avx, avx2 | avx512, os_zmm}, simd_level::avx512,
     "avx512"},
};

TEST(LevelChoice, EachProcessorGetsTheWidestLevelItAndItsSystemSupport) {
  for (const row &r : rows) {
    const mexconv::cpu_features f = mexconv::features_of(r.words);
    EXPECT_EQ(mexconv::level_for(f), r.convolve) << r.processor;
    EXPECT_EQ(std::string(mexconv::column_dots_level_for(f).name), r.coldots) << r.processor;
  }
}

} // namespace

// The library's own choice for a block: a small call runs wholly on the
// scalar kernel without asking the processor, as does a small block of a
// larger call; the first larger block of a larger call asks, and the
// answer is kept for the rest of the call.
TEST(LevelChoice, SmallCallsAndBlocksDoNotAskAndTheAnswerIsKept) {
  using mexconv::small_block_taps;
  using mexconv::small_call_taps;
  const mexconv::block_kernels &scalar = mexconv::block_kernels_by_level[0];
  const mexconv::block_kernels &best =
      mexconv::block_kernels_by_level[(int)mexconv::best_level()];
  struct row {
    double block, call;
    bool vector;
  };
  const row rows[] = {
      {small_block_taps, small_call_taps - 1, false}, // a small call: even its largest block
      {small_call_taps - 1, small_call_taps - 1, false},
      {small_block_taps - 1, small_call_taps, false}, // a small block of a larger call
      {small_block_taps, small_call_taps, true},
      {1e9, 1e9, true},
  };
  for (const row &r : rows) {
    const mexconv::block_kernels *asked = nullptr;
    const mexconv::block_kernels &got = mexconv::kernels_for_block(r.block, r.call, asked);
    EXPECT_EQ(&got, r.vector ? &best : &scalar) << r.block << " taps of " << r.call;
    EXPECT_EQ(asked, r.vector ? &best : nullptr) << r.block << " taps of " << r.call;
  }
  const mexconv::block_kernels kept_elsewhere = scalar;
  const mexconv::block_kernels *asked = &kept_elsewhere; // a runner's memory is not asked again
  EXPECT_EQ(&mexconv::kernels_for_block(1e9, 1e9, asked), &kept_elsewhere);
  EXPECT_EQ(&mexconv::kernels_for_block(1.0, 1e9, asked), &scalar);
}

// An expand block's cost counts only the columns inside its clip: the
// circular expand's narrow edge strips are small blocks.
TEST(LevelChoice, AClippedExpandCostsOnlyItsColumns) {
  mexconv::expand_block b{};
  b.count_x = 10;
  b.count_y = 3;
  b.kern_nx = 5;
  b.kern_ny = 4;
  EXPECT_EQ(mexconv::block_taps(b), 10.0 * 3 * 5 * 4);
  b.clip_lo = 7;
  b.clip_hi = 9;
  EXPECT_EQ(mexconv::block_taps(b), 10.0 * 3 * 2 * 4);
}
