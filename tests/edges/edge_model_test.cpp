// The handlers checked bit for bit against their definitions on random
// kernels; robustness for codes far past the edges; and the sums and norms
// the treatments keep.
//
// The model does not follow the handlers' code.  Each treatment is stated as
// the continuation of the signal beyond the edge (which samples, with which
// weights, a position past the edge reads), and one pair of generic builders
// reads every adjusted kernel off the linear map that continuation defines:
//   reduce  correlate the continued signal with the kernel: a tap at a
//           position past the edge adds its weighted value to the samples
//           that position reads (a row of the map);
//   expand  lay the kernel on the served sample and on every position
//           beyond the edge where the continued signal reads that sample (a
//           column of the map, folded back into the window).
// The order of each sum (taps in index order, rows outer; the sample at its
// place before its images, nearest the edge first) is the library's.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convolve.h"
#include "edge_test_support.h"

namespace {

using edge_test::Taps;
using edge_test::taps_equal;
using std::int64_t;

namespace model {

// One axis of the window: its n samples are positions 0 ... n-1, tap x is
// laid at position x + s, and side says which edge, if any, the window
// hangs over (-1 low, +1 high, 0 none).
struct axis {
  int64_t n;
  int64_t s;
  int side;

  // The position of the centre tap n/2: the sample an expand window serves.
  int64_t served() const { return n / 2 + s; }
  bool beyond_edge(int64_t p) const {
    return side < 0 ? p < 0 : (side > 0 ? p > n - 1 : false);
  }
  // The positions beyond the edge that a kernel laid on the window can
  // reach, nearest the edge first.
  std::vector<int64_t> beyond_positions() const {
    std::vector<int64_t> list;
    for (int64_t k = 0; side != 0 && k < n; ++k)
      list.push_back(side < 0 ? -1 - k : n + k);
    return list;
  }
  bool holds_tap(int64_t tap) const { return 0 <= tap && tap < n; }
};

axis decode(int64_t e, int64_t n) {
  return {n, e < 0 ? e + 1 : (e > 0 ? e - 1 : 0), e < 0 ? -1 : (e > 0 ? 1 : 0)};
}

// The reflecting treatments read a code past the half-width (n/2 on the low
// side, (n-1)/2 on the high side) as the code of exactly the half-width.
int64_t code_within_half_width(int64_t e, int64_t n) {
  if (e < -(n / 2) - 1) return -(n / 2) - 1;
  if (e > (n - 1) / 2 + 1) return (n - 1) / 2 + 1;
  return e;
}

// What the continued signal holds at one position: weight * sample(x, y),
// summed over the list in its order.
struct reading {
  int weight;
  int64_t x, y;
};
using readings = std::vector<reading>;
using continuation = std::function<readings(int64_t p, int64_t q)>;

// The separable continuations, per axis: the sample read at a position p
// beyond the edge of an axis of n samples.
using axis_rule = int64_t (*)(int64_t p, int64_t n);
int64_t repeat_rule(int64_t p, int64_t n) { return p < 0 ? 0 : n - 1; }   // a a | a b c d | d d
int64_t reflect1_rule(int64_t p, int64_t n) { return p < 0 ? -p : 2 * (n - 1) - p; }  // c b | a b c d | c b
int64_t reflect2_rule(int64_t p, int64_t n) { return p < 0 ? -1 - p : 2 * n - 1 - p; } // b a | a b c d | d c

continuation separable(axis_rule rule, const axis &ax, const axis &ay) {
  return [=](int64_t p, int64_t q) {
    return readings{{1, ax.beyond_edge(p) ? rule(p, ax.n) : p,
                     ay.beyond_edge(q) ? rule(q, ay.n) : q}};
  };
}

// Extend: 2a-c 2a-b | a b c d: twice the edge sample less the sample
// mirrored about it; past a corner, twice the corner less the sample
// mirrored through the corner.
continuation extended(const axis &ax, const axis &ay) {
  return [=](int64_t p, int64_t q) {
    const bool past_x = ax.beyond_edge(p), past_y = ay.beyond_edge(q);
    if (!past_x && !past_y) return readings{{1, p, q}};
    return readings{
        {-1, past_x ? reflect1_rule(p, ax.n) : p, past_y ? reflect1_rule(q, ay.n) : q},
        {2, past_x ? repeat_rule(p, ax.n) : p, past_y ? repeat_rule(q, ay.n) : q}};
  };
}

// The weight the served sample has in the continued signal at position
// (p, q): the factor by which a kernel laid there adds into expand.
using served_weight = std::function<int(int64_t p, int64_t q)>;

// Separable treatments combine the axes: along each, the served sample at
// its own place (even where that lies outside the window) and at every
// position beyond the edge that reads it.
served_weight separable_weight(axis_rule rule, const axis &ax, const axis &ay) {
  auto along = [rule](const axis &a, int64_t p) {
    if (p == a.served()) return 1;
    return a.beyond_edge(p) && rule(p, a.n) == a.served() ? 1 : 0;
  };
  return [=](int64_t p, int64_t q) { return along(ax, p) * along(ay, q); };
}

// A treatment that is not separable: the weight of the served sample in
// the readings of each position.
served_weight weight_in(const continuation &signal, const axis &ax, const axis &ay) {
  return [=](int64_t p, int64_t q) {
    int weight = 0;
    for (const reading &r : signal(p, q))
      if (r.x == ax.served() && r.y == ay.served()) weight += r.weight;
    return weight;
  };
}

// Reduce: every tap, in index order, adds weight * value onto each sample
// its position reads.
Taps correlate(const Taps &kern, const axis &ax, const axis &ay, const continuation &signal) {
  Taps out(kern.size(), +0.0);
  for (int64_t y = 0; y < ay.n; ++y)
    for (int64_t x = 0; x < ax.n; ++x)
      for (const reading &r : signal(x + ax.s, y + ay.s)) {
        if (!ax.holds_tap(r.x) || !ay.holds_tap(r.y)) {
          ADD_FAILURE() << "the continuation reads outside the window";
          return out;
        }
        out[r.y * ax.n + r.x] += r.weight * kern[y * ax.n + x];
      }
  return out;
}

// Expand: destination (a, b) of the window receives, from a kernel centred
// at (p, q), its tap (a - p + n/2, b - q + n/2).  The candidates along an
// axis are the served position, then the positions beyond the edge.
Taps convolve(const Taps &kern, const axis &ax, const axis &ay, const served_weight &weight) {
  auto candidates = [](const axis &a) {
    std::vector<int64_t> list{a.served()};
    for (int64_t p : a.beyond_positions())
      if (p != a.served()) list.push_back(p);
    return list;
  };
  const std::vector<int64_t> px = candidates(ax), py = candidates(ay);
  std::vector<int> weights; // per candidate (q, p), q outer
  for (int64_t q : py)
    for (int64_t p : px) weights.push_back(weight(p, q));
  Taps out(kern.size());
  for (int64_t b = 0; b < ay.n; ++b)
    for (int64_t a = 0; a < ax.n; ++a) {
      double sum = +0.0;
      const int *w = weights.data();
      for (int64_t q : py)
        for (int64_t p : px) {
          const int64_t tx = a - p + ax.n / 2, ty = b - q + ay.n / 2;
          if (*w != 0 && ax.holds_tap(tx) && ay.holds_tap(ty)) sum += *w * kern[ty * ax.n + tx];
          ++w;
        }
      out[b * ax.n + a] = sum;
    }
  return out;
}

// Zero: the kernel laid at its place, taps outside the window dropped, the
// values copied (so -0.0 stays).
Taps laid(const Taps &kern, const axis &ax, const axis &ay) {
  Taps out(kern.size(), 0.0);
  for (int64_t y = 0; y < ay.n; ++y)
    for (int64_t x = 0; x < ax.n; ++x)
      if (ax.holds_tap(x + ax.s) && ay.holds_tap(y + ay.s))
        out[(y + ay.s) * ax.n + x + ax.s] = kern[y * ax.n + x];
  return out;
}

double sum_of(const Taps &taps, double (*term)(double)) {
  double sum = +0.0;
  for (double v : taps) sum += term(v);
  return sum;
}
double magnitude(double v) { return std::fabs(v); }
double square(double v) { return v * v; }

enum class kind {
  dont_compute, zero, predict, repeat, reflect1, reflect2, qreflect2, extend, ereflect
};

bool reads_codes_within_half_width(kind k) {
  return k == kind::reflect1 || k == kind::reflect2 || k == kind::qreflect2 ||
         k == kind::extend || k == kind::ereflect;
}

// A separable treatment: its reduce or its expand kernel.
Taps separable_kernel(axis_rule rule, const Taps &kern, const axis &ax, const axis &ay,
                      bool reduce) {
  return reduce ? correlate(kern, ax, ay, separable(rule, ax, ay))
                : convolve(kern, ax, ay, separable_weight(rule, ax, ay));
}

Taps adjusted(kind k, const Taps &kern, int nx, int ny, int64_t x_edge,
              int64_t y_edge, bool reduce) {
  if (reads_codes_within_half_width(k)) {
    x_edge = code_within_half_width(x_edge, nx);
    y_edge = code_within_half_width(y_edge, ny);
  }
  const axis ax = decode(x_edge, nx), ay = decode(y_edge, ny);
  switch (k) {
  case kind::dont_compute: // the kernel while the window hangs over no edge
    return ax.s == 0 && ay.s == 0 ? kern : Taps(kern.size(), 0.0);
  case kind::zero:
    return laid(kern, ax, ay);
  case kind::predict: { // zero, then in reduce scaled back to sum |kern|
    Taps out = laid(kern, ax, ay);
    if (reduce) {
      const double factor = sum_of(kern, magnitude) / sum_of(out, magnitude);
      for (double &v : out) v *= factor;
    }
    return out;
  }
  case kind::repeat:
    return separable_kernel(repeat_rule, kern, ax, ay, reduce);
  case kind::reflect1:
    return separable_kernel(reflect1_rule, kern, ax, ay, reduce);
  case kind::reflect2:
    return separable_kernel(reflect2_rule, kern, ax, ay, reduce);
  case kind::qreflect2: // expand is the transpose of reduce
    return separable_kernel(reflect2_rule, kern, ax, ay, true);
  case kind::extend:
    return reduce ? correlate(kern, ax, ay, extended(ax, ay))
                  : convolve(kern, ax, ay, weight_in(extended(ax, ay), ax, ay));
  case kind::ereflect: { // reflect1's fold, the edge weighted sqrt 2, the norm kept
    Taps out = separable_kernel(reflect1_rule, kern, ax, ay, true);
    const double sqrt2 = 1.4142135623730951;
    if (ax.side != 0)
      for (int b = 0; b < ny; ++b) out[b * nx + (ax.side > 0 ? nx - 1 : 0)] *= sqrt2;
    if (ay.side != 0)
      for (int a = 0; a < nx; ++a) out[(ay.side > 0 ? ny - 1 : 0) * nx + a] *= sqrt2;
    const double ratio = std::sqrt(sum_of(out, square)) / std::sqrt(sum_of(kern, square));
    for (double &v : out) v /= ratio;
    return out;
  }
  }
  return {};
}

} // namespace model

struct handler_under_test {
  const char *name;
  edge_handler handler;
  model::kind kind;
};

const handler_under_test handlers[] = {
    {"nocompute", nocompute, model::kind::dont_compute},
    {"zero", zero, model::kind::zero},
    {"predict", predict, model::kind::predict},
    {"repeat", repeat, model::kind::repeat},
    {"reflect1", reflect1, model::kind::reflect1},
    {"reflect2", reflect2, model::kind::reflect2},
    {"qreflect2", qreflect2, model::kind::qreflect2},
    {"extend", Extend, model::kind::extend},
    {"ereflect", ereflect, model::kind::ereflect},
};

void PrintTo(const handler_under_test &h, std::ostream *os) { *os << h.name; }

std::string handler_name(const ::testing::TestParamInfo<handler_under_test> &info) {
  return info.param.name;
}

// Random taps spread over many binades, so that a sum in another order
// would differ in its last bits; unless without_zeros, about one in eight is
// a zero of either sign, so that a copy (which keeps -0.0) differs from a
// sum from +0.0.
enum zeros { with_zeros, without_zeros };
Taps random_kernel(std::mt19937_64 &rng, int count, zeros zeros = with_zeros) {
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-24, 24);
  std::uniform_int_distribution<int> eighth(0, 7);
  Taps kern(count);
  for (double &v : kern) {
    v = std::ldexp(mantissa(rng), exponent(rng));
    if (zeros == with_zeros && eighth(rng) == 0) v = std::copysign(0.0, v);
  }
  return kern;
}

// Every code from well past the low edge to well past the high edge, and
// the extremes of int.
std::vector<int> codes_for(int n) {
  std::vector<int> codes;
  for (int e = -(n + 2); e <= n + 2; ++e) codes.push_back(e);
  for (int e : {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX}) codes.push_back(e);
  return codes;
}

class EdgeHandler : public ::testing::TestWithParam<handler_under_test> {};

TEST_P(EdgeHandler, AgreesBitForBitWithItsDefinition) {
  const handler_under_test &h = GetParam();
  std::mt19937_64 rng(20261220);
  for (int ny = 1; ny <= 9; ++ny)
    for (int nx = 1; nx <= 9; ++nx) {
      const Taps kern = random_kernel(rng, nx * ny);
      for (int y_edge : codes_for(ny))
        for (int x_edge : codes_for(nx))
          for (int direction : {EDGE_REDUCE, EDGE_EXPAND}) {
            const Taps expected = model::adjusted(h.kind, kern, nx, ny, x_edge, y_edge,
                                                  direction == EDGE_REDUCE);
            const Taps actual =
                edge_test::adjust(h.handler, kern, nx, ny, x_edge, y_edge, direction);
            if (!taps_equal(expected, actual)) {
              ADD_FAILURE() << nx << "x" << ny << " kernel, codes (" << x_edge << ", "
                            << y_edge << "), direction " << direction << ": "
                            << taps_equal(expected, actual).message();
              return;
            }
          }
    }
}

// Whatever the codes, a handler writes every element of adjusted and nothing
// around it.  (Reads outside kern are caught by the sanitizer build: the
// kernel is a vector of exactly its taps.)
TEST_P(EdgeHandler, WritesExactlyTheAdjustedKernelForAnyCodes) {
  const handler_under_test &h = GetParam();
  const std::uint64_t sentinel_bits = 0x7ff4dead0000beefULL; // signalling NaN
  double sentinel;
  std::memcpy(&sentinel, &sentinel_bits, sizeof sentinel);
  const int far_codes[] = {INT_MIN, INT_MIN + 1, INT_MIN / 2, -1000001, -12, -1,
                           0,       1,           12,          1000001,  INT_MAX / 2,
                           INT_MAX - 1, INT_MAX};
  const struct { int nx, ny; } sizes[] = {{1, 1}, {2, 3}, {4, 1}, {1, 6}, {5, 5}, {9, 7}};
  const int guard = 16;
  std::mt19937_64 rng(7);
  for (const auto &size : sizes) {
    const int count = size.nx * size.ny;
    const Taps kern = random_kernel(rng, count);
    for (int x_edge : far_codes)
      for (int y_edge : far_codes)
        for (int direction : edge_test::all_directions) {
          std::vector<double> buffer(guard + count + guard, sentinel);
          EXPECT_EQ(0, h.handler(kern.data(), size.nx, size.ny, x_edge, y_edge,
                                 buffer.data() + guard, direction));
          for (int i = 0; i < guard + count + guard; ++i) {
            const bool in_adjusted = i >= guard && i < guard + count;
            const bool untouched = mexconv_test::bits_of(buffer[i]) == sentinel_bits;
            if (in_adjusted == untouched) {
              ADD_FAILURE() << size.nx << "x" << size.ny << " kernel, codes (" << x_edge
                            << ", " << y_edge << "), direction " << direction
                            << ": element " << i - guard
                            << (in_adjusted ? " not written" : " written outside");
              return;
            }
          }
        }
  }
}

TEST_P(EdgeHandler, TouchesNothingWithoutTaps) {
  const handler_under_test &h = GetParam();
  const struct { int nx, ny; } empty[] = {
      {0, 0}, {0, 5}, {5, 0}, {-1, 4}, {3, -2}, {-2, -3}, {INT_MIN, INT_MIN}};
  const Taps kern(16, 1.0);
  for (const auto &e : empty) {
    Taps adjusted(16, -7.0);
    EXPECT_EQ(0, h.handler(kern.data(), e.nx, e.ny, -2, 2, adjusted.data(), EDGE_REDUCE));
    EXPECT_EQ(0, h.handler(kern.data(), e.nx, e.ny, 0, 0, adjusted.data(), EDGE_EXPAND));
    EXPECT_TRUE(taps_equal(Taps(16, -7.0), adjusted)) << e.nx << "x" << e.ny;
  }
}

INSTANTIATE_TEST_SUITE_P(All, EdgeHandler, ::testing::ValuesIn(handlers), handler_name);

// In reduce, the treatments that only move weight inside keep the kernel's
// sum; with small integer taps every partial sum is exact, so exactly.
TEST(EdgeInvariants, ReduceKernelsKeepTheSum) {
  const handler_under_test keeping[] = {
      {"repeat", repeat, model::kind::repeat},
      {"reflect1", reflect1, model::kind::reflect1},
      {"reflect2", reflect2, model::kind::reflect2},
      {"extend", Extend, model::kind::extend},
  };
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<int> tap(-9, 9);
  for (const auto &h : keeping)
    for (int ny = 1; ny <= 7; ++ny)
      for (int nx = 1; nx <= 7; ++nx) {
        Taps kern(nx * ny);
        double total = 0;
        for (double &v : kern) total += (v = tap(rng));
        for (int y_edge : codes_for(ny))
          for (int x_edge : codes_for(nx)) {
            const Taps adjusted =
                edge_test::adjust(h.handler, kern, nx, ny, x_edge, y_edge, EDGE_REDUCE);
            double sum = 0;
            for (double v : adjusted) sum += v;
            ASSERT_EQ(total, sum) << h.name << " " << nx << "x" << ny << " kernel, codes ("
                                  << x_edge << ", " << y_edge << ")";
          }
      }
}

TEST(EdgeInvariants, EreflectKeepsTheNorm) {
  std::mt19937_64 rng(13);
  for (int ny = 1; ny <= 7; ++ny)
    for (int nx = 1; nx <= 7; ++nx) {
      const Taps kern = random_kernel(rng, nx * ny, without_zeros);
      double kern_squares = 0;
      for (double v : kern) kern_squares += v * v;
      for (int y_edge = -(ny / 2) - 1; y_edge <= (ny - 1) / 2 + 1; ++y_edge)
        for (int x_edge = -(nx / 2) - 1; x_edge <= (nx - 1) / 2 + 1; ++x_edge) {
          const Taps adjusted =
              edge_test::adjust(ereflect, kern, nx, ny, x_edge, y_edge, EDGE_REDUCE);
          double squares = 0;
          for (double v : adjusted) squares += v * v;
          ASSERT_NEAR(1.0, std::sqrt(squares / kern_squares), 1e-13)
              << nx << "x" << ny << " kernel, codes (" << x_edge << ", " << y_edge << ")";
        }
    }
}

} // namespace
