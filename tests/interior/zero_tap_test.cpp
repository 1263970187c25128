// The zero-tap rule: a product with a tap that is exactly zero (+0.0 or
// -0.0) is never added, but a NaN or an infinity reaches every result that
// reads it under a non-zero tap of the kernel, also where the treatment
// folds such taps into an adjusted tap of exactly zero; an expand leaves a
// -0.0 of out as it is where it receives nothing else.  Checked for every
// treatment and the circular pair, with the interior kernels of each level
// forced, without a model: a result reads a sample exactly when it changes
// as the sample goes from 1 to 2 under a kernel with the same zero taps and
// generic others (no sum of them cancels), and every other result keeps
// the bits the real kernel gives it.
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "convolve.h"
#include "forced_run.h"
#include "test_support.h"
#include "treatment_names.h"

namespace {

using mexconv::simd_level;
using mexconv_test::bits_equal;
using mexconv_test::force_level;
using mexconv_test::level_name;
using mexconv_test::same_bits;
using mexconv_test::treatment_names;
using std::vector;

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

struct kernel {
  int nx, ny;
  vector<double> taps;
};

// The grid covers the whole image with the given step.  With ky, the
// separable form: the taps of k along x, those of ky along y.
struct operation {
  const char *name; // a treatment, or "circular"
  int nx, ny;
  const kernel *k;
  int step;
  const kernel *ky = nullptr;

  bool circular() const { return std::string(name) == "circular"; }
  int grid_nx() const { return (nx + step - 1) / step; }
  int grid_ny() const { return (ny + step - 1) / step; }
  int kx_n() const { return (int)k->taps.size(); }
  int ky_n() const { return (int)ky->taps.size(); }
  vector<double> work() const {
    const long long n =
        circular() ? internal_sep_wrap_work_size(nx, ny, kx_n(), ky_n(), 0, step, nx, 0, step, ny)
                   : internal_sep_work_size(nx, ny, kx_n(), ky_n(), 0, step, nx, 0, step, ny);
    return vector<double>((std::size_t)n);
  }

  vector<double> reduce(const vector<double> &in) const {
    vector<double> out((std::size_t)grid_nx() * grid_ny()), buf(k->taps.size());
    if (ky) {
      vector<double> w = work();
      const double *kx = k->taps.data(), *kyt = ky->taps.data();
      EXPECT_EQ(0, circular() ? internal_sep_wrap_reduce(in.data(), nx, ny, kx, kx_n(), kyt,
                                                         ky_n(), 0, step, nx, 0, step, ny,
                                                         out.data(), w.data())
                              : internal_sep_reduce(in.data(), nx, ny, kx, kx_n(), kyt, ky_n(),
                                                    0, step, nx, 0, step, ny, out.data(), name,
                                                    w.data()));
      return out;
    }
    const int status =
        circular() ? internal_wrap_reduce(in.data(), nx, ny, k->taps.data(), k->nx, k->ny, 0,
                                          step, nx, 0, step, ny, out.data())
                   : internal_reduce(in.data(), nx, ny, k->taps.data(), buf.data(), k->nx, k->ny,
                                     0, step, nx, 0, step, ny, out.data(), name);
    EXPECT_EQ(status, 0);
    return out;
  }

  // writes: the writing form (on an out of +0.0 it must give the same).
  vector<double> expand(const vector<double> &in, double out_fill, bool writes = false) const {
    vector<double> out((std::size_t)nx * ny, out_fill), buf(k->taps.size());
    if (ky) {
      vector<double> w = work();
      const double *kx = k->taps.data(), *kyt = ky->taps.data();
      EXPECT_EQ(0, circular() ? (writes ? internal_sep_wrap_expand_write : internal_sep_wrap_expand)(
                                    in.data(), kx, kx_n(), kyt, ky_n(), 0, step, nx, 0, step, ny,
                                    out.data(), nx, ny, w.data())
                              : (writes ? internal_sep_expand_write : internal_sep_expand)(
                                    in.data(), kx, kx_n(), kyt, ky_n(), 0, step, nx, 0, step, ny,
                                    out.data(), nx, ny, name, w.data()));
      return out;
    }
    const int status =
        circular() ? (writes ? internal_wrap_expand_write : internal_wrap_expand)(
                         in.data(), k->taps.data(), k->nx, k->ny, 0, step, nx, 0, step, ny,
                         out.data(), nx, ny)
                   : (writes ? internal_expand_write : internal_expand)(
                         in.data(), k->taps.data(), buf.data(), k->nx, k->ny, 0, step, nx, 0,
                         step, ny, out.data(), nx, ny, name);
    EXPECT_EQ(status, 0);
    return out;
  }
};

// Small whole numbers, positive and negative.
vector<double> whole_numbers(int nx, int ny) {
  vector<double> v((std::size_t)nx * ny);
  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x) v[(std::size_t)y * nx + x] = (x * 7 + y * 3) % 5 - 2;
  return v;
}

// Each result of `special` is either non-finite, where the sample is read
// (`one` and `two`, the generic kernel's results, differ there), or the
// same bits as `real_one`, the real kernel's result with 1 in its place.
::testing::AssertionResult reaches_only_readers(const vector<double> &one,
                                                const vector<double> &two,
                                                const vector<double> &real_one,
                                                const vector<double> &special) {
  for (std::size_t i = 0; i < one.size(); ++i) {
    const bool reads = one[i] != two[i];
    // Where the kernel itself makes a NaN ("ereflect" with taps that
    // cancel), any NaN will do: which of two NaNs survives a sum is open.
    const bool kept = same_bits(real_one[i], special[i]) ||
                      (std::isnan(real_one[i]) && std::isnan(special[i]));
    if (reads ? std::isfinite(special[i]) : !kept)
      return ::testing::AssertionFailure()
             << "result " << i << " is " << special[i] << " (" << real_one[i]
             << " with 1 in its place; " << (reads ? "" : "not ") << "read)";
  }
  return ::testing::AssertionSuccess();
}

const kernel laplacian{3, 3, {0, 1, 0, 1, -4, 1, 0, 1, 0}};
// Five rows (the strips of the step-1 reduce), zeros of both signs.
const kernel ring{5, 5, {0,  -0.0, 1, 0,  0,  2, 0, -1, 0, 1, 0, 3, -0.0,
                         -2, 0,    1, 0, 0, 4, 0, 0, 1,  0, 2, 0}};
// Taps that the folds of the treatments cancel at the edges: -1 + 1 under
// repeat and reflect2, 1 - 1 under reflect1 (both directions) and ereflect,
// 1 - 2 + 1 and 2v - v under extend, 1 - 1 in the expands of repeat,
// reflect2 and extend; along x, along y and both at once (the corners).
const kernel step_row{3, 1, {-1, 1, 0}};
const kernel difference_column{1, 3, {1, 0, -1}};
const kernel difference_row{3, 1, {1, 0, -1}};
const kernel second_difference_row{3, 1, {1, -2, 1}};
const kernel tail_row{3, 1, {0, 1, -1}};
const kernel doubled_tail_column{1, 3, {0, 2, -1}};
const kernel doubled_tail_row{3, 1, {0, 2, -1}};
const kernel five_row{5, 1, {1, 0, -2, 0, 1}};
const kernel sobel{3, 3, {1, 0, -1, 2, 0, -2, 1, 0, -1}};
const kernel corners{3, 3, {1, -2, 1, 0, 0, 0, -1, 2, -1}};
const kernel *const kernels[] = {&laplacian, &ring, &step_row, &difference_column,
                                 &difference_row, &second_difference_row, &tail_row,
                                 &doubled_tail_column, &sobel, &corners};

// The same zero taps, the others generic: distinct values in [1, 2), so that
// no fold of them sums to zero.
kernel generic(const kernel &k) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> value(1.0, 2.0);
  kernel g = k;
  for (double &t : g.taps)
    if (t != 0.0) t = value(rng);
  return g;
}

const simd_level levels[] = {simd_level::scalar, simd_level::sse2, simd_level::avx2,
                             simd_level::avx512};

class ZeroTaps : public ::testing::TestWithParam<std::tuple<simd_level, const char *>> {
protected:
  void SetUp() override {
    if (!force_level(std::get<0>(GetParam())))
      GTEST_SKIP() << "this CPU has no " << level_name(std::get<0>(GetParam())) << " path";
  }
  const char *name() const { return std::get<1>(GetParam()); }
};

// NaN, +Inf and -Inf in the corners, on the edges and inside, for the
// steps 1 to 3: every result that reads the sample is non-finite, every
// other keeps its bits; reduce, and expand into +0.0 in the adding and the
// writing form.
void check_non_finite_samples(const operation &op, const operation &probe) {
  const int nx = op.nx, ny = op.ny;
  const int positions[][2] = {{0, 0},  {nx - 1, ny - 1}, {1, 0},  {nx - 2, 17}, {20, 1},
                              {19, 20}, {21, 22},        {0, 20}, {nx - 1, 1},  {2, ny - 2}};
  const int step = op.step;
  for (const auto &p : positions)
    for (double special : {nan_value, inf, -inf}) {
      SCOPED_TRACE(std::string("step ") + std::to_string(step) + ", " + std::to_string(special) +
                   " at (" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ")");
      vector<double> image = whole_numbers(nx, ny);
      const std::size_t at = (std::size_t)p[1] * nx + p[0];
      image[at] = 1;
      const vector<double> one = probe.reduce(image), real_one = op.reduce(image);
      image[at] = 2;
      const vector<double> two = probe.reduce(image);
      image[at] = special;
      ASSERT_TRUE(reaches_only_readers(one, two, real_one, op.reduce(image))) << "reduce";

      vector<double> small = whole_numbers(op.grid_nx(), op.grid_ny());
      const std::size_t small_at =
          (std::size_t)(p[1] / step) * op.grid_nx() + (std::size_t)(p[0] / step);
      small[small_at] = 1;
      const vector<double> one_out = probe.expand(small, 0.0);
      const vector<double> real_one_out = op.expand(small, 0.0);
      small[small_at] = 2;
      const vector<double> two_out = probe.expand(small, 0.0);
      small[small_at] = special;
      ASSERT_TRUE(reaches_only_readers(one_out, two_out, real_one_out, op.expand(small, 0.0)))
          << "expand";
      ASSERT_TRUE(
          reaches_only_readers(one_out, two_out, real_one_out, op.expand(small, 0.0, true)))
          << "writing expand";
    }
}

// Kernels wide enough that the interior blocks use whole vector groups.
TEST_P(ZeroTaps, NonFiniteSamplesReachOnlyTheResultsThatReadThem) {
  for (const kernel *k : kernels)
    for (int step : {1, 2, 3}) {
      SCOPED_TRACE(std::string("kernel ") + std::to_string(k->nx) + "x" + std::to_string(k->ny));
      const kernel generic_k = generic(*k);
      check_non_finite_samples({name(), 40, 38, k, step}, {name(), 40, 38, &generic_k, step});
      if (HasFatalFailure()) return;
    }
}

// The separable form: the folds of each axis's kernel.
TEST_P(ZeroTaps, SeparableNonFiniteSamplesReachOnlyTheResultsThatReadThem) {
  const kernel *const pairs[][2] = {{&step_row, &difference_row},
                                    {&second_difference_row, &tail_row},
                                    {&tail_row, &step_row},
                                    {&difference_row, &doubled_tail_row},
                                    {&five_row, &five_row}};
  for (const auto &pair : pairs)
    for (int step : {1, 2, 3}) {
      SCOPED_TRACE(std::string("kernels of ") + std::to_string(pair[0]->taps.size()) + " and " +
                   std::to_string(pair[1]->taps.size()) + " taps");
      const kernel gx = generic(*pair[0]), gy = generic(*pair[1]);
      check_non_finite_samples({name(), 40, 38, pair[0], step, pair[1]},
                               {name(), 40, 38, &gx, step, &gy});
      if (HasFatalFailure()) return;
    }
}

// An expand into -0.0: where a sample of out receives only products with
// zero taps it stays -0.0; elsewhere the result is that of an expand into
// +0.0, bit for bit.  The values of in are irregular, so that a sample that
// receives products does not sum them to exactly zero.
TEST_P(ZeroTaps, ExpandKeepsMinusZeroWhereOnlyZeroTapsLand) {
  const int nx = 41, ny = 37;
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> value(0.5, 1.5);
  for (const kernel *k : kernels)
    for (int step : {1, 2, 3}) {
      SCOPED_TRACE(std::string("kernel ") + std::to_string(k->nx) + "x" + std::to_string(k->ny) +
                   ", step " + std::to_string(step));
      const operation op{name(), nx, ny, k, step};
      vector<double> small((std::size_t)op.grid_nx() * op.grid_ny());
      for (double &v : small) v = value(rng);
      const vector<double> plain = op.expand(small, 0.0);
      vector<double> expected = plain;
      int untouched = 0;
      for (double &e : expected)
        if (e == 0.0) {
          e = -0.0; // no product with a non-zero tap lands here
          ++untouched;
        }
      EXPECT_TRUE(bits_equal(expected, op.expand(small, -0.0)));
      // With steps 2 and 3 the Laplacian's zero corners leave such samples.
      if (k == &laplacian && step > 1) {
        EXPECT_GT(untouched, 0);
      }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ZeroTaps, ::testing::Combine(::testing::ValuesIn(levels), ::testing::ValuesIn(treatment_names())),
    [](const ::testing::TestParamInfo<ZeroTaps::ParamType> &info) {
      std::string n = level_name(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
      for (char &ch : n)
        if (ch == '-') ch = '_';
      return n;
    });

// Worked examples, one row each: what padding the image and correlating
// gives where the products with zero taps are left out (the first two:
// the padded window reads the NaN under taps that the fold cancels).
TEST(ZeroTapExamples, EdgeWindowsMatchPadding) {
  const kernel three{3, 1, {1, 1, 1}};
  struct folded_example {
    const char *name;
    const kernel *k;
    vector<double> in;
    vector<double> expected;
  } folded[] = {
      {"repeat", &step_row, {nan_value, 2, 3, 4}, {nan_value, nan_value, 1, 1}},
      {"reflect1", &difference_row, {1, nan_value, 3, 4, 5}, {nan_value, -2, nan_value, -2, 0}},
  };
  struct example {
    const char *name;
    vector<double> in;
    vector<double> expected;
  } reduces[] = {
      {"zero", {1, 2, nan_value, 4, 5, 6, 7, 8}, {3, nan_value, nan_value, nan_value, 15, 18, 21, 15}},
      {"reflect1", {1, 2, inf, 4, 5}, {5, inf, inf, inf, 13}},
      {"dont-compute", {nan_value, 1, 2, 3, -inf}, {0, nan_value, 6, -inf, 0}},
  };
  for (const folded_example &e : folded) {
    const int n = (int)e.in.size();
    const operation op{e.name, n, 1, e.k, 1};
    EXPECT_TRUE(bits_equal(e.expected, op.reduce(e.in))) << e.name;
  }
  for (const example &e : reduces) {
    const int n = (int)e.in.size();
    const operation op{e.name, n, 1, &three, 1};
    EXPECT_TRUE(bits_equal(e.expected, op.reduce(e.in))) << e.name;
  }
  // An expand of [Inf 0 0 0 0]: the first sample's window is laid on 0 ... 2
  // with its third tap zero; out[2] is not reached.
  const operation expand{"zero", 5, 1, &three, 1};
  EXPECT_TRUE(bits_equal({inf, inf, 0, 0, 0}, expand.expand({inf, 0, 0, 0, 0}, 0.0)));
}

} // namespace
