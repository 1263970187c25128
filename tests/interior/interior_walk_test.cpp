// The four operations end to end, with the interior kernels of each level
// forced in turn, against plain models: images large enough that the
// interior blocks use whole vector groups, grids that start and end in every
// band, NaNs and signed zeros in the data, expand into non-zero contents.
#include <limits>
#include <tuple>
#include <random>
#include <string>
#include <vector>

#include "convolve.h"
#include "forced_run.h"
#include "convolve_model.h"
#include "random_cases.h"
#include "test_support.h"
#include "treatment_names.h"

namespace {

using mexconv::simd_level;
using mexconv_test::bits_equal;
using mexconv_test::force_level;
using mexconv_test::handler_names;
using mexconv_test::level_name;
using mexconv_test::maker;
using mexconv_test::random_shape;
using mexconv_test::shape;
using mexconv_test::tall_shape;
using std::vector;

// The scalar kernels are tested too, since the reference here is a separate model and not the
// scalar code.
const simd_level levels[] = {simd_level::scalar, simd_level::sse2, simd_level::avx2,
                             simd_level::avx512};

// One test for each pair of a level and a treatment name.
class Treatments : public ::testing::TestWithParam<std::tuple<simd_level, const char *>> {};

TEST_P(Treatments, ReduceAndExpandMatchTheModel) {
  const simd_level level = std::get<0>(GetParam());
  // The forced kernels are a global that keeps its value after a test ends, so each test sets its
  // own level before it calls the library.
  if (!force_level(level)) GTEST_SKIP() << "this CPU has no " << level_name(level) << " path";
  const char *name = std::get<1>(GetParam());
  const edge_handler handler = edge_function(name);
  ASSERT_NE(nullptr, handler);
  // The level is not part of the seed, so for one name all levels run on the same images, kernels
  // and grids.
  unsigned seed = 2166136261u; // the name's FNV-1a hash: the same cases everywhere
  for (const char *p = name; *p; ++p) seed = (seed ^ (unsigned char)*p) * 16777619u;
  maker m{std::mt19937_64(seed)};
  // Trials 0, 25, 50 and 75 take the tall image, the other 96 a random one.
  for (int trial = 0; trial < 100 && !HasFailure(); ++trial) {
    const shape s = trial % 25 == 0 ? tall_shape(m) : random_shape(m);
    SCOPED_TRACE(s.describe());
    // No NaNs or signed zeros are mixed into the taps here; the circular test does mix them in.
    const vector<double> kern = m.samples((std::size_t)s.kern_nx * s.kern_ny, false);
    // Both calls get this buffer and nothing resets it in between, so the expand must give the
    // right result whatever the reduce left there.
    vector<double> kern_buf(kern.size());
    const auto &g = s.g;

    const vector<double> image = m.samples((std::size_t)s.nx * s.ny, true);
    // One sample per grid position, with the end excluded and the division rounded up: 2:3:10
    // gives (8 + 2) / 3 = 3 positions, 2, 5 and 8.
    vector<double> reduced((std::size_t)s.grid_nx() * s.grid_ny());
    ASSERT_EQ(0, internal_reduce(image.data(), s.nx, s.ny, kern.data(), kern_buf.data(),
                                 s.kern_nx, s.kern_ny, g.x0, g.dx, g.x1, g.y0, g.dy, g.y1,
                                 reduced.data(), name));
    // Compared as bits because == would reject equal NaNs and accept 0.0 for -0.0.
    ASSERT_TRUE(bits_equal(
        convolve_model::reduce(handler, image, s.nx, s.ny, kern, s.kern_nx, s.kern_ny, g),
        reduced));

    // Fresh samples of the reduced size, not the reduce's result, so the expand is tested on its
    // own input.
    const vector<double> small = m.samples(reduced.size(), true);
    // The copy is taken before the call, so the library and the model start from the same
    // contents.
    vector<double> expanded = m.samples(image.size(), true), expected = expanded;
    ASSERT_EQ(0, internal_expand(small.data(), kern.data(), kern_buf.data(), s.kern_nx,
                                 s.kern_ny, g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, expanded.data(),
                                 s.nx, s.ny, name));
    convolve_model::expand(handler, small, kern, s.kern_nx, s.kern_ny, g, expected, s.nx, s.ny);
    ASSERT_TRUE(bits_equal(expected, expanded));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, Treatments, ::testing::Combine(::testing::ValuesIn(levels), ::testing::ValuesIn(handler_names())),
    [](const ::testing::TestParamInfo<Treatments::ParamType> &info) {
      // Test names may hold only letters, digits and underscores, so a treatment like dont-compute
      // ends in dont_compute.
      std::string n = level_name(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
      for (char &ch : n)
        if (ch == '-') ch = '_';
      return n;
    });

// The circular pair by its value formula (convolve_model.h).
vector<double> wrap_reduce_model(const vector<double> &in, const shape &s,
                                 const vector<double> &kern) {
  return convolve_model::wrap_reduce(in, s.nx, s.ny, kern, s.kern_nx, s.kern_ny, s.g);
}

// Works in place: out must already hold the contents that the expand starts from.
void wrap_expand_model(const vector<double> &in, const shape &s, const vector<double> &kern,
                       vector<double> &out) {
  convolve_model::wrap_expand(in, kern, s.kern_nx, s.kern_ny, s.g, out, s.nx, s.ny);
}

// Grids that also run past either end by up to a kernel and a half (the
// windows wrap there), and arrays down to the kernel's size; then wide
// arrays, whose interior rows the expand takes in several chunks.
class Circular : public ::testing::TestWithParam<simd_level> {};

TEST_P(Circular, ReduceAndExpandMatchTheModel) {
  if (!force_level(GetParam()))
    GTEST_SKIP() << "this CPU has no " << level_name(GetParam()) << " path";
  // A fixed seed gives every level the same cases.
  maker m{std::mt19937_64(77)};
  // An ASSERT in here leaves only the lambda, not the test, so the loops below look at
  // HasFailure() before going on. All calls draw from the one generator, so their order decides
  // the data.
  auto check = [&](const shape &s) {
    SCOPED_TRACE(s.describe());
    const auto &g = s.g;
    const vector<double> kern = m.samples((std::size_t)s.kern_nx * s.kern_ny, true);
    const vector<double> image = m.samples((std::size_t)s.nx * s.ny, true);
    vector<double> reduced((std::size_t)s.grid_nx() * s.grid_ny());
    ASSERT_EQ(0, internal_wrap_reduce(image.data(), s.nx, s.ny, kern.data(), s.kern_nx,
                                      s.kern_ny, g.x0, g.dx, g.x1, g.y0, g.dy, g.y1,
                                      reduced.data()));
    ASSERT_TRUE(bits_equal(wrap_reduce_model(image, s, kern), reduced));

    const vector<double> small = m.samples(reduced.size(), true);
    vector<double> expanded = m.samples(image.size(), true), expected = expanded;
    ASSERT_EQ(0, internal_wrap_expand(small.data(), kern.data(), s.kern_nx, s.kern_ny, g.x0,
                                      g.dx, g.x1, g.y0, g.dy, g.y1, expanded.data(), s.nx,
                                      s.ny));
    wrap_expand_model(small, s, kern, expected);
    ASSERT_TRUE(bits_equal(expected, expanded));
  };
  for (int trial = 0; trial < 300 && !HasFailure(); ++trial) {
    shape s = random_shape(m);
    // The ends only move apart, so the grid never becomes empty. A kernel 5 wide moves x0 down by
    // at most 3 and x1 up by at most 6. This comes before check, which sizes its arrays from the
    // changed grid.
    s.g.x0 -= m.between(0, s.kern_nx / 2 + 1);
    s.g.x1 += m.between(0, s.kern_nx + 1);
    s.g.y0 -= m.between(0, s.kern_ny / 2 + 1);
    s.g.y1 += m.between(0, s.kern_ny + 1);
    check(s);
  }
  // Along x the first grid has 4102 positions, from -1 to 4100, one past each end of the array;
  // the second has 2050 at step 2.
  const shape wide[] = {{4100, 90, 3, 3, {-1, 1, 4101, 0, 1, 91}},
                        {4099, 97, 4, 5, {0, 2, 4099, -2, 1, 95}}};
  for (const shape &s : wide)
    if (!HasFailure()) check(s);
}

INSTANTIATE_TEST_SUITE_P(Levels, Circular, ::testing::ValuesIn(levels),
                         [](const ::testing::TestParamInfo<simd_level> &info) {
                           return level_name(info.param);
                         });

} // namespace
