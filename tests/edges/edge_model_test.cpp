// A second, independently built implementation of the handlers, checked bit
// for bit against the library on random kernels; robustness for codes far
// past the edges; and the sums and norms the treatments keep.
//
// The model works per axis: for every destination index it lists the source
// taps (an axis map), and a separable kernel is the sum over the product of
// the two lists.  Extend, which is not separable, is built as an explicit
// list of signed terms per destination.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Source taps of one destination index along one axis, in summing order.
using tap_list = std::vector<int64_t>;
using axis_map = std::vector<tap_list>;

struct axis {
  int64_t n;
  int side;  // -1, 0, +1
  int64_t s; // signed overhang
  int64_t o; // overhang
  int64_t h; // half-width
};

axis decode(int64_t e, int64_t n) {
  axis a{n, e < 0 ? -1 : (e > 0 ? 1 : 0), 0, 0, 0};
  a.s = e < 0 ? e + 1 : (e > 0 ? e - 1 : 0);
  a.o = a.s < 0 ? -a.s : a.s;
  a.h = e < 0 ? n / 2 : (n - 1) / 2;
  return a;
}

// The reflecting treatments read a code past the half-width as the code
// whose overhang is exactly the half-width.
int64_t code_within_half_width(int64_t e, int64_t n) {
  if (e < -(n / 2) - 1) return -(n / 2) - 1;
  if (e > (n - 1) / 2 + 1) return (n - 1) / 2 + 1;
  return e;
}

bool in_kernel(int64_t p, int64_t n) { return 0 <= p && p < n; }

// Reduce maps: a destination collects, in increasing order, every tap whose
// position the treatment reads at that destination.
template <class Reads>
axis_map gather(const axis &a, Reads reads) {
  axis_map map(a.n);
  for (int64_t dest = 0; dest < a.n; ++dest)
    for (int64_t tap = 0; tap < a.n; ++tap)
      if (reads(tap + a.s) == dest) map[dest].push_back(tap);
  return map;
}

axis_map reflect1_fold(const axis &a) {
  return gather(a, [&](int64_t p) {
    if (a.side < 0 && p < 0) return -p;
    if (a.side > 0 && p > a.n - 1) return 2 * (a.n - 1) - p;
    return p;
  });
}

axis_map reflect2_fold(const axis &a) {
  return gather(a, [&](int64_t p) {
    if (a.side < 0 && p < 0) return -1 - p;
    if (a.side > 0 && p > a.n - 1) return 2 * a.n - 1 - p;
    return p;
  });
}

axis_map repeat_clamp(const axis &a) {
  return gather(a, [&](int64_t p) {
    return p < 0 ? int64_t(0) : (p >= a.n ? a.n - 1 : p);
  });
}

// Expand maps: the tap at its true place, then the images.
void add_if_inside(tap_list &list, int64_t tap, int64_t n) {
  if (in_kernel(tap, n)) list.push_back(tap);
}

axis_map shifted(const axis &a) {
  axis_map map(a.n);
  for (int64_t dest = 0; dest < a.n; ++dest) add_if_inside(map[dest], dest - a.s, a.n);
  return map;
}

// The tap through which the mirror image of the served sample reaches dest
// under reflect1 (and extend); -1 when there is none.
int64_t reflect1_mirror(const axis &a, int64_t dest) {
  if (a.side == 0 || a.o == a.h) return -1;
  const int64_t tap = a.side < 0 ? dest + 2 * a.h - a.o : dest + a.o - 2 * a.h;
  return in_kernel(tap, a.n) ? tap : -1;
}

axis_map reflect1_expand(const axis &a) {
  axis_map map = shifted(a);
  for (int64_t dest = 0; dest < a.n; ++dest)
    if (reflect1_mirror(a, dest) >= 0) map[dest].push_back(reflect1_mirror(a, dest));
  return map;
}

axis_map reflect2_expand(const axis &a) {
  axis_map map = shifted(a);
  if (a.side == 0) return map;
  for (int64_t dest = 0; dest < a.n; ++dest)
    add_if_inside(map[dest],
                  a.side < 0 ? dest + 2 * a.h + 1 - a.o : dest + a.o - 2 * a.h - 1,
                  a.n);
  return map;
}

// The copies of the edge sample, nearest first (empty unless o == h).
tap_list copies(const axis &a, int64_t dest) {
  tap_list list;
  if (a.side == 0 || a.o != a.h) return list;
  for (int64_t j = 1; j < a.n; ++j) {
    int64_t tap = a.side < 0 ? dest - a.s + j : dest - a.s - j;
    if (!in_kernel(tap, a.n)) break;
    list.push_back(tap);
  }
  return list;
}

axis_map repeat_expand(const axis &a) {
  axis_map map = shifted(a);
  for (int64_t dest = 0; dest < a.n; ++dest)
    if (!map[dest].empty())
      for (int64_t tap : copies(a, dest)) map[dest].push_back(tap);
  return map;
}

Taps combine(const Taps &kern, int nx, int ny, const axis_map &mx,
             const axis_map &my) {
  Taps out(kern.size());
  for (int ay = 0; ay < ny; ++ay)
    for (int ax = 0; ax < nx; ++ax) {
      double sum = +0.0;
      for (int64_t sy : my[ay])
        for (int64_t sx : mx[ax]) sum = sum + kern[sy * nx + sx];
      out[ay * nx + ax] = sum;
    }
  return out;
}

// The value of the single source tap itself, or +0.0 without one.
Taps place(const Taps &kern, int nx, int ny, const axis_map &mx,
           const axis_map &my) {
  Taps out(kern.size(), 0.0);
  for (int ay = 0; ay < ny; ++ay)
    for (int ax = 0; ax < nx; ++ax)
      if (!my[ay].empty() && !mx[ax].empty())
        out[ay * nx + ax] = kern[my[ay][0] * nx + mx[ax][0]];
  return out;
}

// Extend: every destination sums a list of terms coef * kern(x, y).
struct term {
  int coef; // +1, -1 or +2
  int64_t x, y;
};
using term_lists = std::vector<std::vector<term>>;

Taps evaluate(const Taps &kern, int nx, const term_lists &terms) {
  Taps out(terms.size());
  for (std::size_t d = 0; d < terms.size(); ++d) {
    double sum = +0.0;
    for (const term &t : terms[d]) {
      const double v = kern[t.y * nx + t.x];
      if (t.coef == 1) sum = sum + v;
      else if (t.coef == -1) sum = sum - v;
      else sum = sum + (v + v);
    }
    out[d] = sum;
  }
  return out;
}

term_lists extend_reduce_terms(const axis &ax, const axis &ay) {
  term_lists terms(ax.n * ay.n);
  auto edge = [](const axis &a) { return a.side > 0 ? a.n - 1 : 0; };
  auto mirror = [](const axis &a, int64_t p) {
    return a.side < 0 ? -p : 2 * (a.n - 1) - p;
  };
  auto to = [&](int64_t c, int64_t r, term t) { terms[r * ax.n + c].push_back(t); };
  for (int64_t y = 0; y < ay.n; ++y)
    for (int64_t x = 0; x < ax.n; ++x) {
      const int64_t p = x + ax.s, q = y + ay.s;
      const bool p_in = in_kernel(p, ax.n), q_in = in_kernel(q, ay.n);
      const int64_t p_mirror = p_in ? p : mirror(ax, p);
      const int64_t q_mirror = q_in ? q : mirror(ay, q);
      if (p_in && q_in) {
        to(p, q, {1, x, y});
      } else {
        to(p_mirror, q_mirror, {-1, x, y});
        to(p_in ? p : edge(ax), q_in ? q : edge(ay), {2, x, y});
      }
    }
  return terms;
}

term_lists extend_expand_terms(const axis &ax, const axis &ay) {
  const axis_map dx = shifted(ax), dy = shifted(ay);
  term_lists terms(ax.n * ay.n);
  for (int64_t b = 0; b < ay.n; ++b)
    for (int64_t a = 0; a < ax.n; ++a) {
      std::vector<term> &list = terms[b * ax.n + a];
      const int64_t Dx = dx[a].empty() ? -1 : dx[a][0];
      const int64_t Dy = dy[b].empty() ? -1 : dy[b][0];
      const int64_t Rx = reflect1_mirror(ax, a), Ry = reflect1_mirror(ay, b);
      const tap_list Cx = copies(ax, a), Cy = copies(ay, b);
      if (Dx >= 0 && Dy >= 0) list.push_back({1, Dx, Dy});
      if (ax.side != 0 && Dy >= 0) {
        if (ax.o != ax.h && Rx >= 0) list.push_back({-1, Rx, Dy});
        if (ax.o == ax.h)
          for (int64_t c : Cx) list.push_back({2, c, Dy});
      }
      if (ay.side != 0 && ay.o != ay.h && Ry >= 0) {
        if (Dx >= 0) list.push_back({-1, Dx, Ry});
        if (ax.side != 0 && ax.o != ax.h && Rx >= 0) list.push_back({-1, Rx, Ry});
      }
      if (ay.side != 0 && ay.o == ay.h)
        for (int64_t r : Cy) {
          if (Dx >= 0) list.push_back({2, Dx, r});
          if (ax.side != 0 && ax.o == ax.h)
            for (int64_t c : Cx) list.push_back({2, c, r});
        }
    }
  return terms;
}

enum class kind {
  dont_compute, zero, predict, repeat, reflect1, reflect2, qreflect2, extend, ereflect
};

bool reads_codes_within_half_width(kind k) {
  return k == kind::reflect1 || k == kind::reflect2 || k == kind::qreflect2 ||
         k == kind::extend || k == kind::ereflect;
}

Taps adjusted(kind k, const Taps &kern, int nx, int ny, int64_t x_edge,
              int64_t y_edge, bool reduce) {
  if (reads_codes_within_half_width(k)) {
    x_edge = code_within_half_width(x_edge, nx);
    y_edge = code_within_half_width(y_edge, ny);
  }
  const axis ax = decode(x_edge, nx), ay = decode(y_edge, ny);
  switch (k) {
  case kind::dont_compute: {
    const bool flush_or_inside = ax.o == 0 && ay.o == 0;
    return flush_or_inside ? kern : Taps(kern.size(), 0.0);
  }
  case kind::zero:
    return place(kern, nx, ny, shifted(ax), shifted(ay));
  case kind::predict: {
    Taps out = place(kern, nx, ny, shifted(ax), shifted(ay));
    if (!reduce) return out;
    const axis_map mx = shifted(ax), my = shifted(ay);
    double kept = +0.0, total = +0.0;
    for (int b = 0; b < ny; ++b)
      for (int a = 0; a < nx; ++a)
        if (!mx[a].empty() && !my[b].empty()) kept = kept + std::fabs(out[b * nx + a]);
    for (double v : kern) total = total + std::fabs(v);
    for (double &v : out) v = v * (total / kept);
    return out;
  }
  case kind::repeat:
    return reduce ? combine(kern, nx, ny, repeat_clamp(ax), repeat_clamp(ay))
                  : combine(kern, nx, ny, repeat_expand(ax), repeat_expand(ay));
  case kind::reflect1:
    return reduce ? combine(kern, nx, ny, reflect1_fold(ax), reflect1_fold(ay))
                  : combine(kern, nx, ny, reflect1_expand(ax), reflect1_expand(ay));
  case kind::reflect2:
    return reduce ? combine(kern, nx, ny, reflect2_fold(ax), reflect2_fold(ay))
                  : combine(kern, nx, ny, reflect2_expand(ax), reflect2_expand(ay));
  case kind::qreflect2:
    return combine(kern, nx, ny, reflect2_fold(ax), reflect2_fold(ay));
  case kind::extend:
    return evaluate(kern, nx,
                    reduce ? extend_reduce_terms(ax, ay) : extend_expand_terms(ax, ay));
  case kind::ereflect: {
    Taps out = combine(kern, nx, ny, reflect1_fold(ax), reflect1_fold(ay));
    const double sqrt2 = 1.4142135623730951;
    if (ax.side != 0)
      for (int b = 0; b < ny; ++b) out[b * nx + (ax.side > 0 ? nx - 1 : 0)] *= sqrt2;
    if (ay.side != 0)
      for (int a = 0; a < nx; ++a) out[(ay.side > 0 ? ny - 1 : 0) * nx + a] *= sqrt2;
    auto norm = [](const Taps &t) {
      double sum = +0.0;
      for (double v : t) sum = sum + v * v;
      return std::sqrt(sum);
    };
    const double ratio = norm(out) / norm(kern);
    for (double &v : out) v = v / ratio;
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
// would differ in its last bits.
Taps random_kernel(std::mt19937_64 &rng, int count) {
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-24, 24);
  Taps kern(count);
  for (double &v : kern) v = std::ldexp(mantissa(rng), exponent(rng));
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

TEST_P(EdgeHandler, AgreesBitForBitWithTheAxisMapModel) {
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
      const Taps kern = random_kernel(rng, nx * ny);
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
