// Convolution throughput, single-threaded, side by side in one run.
//
// Cases: images 2048x2048 and 512x512; random non-separable kernels 3x3, 5x5
// and 9x9; steps 1 and 2; internal_reduce and internal_expand (the expand
// from the grid back to the full image) with "reflect1" and "zero", and the
// circular pair; and a pyramid level (reduce and expand 5x5, step 2,
// "reflect1") also at 4096x4096, where nothing fits in the caches.  Contenders: the whole operation with the interior kernels
// of each level ("reference" is the plain scalar loop), and OpenCV:
// filter2D on doubles with BORDER_REFLECT_101 (for step 2 followed by the
// subsampling, or preceded by the zero-insertion for an expand: that is its
// cost for the same job), pyrDown and pyrUp for the 5x5 step-2 case.
//
// Throughput is counted in taps: grid points x kernel taps, the multiply-adds
// of the job, whoever does it.  Ends with a table of ratios, and then the
// pyramid levels once more, the library, pyrDown / pyrUp and a plain loop
// moving the level's unavoidable memory timed back to back in each
// repetition: on a shared machine the median of those paired ratios moves
// far less than the ratio of two fastest repetitions taken at different
// moments, and the loop's ratio shows how far memory alone lets any code go.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <emmintrin.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "../../cpu/cpu_features.h"
#include "../bench_support.h"
#include "bench_run.h"
#include "convolve.h"
#include "separable_pairs.h"
#include "writing_pairs.h"

namespace {

using bench_support::random_values;
using bench_support::seconds_per_call;
using mexconv::simd_level;

struct job {
  std::string op; // reduce, expand, wrap_reduce, wrap_expand
  int n, k, step;
  std::string edge; // empty for the circular pair
  int grid() const { return (n + step - 1) / step; }
  double taps() const { return double(grid()) * grid() * k * k; }
  std::string label() const {
    return op + "/" + std::to_string(n) + "/" + std::to_string(k) + "x" + std::to_string(k) +
           "/step" + std::to_string(step) + (edge.empty() ? "" : "/" + edge);
  }
};

// The cases OpenCV has a fixed pyramid filter for: pyrDown, pyrUp.
bool is_pyramid_level(const job &w) {
  return w.k == 5 && w.step == 2 && w.edge == "reflect1" && (w.op == "reduce" || w.op == "expand");
}

// Arrays shared by the jobs of one image size: the large image, the small
// array (as large as a step-1 grid) and the kernels, made once.
struct job_data {
  std::vector<double> large, small, kern, kern_buf;
};

job_data &data_for(std::map<int, job_data> &pool, const job &w) {
  auto it = pool.find(w.n);
  if (it == pool.end()) {
    const std::size_t samples = (std::size_t)w.n * w.n;
    it = pool.emplace(w.n, job_data{random_values(samples, 1), random_values(samples, 2),
                                    random_values(81, 3), std::vector<double>(81)})
             .first;
  }
  return it->second;
}

// One call of the job to the library (at the level in current_kernels).
int library_call(const job &w, job_data &d) {
  const int n = w.n, s = w.step, k = w.k;
  if (w.op == "reduce")
    return internal_reduce(d.large.data(), n, n, d.kern.data(), d.kern_buf.data(), k, k, 0, s, n,
                           0, s, n, d.small.data(), w.edge.c_str());
  if (w.op == "expand")
    return internal_expand(d.small.data(), d.kern.data(), d.kern_buf.data(), k, k, 0, s, n, 0, s,
                           n, d.large.data(), n, n, w.edge.c_str());
  if (w.op == "wrap_reduce")
    return internal_wrap_reduce(d.large.data(), n, n, d.kern.data(), k, k, 0, s, n, 0, s, n,
                                d.small.data());
  return internal_wrap_expand(d.small.data(), d.kern.data(), k, k, 0, s, n, 0, s, n,
                              d.large.data(), n, n);
}

void run_library(benchmark::State &state, const job &w, job_data &d) {
  for (auto _ : state) {
    if (library_call(w, d) != 0) state.SkipWithError("the library failed");
    benchmark::DoNotOptimize(d.small.data());
    benchmark::DoNotOptimize(d.large.data());
    benchmark::ClobberMemory();
  }
}

// filter2D at every sample of the full image; for step 2, the reduce then
// keeps every second sample, the expand first spreads the grid with zeros.
void run_filter2d(benchmark::State &state, const job &w, job_data &d) {
  const int n = w.n, g = w.grid();
  cv::Mat kern(w.k, w.k, CV_64F, d.kern.data());
  cv::Mat large(n, n, CV_64F, d.large.data()), small(g, g, CV_64F, d.small.data());
  cv::Mat spread = cv::Mat::zeros(n, n, CV_64F), filtered(n, n, CV_64F);
  const bool reduce = w.op == "reduce";
  for (auto _ : state) {
    if (reduce) {
      cv::filter2D(large, filtered, CV_64F, kern, cv::Point(-1, -1), 0, cv::BORDER_REFLECT_101);
      if (w.step > 1)
        for (int y = 0; y < g; ++y) {
          const double *from = filtered.ptr<double>(y * w.step);
          double *to = small.ptr<double>(y);
          for (int x = 0; x < g; ++x) to[x] = from[x * w.step];
        }
    } else {
      const cv::Mat *source = &small;
      if (w.step > 1) {
        for (int y = 0; y < g; ++y) {
          const double *from = small.ptr<double>(y);
          double *to = spread.ptr<double>(y * w.step);
          for (int x = 0; x < g; ++x) to[x * w.step] = from[x];
        }
        source = &spread;
      }
      cv::filter2D(*source, filtered, CV_64F, kern, cv::Point(-1, -1), 0,
                   cv::BORDER_REFLECT_101);
    }
    benchmark::DoNotOptimize(filtered.data);
    benchmark::ClobberMemory();
  }
}

// One pyrDown (reduce) or pyrUp (expand) of the job's arrays into result.
void pyramid_call(const job &w, job_data &d, cv::Mat &result) {
  const int n = w.n, g = w.grid();
  cv::Mat large(n, n, CV_64F, d.large.data()), small(g, g, CV_64F, d.small.data());
  if (w.op == "reduce")
    cv::pyrDown(large, result, cv::Size(g, g), cv::BORDER_REFLECT_101);
  else
    cv::pyrUp(small, result, cv::Size(n, n), cv::BORDER_REFLECT_101);
}

// The memory a pyramid level cannot avoid, moved by the plainest loop: the
// reduce reads every line of the image once and writes the grid once; the
// expand reads the grid once and reads, adds to and writes back every line
// of the image once, as an expand into an existing array must.  Its time is
// the floor under the library's at sizes the caches do not hold.
void memory_floor(const job &w, job_data &d) {
  const int n = w.n, g = w.grid();
  if (w.op == "reduce") {
    for (int j = 0; j < g; ++j) {
      const double *r0 = d.large.data() + (std::size_t)2 * j * n;
      const double *r1 = 2 * j + 1 < n ? r0 + n : r0;
      double *to = d.small.data() + (std::size_t)j * g;
      for (int i = 0; 2 * i + 1 < n; ++i)
        _mm_store_sd(to + i, _mm_add_pd(_mm_loadu_pd(r0 + 2 * i), _mm_loadu_pd(r1 + 2 * i)));
    }
    return;
  }
  for (int y = 0; y < n; ++y) {
    double *to = d.large.data() + (std::size_t)y * n;
    const double *from = d.small.data() + (std::size_t)(y / 2) * g;
    for (int x = 0; x + 1 < n; x += 2)
      _mm_storeu_pd(to + x, _mm_add_pd(_mm_loadu_pd(to + x), _mm_load1_pd(from + x / 2)));
  }
}

void run_pyramid(benchmark::State &state, const job &w, job_data &d) {
  cv::Mat result;
  for (auto _ : state) {
    pyramid_call(w, d, result);
    benchmark::DoNotOptimize(result.data);
    benchmark::ClobberMemory();
  }
}

// The library at its best level, pyrDown / pyrUp and the memory floor,
// back to back in each repetition (the order rotates), each over enough
// calls for about 30 ms.  Prints, per pyramid level, the fastest
// repetitions, their ratio and the median and range of the per-repetition
// ratios library / peer (below 1 the library is faster), and the median of
// floor / peer: the least ratio any code moving the same memory could show
// in those moments.
void print_paired_pyramids(const std::vector<job> &jobs, std::map<int, job_data> &pool) {
  constexpr int repetitions = 11;
  constexpr double seconds_per_side = 0.03;
  // (In this program best_kernels() answers current_kernels.)
  const mexconv::block_kernels &best = mexconv::block_kernels_by_level[(int)mexconv::best_level()];
  convolve_bench::current_kernels = &best;
  std::printf("\nPyramid levels, the library (%s), OpenCV and the memory floor timed back to back "
              "in each of %d repetitions: time ratios to the peer\n",
              best.name, repetitions);
  std::printf("%-32s %-8s %8s %8s %8s %8s | %14s %15s | %12s\n", "job", "peer", "lib ms",
              "peer ms", "floor ms", "fastest", "median paired", "range paired", "floor/peer");
  for (const job &w : jobs) {
    if (!is_pyramid_level(w)) continue;
    job_data &d = data_for(pool, w);
    cv::Mat result;
    auto lib = [&] {
      if (library_call(w, d) != 0) std::fprintf(stderr, "the library failed\n");
      benchmark::DoNotOptimize(d.large.data());
      benchmark::ClobberMemory();
    };
    auto peer = [&] {
      pyramid_call(w, d, result);
      benchmark::DoNotOptimize(result.data);
      benchmark::ClobberMemory();
    };
    auto floor = [&] {
      memory_floor(w, d);
      benchmark::DoNotOptimize(d.large.data());
      benchmark::ClobberMemory();
    };
    const double once = std::max(seconds_per_call(lib, 1), seconds_per_call(peer, 1));
    const int calls = std::max(1, (int)(seconds_per_side / once));
    std::vector<double> ratios, floor_ratios;
    double lib_best = 1e30, peer_best = 1e30, floor_best = 1e30;
    for (int r = 0; r < repetitions; ++r) {
      double t[3];
      for (int k = 0; k < 3; ++k) {
        const int who = (r + k) % 3;
        t[who] = who == 0   ? seconds_per_call(lib, calls)
                 : who == 1 ? seconds_per_call(peer, calls)
                            : seconds_per_call(floor, calls);
      }
      ratios.push_back(t[0] / t[1]);
      floor_ratios.push_back(t[2] / t[1]);
      lib_best = std::min(lib_best, t[0]);
      peer_best = std::min(peer_best, t[1]);
      floor_best = std::min(floor_best, t[2]);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(floor_ratios.begin(), floor_ratios.end());
    std::printf("%-32s %-8s %8.3f %8.3f %8.3f %8.2f | %14.2f %6.2f - %6.2f | %12.2f\n",
                w.label().c_str(), w.op == "reduce" ? "pyrDown" : "pyrUp", lib_best * 1e3,
                peer_best * 1e3, floor_best * 1e3, lib_best / peer_best,
                ratios[ratios.size() / 2], ratios.front(), ratios.back(),
                floor_ratios[floor_ratios.size() / 2]);
  }
}

// Real time per iteration of each benchmark, by name: the least of its
// repetitions (the others ran while something else took the machine).
class collecting_reporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> seconds;
  collecting_reporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      if (r.error_occurred || r.iterations == 0 || r.run_type != Run::RT_Iteration) continue;
      const double t = r.real_accumulated_time / (double)r.iterations;
      auto it = seconds.find(r.run_name.function_name);
      if (it == seconds.end() || t < it->second) seconds[r.run_name.function_name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

std::vector<job> all_jobs() {
  std::vector<job> jobs;
  for (int n : {2048, 512})
    for (int k : {3, 5, 9})
      for (int step : {1, 2}) {
        for (const char *op : {"reduce", "expand"})
          for (const char *edge : {"reflect1", "zero"}) jobs.push_back({op, n, k, step, edge});
        for (const char *op : {"wrap_reduce", "wrap_expand"}) jobs.push_back({op, n, k, step, ""});
      }
  for (const char *op : {"reduce", "expand"}) jobs.push_back({op, 4096, 5, 2, "reflect1"});
  return jobs;
}

std::vector<simd_level> measured_levels() {
  std::vector<simd_level> levels;
  for (int l = 0; l < mexconv::simd_level_count; ++l)
    if (mexconv::level_available((simd_level)l)) levels.push_back((simd_level)l);
  return levels;
}

std::string level_name(simd_level l) {
  return l == simd_level::scalar ? "reference" : mexconv::block_kernels_by_level[(int)l].name;
}

void print_summary(const std::vector<job> &jobs, const std::map<std::string, double> &sec) {
  const std::string best = level_name(mexconv::best_level());
  auto time_of = [&](const std::string &name) {
    auto it = sec.find(name);
    return it == sec.end() ? 0.0 : it->second;
  };
  std::printf("\nG taps/s (grid points x taps per second), single-threaded; ratios are time "
              "of the other / time of %s\n",
              best.c_str());
  std::printf("%-32s %9s %9s %9s %9s %9s %9s | %8s %8s %8s %8s\n", "job", "reference", "sse2",
              "avx2", "avx512", "filter2D", "pyramid", "vs ref", "vs f2D", "vs pyr", "wrap/lib");
  for (const job &w : jobs) {
    const std::string base = w.label();
    auto rate = [&](const std::string &who) {
      const double t = time_of(base + "/" + who);
      return t > 0 ? w.taps() / t * 1e-9 : 0.0;
    };
    const double t_best = time_of(base + "/" + best);
    if (t_best == 0) continue;
    auto ratio = [&](const std::string &who) {
      const double t = time_of(base + "/" + who);
      return t > 0 && t_best > 0 ? t / t_best : 0.0;
    };
    // A circular job against the same job of the library ("reflect1").
    double wrap_ratio = 0.0;
    if (w.edge.empty()) {
      job plain = w;
      plain.op = w.op.substr(5);
      plain.edge = "reflect1";
      const double t_plain = time_of(plain.label() + "/" + best);
      if (t_plain > 0) wrap_ratio = t_best / t_plain;
    }
    const std::string pyramid = w.op == "reduce" ? "pyrDown" : "pyrUp";
    std::printf("%-32s %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f | %8.2f %8.2f %8.2f %8.2f\n",
                base.c_str(), rate("reference"), rate("sse2"), rate("avx2"), rate("avx512"),
                rate("filter2D"), rate(pyramid), ratio("reference"), ratio("filter2D"),
                ratio(pyramid), wrap_ratio);
  }
}

} // namespace

int main(int argc, char **argv) {
  cv::setNumThreads(1);
  // Repetitions interleaved at random unless the command line says
  // otherwise: the machine's speed drifts over seconds, and each job's
  // fastest repetition then comes from a spread of moments, not from one.
  std::vector<char *> arguments(argv, argv + argc);
  // --separable_only: the paired separable table alone (what its goals are
  // measured by), without the rest.
  const auto only = std::find_if(arguments.begin(), arguments.end(), [](const char *a) {
    return std::string(a) == "--separable_only";
  });
  if (only != arguments.end()) {
    convolve_bench::print_paired_separable(7);
    return 0;
  }
  // --writing_only: the paired table of the writing and adding expands alone.
  if (std::find_if(arguments.begin(), arguments.end(), [](const char *a) {
        return std::string(a) == "--writing_only";
      }) != arguments.end()) {
    convolve_bench::print_paired_writing(7);
    return 0;
  }
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleaving);
  int count = int(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  const std::vector<job> jobs = all_jobs();
  std::map<int, job_data> pool;

  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const job &w = jobs[i];
    job_data &d = data_for(pool, w);
    const std::string base = w.label();
    const double taps = w.taps();
    auto count_taps = [taps](benchmark::State &state) {
      state.counters["Gtaps/s"] =
          benchmark::Counter(taps * 1e-9 * state.iterations(), benchmark::Counter::kIsRate);
    };
    for (simd_level l : measured_levels()) {
      benchmark::RegisterBenchmark((base + "/" + level_name(l)).c_str(),
                                   [l, &w, &d, count_taps](benchmark::State &state) {
                                     convolve_bench::current_kernels =
                                         &mexconv::block_kernels_by_level[(int)l];
                                     run_library(state, w, d);
                                     count_taps(state);
                                   })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    if (w.edge == "reflect1" && w.n <= 2048)
      benchmark::RegisterBenchmark((base + "/filter2D").c_str(),
                                   [&w, &d, count_taps](benchmark::State &state) {
                                     run_filter2d(state, w, d);
                                     count_taps(state);
                                   })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    if (is_pyramid_level(w))
      benchmark::RegisterBenchmark(
            (base + "/" + (w.op == "reduce" ? "pyrDown" : "pyrUp")).c_str(),
            [&w, &d, count_taps](benchmark::State &state) {
              run_pyramid(state, w, d);
              count_taps(state);
            })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
  }
  collecting_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_summary(jobs, reporter.seconds);
  print_paired_pyramids(jobs, pool);
  convolve_bench::print_paired_separable(7);
  convolve_bench::print_paired_writing(7);
  benchmark::Shutdown();
  return 0;
}
