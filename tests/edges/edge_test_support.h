// Helpers shared by the edge-handler tests: calling a handler on a vector
// kernel and comparing adjusted kernels.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convolve.h"
#include "test_support.h"

namespace edge_test {

using Taps = std::vector<double>;

// The direction values a handler may receive, with the adjusted kernel they
// select: EDGE_REDUCE alone the reduce kernel, every other value the expand
// kernel.
inline const int all_directions[] = {EDGE_REDUCE, EDGE_EXPAND, 2, -1};
inline bool selects_reduce(int direction) { return direction == EDGE_REDUCE; }

// Runs the handler on kern (nx x ny taps) into a buffer prefilled with a
// value no handler produces, and checks that it returns 0.
inline Taps adjust(edge_handler handler, const Taps &kern, int nx, int ny,
                   int x_edge, int y_edge, int direction) {
  Taps adjusted(kern.size(), -12345.0);
  EXPECT_EQ(0, handler(kern.data(), nx, ny, x_edge, y_edge, adjusted.data(),
                       direction));
  return adjusted;
}

// Bit-for-bit equality, except that an expected NaN accepts any NaN.
inline ::testing::AssertionResult taps_equal(const Taps &expected,
                                             const Taps &actual) {
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << "sizes differ";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    bool same = std::isnan(expected[i])
                    ? std::isnan(actual[i])
                    : mexconv_test::same_bits(expected[i], actual[i]);
    if (!same)
      return ::testing::AssertionFailure()
             << "element " << i << ": expected "
             << mexconv_test::describe(expected[i]) << ", got "
             << mexconv_test::describe(actual[i]);
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult taps_near(const Taps &expected,
                                            const Taps &actual,
                                            double tolerance) {
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << "sizes differ";
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (!(std::fabs(expected[i] - actual[i]) <= tolerance))
      return ::testing::AssertionFailure()
             << "element " << i << ": expected " << expected[i] << ", got "
             << mexconv_test::describe(actual[i]);
  return ::testing::AssertionSuccess();
}

// "m3" for -3, "p2" for +2, "0" for 0: code spellings for test names.
inline std::string code_name(int code) {
  if (code == 0) return "0";
  return std::string(code < 0 ? "m" : "p").append(std::to_string(code < 0 ? -code : code));
}

} // namespace edge_test
