// The separable operations end to end, each level forced in turn: against
// the plain model of their definition (separable_model.h) bit for bit,
// against the two-dimensional operations with the outer-product kernel,
// as operator matrices (the transposed pairs), and their argument checks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "convolve.h"
#include "convolve_model.h"
#include "forced_run.h"
#include "separable_model.h"
#include "test_support.h"
#include "treatment_names.h"

namespace {

using convolve_model::grid;
using mexconv::simd_level;
using mexconv_test::bits_equal;
using mexconv_test::captured_stdout;
using mexconv_test::force_level;
using mexconv_test::level_name;
using std::vector;

const simd_level levels[] = {simd_level::scalar, simd_level::sse2, simd_level::avx2,
                             simd_level::avx512};

// Every registered treatment; "circular" stands for the circular pair.
const vector<const char *> treatments = mexconv_test::treatment_names();

const int kernel_lengths[] = {1, 2, 5, 9, 31};

struct maker {
  std::mt19937_64 rng;
  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  // Values in [-1, 1]; `special` also mixes in NaNs and zeros of both signs.
  vector<double> samples(std::size_t n, bool special) {
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    vector<double> v(n);
    for (double &x : v) {
      const int k = special ? between(0, 99) : 99;
      x = k < 1 ? std::numeric_limits<double>::quiet_NaN() : k < 4 ? 0.0 : k < 7 ? -0.0 : value(rng);
    }
    return v;
  }
  // A kernel, now and then with a zero tap (not the only one: "ereflect"
  // makes an all-zero kernel all NaN, whose sign then meets the data's
  // NaNs in sums, where THE SAME BITS does not hold).
  vector<double> kernel(int n) {
    vector<double> k = samples(n, false);
    if (n > 1 && between(0, 3) == 0) k[between(0, n - 1)] = between(0, 1) ? 0.0 : -0.0;
    return k;
  }
};

struct shape {
  int nx, ny;
  vector<double> kx, ky;
  grid g;
  int grid_nx() const { return (g.x1 - g.x0 + g.dx - 1) / g.dx; }
  int grid_ny() const { return (g.y1 - g.y0 + g.dy - 1) / g.dy; }
  std::string describe() const {
    return "image " + std::to_string(nx) + "x" + std::to_string(ny) + ", kernel " +
           std::to_string(kx.size()) + "x" + std::to_string(ky.size()) + ", x " +
           std::to_string(g.x0) + ":" + std::to_string(g.dx) + ":" + std::to_string(g.x1) +
           ", y " + std::to_string(g.y0) + ":" + std::to_string(g.dy) + ":" +
           std::to_string(g.y1);
  }
};

// Kernel lengths from the table, steps 1 to 4, images from the kernel's
// length up to a few hundred samples wide (wide rows reach the vectors),
// grids from anywhere in or a kernel's length before the image to anywhere
// in or past it; one-tap axes stay below the extent.  The circular pair
// also takes kernels longer than the image.
shape random_shape(maker &m, bool circular) {
  shape s;
  const int knx = kernel_lengths[m.between(0, 4)], kny = kernel_lengths[m.between(0, 4)];
  s.kx = m.kernel(knx);
  s.ky = m.kernel(kny);
  const bool short_image = circular && m.between(0, 4) == 0;
  const bool wide_image = !short_image && m.between(0, 9) == 0; // long rows of vectors
  s.nx = short_image ? m.between(1, 12) : knx + m.between(0, wide_image ? 1200 : 300);
  s.ny = short_image ? m.between(1, 12) : kny + m.between(0, wide_image ? 12 : 40);
  auto axis = [&](int n, int k, int &first, int &step, int &end) {
    step = m.between(1, 4);
    const int reach = k == 1 ? 0 : k;
    first = m.between(-reach, n - 1);
    end = m.between(first + 1, n + reach);
  };
  axis(s.nx, knx, s.g.x0, s.g.dx, s.g.x1);
  axis(s.ny, kny, s.g.y0, s.g.dy, s.g.y1);
  return s;
}

unsigned seed_of(const std::string &name) {
  unsigned seed = 2166136261u; // FNV-1a: the same cases everywhere
  for (unsigned char ch : name) seed = (seed ^ ch) * 16777619u;
  return seed;
}

// The library's calls, with the work size asked of it.
struct calls {
  const char *name; // a treatment, or nullptr for the circular pair
  bool circular() const { return name == nullptr; }

  long long work_size(const shape &s) const {
    const int knx = (int)s.kx.size(), kny = (int)s.ky.size();
    const grid &g = s.g;
    return circular() ? internal_sep_wrap_work_size(s.nx, s.ny, knx, kny, g.x0, g.dx, g.x1, g.y0,
                                                    g.dy, g.y1)
                      : internal_sep_work_size(s.nx, s.ny, knx, kny, g.x0, g.dx, g.x1, g.y0,
                                               g.dy, g.y1);
  }
  int reduce(const shape &s, const vector<double> &in, vector<double> &out) const {
    vector<double> work((std::size_t)work_size(s));
    const grid &g = s.g;
    const int knx = (int)s.kx.size(), kny = (int)s.ky.size();
    return circular() ? internal_sep_wrap_reduce(in.data(), s.nx, s.ny, s.kx.data(), knx,
                                                 s.ky.data(), kny, g.x0, g.dx, g.x1, g.y0, g.dy,
                                                 g.y1, out.data(), work.data())
                      : internal_sep_reduce(in.data(), s.nx, s.ny, s.kx.data(), knx, s.ky.data(),
                                            kny, g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, out.data(),
                                            name, work.data());
  }
  int expand(const shape &s, const vector<double> &in, vector<double> &out) const {
    vector<double> work((std::size_t)work_size(s));
    const grid &g = s.g;
    const int knx = (int)s.kx.size(), kny = (int)s.ky.size();
    return circular() ? internal_sep_wrap_expand(in.data(), s.kx.data(), knx, s.ky.data(), kny,
                                                 g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, out.data(),
                                                 s.nx, s.ny, work.data())
                      : internal_sep_expand(in.data(), s.kx.data(), knx, s.ky.data(), kny, g.x0,
                                            g.dx, g.x1, g.y0, g.dy, g.y1, out.data(), s.nx, s.ny,
                                            name, work.data());
  }
};

calls calls_for(const char *treatment) {
  return {std::string(treatment) == "circular" ? nullptr : treatment};
}

std::string test_name(std::string n) {
  for (char &ch : n)
    if (ch == '-') ch = '_';
  return n;
}

class LevelsAndTreatments
    : public ::testing::TestWithParam<std::tuple<simd_level, const char *>> {};

// Every level gives the model's bits, for NaNs and signed zeros in the data
// and an expand into contents that are not zero.
TEST_P(LevelsAndTreatments, MatchTheModelBitForBit) {
  const simd_level level = std::get<0>(GetParam());
  if (!force_level(level)) GTEST_SKIP() << "this CPU has no " << level_name(level) << " path";
  const calls call = calls_for(std::get<1>(GetParam()));
  const edge_handler handler = call.circular() ? nullptr : edge_function(call.name);
  maker m{std::mt19937_64(seed_of(std::get<1>(GetParam())))};
  for (int trial = 0; trial < 120 && !HasFailure(); ++trial) {
    const shape s = random_shape(m, call.circular());
    SCOPED_TRACE(s.describe());
    const vector<double> image = m.samples((std::size_t)s.nx * s.ny, true);
    vector<double> reduced((std::size_t)s.grid_nx() * s.grid_ny());
    ASSERT_EQ(0, call.reduce(s, image, reduced));
    ASSERT_TRUE(bits_equal(call.circular()
                               ? separable_model::wrap_reduce(image, s.nx, s.ny, s.kx, s.ky, s.g)
                               : separable_model::reduce(handler, image, s.nx, s.ny, s.kx, s.ky,
                                                         s.g),
                           reduced));

    const vector<double> small = m.samples(reduced.size(), true);
    vector<double> expanded = m.samples(image.size(), true), expected = expanded;
    ASSERT_EQ(0, call.expand(s, small, expanded));
    if (call.circular())
      separable_model::wrap_expand(small, s.kx, s.ky, s.g, expected, s.nx, s.ny);
    else
      separable_model::expand(handler, small, s.kx, s.ky, s.g, expected, s.nx, s.ny);
    ASSERT_TRUE(bits_equal(expected, expanded));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelsAndTreatments,
    ::testing::Combine(::testing::ValuesIn(levels), ::testing::ValuesIn(treatments)),
    [](const ::testing::TestParamInfo<LevelsAndTreatments::ParamType> &info) {
      return test_name(level_name(std::get<0>(info.param)) + "_" + std::get<1>(info.param));
    });

// --- against the two-dimensional operations

// Integer samples and taps that are multiples of 1/16: every product and
// partial sum of both forms is exact, so the two agree to the bit wherever
// their kernels agree (everywhere but "extend"'s corners; "ereflect"
// rounds its square roots and norms, and agrees within a few ulps).
struct exact_case {
  const char *name;
  bool corners_differ, rounds;
};

const exact_case exact_cases[] = {
    {"dont-compute", false, false}, {"zero", false, false},     {"repeat", false, false},
    {"reflect1", false, false},     {"reflect2", false, false}, {"qreflect2", false, false},
    {"extend", true, false},        {"ereflect", false, true},
};

class AgainstTwoDimensional : public ::testing::TestWithParam<exact_case> {};

// Whether grid point (i, j) of a reduce lies in a corner (both codes nonzero).
bool in_corner(const shape &s, int i, int j) {
  const int knx = (int)s.kx.size(), kny = (int)s.ky.size();
  return convolve_model::place(s.g.x0 + (long long)i * s.g.dx, knx, s.nx).code != 0 &&
         convolve_model::place(s.g.y0 + (long long)j * s.g.dy, kny, s.ny).code != 0;
}

// Whether sample (x, y) of an expand's out can be reached from a corner
// window.
bool reached_from_corner(const shape &s, int x, int y) {
  const int knx = (int)s.kx.size(), kny = (int)s.ky.size();
  for (int j = 0; j < s.grid_ny(); ++j)
    for (int i = 0; i < s.grid_nx(); ++i) {
      if (!in_corner(s, i, j)) continue;
      const auto px = convolve_model::place(s.g.x0 + (long long)i * s.g.dx, knx, s.nx);
      const auto py = convolve_model::place(s.g.y0 + (long long)j * s.g.dy, kny, s.ny);
      if (x >= px.origin && x < px.origin + knx && y >= py.origin && y < py.origin + kny)
        return true;
    }
  return false;
}

TEST_P(AgainstTwoDimensional, OuterProductKernelGivesTheSameResults) {
  const exact_case tc = GetParam();
  maker m{std::mt19937_64(seed_of(std::string("2d ") + tc.name))};
  auto dyadic = [&](int n) {
    vector<double> k(n);
    for (double &v : k) v = m.between(-16, 16) / 16.0;
    k[m.between(0, n - 1)] = m.between(1, 16) / 16.0; // never all zero
    return k;
  };
  const calls call = calls_for(tc.name);
  for (int trial = 0; trial < 60 && !HasFailure(); ++trial) {
    shape s = random_shape(m, false);
    s.kx = dyadic((int)s.kx.size());
    s.ky = dyadic((int)s.ky.size());
    SCOPED_TRACE(s.describe());
    const int knx = (int)s.kx.size(), kny = (int)s.ky.size();
    vector<double> kern((std::size_t)knx * kny), kern_buf(kern.size());
    for (int r = 0; r < kny; ++r)
      for (int c = 0; c < knx; ++c) kern[r * knx + c] = s.kx[c] * s.ky[r];
    vector<double> image((std::size_t)s.nx * s.ny);
    for (double &v : image) v = m.between(-8, 8);
    const grid &g = s.g;

    vector<double> two_d((std::size_t)s.grid_nx() * s.grid_ny()), sep(two_d.size());
    ASSERT_EQ(0, internal_reduce(image.data(), s.nx, s.ny, kern.data(), kern_buf.data(), knx, kny,
                                 g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, two_d.data(), tc.name));
    ASSERT_EQ(0, call.reduce(s, image, sep));
    for (int j = 0; j < s.grid_ny(); ++j)
      for (int i = 0; i < s.grid_nx(); ++i) {
        const std::size_t k = (std::size_t)j * s.grid_nx() + i;
        if (tc.corners_differ && in_corner(s, i, j)) continue;
        if (tc.rounds)
          ASSERT_NEAR(two_d[k], sep[k], 1e-12 * (1 + std::fabs(two_d[k]))) << i << ", " << j;
        else
          ASSERT_TRUE(bits_equal(&two_d[k], &sep[k], 1)) << i << ", " << j;
      }

    vector<double> small(two_d.size());
    for (double &v : small) v = m.between(-8, 8);
    vector<double> two_d_out(image.size(), 0.0), sep_out(image.size(), 0.0);
    ASSERT_EQ(0, internal_expand(small.data(), kern.data(), kern_buf.data(), knx, kny, g.x0, g.dx,
                                 g.x1, g.y0, g.dy, g.y1, two_d_out.data(), s.nx, s.ny, tc.name));
    ASSERT_EQ(0, call.expand(s, small, sep_out));
    for (int y = 0; y < s.ny; ++y)
      for (int x = 0; x < s.nx; ++x) {
        const std::size_t k = (std::size_t)y * s.nx + x;
        if (tc.corners_differ && reached_from_corner(s, x, y)) continue;
        if (tc.rounds)
          ASSERT_NEAR(two_d_out[k], sep_out[k], 1e-12 * (1 + std::fabs(two_d_out[k])))
              << x << ", " << y;
        else
          ASSERT_TRUE(bits_equal(&two_d_out[k], &sep_out[k], 1)) << x << ", " << y;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Treatments, AgainstTwoDimensional, ::testing::ValuesIn(exact_cases),
                         [](const ::testing::TestParamInfo<exact_case> &info) {
                           return test_name(info.param.name);
                         });

// --- operator matrices

// The treatments whose separable expand is the exact transpose of their
// separable reduce, and the circular pair (kernels no longer than the
// array).
const char *const transposed[] = {"dont-compute", "zero", "qreflect2", "ereflect", "circular"};

class Transposes : public ::testing::TestWithParam<const char *> {};

TEST_P(Transposes, ExpandIsTheTransposeOfReduce) {
  const calls call = calls_for(GetParam());
  maker m{std::mt19937_64(seed_of(GetParam()))};
  // Grids that start before, stop past and land on the edges, steps 1 and 2.
  const grid grids[] = {{0, 1, 9, 0, 1, 7}, {-2, 2, 11, -1, 2, 8}, {1, 2, 9, 0, 3, 7},
                        {-3, 1, 12, 2, 1, 9}};
  const int lengths[][2] = {{3, 2}, {5, 4}, {1, 3}, {2, 1}};
  for (const grid &g : grids)
    for (const auto &len : lengths) {
      shape s{9, 7, m.kernel(len[0]), m.kernel(len[1]), g};
      if ((len[0] == 1 && g.x1 > s.nx) || (len[1] == 1 && g.y1 > s.ny))
        continue; // a one-tap axis keeps its positions inside
      SCOPED_TRACE(s.describe());
      const std::size_t large = (std::size_t)s.nx * s.ny;
      const std::size_t small = (std::size_t)s.grid_nx() * s.grid_ny();
      vector<double> reduce_matrix(small * large), expand_matrix(large * small);
      for (std::size_t k = 0; k < large; ++k) { // reduce of each unit sample: a column
        vector<double> unit(large, 0.0), out(small);
        unit[k] = 1.0;
        ASSERT_EQ(0, call.reduce(s, unit, out));
        for (std::size_t p = 0; p < small; ++p) reduce_matrix[p * large + k] = out[p];
      }
      for (std::size_t p = 0; p < small; ++p) { // expand of each unit grid value: a row of R^T
        vector<double> unit(small, 0.0), out(large, 0.0);
        unit[p] = 1.0;
        ASSERT_EQ(0, call.expand(s, unit, out));
        for (std::size_t k = 0; k < large; ++k) expand_matrix[p * large + k] = out[k];
      }
      ASSERT_TRUE(bits_equal(reduce_matrix, expand_matrix));
    }
}

INSTANTIATE_TEST_SUITE_P(Treatments, Transposes, ::testing::ValuesIn(transposed),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           return test_name(info.param);
                         });

// --- argument checks, names and sizes

struct refused_call {
  const char *label;
  int (*call)(double *out, double *work);
  const char *printed;
};

const double ramp[64] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const double taps[3] = {0.25, 0.5, 0.25};

const refused_call refused[] = {
    {"reduce_step", [](double *o, double *w) {
       return internal_sep_reduce(ramp, 8, 8, taps, 3, taps, 3, 0, 0, 8, 0, 1, 8, o, "zero", w);
     }, "internal_sep_reduce: dx must be at least 1 (got 0)\n"},
    {"reduce_kernel", [](double *o, double *w) {
       return internal_sep_reduce(ramp, 2, 8, taps, 3, taps, 3, 0, 1, 2, 0, 1, 8, o, "zero", w);
     }, "internal_sep_reduce: kern_nx must not exceed in_nx (got 3 > 2)\n"},
    {"reduce_name", [](double *o, double *w) {
       return internal_sep_reduce(ramp, 8, 8, taps, 3, taps, 3, 0, 1, 8, 0, 1, 8, o, "mirror", w);
     }, "Error: 'mirror' is not the name of a valid edge-handler!\n"
        "  Options are: dont-compute, zero, repeat, reflect1, reflect2, qreflect2, extend, ereflect\n"},
    {"expand_kernel", [](double *o, double *w) {
       return internal_sep_expand(ramp, taps, 3, taps, 3, 0, 2, 8, 0, 2, 2, o, 8, 2, "zero", w);
     }, "internal_sep_expand: kern_ny must not exceed out_ny (got 3 > 2)\n"},
    {"expand_one_tap", [](double *o, double *w) {
       return internal_sep_expand(ramp, taps, 1, taps, 3, 0, 3, 10, 0, 2, 8, o, 8, 8, "zero", w);
     }, "internal_sep_expand: with kern_nx 1 every grid position must be below out_nx (got 9 >= 8)\n"},
    {"wrap_reduce_extent", [](double *o, double *w) {
       return internal_sep_wrap_reduce(ramp, 0, 8, taps, 3, taps, 3, 0, 1, 8, 0, 1, 8, o, w);
     }, "internal_sep_wrap_reduce: in_nx must be at least 1 (got 0)\n"},
    {"wrap_expand_step", [](double *o, double *w) {
       return internal_sep_wrap_expand(ramp, taps, 3, taps, 3, 0, 1, 8, 0, -1, 8, o, 8, 8, w);
     }, "internal_sep_wrap_expand: dy must be at least 1 (got -1)\n"},
};

class Refused : public ::testing::TestWithParam<refused_call> {};

TEST_P(Refused, PrintsWhatIsWrongAndTouchesNothing) {
  vector<double> out(64, -3.0), work(4096, -5.0);
  int result = 0;
  EXPECT_EQ(GetParam().printed, captured_stdout([&] { result = GetParam().call(out.data(), work.data()); }));
  EXPECT_EQ(-1, result);
  EXPECT_EQ(vector<double>(64, -3.0), out);
  EXPECT_EQ(vector<double>(4096, -5.0), work);
}

INSTANTIATE_TEST_SUITE_P(Calls, Refused, ::testing::ValuesIn(refused),
                         [](const ::testing::TestParamInfo<refused_call> &info) {
                           return std::string(info.param.label);
                         });

TEST(WorkSize, IsMinusOneForBadStepsAndExtentsAndZeroForEmptyGrids) {
  EXPECT_EQ(-1, internal_sep_work_size(8, 8, 3, 3, 0, 0, 8, 0, 1, 8));
  EXPECT_EQ(-1, internal_sep_wrap_work_size(8, 8, 0, 3, 0, 1, 8, 0, 1, 8));
  EXPECT_EQ(0, internal_sep_work_size(8, 8, 3, 3, 5, 1, 5, 0, 1, 8));
  EXPECT_EQ(0, internal_sep_wrap_work_size(8, 8, 3, 3, 0, 1, 8, 4, 1, 2));
  // An empty grid needs no work array at all.
  EXPECT_EQ(0, internal_sep_reduce(ramp, 8, 8, taps, 3, taps, 3, 0, 1, 8, 3, 1, 3, nullptr,
                                   "zero", nullptr));
  EXPECT_EQ(0, internal_sep_wrap_expand(ramp, taps, 3, taps, 3, 4, 1, 4, 0, 1, 8, nullptr, 8, 8,
                                        nullptr));
}

// --- the y pass written past the caches

// The y pass of a large reduce stores its sums with non-temporal stores,
// from the first whole 64-byte line of each output row on: every level
// against the plain loop for output rows at each offset from a line, one
// and four outputs at a time, row strides that are whole lines and not,
// widths that leave less than a vector or a group over, and rows narrow
// enough for the first-level cache and wider (summed in another order).
class StreamedRows : public ::testing::TestWithParam<simd_level> {};

TEST_P(StreamedRows, MatchThePlainLoopAtEveryOffsetFromALine) {
  const simd_level level = GetParam();
  if (!mexconv::level_available(level)) GTEST_SKIP() << "this CPU has no " << level_name(level);
  maker m{std::mt19937_64(31)};
  struct rows_case {
    int n, outputs, row_step, count, out_stride;
  };
  const rows_case cases[] = {{5, 1, 0, 37, 37},  {9, 4, 1, 64, 64},   {5, 4, 2, 100, 104},
                             {15, 4, 1, 45, 48}, {9, 4, 1, 70, 75},  {1, 4, 1, 19, 24},
                             {9, 4, 1, 523, 528}, {5, 4, 2, 1030, 1030}};
  for (const rows_case &c : cases)
    for (int offset = 0; offset < 8; ++offset) {
      const int row_count = c.n + (c.outputs - 1) * c.row_step;
      vector<vector<double>> rows;
      vector<const double *> row_list;
      for (int r = 0; r < row_count; ++r) rows.push_back(m.samples((std::size_t)c.count, true));
      for (const vector<double> &r : rows) row_list.push_back(r.data());
      const vector<double> weights = m.kernel(c.n);
      const std::size_t out_size = (std::size_t)c.out_stride * (c.outputs - 1) + c.count;
      const vector<double> untouched = m.samples(out_size, false);
      vector<double> expected = untouched, storage(out_size + 16);
      double *actual = storage.data() + (8 - (std::uintptr_t)storage.data() / 8 % 8) % 8 + offset;
      std::copy(untouched.begin(), untouched.end(), actual);
      mexconv::weighted_rows_block b{row_list.data(), weights.data(), c.n,        c.count,
                                     expected.data(), false,          c.outputs, c.row_step,
                                     c.out_stride};
      b.zero_taps = mexconv::has_zero_tap(weights.data(), c.n);
      mexconv::weighted_rows_scalar(b);
      b.out = actual;
      b.stream_out = true;
      mexconv::block_kernels_by_level[(int)level].weighted_rows(b);
      ASSERT_TRUE(bits_equal(vector<double>(actual, actual + out_size), expected))
          << c.n << " weights, " << c.outputs << " outputs, " << c.count << " wide, stride "
          << c.out_stride << ", offset " << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, StreamedRows, ::testing::ValuesIn(levels),
                         [](const ::testing::TestParamInfo<simd_level> &info) {
                           return level_name(info.param);
                         });

} // namespace
