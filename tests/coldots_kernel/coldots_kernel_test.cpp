// Every kernel level agrees bit for bit with the plain loop, on shapes that
// cross the tile, panel and chunk sizes of the blocked walk and on inputs
// holding NaN, infinities and -0.0.
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "coldots_kernel.h"
#include "../../cpu/cpu_features.h"
#include "test_support.h"

namespace {

using mexconv_test::bits_equal;

struct shape {
  long len, width;
};

// Values of many magnitudes and both signs, so that rounding differs from
// one summation order to another.
std::vector<double> random_matrix(shape s, unsigned seed) {
  std::mt19937_64 engine(seed);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::vector<double> a(s.len * s.width);
  for (double &v : a) v = std::ldexp(mantissa(engine), exponent(engine));
  return a;
}

std::vector<double> reference_of(const std::vector<double> &a, shape s) {
  std::vector<double> r(s.width * s.width);
  mexconv::column_dots_reference(a.data(), s.len, s.width, r.data());
  return r;
}

// The result buffer starts full of a marker, so an element left unwritten
// shows up as a difference.
std::vector<double> kernel_result(mexconv::column_dots_fn fill,
                                  const std::vector<double> &a, shape s) {
  std::vector<double> r(s.width * s.width, -12345.0);
  fill(a.data(), s.len, s.width, r.data());
  return r;
}

class ColumnDotsLevel : public ::testing::TestWithParam<mexconv::simd_level> {
protected:
  void SetUp() override {
    if (!mexconv::level_available(GetParam()))
      GTEST_SKIP() << mexconv::simd_level_name(GetParam()) << " is not available on this processor";
  }
  mexconv::column_dots_fn fill() const { return mexconv::column_dots_by_level[(int)GetParam()]; }
};

// Degenerate shapes; widths around the tile sizes (4, 6, 8, 24), whose last
// panel is full, a whole number of vectors or a ragged part of one; widths
// past the block of 48 columns; lengths that need two or three chunks of
// rows (at most 512 each).
const shape shapes[] = {
    {0, 0},   {0, 5},    {5, 0},    {1, 1},     {1, 37},    {37, 1},
    {2, 3},   {3, 2},    {7, 9},    {23, 25},   {24, 8},    {25, 9},
    {33, 44}, {48, 24},  {49, 48},  {97, 49},   {17, 130},  {300, 17},
    {70, 200}, {513, 50}, {1100, 31}, {1025, 73}, {260, 221}};

TEST_P(ColumnDotsLevel, MatchesThePlainLoopOnManyShapes) {
  unsigned seed = 1;
  for (const shape s : shapes) {
    SCOPED_TRACE(std::to_string(s.len) + " x " + std::to_string(s.width));
    const std::vector<double> a = random_matrix(s, seed++);
    EXPECT_TRUE(bits_equal(reference_of(a, s), kernel_result(fill(), a, s)));
  }
}

// NaN, infinities and signed zeros scattered through a matrix large enough
// to use full tiles, edge tiles and resumed chunks. Every NaN here is the
// processor's default NaN (the one inf - inf and 0 * inf produce), so the
// result does not depend on which operand of a multiply or add came first.
TEST_P(ColumnDotsLevel, MatchesThePlainLoopWithSpecialValues) {
  const shape s{600, 61};
  std::vector<double> a = random_matrix(s, 99);
  const double inf = std::numeric_limits<double>::infinity();
  const double machine_nan = -std::numeric_limits<double>::quiet_NaN();
  for (long l = 0; l < s.len; ++l) {
    a[3 * s.len + l] = -0.0;              // a column of -0.0
    a[4 * s.len + l] = l % 2 ? -0.0 : 0.0; // mixed signed zeros
  }
  a[10 * s.len + 7] = inf;
  a[11 * s.len + 7] = -inf; // column 10 . column 11 meets inf * -inf
  // inf and -inf in one column, in the second chunk of rows: its sums with
  // other columns meet inf + -inf.
  a[12 * s.len + 340] = inf;
  a[12 * s.len + 341] = -inf;
  a[30 * s.len + 0] = machine_nan;
  a[59 * s.len + 599] = machine_nan;
  a[60 * s.len + 4] = inf; // 0 * inf against the zero columns 3 and 4

  const std::vector<double> expected = reference_of(a, s);
  EXPECT_TRUE(bits_equal(expected, kernel_result(fill(), a, s)));
  // +0.0 + (-0.0) is +0.0: a column of -0.0 has the inner products +0.0.
  EXPECT_TRUE(mexconv_test::same_bits(0.0, expected[3 * s.width + 3]));
  EXPECT_TRUE(mexconv_test::same_bits(0.0, expected[3 * s.width + 4]));
}

INSTANTIATE_TEST_SUITE_P(Kernels, ColumnDotsLevel,
                         ::testing::Values(mexconv::simd_level::avx512, mexconv::simd_level::avx2,
                                           mexconv::simd_level::sse2),
                         [](const ::testing::TestParamInfo<mexconv::simd_level> &info) {
                           return std::string(mexconv::simd_level_name(info.param));
                         });

// The plain loop itself, on cases whose result is known exactly.
TEST(ColumnDotsReference, KnownResults) {
  const std::vector<double> two_by_two = {1, 3, 2, 4}; // columns (1,3), (2,4)
  EXPECT_TRUE(bits_equal({10, 14, 14, 20}, reference_of(two_by_two, {2, 2})));
  const std::vector<double> row = {1, -2, 3};           // 1 x 3: outer product
  EXPECT_TRUE(bits_equal({1, -2, 3, -2, 4, -6, 3, -6, 9},
                         reference_of(row, {1, 3})));
  EXPECT_TRUE(bits_equal({0.0, 0.0, 0.0, 0.0}, reference_of({}, {0, 2})));
}

// The kernel of the level each set of features the reader gives gets: the
// widest level they allow, as for the library (tests/cpu), and that
// level's own kernel.
struct feature_row {
  const char *name;
  mexconv::cpu_features features;
  mexconv::column_dots_fn fill;
};
void PrintTo(const feature_row &r, std::ostream *os) { *os << r.name; }

const feature_row feature_rows[] = {
    {"no_avx", {false, false}, mexconv::column_dots_sse2},
    {"avx2", {true, false}, mexconv::column_dots_avx2},
    {"avx512", {true, true}, mexconv::column_dots_avx512},
};

class ColumnDotsDispatch : public ::testing::TestWithParam<feature_row> {};

TEST_P(ColumnDotsDispatch, TakesTheKernelOfTheWidestLevelTheFeaturesAllow) {
  const feature_row &r = GetParam();
  EXPECT_EQ(mexconv::column_dots_by_level[(int)mexconv::level_for(r.features)], r.fill);
}

INSTANTIATE_TEST_SUITE_P(Features, ColumnDotsDispatch, ::testing::ValuesIn(feature_rows),
                         [](const ::testing::TestParamInfo<feature_row> &info) {
                           return std::string(info.param.name);
                         });

// The small rule on worked calls: the plain loop, without asking the
// processor, below 8192 multiply-adds; the level the processor has from
// there on.
struct call_row {
  const char *name;
  shape s;
  bool vector;
};
void PrintTo(const call_row &r, std::ostream *os) { *os << r.name; }

const call_row call_rows[] = {
    {"empty", {0, 0}, false},
    {"two_by_two", {2, 2}, false},            // 2 * 3: 6
    {"twenty_square", {20, 20}, false},       // 20 * 210: 4200
    {"long_column", {8191, 1}, false},        // 8191
    {"longer_column", {8192, 1}, true},       // 8192
    {"eight_rows_44_wide", {8, 44}, false},   // 8 * 990: 7920
    {"eight_rows_45_wide", {8, 45}, true},    // 8 * 1035: 8280
    {"benchmark_small", {200, 200}, true},    // 200 * 20100: 4020000
};

class ColumnDotsSmallRule : public ::testing::TestWithParam<call_row> {};

TEST_P(ColumnDotsSmallRule, PlainLoopOrTheProcessorsLevel) {
  const call_row &r = GetParam();
  const mexconv::column_dots_fn widest =
      mexconv::column_dots_by_level[(int)mexconv::level_for(mexconv::read_cpu_features())];
  EXPECT_EQ(mexconv::column_dots_kernel_for(r.s.len, r.s.width),
            r.vector ? widest : mexconv::column_dots_reference);
}

INSTANTIATE_TEST_SUITE_P(Calls, ColumnDotsSmallRule, ::testing::ValuesIn(call_rows),
                         [](const ::testing::TestParamInfo<call_row> &info) {
                           return std::string(info.param.name);
                         });

// Whatever kernel runs, the dispatched call gives the plain loop's bits.
TEST(ColumnDotsDispatch, GivesThePlainLoopsBits) {
  const shape s{131, 45};
  const std::vector<double> a = random_matrix(s, 7);
  EXPECT_TRUE(bits_equal(reference_of(a, s), kernel_result(mexconv::column_dots, a, s)));
}

} // namespace
