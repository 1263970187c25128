// What the fuzz harnesses share: a reader that turns the fuzzer's bytes into
// arguments (mostly small, now and then anything an int holds), the limits
// of the operations restated from their documentation, straightforward
// models of the four operations in 64-bit index arithmetic, and the check
// that stops the run on a finding.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "convolve.h"
#include "../support/convolve_model.h"
#include "../support/treatment_names.h"

namespace fuzz {

// A finding: say what and where, then abort so that the fuzzer keeps the
// input.
#define FUZZ_CHECK(condition, what)                                                      \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "fuzz finding at %s:%d: %s\n", __FILE__, __LINE__, what);      \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

using count_t = std::int64_t;

inline std::uint64_t bits_of(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

inline bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (bits_of(a[i]) != bits_of(b[i])) return false;
  return true;
}

// A value no operation produces from the values below (a NaN with a payload
// of its own): marks elements that must not be written, or must be.
inline double sentinel() {
  const std::uint64_t b = 0x7ff4000000c0ffeeULL;
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// The fuzzer's bytes, consumed from the front; past the end every read
// gives 0.
class byte_reader {
public:
  byte_reader(const std::uint8_t *data, std::size_t size) : p_(data), n_(size) {}

  std::uint8_t byte() {
    if (n_ == 0) return 0;
    --n_;
    return *p_++;
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{byte()} << (8 * i);
    return v;
  }
  bool empty() const { return n_ == 0; }

  int in_range(int lo, int hi) { return lo + static_cast<int>(byte() % unsigned(hi - lo + 1)); }

  // Values where int arithmetic goes wrong, and a few large extents.
  int extreme() {
    static const int values[] = {INT_MIN,     INT_MIN + 1, INT_MIN + 2, -65536, -2, -1, 0,
                                 1,           2,           46341,       65536,  INT_MAX - 2,
                                 INT_MAX - 1, INT_MAX};
    return values[byte() % (sizeof values / sizeof values[0])];
  }

  // Mostly in [lo, hi]; one time in eight an extreme, one in eight any int.
  int integer(int lo, int hi) {
    switch (byte() % 8) {
    case 6: return extreme();
    case 7: return static_cast<int>(u32());
    default: return in_range(lo, hi);
    }
  }

  // Samples and taps: small integers, halves, signed zeros, infinities and
  // the processor's default NaN (the only NaN, so that no result depends on
  // which of two NaNs an addition keeps).
  double sample() {
    const std::uint8_t b = byte();
    switch (b % 8) {
    case 0: return -0.0;
    case 1: return (b & 8) ? HUGE_VAL : -HUGE_VAL;
    case 2: {
      const std::uint64_t bits = 0xfff8000000000000ULL;
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    case 3: return static_cast<double>(static_cast<std::int8_t>(byte())) / 8.0;
    default: return static_cast<double>(static_cast<int>(b >> 3) - 16);
    }
  }

  // Whole numbers of small magnitude: every sum of them is exact.
  double whole() { return static_cast<double>(static_cast<int>(byte() % 129) - 64); }

private:
  const std::uint8_t *p_;
  std::size_t n_;
};

// ---------------------------------------------------------------------------
// The limits, as documented in convolve.h (LIMITS, and the circular
// functions' limits).

inline count_t positions(int first, int step, int end) {
  if (step < 1) return 0;
  const count_t n = (count_t{end} - first + step - 1) / step;
  return n > 0 ? n : 0;
}

// The grid of the model: x0, dx, x1, y0, dy, y1.
using grid_args = convolve_model::grid;

inline bool fits_int(count_t v) { return v <= INT_MAX; }

// Whether a * b fits, for counts a, b >= 0 that may each be near 2^32 (their
// product could pass the 64-bit range).
inline bool product_fits_int(count_t a, count_t b) { return a == 0 || b <= INT_MAX / a; }

// One axis of internal_reduce / internal_expand.
inline bool edge_axis_valid(int first, int step, int end, int kern_n, int large_n) {
  if (step < 1 || kern_n < 1 || large_n < 1 || kern_n > large_n) return false;
  const count_t n = positions(first, step, end);
  if (n == 0) return true;
  const count_t last = first + (n - 1) * count_t{step};
  if (kern_n == 1 && last >= large_n) return false;
  return count_t{first} - kern_n / 2 - 1 >= INT_MIN;
}

inline bool edge_call_valid(int large_nx, int large_ny, int kern_nx, int kern_ny,
                            const grid_args &g) {
  return edge_axis_valid(g.x0, g.dx, g.x1, kern_nx, large_nx) &&
         edge_axis_valid(g.y0, g.dy, g.y1, kern_ny, large_ny) &&
         fits_int(count_t{large_nx} * large_ny) &&
         product_fits_int(positions(g.x0, g.dx, g.x1), positions(g.y0, g.dy, g.y1));
}

inline bool wrap_call_valid(int large_nx, int large_ny, int kern_nx, int kern_ny,
                            const grid_args &g) {
  return g.dx >= 1 && g.dy >= 1 && large_nx >= 1 && large_ny >= 1 && kern_nx >= 1 &&
         kern_ny >= 1 && fits_int(count_t{large_nx} * large_ny) &&
         fits_int(count_t{kern_nx} * kern_ny) &&
         product_fits_int(positions(g.x0, g.dx, g.x1), positions(g.y0, g.dy, g.y1));
}

// ---------------------------------------------------------------------------
// Models of reduce and expand: the tests' own (every grid point on its own,
// straight from the band table, 64-bit arithmetic).  The circular models
// follow.

using convolve_model::expand;
using convolve_model::reduce;

// The periodic formulas, one remainder per tap.
inline std::vector<double> wrap_reduce_model(const std::vector<double> &in, int in_nx, int in_ny,
                                             const std::vector<double> &kern, int kern_nx,
                                             int kern_ny, const grid_args &g) {
  return convolve_model::wrap_reduce(in, in_nx, in_ny, kern, kern_nx, kern_ny, g);
}

inline void wrap_expand_model(const std::vector<double> &in, const std::vector<double> &kern,
                              int kern_nx, int kern_ny, const grid_args &g,
                              std::vector<double> &out, int out_nx, int out_ny) {
  convolve_model::wrap_expand(in, kern, kern_nx, kern_ny, g, out, out_nx, out_ny);
}

// ---------------------------------------------------------------------------
// Names: those with a handler in the registry's order, then some that are
// not registered.  A byte picks one by its index, so the corpus means what
// it meant while the registry keeps its order.

inline const char *pick_name(byte_reader &bytes) {
  static const std::vector<const char *> names = [] {
    std::vector<const char *> v = mexconv_test::handler_names();
    for (const char *other : {"Extend", "", "zero "}) v.push_back(other);
    v.push_back(nullptr);
    return v;
  }();
  return names[bytes.byte() % names.size()];
}

// How much one call may cost before the harness skips it: the fuzzer's
// time goes into many small calls, not a few large ones.
constexpr count_t max_samples = 1 << 12;
constexpr count_t max_work = 1 << 17;

inline bool affordable(count_t large, const grid_args &g, count_t taps) {
  const count_t nx = positions(g.x0, g.dx, g.x1), ny = positions(g.y0, g.dy, g.y1);
  return large <= max_samples && nx <= max_samples && ny <= max_samples &&
         nx * ny <= max_samples && taps <= max_samples && nx * ny * taps <= max_work;
}

inline std::vector<double> samples(byte_reader &bytes, count_t n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (double &x : v) x = bytes.sample();
  return v;
}

// The arguments of one internal_reduce or internal_expand call, read from
// the bytes in one order for both: the large array's extents (the input of
// a reduce, the output of an expand; rows long enough for the widest vector
// kernels of the interior), the kernel's, the grid, the name.
struct edge_call {
  int large_nx, large_ny, kern_nx, kern_ny;
  grid_args g;
  const char *name;

  bool valid() const { return edge_call_valid(large_nx, large_ny, kern_nx, kern_ny, g); }
  count_t large() const { return count_t{large_nx} * large_ny; }
  count_t taps() const { return count_t{kern_nx} * kern_ny; }
  count_t grid_points() const {
    return positions(g.x0, g.dx, g.x1) * positions(g.y0, g.dy, g.y1);
  }
  bool affordable() const { return fuzz::affordable(large(), g, taps()); }
  // The handler registered under the name, or null.
  edge_handler handler() const { return name ? edge_function(name) : nullptr; }
};

inline edge_call read_edge_call(byte_reader &bytes) {
  edge_call c;
  c.large_nx = bytes.integer(-1, 40);
  c.large_ny = bytes.integer(-1, 10);
  c.kern_nx = bytes.integer(-1, 7);
  c.kern_ny = bytes.integer(-1, 7);
  c.g = {bytes.integer(-8, 40), bytes.integer(-1, 4), bytes.integer(-8, 48),
         bytes.integer(-8, 12), bytes.integer(-1, 4), bytes.integer(-8, 14)};
  c.name = pick_name(bytes);
  return c;
}

} // namespace fuzz
