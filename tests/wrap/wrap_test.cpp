// Circular reduce and expand: worked examples, an independent model of the
// periodic formulas, a tiled-array oracle, the adjoint relation, empty grids.
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "convolve.h"
#include "convolve_model.h"
#include "test_support.h"

namespace {

using mexconv_test::bits_equal;
using mexconv_test::same_bits;
using std::int64_t;
using std::vector;

// Each axis is first, step, end, with the end exclusive: {0, 2, 4} along x gives positions 0 and
// 2. The brace lists in the tables below rely on this field order.
struct grid {
  int x0, dx, x1, y0, dy, y1;
};

// The counter is 64-bit so that stepping past an end near INT_MAX does not overflow. A first at or
// beyond end gives an empty list, and step must be at least 1 or the loop does not finish.
vector<int64_t> positions(int first, int step, int end) {
  vector<int64_t> p;
  for (int64_t v = first; v < end; v += step) p.push_back(v);
  return p;
}

// Counts the points by listing them, so it agrees with positions for partial last steps: 0, 3, 8
// gives 0, 3, 6, hence 3. An empty axis makes the product 0.
int64_t grid_size(const grid &g) {
  return int64_t(positions(g.x0, g.dx, g.x1).size()) *
         int64_t(positions(g.y0, g.dy, g.y1).size());
}

// Model: the periodic formulas taken literally (convolve_model.h).
vector<double> model_reduce(const vector<double> &in, int nx, int ny, const vector<double> &kern,
                            int knx, int kny, const grid &g) {
  // The grid is passed on by position, so the order x0, dx, x1, y0, dy, y1 matters here.
  return convolve_model::wrap_reduce(in, nx, ny, kern, knx, kny,
                                     {g.x0, g.dx, g.x1, g.y0, g.dy, g.y1});
}

// Adds into out, so the caller must start it from the same contents as the library's out for the
// two to compare equal.
void model_expand(const vector<double> &in, const vector<double> &kern, int knx, int kny,
                  const grid &g, vector<double> &out, int nx, int ny) {
  convolve_model::wrap_expand(in, kern, knx, kny, {g.x0, g.dx, g.x1, g.y0, g.dy, g.y1}, out, nx,
                              ny);
}

// Calls into the library with vectors.
int run_reduce(const vector<double> &in, int nx, int ny, const vector<double> &kern, int knx,
               int kny, const grid &g, vector<double> &out) {
  // The library gets bare pointers without lengths, so the caller must already have sized out to
  // one element per grid point.
  return internal_wrap_reduce(in.data(), nx, ny, kern.data(), knx, kny, g.x0, g.dx, g.x1, g.y0,
                              g.dy, g.y1, out.data());
}

// Here in holds one sample per grid point and out is the large array of nx * ny elements, the
// reverse of run_reduce.
int run_expand(const vector<double> &in, const vector<double> &kern, int knx, int kny,
               const grid &g, vector<double> &out, int nx, int ny) {
  return internal_wrap_expand(in.data(), kern.data(), knx, kny, g.x0, g.dx, g.x1, g.y0, g.dy,
                              g.y1, out.data(), nx, ny);
}

// ---------------------------------------------------------------------------
// Worked examples with exact results.

struct example {
  const char *name;
  bool expand;
  int nx, ny;           // the large array
  vector<double> large; // reduce: its input; expand: out before the call
  int knx, kny;
  vector<double> kern;
  grid g;
  // Left empty in the reduce cases, which do not read it.
  vector<double> small;    // expand: its input
  vector<double> expected; // reduce: out; expand: out after the call
};

vector<double> ramp(int n) {
  vector<double> v;
  for (int i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

// Gives 1, 2, 3, 1, 2, ... which is what a single tap of 1 must read from the row {1, 2, 3} when
// the grid runs on for several periods.
vector<double> row_repeated(int times) {
  vector<double> v;
  for (int i = 0; i < times; ++i) v.push_back(1 + i % 3);
  return v;
}

// The results can be worked by hand. KernelLargerThanArray at x = 0 starts its window at 0 - 5 / 2
// = -2 and reads 1, 10, 1, 10, 1, so 1 + 20 + 3 + 40 + 5 = 69. ExpandOverlappingWindows lays
// sample 1 from index -1, adding 1, 2, 3 at 3, 0, 1, and sample 10 from index 1, adding 10, 20, 30
// at 1, 2, 3, which gives {2, 13, 20, 31}.
const example examples[] = {
    {"Ones3x3On2x2", false, 2, 2, {1, 2, 3, 4}, 3, 3, vector<double>(9, 1.0), {0, 1, 2, 0, 1, 2},
     {}, {27, 24, 21, 18}},
    {"RowRepeated", false, 3, 1, {1, 2, 3}, 1, 1, {1}, {0, 1, 20, 0, 1, 1}, {}, row_repeated(20)},
    {"KernelLargerThanArray", false, 2, 1, {1, 10}, 5, 1, {1, 2, 3, 4, 5}, {0, 1, 2, 0, 1, 1},
     {}, {69, 96}},
    {"GridEndsInLowBand", false, 6, 2, ramp(12), 5, 1, {1, 10, 100, 1000, 10000},
     {0, 1, 1, 0, 1, 2}, {}, {32165, 98831}},
    {"OriginOnePeriodBeforeX", false, 3, 1, {1, 10, 100}, 3, 1, {1, 2, 3}, {-2, 1, 0, 0, 1, 1},
     {}, {321, 213}},
    {"OriginOnePeriodBeforeY", false, 1, 3, {1, 10, 100}, 1, 3, {1, 2, 3}, {0, 1, 1, -2, 1, -1},
     {}, {321}},
    {"ExpandFirstTapOnLastSample", true, 4, 1, {0, 0, 0, 0}, 3, 1, {1, 2, 3}, {0, 2, 4, 0, 1, 1},
     {1, 0}, {2, 3, 0, 1}},
    {"ExpandOverlappingWindows", true, 4, 1, {0, 0, 0, 0}, 3, 1, {1, 2, 3}, {0, 2, 4, 0, 1, 1},
     {1, 10}, {2, 13, 20, 31}},
    {"ExpandKernelLargerThanOut", true, 2, 1, {0, 0}, 5, 1, {1, 2, 3, 4, 5}, {0, 1, 1, 0, 1, 1},
     {1}, {9, 6}},
    {"ExpandGridEndsInLowBand", true, 6, 2, vector<double>(12, 0.0), 5, 1,
     {1, 10, 100, 1000, 10000}, {0, 1, 1, 0, 1, 2}, {1, 2},
     {100, 1000, 10000, 0, 1, 10, 200, 2000, 20000, 0, 2, 20}},
    {"ExpandAddsIntoContents", true, 4, 1, {100, 100, 100, 100}, 1, 1, {1}, {0, 2, 4, 0, 1, 1},
     {1, 2}, {101, 100, 102, 100}},
};

class WrapExample : public ::testing::TestWithParam<example> {};

TEST_P(WrapExample, GivesTheExactResult) {
  const example &e = GetParam();
  vector<double> out;
  if (e.expand) {
    // Expand accumulates, so out must begin as the case's starting contents.
    out = e.large;
    ASSERT_EQ(0, run_expand(e.small, e.kern, e.knx, e.kny, e.g, out, e.nx, e.ny));
  } else {
    // No expected reduce result is -1, so an element that was never written shows as a difference.
    out.assign(e.expected.size(), -1.0);
    ASSERT_EQ(0, run_reduce(e.large, e.nx, e.ny, e.kern, e.knx, e.kny, e.g, out));
  }
  EXPECT_TRUE(bits_equal(e.expected, out));
}

INSTANTIATE_TEST_SUITE_P(Wrap, WrapExample, ::testing::ValuesIn(examples),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Random cases: kernels up to larger than the array, steps 1 to 4, grids
// that start before the array and run far past its end.

struct random_case {
  int nx, ny, knx, kny;
  grid g;
  vector<double> large, small, kern;
};

// The sizes come from the dimensions and the grid, so those must be set before this is called. The
// products are taken in 64 bits.
void fill_random(random_case &c, std::mt19937 &rng) {
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  c.large.resize(std::size_t(int64_t(c.nx) * c.ny));
  c.small.resize(std::size_t(grid_size(c.g)));
  c.kern.resize(std::size_t(int64_t(c.knx) * c.kny));
  for (auto *v : {&c.large, &c.small, &c.kern})
    for (double &x : *v) x = d(rng);
}

// Window origins start at least -periods_before periods before the array.
random_case draw_case(std::mt19937 &rng, int periods_before) {
  // Both bounds are inclusive. Every call advances rng, so reordering the picks changes all the
  // cases that follow.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  random_case c;
  c.nx = pick(1, 9);
  c.ny = pick(1, 9);
  // Up to three taps more than the array has samples, so one window can read the same sample more
  // than once.
  c.knx = pick(1, c.nx + 3);
  c.kny = pick(1, c.ny + 3);
  auto axis = [&](int n, int kn, int &first, int &step, int &end) {
    step = pick(1, 4);
    // Adding kn / 2 cancels the half width that the window origin subtracts, so the origin itself
    // is what is drawn. With n = 4, kn = 3 and one period before, first runs from -3 to 9 and the
    // origin from -4 to 8.
    first = pick(-periods_before * n, 2 * n) + kn / 2;
    // The end is at least one past first, so a drawn grid is never empty, and it can span four
    // periods and 12 more.
    end = first + pick(1, 4 * n + 12);
  };
  axis(c.nx, c.knx, c.g.x0, c.g.dx, c.g.x1);
  axis(c.ny, c.kny, c.g.y0, c.g.dy, c.g.y1);
  fill_random(c, rng);
  return c;
}

std::string describe(const random_case &c) {
  return "array " + std::to_string(c.nx) + "x" + std::to_string(c.ny) + ", kernel " +
         std::to_string(c.knx) + "x" + std::to_string(c.kny) + ", x " + std::to_string(c.g.x0) +
         ":" + std::to_string(c.g.dx) + ":" + std::to_string(c.g.x1) + ", y " +
         std::to_string(c.g.y0) + ":" + std::to_string(c.g.dy) + ":" + std::to_string(c.g.y1);
}

// The ASSERT lines leave only this function, not the calling test, which is why the random loop
// looks at HasFailure itself.
void expect_matches_model(const random_case &c) {
  SCOPED_TRACE(describe(c));
  vector<double> reduced(c.small.size(), -7.0);
  ASSERT_EQ(0, run_reduce(c.large, c.nx, c.ny, c.kern, c.knx, c.kny, c.g, reduced));
  EXPECT_TRUE(bits_equal(model_reduce(c.large, c.nx, c.ny, c.kern, c.knx, c.kny, c.g), reduced));

  // Expand into non-zero contents: the order of the additions shows.
  vector<double> expanded = c.large, modelled = c.large;
  ASSERT_EQ(0, run_expand(c.small, c.kern, c.knx, c.kny, c.g, expanded, c.nx, c.ny));
  model_expand(c.small, c.kern, c.knx, c.kny, c.g, modelled, c.nx, c.ny);
  EXPECT_TRUE(bits_equal(modelled, expanded));
}

class WrapModel : public ::testing::TestWithParam<int> {};

TEST_P(WrapModel, AgreesBitForBitOnRandomCases) {
  std::mt19937 rng(20261220u + GetParam());
  // Stops at the first failing case, whose trace then describes the one to look at, instead of
  // repeating the failure up to 600 times.
  for (int n = 0; n < 600 && !HasFailure(); ++n) expect_matches_model(draw_case(rng, GetParam()));
}

// 1: origins down to exactly one period before the array; 5: far beyond.
INSTANTIATE_TEST_SUITE_P(Wrap, WrapModel, ::testing::Values(1, 5), [](const auto &info) {
  return info.param == 1 ? std::string("OriginsWithinOnePeriod") : std::string("OriginsFarBefore");
});

// Grid positions at the ends of the int range: window origins and tap
// indices there leave the int range.
TEST(WrapModel, AgreesAtTheEndsOfTheIntRange) {
  // With the 5-tap kernel used here, x = INT_MIN puts the window origin at INT_MIN - 2, and x =
  // INT_MAX - 1 puts the last tap at INT_MAX + 1. Index arithmetic in plain int would overflow on
  // both.
  const grid grids[] = {
      {INT_MAX - 7, 1, INT_MAX, 0, 1, 3},
      {0, 1, 4, INT_MAX - 9, 3, INT_MAX},
      {INT_MIN, 1, INT_MIN + 6, INT_MIN + 1, 2, INT_MIN + 8},
      {INT_MIN, 2, INT_MIN + 5, INT_MAX - 4, 1, INT_MAX},
  };
  std::mt19937 rng(7);
  for (const grid &g : grids) {
    // A 7 x 5 array with a 5 x 4 kernel; the three vectors stay empty until fill_random sizes them
    // from the grid.
    random_case c{7, 5, 5, 4, g, {}, {}, {}};
    fill_random(c, rng);
    expect_matches_model(c);
  }
}

// ---------------------------------------------------------------------------
// Oracle: the array tiled out explicitly, then a plain correlation without
// any remainder.

int64_t periods_to_cover(int64_t reach, int64_t period) { return (reach + period - 1) / period; }

TEST(WrapReduce, EqualsCorrelationOfTheTiledArray) {
  std::mt19937 rng(4242);
  for (int n = 0; n < 200 && !HasFailure(); ++n) {
    const random_case c = draw_case(rng, 3);
    SCOPED_TRACE(describe(c));
    const vector<int64_t> xs = positions(c.g.x0, c.g.dx, c.g.x1);
    const vector<int64_t> ys = positions(c.g.y0, c.g.dy, c.g.y1);
    // Tiles before the array (so the tiled array starts at -before * period)
    // and in total.
    const int64_t before_x = periods_to_cover(-(xs.front() - c.knx / 2), c.nx);
    // Rounds up: an origin of -5 with period 4 gives (5 + 3) / 4 = 2 tiles, and the origin lands
    // on tiled index 3. The count may be negative: an origin of 8 gives (-8 + 3) / 4 = -1, so the
    // tiled array begins at index 4, still not past the origin.
    const int64_t before_y = periods_to_cover(-(ys.front() - c.kny / 2), c.ny);
    // The argument is one past the last tap of the last window, so that every window lies inside
    // the tiles and no index needs a remainder.
    const int64_t tiles_x = before_x + periods_to_cover(xs.back() - c.knx / 2 + c.knx, c.nx);
    const int64_t tiles_y = before_y + periods_to_cover(ys.back() - c.kny / 2 + c.kny, c.ny);
    const int64_t tiled_nx = tiles_x * c.nx;
    vector<double> tiled(std::size_t(tiled_nx * tiles_y * c.ny));
    for (int64_t ty = 0; ty < tiles_y; ++ty)
      for (int64_t tx = 0; tx < tiles_x; ++tx)
        for (int64_t y = 0; y < c.ny; ++y)
          for (int64_t x = 0; x < c.nx; ++x)
            tiled[(ty * c.ny + y) * tiled_nx + tx * c.nx + x] = c.large[y * c.nx + x];

    vector<double> expected;
    for (int64_t y : ys)
      for (int64_t x : xs) {
        // Shifts the window origin into tiled coordinates, where it is never negative.
        const int64_t tox = x - c.knx / 2 + before_x * c.nx;
        const int64_t toy = y - c.kny / 2 + before_y * c.ny;
        double s = 0.0;
        // Kernel rows outside, taps inside: the comparison below is bit for bit and floating-point
        // addition depends on its order, so this order is part of what is checked.
        for (int64_t r = 0; r < c.kny; ++r)
          for (int64_t k = 0; k < c.knx; ++k)
            if (c.kern[r * c.knx + k] != 0.0)
              s = s + tiled[(toy + r) * tiled_nx + tox + k] * c.kern[r * c.knx + k];
        expected.push_back(s);
      }

    vector<double> out(expected.size(), -7.0);
    ASSERT_EQ(0, run_reduce(c.large, c.nx, c.ny, c.kern, c.knx, c.kny, c.g, out));
    EXPECT_TRUE(bits_equal(expected, out));
  }
}

// ---------------------------------------------------------------------------
// Adjoint: with small integer samples every sum is exact, so
// sum(reduce(a) * b) == sum(a * expand(b)) holds exactly, and expanding into
// contents p gives exactly p + expand(b).

vector<double> small_integers(std::mt19937 &rng, std::size_t n) {
  // Drawn cases have at most 12 x 12 taps and 48 x 48 grid points, so the sums below stay within
  // 144 * 2304 * 8 * 8 * 8, about 1.7e8, far below the 2^53 up to which doubles hold every
  // integer.
  std::uniform_int_distribution<int> d(-8, 8);
  vector<double> v(n);
  for (double &x : v) x = d(rng);
  return v;
}

TEST(WrapExpand, IsTheAdjointOfReduceAndAddsIntoOut) {
  std::mt19937 rng(99);
  for (int n = 0; n < 200 && !HasFailure(); ++n) {
    // Only the shape of the drawn case is kept; its fractional samples would round and break the
    // exact equality.
    random_case c = draw_case(rng, 2);
    SCOPED_TRACE(describe(c));
    c.large = small_integers(rng, c.large.size());
    c.small = small_integers(rng, c.small.size());
    c.kern = small_integers(rng, c.kern.size());

    vector<double> reduced(c.small.size());
    ASSERT_EQ(0, run_reduce(c.large, c.nx, c.ny, c.kern, c.knx, c.kny, c.g, reduced));
    vector<double> expanded(c.large.size(), 0.0);
    ASSERT_EQ(0, run_expand(c.small, c.kern, c.knx, c.kny, c.g, expanded, c.nx, c.ny));

    // Both sums start at +0.0, and adding -0.0 or cancelling exactly leaves +0.0, so comparing
    // bits cannot fail over the sign of a zero.
    double reduce_side = 0.0, expand_side = 0.0;
    for (std::size_t i = 0; i < reduced.size(); ++i) reduce_side += reduced[i] * c.small[i];
    for (std::size_t i = 0; i < expanded.size(); ++i) expand_side += c.large[i] * expanded[i];
    EXPECT_TRUE(same_bits(reduce_side, expand_side)) << reduce_side << " vs " << expand_side;

    const vector<double> contents = small_integers(rng, c.large.size());
    vector<double> accumulated = contents, expected = contents;
    ASSERT_EQ(0, run_expand(c.small, c.kern, c.knx, c.kny, c.g, accumulated, c.nx, c.ny));
    // expanded came from an all-zero array, so it is the pure contribution that must appear on top
    // of the contents.
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] += expanded[i];
    EXPECT_TRUE(bits_equal(expected, accumulated));
  }
}

// ---------------------------------------------------------------------------
// Empty grids: nothing read of the small array, nothing written, result 0.
// (Steps below 1 are rejected even then; see the argument-check tests.)

struct empty_grid {
  const char *name;
  grid g;
};

// In the last case x1 - x0 does not fit in an int, so emptiness has to be decided without that
// subtraction in int.
const empty_grid empty_grids[] = {
    {"XStartAtStop", {2, 1, 2, 0, 1, 3}},
    {"XStartPastStop", {5, 1, 1, 0, 1, 3}},
    {"YStartAtStop", {0, 1, 3, 2, 1, 2}},
    {"YStopNegative", {0, 1, 3, 4, 2, -1}},
    {"XFromIntMaxToIntMin", {INT_MAX, 1, INT_MIN, 0, 1, 3}},
};

class WrapEmptyGrid : public ::testing::TestWithParam<empty_grid> {};

TEST_P(WrapEmptyGrid, WritesNothing) {
  const grid &g = GetParam().g;
  // Whole numbers only, so a stray reduce result could not equal the 7.5 that fills out.
  const vector<double> large = ramp(12), kern = ramp(9);
  const vector<double> untouched(12, 7.5);
  vector<double> out = untouched;
  EXPECT_EQ(0, internal_wrap_reduce(large.data(), 4, 3, kern.data(), 3, 3, g.x0, g.dx, g.x1, g.y0,
                                    g.dy, g.y1, out.data()));
  EXPECT_TRUE(bits_equal(untouched, out));
  // The small array is null, so reading a sample would crash. The same out serves again because
  // the check above showed it unchanged.
  EXPECT_EQ(0, internal_wrap_expand(nullptr, kern.data(), 3, 3, g.x0, g.dx, g.x1, g.y0, g.dy,
                                    g.y1, out.data(), 4, 3));
  EXPECT_TRUE(bits_equal(untouched, out));
}

INSTANTIATE_TEST_SUITE_P(Wrap, WrapEmptyGrid, ::testing::ValuesIn(empty_grids),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
