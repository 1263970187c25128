// library_time - the convolution library's own time for the jobs of the
// Octave benchmark (octave_bench.m), without any host: the call into a
// result buffer that is already allocated and touched, as the library sees
// it inside a gateway.
//
//   library_time JOB...     JOB is reduce:N:K:STEP or expand:N:K:STEP
//
// reduce: an N x N image, a K x K kernel, the grid 1:STEP:N on both axes;
// expand: the same grid's samples placed back onto an N x N output.  Both
// with the gateways' default treatment, reflect1.  Each job is run once to
// warm up and then timed three times; prints "JOB MILLISECONDS" per line,
// the best of the three.  The benchmark runs this between its rounds and
// keeps the best time.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../bench_support.h"
#include "convolve.h"

namespace {

using bench_support::random_values;

struct job {
  std::string text;
  bool reduce;
  int n, k, step;
  int grid() const { return (n + step - 1) / step; }
};

bool parse(const char *text, job *j) {
  char op[16];
  if (std::sscanf(text, "%15[a-z]:%d:%d:%d", op, &j->n, &j->k, &j->step) != 4) return false;
  j->text = text;
  j->reduce = std::string(op) == "reduce";
  return (j->reduce || std::string(op) == "expand") && j->n > 0 && j->k > 0 && j->k <= j->n &&
         j->step > 0;
}

int run(const job &j, const std::vector<double> &large, const std::vector<double> &small,
        const std::vector<double> &kern, std::vector<double> &kern_buf,
        std::vector<double> &out) {
  if (j.reduce)
    return internal_reduce(large.data(), j.n, j.n, kern.data(), kern_buf.data(), j.k, j.k, 0,
                           j.step, j.n, 0, j.step, j.n, out.data(), "reflect1");
  return internal_expand(small.data(), kern.data(), kern_buf.data(), j.k, j.k, 0, j.step, j.n, 0,
                         j.step, j.n, out.data(), j.n, j.n, "reflect1");
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: library_time reduce:N:K:STEP|expand:N:K:STEP...\n");
    return 2;
  }
  for (int a = 1; a < argc; ++a) {
    job j;
    if (!parse(argv[a], &j)) {
      std::fprintf(stderr, "library_time: bad job '%s'\n", argv[a]);
      return 2;
    }
    const std::size_t grid = static_cast<std::size_t>(j.grid()) * j.grid();
    const std::size_t image = static_cast<std::size_t>(j.n) * j.n;
    const std::vector<double> large = random_values(j.reduce ? image : 0, 1);
    const std::vector<double> small = random_values(j.reduce ? 0 : grid, 2);
    const std::vector<double> kern = random_values(static_cast<std::size_t>(j.k) * j.k, 3);
    std::vector<double> kern_buf(kern.size());
    std::vector<double> out(j.reduce ? grid : image, 0.0);
    if (run(j, large, small, kern, kern_buf, out) != 0) {
      std::fprintf(stderr, "library_time: the library refused '%s'\n", argv[a]);
      return 1;
    }
    double best = 0.0;
    for (int r = 0; r < 3; ++r) {
      const double ms = 1000.0 * bench_support::seconds_per_call(
                                     [&] { run(j, large, small, kern, kern_buf, out); }, 1);
      if (r == 0 || ms < best) best = ms;
    }
    std::printf("%s %.4f\n", j.text.c_str(), best);
  }
  return 0;
}
