// Helpers shared by the tests: bit-exact comparison of doubles and capture of
// what a call prints on standard output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace mexconv_test {

inline std::uint64_t bits_of(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

inline bool same_bits(double a, double b) { return bits_of(a) == bits_of(b); }

inline std::string describe(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (0x%016llx)", v,
                static_cast<unsigned long long>(bits_of(v)));
  return text;
}

// Passes when both arrays hold the same bit patterns element by element
// (so -0.0 differs from +0.0 and NaNs must match exactly); on failure names
// the first differing element and how many differ.
inline ::testing::AssertionResult bits_equal(const double *expected,
                                             const double *actual,
                                             std::size_t count) {
  std::size_t first = count, differing = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!same_bits(expected[i], actual[i])) {
      if (first == count) first = i;
      ++differing;
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " of " << count << " elements differ; first at ["
         << first << "]: expected " << describe(expected[first]) << ", got "
         << describe(actual[first]);
}

inline ::testing::AssertionResult bits_equal(const std::vector<double> &expected,
                                             const std::vector<double> &actual) {
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure()
           << "sizes differ: expected " << expected.size() << ", got "
           << actual.size();
  return bits_equal(expected.data(), actual.data(), expected.size());
}

// Runs f and returns everything it printed on standard output (printf and
// friends), byte for byte.
template <class F> std::string captured_stdout(F &&f) {
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

} // namespace mexconv_test
