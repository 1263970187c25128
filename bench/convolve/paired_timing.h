// Contenders timed back to back in each repetition (the order rotates),
// and one line of their fastest times and paired ratios: what the paired
// tables of the separable and the writing expands share.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../../cpu/cpu_features.h"
#include "../bench_support.h"
#include "interior.h"

namespace convolve_bench {

struct contender {
  std::string name;
  std::function<void()> call;
};

struct paired {
  double best_ms[3];
  std::vector<double> ratios[2]; // contender 0 over 1 and over 2
};

// Times the contenders back to back, `repetitions` times, each over enough
// calls for about 30 ms.
inline paired time_paired(std::vector<contender> &who, int repetitions) {
  constexpr double seconds_per_side = 0.03;
  double once = 0;
  for (contender &c : who) once = std::max(once, bench_support::seconds_per_call(c.call, 1));
  const int calls = std::max(1, (int)(seconds_per_side / once));
  paired p{{1e30, 1e30, 1e30}, {}};
  const int n = (int)who.size();
  for (int r = 0; r < repetitions; ++r) {
    double t[3] = {0, 0, 0};
    for (int k = 0; k < n; ++k) {
      const int c = (r + k) % n;
      t[c] = bench_support::seconds_per_call(who[c].call, calls);
      p.best_ms[c] = std::min(p.best_ms[c], t[c] * 1e3);
    }
    for (int c = 1; c < n; ++c) p.ratios[c - 1].push_back(t[0] / t[c]);
  }
  for (auto &v : p.ratios) std::sort(v.begin(), v.end());
  return p;
}

inline std::string ratio_text(const std::vector<double> &v) {
  if (v.empty()) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%5.2f (%4.2f-%4.2f)", v[v.size() / 2], v.front(), v.back());
  return text;
}

inline void print_line(const std::string &job, const char *level, const std::vector<contender> &who,
                const paired &p) {
  std::printf("%-28s %-7s %8.3f", job.c_str(), level, p.best_ms[0]);
  for (std::size_t c = 1; c < who.size(); ++c)
    std::printf(" | %-12s %8.3f  %s", who[c].name.c_str(), p.best_ms[c],
                ratio_text(p.ratios[c - 1]).c_str());
  std::printf("\n");
}

inline std::vector<mexconv::simd_level> levels() {
  std::vector<mexconv::simd_level> l;
  for (mexconv::simd_level s : {mexconv::simd_level::avx512, mexconv::simd_level::avx2})
    if (mexconv::level_available(s)) l.push_back(s);
  return l;
}

} // namespace convolve_bench
