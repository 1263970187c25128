// The writing expands against the adding ones on an out of +0.0, with the
// interior kernels of each level forced in turn, for the two-dimensional
// and the separable kernels: every element of the
// footprint (the elements some window covers) gets the adding form's bits,
// every other element keeps what it held, whatever out held before (NaNs
// and signed zeros included).
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "convolve.h"
#include "convolve_model.h"
#include "forced_run.h"
#include "random_cases.h"
#include "test_support.h"
#include "treatment_names.h"

namespace {

using mexconv::simd_level;
using mexconv_test::bits_equal;
using mexconv_test::force_level;
using mexconv_test::level_name;
using mexconv_test::maker;
using mexconv_test::shape;
using std::vector;

const simd_level levels[] = {simd_level::scalar, simd_level::sse2, simd_level::avx2,
                             simd_level::avx512};

// Every registered treatment; "circular" stands for the circular pair.
const vector<const char *> operations = mexconv_test::treatment_names();

bool is_circular(const char *op) { return std::string(op) == "circular"; }

// A kernel in both forms: kern_nx x kern_ny taps, or kern_x and kern_y.
struct kernel {
  vector<double> taps, x, y;
  bool separable;
};

kernel make_kernel(maker &m, const shape &s, bool separable, bool special) {
  return {m.samples((std::size_t)s.kern_nx * s.kern_ny, special),
          m.samples((std::size_t)s.kern_nx, special), m.samples((std::size_t)s.kern_ny, special),
          separable};
}

int expand(const char *op, bool writes, const vector<double> &in, const kernel &k,
           const shape &s, vector<double> &out) {
  const auto &g = s.g;
  if (k.separable) {
    const bool circular = is_circular(op);
    vector<double> work((std::size_t)(
        circular ? internal_sep_wrap_work_size(s.nx, s.ny, s.kern_nx, s.kern_ny, g.x0, g.dx, g.x1,
                                               g.y0, g.dy, g.y1)
                 : internal_sep_work_size(s.nx, s.ny, s.kern_nx, s.kern_ny, g.x0, g.dx, g.x1,
                                          g.y0, g.dy, g.y1)));
    if (circular)
      return (writes ? internal_sep_wrap_expand_write : internal_sep_wrap_expand)(
          in.data(), k.x.data(), s.kern_nx, k.y.data(), s.kern_ny, g.x0, g.dx, g.x1, g.y0, g.dy,
          g.y1, out.data(), s.nx, s.ny, work.data());
    return (writes ? internal_sep_expand_write : internal_sep_expand)(
        in.data(), k.x.data(), s.kern_nx, k.y.data(), s.kern_ny, g.x0, g.dx, g.x1, g.y0, g.dy,
        g.y1, out.data(), s.nx, s.ny, op, work.data());
  }
  const vector<double> &kern = k.taps;
  vector<double> buf(kern.size());
  if (is_circular(op))
    return (writes ? internal_wrap_expand_write : internal_wrap_expand)(
        in.data(), kern.data(), s.kern_nx, s.kern_ny, g.x0, g.dx, g.x1, g.y0, g.dy, g.y1,
        out.data(), s.nx, s.ny);
  return (writes ? internal_expand_write : internal_expand)(
      in.data(), kern.data(), buf.data(), s.kern_nx, s.kern_ny, g.x0, g.dx, g.x1, g.y0, g.dy,
      g.y1, out.data(), s.nx, s.ny, op);
}

// The writing form on `before` gives the adding form's result on +0.0 in
// the footprint and `before` elsewhere.
::testing::AssertionResult writes_as_adding_on_zeros(const char *op, const shape &s,
                                                     const kernel &kern,
                                                     const vector<double> &in,
                                                     const vector<double> &before) {
  vector<double> added((std::size_t)s.nx * s.ny, 0.0), written = before;
  if (expand(op, false, in, kern, s, added) != 0 || expand(op, true, in, kern, s, written) != 0)
    return ::testing::AssertionFailure() << "a call failed";
  return bits_equal(convolve_model::written(before, added, s.g, s.kern_nx, s.kern_ny, s.nx, s.ny,
                                            is_circular(op)),
                    written);
}

class Writing
    : public ::testing::TestWithParam<std::tuple<simd_level, bool, const char *>> {
protected:
  void SetUp() override {
    if (!force_level(level())) GTEST_SKIP() << "this CPU has no " << level_name(level()) << " path";
  }
  simd_level level() const { return std::get<0>(GetParam()); }
  bool separable() const { return std::get<1>(GetParam()); }
  const char *op() const { return std::get<2>(GetParam()); }
};

// Random images, kernels (with zero taps and NaNs in a third of them) and
// grids from any first to any last position (circular: also running past
// either end), onto an out of random values, NaNs and signed zeros.
TEST_P(Writing, MatchesAddingOnZerosInTheFootprintOnly) {
  unsigned seed = 2166136261u; // the operation's FNV-1a hash
  for (const char *p = op(); *p; ++p) seed = (seed ^ (unsigned char)*p) * 16777619u;
  seed += separable();
  maker m{std::mt19937_64(seed)};
  for (int trial = 0; trial < 120 && !HasFailure(); ++trial) {
    shape s = trial % 20 == 0 ? mexconv_test::tall_shape(m) : mexconv_test::random_shape(m);
    if (is_circular(op())) {
      s.g.x0 -= m.between(0, s.kern_nx + s.nx / 2);
      s.g.x1 += m.between(0, s.kern_nx + 1);
      s.g.y0 -= m.between(0, s.kern_ny + s.ny / 2);
      s.g.y1 += m.between(0, s.kern_ny + 1);
    }
    SCOPED_TRACE(s.describe());
    const kernel kern = make_kernel(m, s, separable(), trial % 3 == 0);
    const vector<double> in = m.samples((std::size_t)s.grid_nx() * s.grid_ny(), true);
    EXPECT_TRUE(writes_as_adding_on_zeros(op(), s, kern, in, m.samples((std::size_t)s.nx * s.ny, true)));
  }
}

// Pyramid levels (steps 2, a 5 x 5 kernel) and step 1 on images wide
// enough for the paired-row and multi-row kernels, grids from even and odd
// first positions.
TEST_P(Writing, MatchesAddingOnZerosOnLargeLevels) {
  maker m{std::mt19937_64(26)};
  const shape cases[] = {{131, 67, 5, 5, {0, 2, 131, 0, 2, 67}},
                         {130, 70, 5, 5, {1, 2, 129, 1, 2, 69}},
                         {140, 40, 5, 5, {0, 1, 140, 0, 1, 40}},
                         {97, 53, 4, 3, {2, 2, 95, 0, 3, 53}}};
  for (const shape &s : cases) {
    SCOPED_TRACE(s.describe());
    const kernel kern = make_kernel(m, s, separable(), false);
    const vector<double> in = m.samples((std::size_t)s.grid_nx() * s.grid_ny(), true);
    EXPECT_TRUE(writes_as_adding_on_zeros(op(), s, kern, in, m.samples((std::size_t)s.nx * s.ny, true)));
  }
}

// Where every product is -0.0 or left out (zero taps) the result is +0.0,
// as +0.0 + -0.0 is, even where out held -0.0.
TEST_P(Writing, GivesPlusZeroWhereOnlyNegativeZerosOrNothingArrive) {
  const shape s{40, 30, 3, 3, {0, 2, 40, 1, 1, 30}};
  const kernel kern = {{0.0, 0.5, 0.0, -0.0, 1.0, 2.0, 0.0, 0.25, 0.0},
                       {0.0, 0.5, 2.0},
                       {-0.0, 1.0, 0.0},
                       separable()};
  const vector<double> in((std::size_t)s.grid_nx() * s.grid_ny(), -0.0);
  vector<double> out((std::size_t)s.nx * s.ny, -0.0);
  ASSERT_EQ(0, expand(op(), true, in, kern, s, out));
  EXPECT_TRUE(bits_equal(vector<double>(out.size(), 0.0), out));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, Writing,
    ::testing::Combine(::testing::ValuesIn(levels), ::testing::Bool(),
                       ::testing::ValuesIn(operations)),
    [](const ::testing::TestParamInfo<Writing::ParamType> &info) {
      std::string n = level_name(std::get<0>(info.param)) +
                      (std::get<1>(info.param) ? "_separable_" : "_") + std::get<2>(info.param);
      for (char &ch : n)
        if (ch == '-') ch = '_';
      return n;
    });

} // namespace

// internal_expand_covers against what the writing expands write: along
// one axis (the other one sample long), every grid of small arrays the
// expands accept, with out filled by a sentinel that no sum of ones can
// give.  An axis is covered when no sentinel is left.
TEST(ExpandCovers, SaysWhetherTheWritingExpandWritesEveryElement) {
  const std::uint64_t sentinel_bits = 0x7ff8dead0000beefULL;
  int compared = 0;
  for (const bool circular : {false, true})
    for (int out_n = 1; out_n <= 7; ++out_n)
      for (int kern_n = 1; kern_n <= out_n + (circular ? 2 : 0); ++kern_n)
        for (int step = 1; step <= 4; ++step)
          for (int first = circular ? 0 : -kern_n; first < out_n; ++first)
            for (int end = first + 1; end <= out_n + kern_n; ++end) {
              const int count = (int)mexconv_grid_count(first, step, end);
              const vector<double> in((std::size_t)count, 1.0), kern((std::size_t)kern_n, 1.0);
              vector<double> kern_buf((std::size_t)kern_n), out((std::size_t)out_n);
              for (double &e : out) std::memcpy(&e, &sentinel_bits, sizeof e);
              const int rc = circular ? internal_wrap_expand_write(in.data(), kern.data(), kern_n,
                                                                   1, first, step, end, 0, 1, 1,
                                                                   out.data(), out_n, 1)
                                      : internal_expand_write(in.data(), kern.data(),
                                                              kern_buf.data(), kern_n, 1, first,
                                                              step, end, 0, 1, 1, out.data(),
                                                              out_n, 1, "zero");
              if (rc != 0) continue; // a grid the expand refuses (said on stdout)
              bool written = true;
              for (const double e : out)
                written = written && std::memcmp(&e, &sentinel_bits, sizeof e) != 0;
              const bool covers = internal_expand_covers(first, step, end, kern_n, out_n, circular);
              // Exact along a clamped axis; along a circular one it may miss
              // windows that fill the gaps only after wrapping around.
              EXPECT_TRUE(circular ? !covers || written : covers == written)
                  << first << ":" << step << ":" << end << " kern " << kern_n << " out " << out_n
                  << (circular ? " circular" : "");
              ++compared;
            }
  EXPECT_GT(compared, 1000);
}

TEST(ExpandCovers, RefusesArgumentsNoExpandAccepts) {
  EXPECT_EQ(internal_expand_covers(0, 0, 4, 1, 4, 0), 0);  // step 0
  EXPECT_EQ(internal_expand_covers(0, 1, 4, 0, 4, 0), 0);  // no taps
  EXPECT_EQ(internal_expand_covers(0, 1, 4, 1, 0, 1), 0);  // empty axis
  EXPECT_EQ(internal_expand_covers(0, 1, 4, 5, 4, 0), 0);  // kernel longer than the axis
  EXPECT_EQ(internal_expand_covers(0, 1, 4, 5, 4, 1), 1);  // ... which the circular forms take
}
