// Every instruction-set level of the interior kernels against the scalar
// definitions, bit for bit, over a table of kernel shapes, steps and block
// sizes, on data with NaNs and signed zeros.
#include <algorithm>
#include <array>
#include <cstdint>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "../../cpu/cpu_features.h"
#include "interior.h"
#include "test_support.h"

namespace {

using mexconv::simd_level;
using mexconv_test::bits_equal;

// Mostly values in [-1, 1], with NaNs, infinities and zeros of both signs
// mixed in.  Infinities of opposite signs in one sum give a NaN of the
// other sign than the data's; where it meets one of the data's NaNs, the
// result's sign is that of the one first in the sum's order, so a kernel
// whose add takes its operands the other way round shows.
std::vector<double> random_samples(std::size_t n, std::mt19937_64 &rng) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::uniform_int_distribution<int> kind(0, 99);
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> v(n);
  for (double &x : v) {
    const int k = kind(rng);
    x = k < 2   ? std::numeric_limits<double>::quiet_NaN()
        : k < 3 ? inf
        : k < 4 ? -inf
        : k < 6 ? 0.0
        : k < 8 ? -0.0
                : value(rng);
  }
  return v;
}

// Whether a kernel has a zero tap, as the walk tells each block it makes.
bool has_zeros(const std::vector<double> &kern) {
  return mexconv::has_zero_tap(kern.data(), static_cast<std::ptrdiff_t>(kern.size()));
}

struct block_shape {
  int kern_nx, kern_ny, dx, dy, count_x, count_y;
};

std::string describe(const block_shape &s) {
  return "kernel " + std::to_string(s.kern_nx) + "x" + std::to_string(s.kern_ny) + ", steps " +
         std::to_string(s.dx) + "," + std::to_string(s.dy) + ", counts " +
         std::to_string(s.count_x) + "x" + std::to_string(s.count_y);
}

// Kernels 1x1 to 11x11, steps 1 to 4, block sizes that are empty, single,
// and not multiples of any vector width; plus wide blocks that span several
// of the kernels' column chunks, and a kernel too large for their scratch.
std::vector<block_shape> block_shapes() {
  std::vector<block_shape> shapes;
  const int steps[][2] = {{1, 1}, {2, 2}, {3, 1}, {4, 3}, {1, 4}, {2, 1}};
  const int counts[][2] = {{0, 2}, {1, 1}, {5, 3}, {8, 1}, {19, 2}, {45, 3}};
  for (int kx = 1; kx <= 11; ++kx)
    for (int ky : {1, 2, 3, 5, 8, 11})
      for (const auto &st : steps)
        for (const auto &ct : counts) shapes.push_back({kx, ky, st[0], st[1], ct[0], ct[1]});
  shapes.push_back({5, 5, 2, 2, 1300, 3});
  shapes.push_back({11, 11, 3, 3, 600, 2});
  shapes.push_back({7, 3, 1, 1, 1000, 2});
  shapes.push_back({4, 6, 4, 2, 700, 2});
  shapes.push_back({101, 201, 4, 3, 3, 2});
  // Step 2 with more contributions per out row than one list holds.
  shapes.push_back({23, 9, 2, 1, 40, 12});
  // Enough rows for the groups of several output rows and the prefetch for
  // the next group, with the steps whose rows share input rows.
  for (const auto &kxy : {std::array{5, 5}, std::array{2, 3}, std::array{9, 4}})
    for (int dy : {1, 2}) {
      shapes.push_back({kxy[0], kxy[1], 1, dy, 45, 13});
      shapes.push_back({kxy[0], kxy[1], 2, dy, 45, 13});
    }
  // Five-row kernels over many rows (the strips of the step-1 reduce): one
  // band and several, whole strips, single-vector ones and an overlapping
  // last one.
  for (int kx : {1, 5, 9}) shapes.push_back({kx, 5, 1, 1, 75, 70});
  shapes.push_back({5, 5, 1, 1, 40, 32});
  // A pyramid level's kernel over many rows (the step-2 sweep and the
  // expand's pairs of rows): a width that leaves a partial vector.
  shapes.push_back({5, 5, 2, 2, 70, 40});
  return shapes;
}

// The block sits in a larger array, away from its first row and column, so
// that writing outside the windows shows up; the array ends with the last
// window, so that the sanitizers catch reading past it.
constexpr int margin = 3;

class InteriorLevels : public ::testing::TestWithParam<simd_level> {
protected:
  void SetUp() override {
    if (!mexconv::level_available(GetParam()))
      GTEST_SKIP() << "this CPU has no " << kernels().name << " path";
  }
  static const mexconv::block_kernels &kernels() {
    return mexconv::block_kernels_by_level[(int)GetParam()];
  }
};

TEST_P(InteriorLevels, ReduceMatchesScalarDefinition) {
  std::mt19937_64 rng(1);
  for (const block_shape &s : block_shapes()) {
    const int span_x = s.count_x > 0 ? (s.count_x - 1) * s.dx + s.kern_nx : s.kern_nx;
    const int span_y = (s.count_y - 1) * s.dy + s.kern_ny;
    const int in_nx = span_x + margin, in_ny = span_y + margin;
    const std::vector<double> in = random_samples((std::size_t)in_nx * in_ny, rng);
    const std::vector<double> kern = random_samples((std::size_t)s.kern_nx * s.kern_ny, rng);
    const int out_stride = s.count_x + 2; // the two extra columns must stay as they were
    const std::vector<double> untouched = random_samples((std::size_t)out_stride * s.count_y, rng);
    std::vector<double> expected = untouched, actual = untouched;
    mexconv::reduce_block b{in.data(), in_nx, kern.data(), s.kern_nx, s.kern_ny,
                            margin, s.dx, s.count_x, margin, s.dy, s.count_y,
                            expected.data(), out_stride};
    b.zero_taps = has_zeros(kern);
    mexconv::reduce_block_scalar(b);
    b.out = actual.data();
    kernels().reduce(b);
    ASSERT_TRUE(bits_equal(expected, actual)) << describe(s);
  }
}

// Output written past the caches: the rows start at every offset from a
// 64-byte line (the streamed stores then begin at the first whole line),
// and the widths leave a strip's worth or less over.  The strips (five-row
// kernels) stream; for the other kernels (row groups, step 2, split rows)
// and for a row stride that is not a whole number of lines the flag must
// change nothing.
TEST_P(InteriorLevels, ReduceStreamingOutputMatchesScalarDefinition) {
  std::mt19937_64 rng(5);
  struct case_shape {
    int kern_nx, kern_ny, dx, dy, count_x, count_y, out_stride;
  };
  const case_shape cases[] = {{5, 5, 1, 1, 32, 32, 40}, {5, 5, 1, 1, 45, 33, 56},
                              {3, 5, 1, 1, 75, 70, 80}, {5, 5, 1, 1, 75, 40, 77},
                              {3, 3, 1, 1, 40, 35, 48}, {9, 9, 1, 1, 13, 6, 16},
                              {9, 9, 1, 1, 50, 7, 56},  {5, 5, 2, 2, 37, 9, 40},
                              {4, 3, 3, 1, 21, 5, 24},  {2, 7, 2, 8, 70, 3, 72}};
  for (const case_shape &c : cases)
    for (int offset = 0; offset < 8; ++offset) {
      const int in_nx = (c.count_x - 1) * c.dx + c.kern_nx;
      const int in_ny = (c.count_y - 1) * c.dy + c.kern_ny;
      const std::vector<double> in = random_samples((std::size_t)in_nx * in_ny, rng);
      const std::vector<double> kern = random_samples((std::size_t)c.kern_nx * c.kern_ny, rng);
      const std::size_t out_size = (std::size_t)c.out_stride * c.count_y;
      const std::vector<double> untouched = random_samples(out_size, rng);
      std::vector<double> expected = untouched;
      // Room to place the rows at the offset from a line.
      std::vector<double> storage(out_size + 16);
      double *actual = storage.data() + (8 - (std::uintptr_t)storage.data() / 8 % 8) % 8 + offset;
      std::copy(untouched.begin(), untouched.end(), actual);
      mexconv::reduce_block b{in.data(), in_nx,     kern.data(), c.kern_nx, c.kern_ny,
                              0,         c.dx,      c.count_x,   0,         c.dy,
                              c.count_y, expected.data(), c.out_stride};
      b.zero_taps = has_zeros(kern);
      mexconv::reduce_block_scalar(b);
      b.out = actual;
      b.stream_out = true;
      kernels().reduce(b);
      ASSERT_TRUE(bits_equal(expected.data(), actual, out_size))
          << "kernel " << c.kern_nx << "x" << c.kern_ny << ", steps " << c.dx << "," << c.dy
          << ", counts " << c.count_x << "x" << c.count_y << ", stride " << c.out_stride
          << ", offset " << offset;
    }
}

// Column clips: none, a middle third of the footprint, its first column and
// the one before it.
struct column_clip {
  const char *name;
  int lo, hi; // relative to the footprint: column `margin` is its first
};

TEST_P(InteriorLevels, ExpandMatchesScalarDefinitionInBothOrdersAndClips) {
  std::mt19937_64 rng(2);
  for (const block_shape &s : block_shapes()) {
    const int span_x = s.count_x > 0 ? (s.count_x - 1) * s.dx + s.kern_nx : s.kern_nx;
    const int span_y = (s.count_y - 1) * s.dy + s.kern_ny;
    const int out_nx = span_x + margin, out_ny = span_y + margin;
    const int in_stride = s.count_x + 1;
    const column_clip clips[] = {{"no clip", 0, INT_MAX},
                                 {"middle clip", margin + span_x / 3, margin + 2 * span_x / 3},
                                 {"edge clip", margin - 1, margin + 1}};
    for (const column_clip &clip : clips) {
      for (bool rows_first : {false, true}) {
        const std::vector<double> in = random_samples((std::size_t)in_stride * s.count_y, rng);
        const std::vector<double> kern = random_samples((std::size_t)s.kern_nx * s.kern_ny, rng);
        // Accumulates into samples that already hold values.
        const std::vector<double> before = random_samples((std::size_t)out_nx * out_ny, rng);
        std::vector<double> expected = before, actual = before;
        mexconv::expand_block b{in.data(), in_stride, kern.data(), s.kern_nx, s.kern_ny,
                                margin,    s.dx,      s.count_x,   margin,    s.dy,
                                s.count_y, expected.data(), out_nx, rows_first, clip.lo,
                                clip.hi};
        b.zero_taps = has_zeros(kern);
        mexconv::expand_block_scalar(b);
        b.out = actual.data();
        kernels().expand(b);
        ASSERT_TRUE(bits_equal(expected, actual))
            << describe(s) << (rows_first ? ", rows first, " : ", columns first, ")
            << clip.name;
      }
    }
  }
}

// A clipped expand is the unclipped one on the columns inside the clip and
// leaves the others as they were.
TEST(InteriorClip, AddsExactlyTheColumnsInside) {
  std::mt19937_64 rng(4);
  const int count = 9, kern_n = 4, out_nx = 2 * (count - 1) + kern_n, out_ny = 12;
  const std::vector<double> in = random_samples(count * 3, rng);
  const std::vector<double> kern = random_samples(kern_n * kern_n, rng);
  const std::vector<double> before = random_samples(out_nx * out_ny, rng);
  std::vector<double> full = before, clipped = before;
  mexconv::expand_block b{in.data(), count, kern.data(), kern_n, kern_n, 0, 2, count,
                          0, 3, 3, full.data(), out_nx, true};
  b.zero_taps = has_zeros(kern);
  mexconv::expand_block_scalar(b);
  b.out = clipped.data();
  b.clip_lo = 5;
  b.clip_hi = 11;
  mexconv::expand_block_scalar(b);
  for (int y = 0; y < out_ny; ++y)
    for (int x = 0; x < out_nx; ++x) {
      const std::size_t k = (std::size_t)y * out_nx + x;
      const double want = x >= 5 && x < 11 ? full[k] : before[k];
      EXPECT_TRUE(mexconv_test::same_bits(want, clipped[k])) << "at " << x << "," << y;
    }
}

// The expand order matters: with overlapping windows the two orders give
// different last bits, so a kernel that ignored rows_first would be caught.
TEST(InteriorOrder, ExpandOrdersDifferOnOverlappingWindows) {
  std::mt19937_64 rng(3);
  const int count = 20, kern_n = 5, out_n = count + kern_n - 1;
  const std::vector<double> in = random_samples(count * count, rng);
  const std::vector<double> kern = random_samples(kern_n * kern_n, rng);
  std::vector<double> columns(out_n * out_n, 0.0), rows(out_n * out_n, 0.0);
  mexconv::expand_block b{in.data(), count, kern.data(), kern_n, kern_n, 0, 1, count,
                          0, 1, count, columns.data(), out_n, false};
  b.zero_taps = has_zeros(kern);
  mexconv::expand_block_scalar(b);
  b.out = rows.data();
  b.rows_first = true;
  mexconv::expand_block_scalar(b);
  EXPECT_FALSE(bits_equal(columns, rows));
}

INSTANTIATE_TEST_SUITE_P(Levels, InteriorLevels,
                         ::testing::Values(simd_level::sse2, simd_level::avx2, simd_level::avx512),
                         [](const ::testing::TestParamInfo<simd_level> &info) {
                           return std::string(
                               mexconv::block_kernels_by_level[(int)info.param].name);
                         });

} // namespace
