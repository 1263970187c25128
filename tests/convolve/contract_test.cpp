// What a caller of internal_reduce / internal_expand can rely on besides the
// values: expand adds into out, empty grids and unknown names leave the
// caller's arrays alone, and an unknown name is reported exactly.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convolve.h"
#include "test_support.h"

namespace {

using mexconv_test::bits_equal;
using mexconv_test::captured_stdout;

// Expands the same samples once into zeros and once into a filled array, and expects the second
// result to be the filling plus the first. An expand that overwrote out would fail the comparison.
TEST(expand, adds_into_what_out_holds) {
  const int nx = 7, ny = 6;
  const std::vector<double> kern = {1, -2, 3, 0, 5, -1, 2, 4, -3, 1, 1, 2};
  std::vector<double> kern_buf(kern.size());
  std::vector<double> small(4 * 6);
  // One sample per grid point: x takes 0, 2, 4, 6 below its end of 7 and y takes 0 to 5, hence 4 *
  // 6. The values run from -2 to 2.
  for (std::size_t t = 0; t < small.size(); ++t) small[t] = double(t % 5) - 2;
  std::vector<double> base(nx * ny);
  for (std::size_t t = 0; t < base.size(); ++t) base[t] = double(t % 7) * 3 - 9;

  for (const char *name : {"zero", "reflect1", "extend"}) {
    std::vector<double> fresh(nx * ny, 0.0), accumulated = base;
    ASSERT_EQ(0, internal_expand(small.data(), kern.data(), kern_buf.data(),
                                 4, 3, 0, 2, 7, 0, 1, 6, fresh.data(), nx, ny,
                                 name));
    ASSERT_EQ(0, internal_expand(small.data(), kern.data(), kern_buf.data(),
                                 4, 3, 0, 2, 7, 0, 1, 6, accumulated.data(),
                                 nx, ny, name));
    std::vector<double> expected(nx * ny);
    for (std::size_t t = 0; t < expected.size(); ++t)
      expected[t] = base[t] + fresh[t]; // small integers: exact either way
    EXPECT_TRUE(bits_equal(expected, accumulated)) << name;
  }
}

// Grids with no position along one axis: nothing is written, not even the
// scratch kernel, and the call succeeds.
TEST(empty_grid, writes_nothing_and_succeeds) {
  // Each row reads x0, x step, x1, y0, y step, y1, with exclusive ends. Only one axis is empty in
  // each: in the first row x has no position while y still has 0 to 3.
  const int grids[][6] = {
      {0, 1, 0, 0, 1, 4},   // x1 == x0
      {3, 2, 1, 0, 1, 4},   // x1 < x0
      {0, 1, 4, 2, 1, 2},   // y1 == y0
      {0, 2, 4, 3, 3, -7},  // y1 far below y0
  };
  const std::vector<double> image(16, 1.0), kern(9, 1.0);
  for (const auto &g : grids) {
    // Made anew for each grid. The fillings are fractions while image and kernel are all ones, so
    // a computed value stored here would show.
    std::vector<double> out(16, -3.5), kern_buf(9, -4.5);
    EXPECT_EQ(0, internal_reduce(image.data(), 4, 4, kern.data(),
                                 kern_buf.data(), 3, 3, g[0], g[1], g[2], g[3],
                                 g[4], g[5], out.data(), "zero"));
    EXPECT_EQ(0, internal_expand(image.data(), kern.data(), kern_buf.data(), 3,
                                 3, g[0], g[1], g[2], g[3], g[4], g[5],
                                 out.data(), 4, 4, "zero"));
    EXPECT_TRUE(bits_equal(std::vector<double>(16, -3.5), out));
    EXPECT_TRUE(bits_equal(std::vector<double>(9, -4.5), kern_buf));
  }
}

class unknown_name : public ::testing::TestWithParam<const char *> {};

TEST_P(unknown_name, fails_before_touching_anything) {
  const char *name = GetParam();
  const std::string expected_text =
      std::string("Error: '") + name +
      "' is not the name of a valid edge-handler!\n"
      "  Options are: dont-compute, zero, repeat, reflect1, reflect2, "
      "qreflect2, extend, ereflect\n";
  const std::vector<double> image(25, 1.0), kern(9, 1.0);
  std::vector<double> out(25, -3.5), kern_buf(9, -4.5);
  // Both start at 0, the success value, so the -1 checked below can only come from the calls.
  int reduce_result = 0, expand_result = 0;

  // Each call is captured by itself, so each has to print the whole message once. The grid has 25
  // positions, which leaves the name as the reason to stop; the return value gets out through the
  // captured reference.
  EXPECT_EQ(expected_text, captured_stdout([&] {
              reduce_result = internal_reduce(
                  image.data(), 5, 5, kern.data(), kern_buf.data(), 3, 3, 0, 1,
                  5, 0, 1, 5, out.data(), name);
            }));
  EXPECT_EQ(expected_text, captured_stdout([&] {
              expand_result = internal_expand(
                  image.data(), kern.data(), kern_buf.data(), 3, 3, 0, 1, 5, 0,
                  1, 5, out.data(), 5, 5, name);
            }));
  EXPECT_EQ(-1, reduce_result);
  EXPECT_EQ(-1, expand_result);
  EXPECT_TRUE(bits_equal(std::vector<double>(25, -3.5), out));
  EXPECT_TRUE(bits_equal(std::vector<double>(9, -4.5), kern_buf));
}

// "Extend" differs from the valid name only in its capital letter, which pins the lookup as
// case-sensitive.
INSTANTIATE_TEST_SUITE_P(contract, unknown_name,
                         ::testing::Values("bogus", "Extend", ""),
                         [](const auto &info) {
                           // Test names must be unique and hold only letters, digits and
                           // underscores, so the index serves: name_0, name_1, name_2.
                           return "name_" + std::to_string(info.index);
                         });

// A valid name prints nothing, also on an empty grid.
TEST(valid_name, prints_nothing) {
  const std::vector<double> image(25, 1.0), kern(9, 1.0);
  std::vector<double> out(25, 0.0), kern_buf(9);
  EXPECT_EQ("", captured_stdout([&] {
              internal_reduce(image.data(), 5, 5, kern.data(), kern_buf.data(),
                              3, 3, 0, 1, 5, 0, 1, 5, out.data(), "reflect1");
              // Here y runs from 0 to an exclusive end of 0, so this is the empty grid; the reduce
              // above covers 25 positions.
              internal_expand(image.data(), kern.data(), kern_buf.data(), 3, 3,
                              0, 1, 5, 0, 1, 0, out.data(), 5, 5, "ereflect");
            }));
}

} // namespace
