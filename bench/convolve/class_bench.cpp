// The reduce on single and uint8 images against the same call on doubles,
// single-threaded, at AVX-512 (where the CPU has it) and AVX2: a 2048 x 2048
// image, 5x5 and 9x9 kernels, steps 1 and 2, "reflect1".  Contenders per
// job: the double call; the single image into a single result, the uint8
// image and the single one into a double result, read where they lie; and
// the first two once more
// the way a whole-image conversion does it (the image converted to doubles
// first, and for single the result rounded afterwards), which is what the
// direct reads replace.
//
//   class_bench [ROUNDS [JOB]]
//
// JOB (such as "9x9 step 2") runs that job alone.
// Every round times each contender of a job once (the best of three calls),
// in a fresh random order; the table shows, per job, the median of the
// rounds' paired ratios to the double call and their range.  On a shared
// machine the paired ratios move far less than times taken apart.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../../cpu/cpu_features.h"
#include "../bench_support.h"
#include "bench_run.h"
#include "convolve.h"
#include "typed_entries.h"

namespace {

using bench_support::random_values;
using bench_support::seconds_per_call;
using mexconv::simd_level;

constexpr int n = 2048;

struct images {
  std::vector<double> doubles;
  std::vector<float> singles;
  std::vector<unsigned char> bytes;
  std::vector<double> kern = random_values(81, 3), kern_buf = std::vector<double>(81);
  std::vector<double> out = std::vector<double>((std::size_t)n * n);
  std::vector<float> out_single = std::vector<float>((std::size_t)n * n);
  std::vector<double> converted = std::vector<double>((std::size_t)n * n);
};

images make_images() {
  images im;
  im.doubles = random_values((std::size_t)n * n, 1);
  im.singles.assign(im.doubles.begin(), im.doubles.end());
  im.bytes.resize(im.doubles.size());
  for (std::size_t i = 0; i < im.doubles.size(); ++i)
    im.bytes[i] = (unsigned char)((im.doubles[i] + 1.0) * 127.5);
  return im;
}

struct job {
  int k, step;
  std::string label() const {
    return std::to_string(k) + "x" + std::to_string(k) + " step " + std::to_string(step);
  }
};

template <class In, class Out> void reduce(const job &j, images &im, const In *in, Out *out) {
  if (mexconv::typed_reduce(edge_function("reflect1"), in, n, n, im.kern.data(),
                            im.kern_buf.data(), j.k, j.k, 0, j.step, n, 0, j.step, n, out) != 0)
    std::abort();
}

// The contenders, the double call first.
struct contender {
  const char *name;
  std::function<void(const job &, images &)> call;
};

std::vector<contender> contenders() {
  return {
      {"double", [](const job &j, images &im) { reduce(j, im, im.doubles.data(), im.out.data()); }},
      {"single", [](const job &j, images &im) {
         reduce(j, im, im.singles.data(), im.out_single.data());
       }},
      {"uint8", [](const job &j, images &im) { reduce(j, im, im.bytes.data(), im.out.data()); }},
      {"single to double", [](const job &j, images &im) {
         reduce(j, im, im.singles.data(), im.out.data());
       }},
      {"single converted", [](const job &j, images &im) {
         std::copy(im.singles.begin(), im.singles.end(), im.converted.begin());
         reduce(j, im, im.converted.data(), im.out.data());
         const std::size_t g = (std::size_t)((n + j.step - 1) / j.step) * ((n + j.step - 1) / j.step);
         for (std::size_t i = 0; i < g; ++i) im.out_single[i] = (float)im.out[i];
       }},
      {"uint8 converted", [](const job &j, images &im) {
         std::copy(im.bytes.begin(), im.bytes.end(), im.converted.begin());
         reduce(j, im, im.converted.data(), im.out.data());
       }},
  };
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void run_level(simd_level level, int rounds, const std::string &only, images &im) {
  convolve_bench::current_kernels = &mexconv::block_kernels_by_level[(int)level];
  const std::vector<contender> cs = contenders();
  const job jobs[] = {{5, 1}, {9, 1}, {5, 2}, {9, 2}};
  std::mt19937 rng(7);
  std::printf("\n%s: median (min-max) of %d paired ratios to the double call; double in ms\n\n",
              mexconv::block_kernels_by_level[(int)level].name, rounds);
  std::printf("| job | double ms |");
  for (std::size_t c = 1; c < cs.size(); ++c) std::printf(" %s |", cs[c].name);
  std::printf("\n|---|---|");
  for (std::size_t c = 1; c < cs.size(); ++c) std::printf("---|");
  std::printf("\n");
  for (const job &j : jobs) {
    if (!only.empty() && j.label() != only) continue;
    std::vector<std::vector<double>> ratio(cs.size());
    std::vector<double> base;
    std::vector<int> order(cs.size());
    for (std::size_t c = 0; c < cs.size(); ++c) order[c] = (int)c;
    for (int r = 0; r < rounds; ++r) {
      std::shuffle(order.begin(), order.end(), rng);
      std::vector<double> t(cs.size());
      for (int c : order) {
        double best = 1e30;
        for (int rep = 0; rep < 3; ++rep)
          best = std::min(best, seconds_per_call([&] { cs[c].call(j, im); }, 1));
        t[c] = best;
      }
      base.push_back(t[0] * 1e3);
      for (std::size_t c = 1; c < cs.size(); ++c) ratio[c].push_back(t[c] / t[0]);
    }
    std::printf("| %s | %.2f |", j.label().c_str(), median(base));
    for (std::size_t c = 1; c < cs.size(); ++c)
      std::printf(" %.2f (%.2f-%.2f) |", median(ratio[c]),
                  *std::min_element(ratio[c].begin(), ratio[c].end()),
                  *std::max_element(ratio[c].begin(), ratio[c].end()));
    std::printf("\n");
  }
}

} // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 11;
  const std::string only = argc > 2 ? argv[2] : "";
  images im = make_images();
  for (simd_level level : {simd_level::avx512, simd_level::avx2})
    if (mexconv::level_available(level)) run_level(level, rounds, only, im);
  return 0;
}
