// colDots throughput, single-threaded, side by side in one run: the plain
// loop, the kernel at each instruction-set level this processor has, the
// x86-64 module called through the platform (result creation included),
// OpenBLAS's dsyrk computing one triangle of the same product, and, for
// comparison, dsyrk dressed as a gateway (fresh result, mirror copy). Throughput
// counts len*width*(width+1) flops per call: the products and sums of the
// width*(width+1)/2 distinct inner products. Ends with a table of ratios.
//
// Each contender runs five times, the runs of all contenders shuffled
// together (random interleaving), and the table takes each one's best run,
// so that a burst of load on a shared machine hurts no contender alone.
//
// Run with OPENBLAS_NUM_THREADS=1 (make bench does).
#include <cblas.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "coldots_kernel.h"
#include "../cpu/cpu_features.h"

#ifdef COLDOTS_MODULE
#include <dlfcn.h>

#include "host_api.h"
#endif

namespace {

struct shape {
  long len, width;
  std::string label() const { return std::to_string(len) + "x" + std::to_string(width); }
  double flops() const { return double(len) * double(width) * double(width + 1); }
};

const shape shapes[] = {{200, 200}, {1000, 1000}, {2000, 2000}, {4000, 500}, {500, 4000}};

// The kernels timed beside the plain loop, the widest first.
const mexconv::simd_level vector_levels[] = {mexconv::simd_level::avx512,
                                             mexconv::simd_level::avx2, mexconv::simd_level::sse2};

constexpr int repetitions = 5;

std::vector<double> random_matrix(shape s) {
  std::mt19937_64 engine(s.len * 7919 + s.width);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> a(s.len * s.width);
  for (double &v : a) v = value(engine);
  return a;
}

// The registered name of a contender's run on a shape: colDots/NAME/LENxWIDTH.
std::string run_name(const std::string &contender, shape s) {
  std::string name = "colDots/";
  name += contender;
  name += '/';
  name += s.label();
  return name;
}

void count_flops(benchmark::State &state, shape s) {
  state.counters["GFLOP/s"] = benchmark::Counter(
      s.flops() / 1e9, benchmark::Counter::kIsIterationInvariantRate);
}

// Results of the plain loop per shape, against which every other colDots
// contender is checked bit for bit once it has been timed.
using reference_results = std::map<std::string, std::vector<double>>;

void check_against_reference(benchmark::State &state, const reference_results &references,
                             shape s, const double *result) {
  const auto found = references.find(s.label());
  if (found == references.end()) return;
  if (std::memcmp(found->second.data(), result, found->second.size() * sizeof(double)) != 0)
    state.SkipWithError("result differs from the plain loop");
}

void run_fill(benchmark::State &state, mexconv::column_dots_fn fill, shape s,
              const reference_results &references) {
  const std::vector<double> a = random_matrix(s);
  std::vector<double> r(s.width * s.width);
  for (auto _ : state) {
    fill(a.data(), s.len, s.width, r.data());
    benchmark::DoNotOptimize(r.data());
    benchmark::ClobberMemory();
  }
  count_flops(state, s);
  check_against_reference(state, references, s, r.data());
}

void run_openblas(benchmark::State &state, shape s) {
  const std::vector<double> a = random_matrix(s);
  std::vector<double> c(s.width * s.width);
  for (auto _ : state) {
    cblas_dsyrk(CblasColMajor, CblasUpper, CblasTrans, int(s.width), int(s.len), 1.0,
                a.data(), int(s.len), 0.0, c.data(), int(s.width));
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  count_flops(state, s);
}

// What a gateway built on dsyrk would spend: a fresh result matrix (as the
// platform's, from calloc), dsyrk's triangle, and the copy onto the other
// half. For comparison only; the ratios are against dsyrk alone.
void run_dsyrk_gateway(benchmark::State &state, shape s) {
  const std::vector<double> a = random_matrix(s);
  const long w = s.width;
  for (auto _ : state) {
    double *c = static_cast<double *>(std::calloc(w * w + 1, sizeof(double)));
    cblas_dsyrk(CblasColMajor, CblasUpper, CblasTrans, int(w), int(s.len), 1.0, a.data(),
                int(s.len), 0.0, c, int(w));
    for (long r_base = 0; r_base < w; r_base += 64)
      for (long col = r_base + 1; col < w; ++col)
        for (long row = r_base; row < std::min(r_base + 64, col); ++row)
          c[row * w + col] = c[col * w + row];
    benchmark::DoNotOptimize(c);
    benchmark::ClobberMemory();
    state.PauseTiming();
    std::free(c);
    state.ResumeTiming();
  }
  count_flops(state, s);
}

#ifdef COLDOTS_MODULE
// Standard output goes to /dev/null while the module runs, since it warns
// on every call for a matrix wider than long.
struct silenced_stdout {
  int saved;
  silenced_stdout() {
    std::fflush(stdout);
    saved = dup(1);
    const int null_device = open("/dev/null", O_WRONLY);
    dup2(null_device, 1);
    close(null_device);
  }
  ~silenced_stdout() {
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
};

void run_module(benchmark::State &state, mex_gateway *gateway, shape s,
                const reference_results &references) {
  const std::vector<double> a = random_matrix(s);
  mxArray *input = mexhost_new_matrix(s.len, s.width);
  for (std::size_t e = 0; e < a.size(); ++e) mxGetPr(input)[e] = a[e];
  const mxArray *prhs[1] = {input};
  mxArray *plhs[1] = {nullptr};
  char message[128];
  std::vector<double> last;
  {
    silenced_stdout quiet;
    for (auto _ : state) {
      if (mexhost_call_gateway(gateway, 1, plhs, 1, prhs, message, sizeof message) != 0) {
        state.SkipWithError(message);
        break;
      }
      benchmark::ClobberMemory();
      state.PauseTiming();
      last.assign(mxGetPr(plhs[0]), mxGetPr(plhs[0]) + s.width * s.width);
      mxDestroyArray(plhs[0]);
      plhs[0] = nullptr;
      state.ResumeTiming();
    }
  }
  mxDestroyArray(input);
  count_flops(state, s);
  if (last.size() == std::size_t(s.width * s.width))
    check_against_reference(state, references, s, last.data());
}
#endif

// Keeps each contender's best throughput for the closing table of ratios.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> gflops; // by registered name
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      const auto counter = run.counters.find("GFLOP/s");
      if (run.error_occurred || run.run_type != Run::RT_Iteration ||
          counter == run.counters.end())
        continue;
      double &best = gflops[run.run_name.function_name];
      best = std::max(best, double(counter->second.value));
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

std::string processor_name() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line))
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown";
}

void print_ratios(const ratio_reporter &reporter, const std::vector<std::string> &contenders) {
  auto find = [&](const std::string &name) {
    const auto it = reporter.gflops.find(name);
    return it == reporter.gflops.end() ? std::nan("") : it->second;
  };
  std::printf("\nBest GFLOP/s of %d runs, and each contender's throughput relative to "
              "OpenBLAS dsyrk\n", repetitions);
  std::printf("%-10s", "A");
  for (const std::string &c : contenders) std::printf(" %16s", c.c_str());
  std::printf("\n");
  for (const shape s : shapes) {
    const double blas = find(run_name("openblas_dsyrk", s));
    std::printf("%-10s", s.label().c_str());
    for (const std::string &c : contenders) {
      const double value = find(run_name(c, s));
      std::printf("  %6.2f (%5.2fx)", value, value / blas);
    }
    std::printf("\n");
  }
}

} // namespace

int main(int argc, char **argv) {
  // Interleaved repetitions unless the command line says otherwise.
  std::vector<char *> arguments(argv, argv + argc);
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleaving);
  int count = int(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  benchmark::AddCustomContext("cpu", processor_name());
  benchmark::AddCustomContext("openblas_core", openblas_get_corename());
  benchmark::AddCustomContext("openblas_threads", std::to_string(openblas_get_num_threads()));

  reference_results references;
  std::vector<std::string> contenders = {"reference"};
  for (const mexconv::simd_level level : vector_levels)
    if (mexconv::level_available(level)) contenders.push_back(mexconv::simd_level_name(level));
#ifdef COLDOTS_MODULE
  void *module = dlopen(COLDOTS_MODULE, RTLD_NOW | RTLD_LOCAL);
  mex_gateway *gateway =
      module ? reinterpret_cast<mex_gateway *>(dlsym(module, "mexFunction")) : nullptr;
  if (gateway == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", COLDOTS_MODULE, dlerror());
    return 1;
  }
  contenders.push_back("module");
#endif
  contenders.push_back("openblas_dsyrk");
  contenders.push_back("dsyrk_gateway");

  // The plain loop's results, computed first, so that every contender's
  // result can be checked whatever order the runs come in.
  for (const shape s : shapes) {
    std::vector<double> &r = references[s.label()];
    r.resize(s.width * s.width);
    mexconv::column_dots_reference(random_matrix(s).data(), s.len, s.width, r.data());
  }

  for (const shape s : shapes) {
    benchmark::RegisterBenchmark(run_name("reference", s).c_str(), run_fill,
                                 mexconv::column_dots_reference, s, std::cref(references))
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const mexconv::simd_level level : vector_levels) {
      if (!mexconv::level_available(level)) continue;
      benchmark::RegisterBenchmark(run_name(mexconv::simd_level_name(level), s).c_str(), run_fill,
                                   mexconv::column_dots_by_level[(int)level], s,
                                   std::cref(references))
          ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(repetitions);
    }
#ifdef COLDOTS_MODULE
    benchmark::RegisterBenchmark(run_name("module", s).c_str(), run_module, gateway, s,
                                 std::cref(references))
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(repetitions);
#endif
    benchmark::RegisterBenchmark(run_name("openblas_dsyrk", s).c_str(), run_openblas, s)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(repetitions);
    benchmark::RegisterBenchmark(run_name("dsyrk_gateway", s).c_str(), run_dsyrk_gateway, s)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(repetitions);
  }

  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  print_ratios(reporter, contenders);
  return 0;
}
