// What the benchmark programs share: their random inputs and their timer.
#pragma once

#include <chrono>
#include <cstddef>
#include <random>
#include <vector>

namespace bench_support {

// count values uniform in [-1, 1), the same for the same seed on every run.
inline std::vector<double> random_values(std::size_t count, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> v(count);
  for (double &x : v) x = value(rng);
  return v;
}

// Seconds per call of f over `calls` calls in a row.
template <class F> double seconds_per_call(F &&f, int calls) {
  const auto start = std::chrono::steady_clock::now();
  for (int c = 0; c < calls; ++c) f();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() / calls;
}

} // namespace bench_support
