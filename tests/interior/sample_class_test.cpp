// The reduce and the expand on samples of every class they read directly,
// at every level: bit for bit the double call on the converted samples
// (and each sum rounded once for a float result of the reduce), through
// the walk of every treatment and the circular operations, the expands in
// their adding and writing forms, and through the reduce's interior
// kernels with their output streamed.  The samples take the extremes of their class; float
// images hold NaNs and infinities under kernels with zero taps, so the
// zero-tap rule is checked on the converted samples as well.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "convolve.h"
#include "forced_run.h"
#include "interior.h"
#include "test_support.h"
#include "typed_entries.h"

namespace {

using mexconv::simd_level;
using mexconv_test::bits_equal;
using mexconv_test::force_level;
using mexconv_test::level_name;
using std::vector;

// n samples of class T: uniform over the whole class, with its extremes
// (and for float, NaNs, infinities and zeros of both signs) mixed in.
template <class T> vector<T> random_samples(std::size_t n, std::mt19937_64 &rng) {
  vector<T> v(n);
  std::uniform_int_distribution<int> kind(0, 19);
  for (T &x : v) {
    const int k = kind(rng);
    if constexpr (std::is_same_v<T, float>) {
      const float special[] = {std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), -0.0f, 0.0f,
                               std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::denorm_min()};
      x = k < 7 && kind(rng) < 4 ? special[k]
                                 : std::uniform_real_distribution<float>(-1e3f, 1e3f)(rng);
    } else if constexpr (std::is_same_v<T, mexconv::logical_sample>) {
      // Any byte: every nonzero one reads as 1.
      x.byte = (unsigned char)std::uniform_int_distribution<int>(0, 255)(rng);
      if (k < 8) x.byte = 0;
    } else {
      using limits = std::numeric_limits<T>;
      x = k == 0   ? limits::min()
          : k == 1 ? limits::max()
                   : (T)std::uniform_int_distribution<long long>(limits::min(), limits::max())(rng);
    }
  }
  return v;
}

template <class T> vector<double> as_doubles(const vector<T> &v) {
  vector<double> d(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) d[i] = mexconv::sample_value(v[i]);
  return d;
}

template <class Out> vector<double> widened(const vector<Out> &v) {
  return vector<double>(v.begin(), v.end());
}

// What a float result must hold: each double result rounded once.
vector<double> rounded(vector<double> v, bool to_float) {
  if (to_float)
    for (double &x : v) x = static_cast<float>(x);
  return v;
}

// Kernels with and without zero taps (both signs), so that the kernels
// run in both forms.
vector<double> kernel_taps(int n, bool zeros, std::mt19937_64 &rng) {
  std::uniform_real_distribution<double> tap(-1.0, 1.0);
  vector<double> k(n);
  for (int t = 0; t < n; ++t) k[t] = zeros && t % 3 == 1 ? (t % 2 ? -0.0 : 0.0) : tap(rng);
  return k;
}

// One call of the walk: a treatment (or "circular"), an image and a kernel
// whose shapes and steps reach each kernel family (the strips and the row
// groups of step 1, the step-2 sweep and pairs, the split rows of step 3).
struct walk_case {
  const char *boundary;
  int nx, ny, kern_nx, kern_ny, step;
  bool zero_taps;
};

const walk_case walk_cases[] = {
    {"reflect1", 80, 45, 5, 5, 1, false},  {"zero", 37, 20, 3, 3, 1, true},
    {"repeat", 90, 50, 5, 5, 2, true},     {"extend", 41, 23, 4, 3, 2, false},
    {"dont-compute", 50, 30, 3, 5, 3, true}, {"ereflect", 70, 40, 9, 9, 1, true},
    {"reflect2", 60, 40, 7, 5, 2, false},  {"circular", 50, 40, 5, 5, 1, true},
    {"circular", 41, 37, 5, 5, 2, false},
};

std::string describe(const walk_case &c) {
  return std::string(c.boundary) + ", " + std::to_string(c.nx) + "x" + std::to_string(c.ny) +
         ", kernel " + std::to_string(c.kern_nx) + "x" + std::to_string(c.kern_ny) +
         ", step " + std::to_string(c.step);
}

template <class In, class Out> int typed_call(const walk_case &c, const In *in, const double *kern,
                                              double *kern_buf, Out *out) {
  const bool circular = std::string(c.boundary) == "circular";
  if (circular)
    return mexconv::typed_wrap_reduce(in, c.nx, c.ny, kern, c.kern_nx, c.kern_ny, 0, c.step,
                                      c.nx, 0, c.step, c.ny, out);
  return mexconv::typed_reduce(edge_function(c.boundary), in, c.nx, c.ny, kern, kern_buf,
                               c.kern_nx, c.kern_ny, 0, c.step, c.nx, 0, c.step, c.ny, out);
}

template <class In, class Out> void walks_match_double_calls() {
  std::mt19937_64 rng(11);
  for (const walk_case &c : walk_cases) {
    const vector<In> in = random_samples<In>((std::size_t)c.nx * c.ny, rng);
    const vector<double> kern = kernel_taps(c.kern_nx * c.kern_ny, c.zero_taps, rng);
    vector<double> buf(kern.size());
    const std::size_t grid = (std::size_t)((c.nx + c.step - 1) / c.step) *
                             ((c.ny + c.step - 1) / c.step);
    vector<double> expected(grid);
    vector<Out> actual(grid);
    ASSERT_EQ(typed_call(c, as_doubles(in).data(), kern.data(), buf.data(), expected.data()), 0);
    ASSERT_EQ(typed_call(c, in.data(), kern.data(), buf.data(), actual.data()), 0);
    EXPECT_TRUE(bits_equal(rounded(expected, std::is_same_v<Out, float>), widened(actual)))
        << describe(c);
  }
}

// The interior kernels alone, their output written past the caches where
// they stream it (the strips and the step-2 sweep), at several offsets of
// the rows from a line.
template <class In, class Out> void streamed_blocks_match_double_blocks(simd_level level) {
  std::mt19937_64 rng(12);
  struct shape {
    int kern_nx, kern_ny, dx, dy, count_x, count_y, out_stride;
  };
  // Strides of whole lines of doubles and of floats, and one of neither;
  // rows of five taps, of nine and of seventeen (wider than the strips
  // convert a row ahead for).
  const shape shapes[] = {{5, 5, 1, 1, 45, 33, 64}, {5, 5, 1, 1, 75, 40, 80},
                          {5, 5, 1, 1, 40, 32, 44}, {5, 5, 2, 2, 37, 9, 40},
                          {3, 3, 1, 1, 40, 35, 48}, {9, 5, 1, 1, 43, 33, 48},
                          {17, 5, 1, 1, 36, 32, 64}};
  for (const shape &s : shapes)
    for (int offset = 0; offset < 16; offset += 5) {
      const int in_nx = (s.count_x - 1) * s.dx + s.kern_nx;
      const int in_ny = (s.count_y - 1) * s.dy + s.kern_ny;
      const vector<In> in = random_samples<In>((std::size_t)in_nx * in_ny, rng);
      const vector<double> in_doubles = as_doubles(in);
      const vector<double> kern = kernel_taps(s.kern_nx * s.kern_ny, offset == 5, rng);
      const bool zeros = mexconv::has_zero_tap(kern.data(), static_cast<std::ptrdiff_t>(kern.size()));
      const std::size_t out_size = (std::size_t)s.out_stride * s.count_y;
      vector<double> expected(out_size, 0.0);
      vector<Out> storage(out_size + 16, Out(0));
      Out *actual = storage.data() + offset;
      mexconv::reduce_block_at(
          level, mexconv::basic_reduce_block<double, double>{
                     in_doubles.data(), in_nx, kern.data(), s.kern_nx, s.kern_ny, 0, s.dx,
                     s.count_x, 0, s.dy, s.count_y, expected.data(), s.out_stride, true, zeros});
      mexconv::reduce_block_at(level, mexconv::basic_reduce_block<In, Out>{
                                          in.data(), in_nx, kern.data(), s.kern_nx, s.kern_ny,
                                          0, s.dx, s.count_x, 0, s.dy, s.count_y, actual,
                                          s.out_stride, true, zeros});
      EXPECT_TRUE(bits_equal(rounded(expected, std::is_same_v<Out, float>),
                             widened(vector<Out>(actual, actual + out_size))))
          << "kernel " << s.kern_nx << "x" << s.kern_ny << ", steps " << s.dx << "," << s.dy
          << ", offset " << offset;
    }
}

// One expand: a treatment (or "circular"), the output's extents, a kernel
// and a step whose shapes reach each kernel family (the rows of step 1, the
// pyramid's pairs of rows at step 2, the general step 2, the gather of
// larger steps), adding into what out holds or writing it.
struct expand_case {
  const char *boundary;
  int nx, ny, kern_nx, kern_ny, step;
  bool zero_taps, writes;
};

const expand_case expand_cases[] = {
    {"reflect1", 80, 45, 5, 5, 1, false, false}, {"zero", 37, 20, 3, 3, 1, true, true},
    {"repeat", 90, 50, 5, 5, 2, true, false},    {"reflect2", 96, 60, 5, 5, 2, false, true},
    {"extend", 41, 23, 4, 3, 2, false, false},   {"dont-compute", 50, 30, 3, 5, 3, true, true},
    {"ereflect", 70, 40, 9, 9, 1, true, false},  {"qreflect2", 64, 40, 7, 5, 2, false, false},
    {"circular", 50, 40, 5, 5, 1, true, false},  {"circular", 48, 36, 5, 5, 2, false, true},
};

std::string describe(const expand_case &c) {
  return std::string(c.boundary) + (c.writes ? " writing" : " adding") + ", " +
         std::to_string(c.nx) + "x" + std::to_string(c.ny) + ", kernel " +
         std::to_string(c.kern_nx) + "x" + std::to_string(c.kern_ny) + ", step " +
         std::to_string(c.step);
}

template <class In>
int typed_call(const expand_case &c, const In *in, const double *kern, double *kern_buf,
               double *out) {
  if (std::string(c.boundary) == "circular")
    return mexconv::typed_wrap_expand(in, kern, c.kern_nx, c.kern_ny, 0, c.step, c.nx, 0, c.step,
                                      c.ny, out, c.nx, c.ny, c.writes);
  return mexconv::typed_expand(edge_function(c.boundary), c.writes, in, kern, kern_buf,
                               c.kern_nx, c.kern_ny, 0, c.step, c.nx, 0, c.step, c.ny, out, c.nx,
                               c.ny);
}

template <class In> void expands_match_double_calls() {
  std::mt19937_64 rng(13);
  for (const expand_case &c : expand_cases) {
    const std::size_t small = (std::size_t)((c.nx + c.step - 1) / c.step) *
                              ((c.ny + c.step - 1) / c.step);
    const vector<In> in = random_samples<In>(small, rng);
    const vector<double> kern = kernel_taps(c.kern_nx * c.kern_ny, c.zero_taps, rng);
    vector<double> buf(kern.size());
    // What out holds before: the adding form adds into it.
    const vector<double> before = as_doubles(random_samples<float>((std::size_t)c.nx * c.ny, rng));
    vector<double> expected = before, actual = before;
    ASSERT_EQ(typed_call(c, as_doubles(in).data(), kern.data(), buf.data(), expected.data()), 0);
    ASSERT_EQ(typed_call(c, in.data(), kern.data(), buf.data(), actual.data()), 0);
    EXPECT_TRUE(bits_equal(expected, actual)) << describe(c);
  }
}

// Every pair of classes the library reads directly.  The expand reads
// samples of the class into double sums, so it has one test per class of
// samples (the pair with a double result).
struct class_pair {
  const char *name;
  void (*walks)();
  void (*blocks)(simd_level);
  void (*expands)();
};

template <class In, class Out> constexpr class_pair pair_of(const char *name) {
  return {name, walks_match_double_calls<In, Out>, streamed_blocks_match_double_blocks<In, Out>,
          std::is_same_v<Out, double> ? expands_match_double_calls<In> : nullptr};
}

const class_pair class_pairs[] = {
    pair_of<float, float>("single"),
    pair_of<float, double>("single_to_double"),
    pair_of<signed char, double>("int8"),
    pair_of<unsigned char, double>("uint8"),
    pair_of<short, double>("int16"),
    pair_of<unsigned short, double>("uint16"),
    pair_of<int, double>("int32"),
    pair_of<unsigned, double>("uint32"),
    pair_of<mexconv::logical_sample, double>("logical"),
};

struct class_at_level {
  simd_level level;
  class_pair pair;
};

std::string name_of(const class_at_level &c) { return level_name(c.level) + "_" + c.pair.name; }
void PrintTo(const class_at_level &c, std::ostream *os) { *os << name_of(c); }

vector<class_at_level> every_class_at_every_level() {
  vector<class_at_level> all;
  for (simd_level l : {simd_level::scalar, simd_level::sse2, simd_level::avx2, simd_level::avx512})
    for (const class_pair &p : class_pairs) all.push_back({l, p});
  return all;
}

class SampleClasses : public ::testing::TestWithParam<class_at_level> {
protected:
  void SetUp() override {
    if (!force_level(GetParam().level))
      GTEST_SKIP() << "this CPU has no " << level_name(GetParam().level) << " path";
  }
};

TEST_P(SampleClasses, ReduceIsTheDoubleCallOnTheConvertedSamples) { GetParam().pair.walks(); }

TEST_P(SampleClasses, ExpandIsTheDoubleCallOnTheConvertedSamples) {
  if (GetParam().pair.expands == nullptr) GTEST_SKIP() << "the expand's sums are doubles";
  GetParam().pair.expands();
}

TEST_P(SampleClasses, StreamedInteriorBlocksAreTheDoubleBlocks) {
  GetParam().pair.blocks(GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Levels, SampleClasses, ::testing::ValuesIn(every_class_at_every_level()),
                         [](const ::testing::TestParamInfo<class_at_level> &info) {
                           return name_of(info.param);
                         });

} // namespace
