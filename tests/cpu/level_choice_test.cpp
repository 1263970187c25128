// Which kernel level each set of processor features gets: the words that
// cpuid and xgetbv report, through the one feature reader, to the one
// choice of level, the convolution kernels' and colDots'.  Every row is a
// processor (or a hypervisor's view of one) that this machine need not be.
#include <climits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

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
  simd_level level;
};

const row rows[] = {
    {"no cpuid leaf 1", {0, 0, 0, 0}, simd_level::sse2},
    {"SSE only", {13, 0, 0, 0}, simd_level::sse2},
    {"AVX2 but no OSXSAVE", {13, avx, avx2 | avx512, 0}, simd_level::sse2},
    {"AVX2 but AVX off", {13, osxsave, avx2, os_ymm}, simd_level::sse2},
    {"AVX2, no leaf 7", {6, osxsave | avx, avx2, os_ymm}, simd_level::sse2},
    {"AVX2, YMM not saved", {13, osxsave | avx, avx2, 0x1 | xmm}, simd_level::sse2},
    {"AVX without AVX2", {13, osxsave | avx, 0, os_ymm}, simd_level::sse2},
    {"AVX2", {13, osxsave | avx, avx2, os_ymm}, simd_level::avx2},
    {"AVX2, ZMM saved but no AVX-512F", {13, osxsave | avx, avx2, os_zmm}, simd_level::avx2},
    {"AVX-512, only YMM saved", {13, osxsave | avx, avx2 | avx512, os_ymm}, simd_level::avx2},
    {"AVX-512, Hi16_ZMM not saved", {13, osxsave | avx, avx2 | avx512, os_zmm & ~hi16_zmm},
     simd_level::avx2},
    {"AVX-512, opmask not saved", {13, osxsave | avx, avx2 | avx512, os_zmm & ~opmask},
     simd_level::avx2},
    {"AVX-512, ZMM saved, YMM not", {13, osxsave | avx, avx2 | avx512, os_zmm & ~ymm},
     simd_level::sse2},
    {"AVX-512 without AVX2", {13, osxsave | avx, avx512, os_zmm}, simd_level::sse2},
    {"AVX-512F without VL (Xeon Phi)", {13, osxsave | avx, avx2 | avx512f, os_zmm},
     simd_level::avx2},
    {"AVX-512F and VL", {13, osxsave | avx, avx2 | avx512, os_zmm}, simd_level::avx512},
};

TEST(LevelChoice, EachProcessorGetsTheWidestLevelItAndItsSystemSupport) {
  for (const row &r : rows) {
    const mexconv::cpu_features f = mexconv::features_of(r.words);
    EXPECT_EQ(mexconv::level_for(f), r.level) << r.processor;
  }
}

// This processor, as the compiler's own run-time reads it (its cpuid and
// xgetbv checks, written apart from ours): the features we read from it, the
// level they give and the levels called available all follow from that
// reading.
TEST(LevelChoice, ThisProcessorGetsTheLevelItsCompilerRunTimeReports) {
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2");
  const bool avx512 =
      avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
  const mexconv::cpu_features read = mexconv::read_cpu_features();
  EXPECT_EQ(read.avx2, avx2);
  EXPECT_EQ(read.avx512, avx512);
  const simd_level expected = avx512 ? simd_level::avx512 : avx2 ? simd_level::avx2 : simd_level::sse2;
  EXPECT_EQ(mexconv::best_level(), expected);
  for (int l = 0; l < mexconv::simd_level_count; ++l)
    EXPECT_EQ(mexconv::level_available((simd_level)l), l <= (int)expected)
        << mexconv::simd_level_name((simd_level)l);
}

// The small rule on calls and blocks as the walks make them.  A call of
// fewer than 8192 multiply-adds runs wholly on the scalar kernel and never
// asks the processor; in a larger call, a block of fewer than 2048 runs on
// the scalar kernel too, and the first larger block asks.
struct worked_call {
  const char *name;
  double call; // the call's multiply-adds, from its grid and kernel
  double block;
  bool vector;
};
void PrintTo(const worked_call &w, std::ostream *os) { *os << w.name; }

mexconv::reduce_block reduce_of(int count_x, int count_y, int kern_nx, int kern_ny) {
  mexconv::reduce_block b{};
  b.count_x = count_x;
  b.count_y = count_y;
  b.kern_nx = kern_nx;
  b.kern_ny = kern_ny;
  return b;
}

mexconv::expand_block expand_of(int count_x, int count_y, int kern_nx, int kern_ny,
                                int clip_lo, int clip_hi) {
  mexconv::expand_block b{};
  b.count_x = count_x;
  b.count_y = count_y;
  b.kern_nx = kern_nx;
  b.kern_ny = kern_ny;
  b.clip_lo = clip_lo;
  b.clip_hi = clip_hi;
  return b;
}

using mexconv::block_taps;
using mexconv::call_taps;

const worked_call worked_calls[] = {
    // 16 x 16 through 5 x 5: 6400 multiply-adds; its interior, 12 x 12 points, 3600.
    {"small_image", call_taps(16, 16, 5, 5), block_taps(reduce_of(12, 12, 5, 5)), false},
    // 18 x 18: 8100, still small, though its interior (14 x 14: 4900) is not.
    {"largest_small_image", call_taps(18, 18, 5, 5), block_taps(reduce_of(14, 14, 5, 5)), false},
    // 19 x 19: 9025; its interior, 15 x 15 points, 5625.
    {"smallest_large_image", call_taps(19, 19, 5, 5), block_taps(reduce_of(15, 15, 5, 5)), true},
    // A 2048 x 2048 image: a corner of 2 x 2 points, 100; an edge band of
    // 2 x 2044, 102200.
    {"corner_of_large_image", call_taps(2048, 2048, 5, 5), block_taps(reduce_of(2, 2, 5, 5)), false},
    {"edge_band_of_large_image", call_taps(2048, 2048, 5, 5),
     block_taps(reduce_of(2, 2044, 5, 5)), true},
    // Step 2 of a 1024 x 1024 grid: blocks of 9 x 9 points (2025) and 10 x 9 (2250).
    {"block_just_below", call_taps(1024, 1024, 5, 5), block_taps(reduce_of(9, 9, 5, 5)), false},
    {"block_just_above", call_taps(1024, 1024, 5, 5), block_taps(reduce_of(10, 9, 5, 5)), true},
    // A one-row kernel on a 100 x 100 grid: 10000 in all, rows of 100 x 1 (900).
    {"row_kernel_strip", call_taps(100, 100, 9, 1), block_taps(reduce_of(100, 1, 9, 1)), false},
    // An expand strip of 40 x 4 points through 5 x 5: 4000; clipped to two
    // columns of out, only 1600 of them are made, and wider clips count
    // the whole kernel.
    {"expand_strip", call_taps(512, 512, 5, 5), block_taps(expand_of(40, 4, 5, 5, 0, INT_MAX)),
     true},
    {"expand_strip_clipped", call_taps(512, 512, 5, 5),
     block_taps(expand_of(40, 4, 5, 5, 7, 9)), false},
    {"expand_strip_wide_clip", call_taps(512, 512, 5, 5),
     block_taps(expand_of(40, 4, 5, 5, 3, 100)), true},
};

class SmallRule : public ::testing::TestWithParam<worked_call> {};

TEST_P(SmallRule, ScalarOrVectorAsWorkedOut) {
  const worked_call &w = GetParam();
  const mexconv::block_kernels &scalar = mexconv::block_kernels_by_level[0];
  const mexconv::block_kernels &best =
      mexconv::block_kernels_by_level[(int)mexconv::best_level()];
  const mexconv::block_kernels *asked = nullptr;
  const mexconv::block_kernels &got = mexconv::kernels_for_block(w.block, w.call, asked);
  EXPECT_EQ(&got, w.vector ? &best : &scalar);
  EXPECT_EQ(asked, w.vector ? &best : nullptr);
}

INSTANTIATE_TEST_SUITE_P(WorkedCalls, SmallRule, ::testing::ValuesIn(worked_calls),
                         [](const ::testing::TestParamInfo<worked_call> &info) {
                           return std::string(info.param.name);
                         });

// A runner's memory of the answer is not asked again, and a small block
// after it still runs on the scalar kernel.
TEST(LevelChoice, TheAnswerIsKeptForTheCall) {
  const mexconv::block_kernels &scalar = mexconv::block_kernels_by_level[0];
  const mexconv::block_kernels kept_elsewhere = scalar;
  const mexconv::block_kernels *asked = &kept_elsewhere;
  EXPECT_EQ(&mexconv::kernels_for_block(1e9, 1e9, asked), &kept_elsewhere);
  EXPECT_EQ(&mexconv::kernels_for_block(1.0, 1e9, asked), &scalar);
}

} // namespace
