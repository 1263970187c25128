// The separable operations side by side with their peers, timed back to
// back in each repetition (the order rotates), at the AVX-512 level where
// the processor has it and at the AVX2 level:
//   Gaussians of 5, 9, 15 and 31 taps on 2048 x 2048, step 1, "repeat":
//     internal_sep_reduce against OpenCV's sepFilter2D (BORDER_REPLICATE,
//     the same kernel) and against the library's own internal_reduce with
//     the outer-product kernel;
//   the pyramid level, step 2, [1 4 6 4 1]/16, "reflect1": internal_sep_reduce
//     against pyrDown at 512, 2048 and 4096, internal_sep_expand against
//     pyrUp at 512 (its kernel [1 4 6 4 1]/8 per axis, pyrUp's gain of 4),
//     both also against the 2-D operation with the 5 x 5 outer product.
// Each line gives the median and range of the per-repetition ratios
// separable / peer (below 1 the separable form is faster).
#include "separable_pairs.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "../bench_support.h"
#include "bench_run.h"
#include "paired_timing.h"
#include "convolve.h"

namespace {

using bench_support::random_values;
using convolve_bench::contender;
using convolve_bench::levels;
using convolve_bench::paired;
using convolve_bench::print_line;
using convolve_bench::time_paired;
using mexconv::simd_level;

void gaussians(int repetitions) {
  const int n = 2048;
  std::vector<double> in = random_values((std::size_t)n * n, 11), out((std::size_t)n * n);
  cv::Mat src(n, n, CV_64F, in.data()), dst(n, n, CV_64F);
  for (int k : {5, 9, 15, 31}) {
    cv::Mat g = cv::getGaussianKernel(k, -1, CV_64F);
    std::vector<double> taps(g.begin<double>(), g.end<double>());
    std::vector<double> kern((std::size_t)k * k), kern_buf(kern.size());
    for (int r = 0; r < k; ++r)
      for (int c = 0; c < k; ++c) kern[r * k + c] = taps[c] * taps[r];
    std::vector<double> work(
        (std::size_t)internal_sep_work_size(n, n, k, k, 0, 1, n, 0, 1, n));
    for (simd_level l : levels()) {
      convolve_bench::current_kernels = &mexconv::block_kernels_by_level[(int)l];
      std::vector<contender> who = {
          {"sep", [&] {
             internal_sep_reduce(in.data(), n, n, taps.data(), k, taps.data(), k, 0, 1, n, 0, 1,
                                 n, out.data(), "repeat", work.data());
             benchmark::ClobberMemory();
           }},
          {"sepFilter2D", [&] {
             cv::sepFilter2D(src, dst, CV_64F, g, g, cv::Point(-1, -1), 0,
                             cv::BORDER_REPLICATE);
             benchmark::ClobberMemory();
           }},
          {"2-D reduce", [&] {
             internal_reduce(in.data(), n, n, kern.data(), kern_buf.data(), k, k, 0, 1, n, 0, 1,
                             n, out.data(), "repeat");
             benchmark::ClobberMemory();
           }}};
      const paired p = time_paired(who, repetitions);
      print_line("gauss/" + std::to_string(n) + "/" + std::to_string(k) + "/repeat",
                 mexconv::block_kernels_by_level[(int)l].name, who, p);
    }
  }
}

void pyramid_levels(int repetitions) {
  const double binomial[5] = {1 / 16.0, 4 / 16.0, 6 / 16.0, 4 / 16.0, 1 / 16.0};
  const double up[5] = {1 / 8.0, 4 / 8.0, 6 / 8.0, 4 / 8.0, 1 / 8.0};
  for (int n : {512, 2048, 4096}) {
    const int g = n / 2;
    std::vector<double> large = random_values((std::size_t)n * n, 12),
                        small = random_values((std::size_t)g * g, 13);
    cv::Mat large_m(n, n, CV_64F, large.data()), small_m(g, g, CV_64F, small.data()), result;
    std::vector<double> work(
        (std::size_t)internal_sep_work_size(n, n, 5, 5, 0, 2, n, 0, 2, n));
    // The same level with the 2-D operation and the outer-product kernel:
    // what a pyramid gains or loses by taking the separable form.
    double down[25], upk[25], kern_buf[25];
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 5; ++c) {
        down[r * 5 + c] = binomial[c] * binomial[r];
        upk[r * 5 + c] = up[c] * up[r];
      }
    for (const bool reduce : {true, false}) {
      if (!reduce && n != 512) continue;
      for (simd_level l : levels()) {
        convolve_bench::current_kernels = &mexconv::block_kernels_by_level[(int)l];
        std::vector<contender> who;
        if (reduce)
          who = {{"sep", [&] {
                    internal_sep_reduce(large.data(), n, n, binomial, 5, binomial, 5, 0, 2, n, 0,
                                        2, n, small.data(), "reflect1", work.data());
                    benchmark::ClobberMemory();
                  }},
                 {"pyrDown", [&] {
                    cv::pyrDown(large_m, result, cv::Size(g, g), cv::BORDER_REFLECT_101);
                    benchmark::ClobberMemory();
                  }},
                 {"2-D reduce", [&] {
                    internal_reduce(large.data(), n, n, down, kern_buf, 5, 5, 0, 2, n, 0, 2, n,
                                    small.data(), "reflect1");
                    benchmark::ClobberMemory();
                  }}};
        else
          who = {{"sep", [&] {
                    internal_sep_expand(small.data(), up, 5, up, 5, 0, 2, n, 0, 2, n,
                                        large.data(), n, n, "reflect1", work.data());
                    benchmark::ClobberMemory();
                  }},
                 {"pyrUp", [&] {
                    cv::pyrUp(small_m, result, cv::Size(n, n), cv::BORDER_REFLECT_101);
                    benchmark::ClobberMemory();
                  }},
                 {"2-D expand", [&] {
                    internal_expand(small.data(), upk, kern_buf, 5, 5, 0, 2, n, 0, 2, n,
                                    large.data(), n, n, "reflect1");
                    benchmark::ClobberMemory();
                  }}};
        const paired p = time_paired(who, repetitions);
        print_line(std::string(reduce ? "sep_reduce/" : "sep_expand/") + std::to_string(n) +
                       "/5/step2/reflect1",
                   mexconv::block_kernels_by_level[(int)l].name, who, p);
      }
    }
  }
}

} // namespace

namespace convolve_bench {

void print_paired_separable(int repetitions) {
  std::printf("\nSeparable kernels against their peers, timed back to back in each of %d "
              "repetitions: fastest ms, and the median (range) of the paired time ratios "
              "separable / peer\n",
              repetitions);
  std::printf("%-28s %-7s %8s\n", "job", "level", "sep ms");
  gaussians(repetitions);
  pyramid_levels(repetitions);
}

} // namespace convolve_bench
