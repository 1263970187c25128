// The writing and the adding expand of a pyramid level side by side with
// their peers and with the memory floor of their own traffic, timed back to
// back in each repetition, at the AVX-512 level where the processor has it
// and at the AVX2 level; step 2, [1 4 6 4 1]/8 per axis (pyrUp's gain of
// 4), "reflect1", at 512, 2048 and 4096:
//   write  internal_sep_expand_write (and the two-dimensional
//          internal_expand_write with the outer-product kernel) against
//          pyrUp, which also makes the level from nothing, and against the
//          floor of that job: every grid sample read once, every sample of
//          the level stored once;
//   add    internal_sep_expand into an existing level against pyrUp
//          followed by cv::add into that level (the same job), and against
//          its floor: the grid read once, every sample of the level read,
//          added to and stored back once.
// Each line gives the fastest ms of each and the median and range of the
// per-repetition ratios library / other (below 1 the library is faster).
#include "writing_pairs.h"

#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <emmintrin.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "../bench_support.h"
#include "bench_run.h"
#include "convolve.h"
#include "paired_timing.h"

namespace {

using convolve_bench::contender;

// The least a job of this traffic can take: each sample of the level gets
// one value from the grid row above it, stored (write) or added into what
// it holds (add).
void level_floor(const std::vector<double> &small, std::vector<double> &large, int n, bool add) {
  const int g = n / 2;
  for (int y = 0; y < n; ++y) {
    double *to = large.data() + (std::size_t)y * n;
    const double *from = small.data() + (std::size_t)(y / 2) * g;
    for (int x = 0; x + 1 < n; x += 2) {
      const __m128d v = _mm_load1_pd(from + x / 2);
      _mm_storeu_pd(to + x, add ? _mm_add_pd(_mm_loadu_pd(to + x), v) : v);
    }
  }
}

} // namespace

namespace convolve_bench {

void print_paired_writing(int repetitions) {
  std::printf("\nThe writing and the adding expand of a pyramid level (step 2, [1 4 6 4 1]/8 per "
              "axis, reflect1) against OpenCV and the memory floor of the same traffic, back to "
              "back in each of %d repetitions: fastest ms, and the median (range) of the paired "
              "time ratios library / other\n",
              repetitions);
  std::printf("%-28s %-7s %8s\n", "job", "level", "lib ms");
  const double up[5] = {1 / 8.0, 4 / 8.0, 6 / 8.0, 4 / 8.0, 1 / 8.0};
  double outer[25], kern_buf[25];
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) outer[r * 5 + c] = up[r] * up[c];
  for (int n : {512, 2048, 4096}) {
    const int g = n / 2;
    std::vector<double> large = bench_support::random_values((std::size_t)n * n, 21),
                        small = bench_support::random_values((std::size_t)g * g, 22);
    cv::Mat large_m(n, n, CV_64F, large.data()), small_m(g, g, CV_64F, small.data()), result;
    std::vector<double> work((std::size_t)internal_sep_work_size(n, n, 5, 5, 0, 2, n, 0, 2, n));
    std::string size = "/";
    size += std::to_string(n); // appended: GCC 12 warns of a literal + string sum
    for (mexconv::simd_level l : levels()) {
      current_kernels = &mexconv::block_kernels_by_level[(int)l];
      const char *level = current_kernels->name;
      auto pyr_up = [&] {
        cv::pyrUp(small_m, result, cv::Size(n, n), cv::BORDER_REFLECT_101);
        benchmark::ClobberMemory();
      };
      std::vector<contender> write = {
          {"sep write", [&] {
             internal_sep_expand_write(small.data(), up, 5, up, 5, 0, 2, n, 0, 2, n, large.data(),
                                       n, n, "reflect1", work.data());
             benchmark::ClobberMemory();
           }},
          {"pyrUp", pyr_up},
          {"floor", [&] {
             level_floor(small, large, n, false);
             benchmark::ClobberMemory();
           }}};
      print_line(std::string("write").append(size), level, write, time_paired(write, repetitions));
      std::vector<contender> write_2d = {
          {"2-D write", [&] {
             internal_expand_write(small.data(), outer, kern_buf, 5, 5, 0, 2, n, 0, 2, n,
                                   large.data(), n, n, "reflect1");
             benchmark::ClobberMemory();
           }},
          {"pyrUp", pyr_up}};
      print_line(std::string("write_2d").append(size), level, write_2d, time_paired(write_2d, repetitions));
      std::vector<contender> add = {
          {"sep add", [&] {
             internal_sep_expand(small.data(), up, 5, up, 5, 0, 2, n, 0, 2, n, large.data(), n, n,
                                 "reflect1", work.data());
             benchmark::ClobberMemory();
           }},
          {"pyrUp+add", [&] {
             cv::pyrUp(small_m, result, cv::Size(n, n), cv::BORDER_REFLECT_101);
             cv::add(large_m, result, large_m);
             benchmark::ClobberMemory();
           }},
          {"floor", [&] {
             level_floor(small, large, n, true);
             benchmark::ClobberMemory();
           }}};
      print_line(std::string("add").append(size), level, add, time_paired(add, repetitions));
    }
  }
}

} // namespace convolve_bench
