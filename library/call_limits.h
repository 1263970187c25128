// The argument checks made at the entry of the four operations, before the
// edge-handler lookup and before anything is read or written.
//
// Each check guards against one way a bad argument would make the walk read
// or write outside the caller's arrays, divide by zero or never finish.  The
// first failing check prints one line on standard output,
//   FUNCTION: ARGUMENT ... (got VALUE)
// and the entry point returns -1.  Every call inside the documented limits
// passes all of them: they reject nothing a correct caller passes and change
// no result.  They cost a few integer comparisons per call.
//
// The library's modules import a fixed list of C library functions: printf
// alone here, and every format has an argument, so the compiler never turns
// a call into puts.
//
// Internal to the library (C++ only); not part of the public interface.
#pragma once

#include "grid.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace mexconv {

// One call's arguments as the checks see them.  The large array is the input
// of a reduce and the output of an expand; large_x / large_y name its
// extents as the caller's prototype does ("in_nx", "out_ny", ...).
struct call_arguments {
  const char *function;
  const char *large_x, *large_y;
  int large_nx, large_ny;
  int kern_nx, kern_ny;
  int x0, dx, x1, y0, dy, y1;
};

namespace limits_detail {

using count_t = std::int64_t;

// One axis of the grid, with the names its arguments have in the prototype.
struct axis_arguments {
  const char *first_name, *kern_name, *large_name;
  int first, step, end, kern_n, large_n;
};

inline axis_arguments x_axis(const call_arguments &a) {
  return {"x0", "kern_nx", a.large_x, a.x0, a.dx, a.x1, a.kern_nx, a.large_nx};
}

inline axis_arguments y_axis(const call_arguments &a) {
  return {"y0", "kern_ny", a.large_y, a.y0, a.dy, a.y1, a.kern_ny, a.large_ny};
}

inline bool at_least_one(const char *function, const char *name, int value) {
  if (value >= 1) return true;
  std::printf("%s: %s must be at least 1 (got %d)\n", function, name, value);
  return false;
}

inline bool steps_and_extents_positive(const call_arguments &a) {
  return at_least_one(a.function, "dx", a.dx) && at_least_one(a.function, "dy", a.dy) &&
         at_least_one(a.function, a.large_x, a.large_nx) &&
         at_least_one(a.function, a.large_y, a.large_ny) &&
         at_least_one(a.function, "kern_nx", a.kern_nx) &&
         at_least_one(a.function, "kern_ny", a.kern_ny);
}

inline bool kernel_fits(const char *function, const axis_arguments &g) {
  if (g.kern_n <= g.large_n) return true;
  std::printf("%s: %s must not exceed %s (got %d > %d)\n", function, g.kern_name, g.large_name,
              g.kern_n, g.large_n);
  return false;
}

inline bool product_fits(const char *function, const char *x_name, int nx, const char *y_name, int ny) {
  if (count_t{nx} * ny <= INT_MAX) return true;
  std::printf("%s: %s x %s must fit in an int (got %d x %d)\n", function, x_name, y_name, nx, ny);
  return false;
}

// Number of positions along the axis (the steps are checked first).
inline count_t positions(const axis_arguments &g) {
  return positions_below(g.first, g.step, g.end);
}

inline bool grid_fits(const call_arguments &a) {
  // Each count may be near 2^32, so their product is not formed: it could
  // pass the 64-bit range.
  const count_t nx = positions(x_axis(a)), ny = positions(y_axis(a));
  if (nx == 0 || ny <= INT_MAX / nx) return true;
  std::printf("%s: the grid's %lld x %lld points must fit in an int\n", a.function,
              static_cast<long long>(nx), static_cast<long long>(ny));
  return false;
}

// A one-tap window at or past the extent has no place inside the array:
// every position along such an axis must lie below the extent.
inline bool one_tap_positions_inside(const char *function, const axis_arguments &g) {
  const count_t n = positions(g);
  if (g.kern_n != 1 || n == 0) return true;
  const count_t last = last_position(g.first, g.step, n);
  if (last < g.large_n) return true;
  std::printf("%s: with %s 1 every grid position must be below %s (got %lld >= %d)\n", function,
              g.kern_name, g.large_name, static_cast<long long>(last), g.large_n);
  return false;
}

// A low-band window's edge code is its origin minus 1; the first origin is
// the lowest, and its code must be an int.
inline bool low_codes_fit(const char *function, const axis_arguments &g) {
  if (positions(g) == 0) return true;
  const count_t lowest = count_t{INT_MIN} + g.kern_n / 2 + 1;
  if (g.first >= lowest) return true;
  std::printf("%s: %s must be at least %lld with %s %d (got %d)\n", function, g.first_name,
              static_cast<long long>(lowest), g.kern_name, g.kern_n, g.first);
  return false;
}

} // namespace limits_detail

// internal_reduce and internal_expand: steps and extents at least 1, the
// kernel no larger than the large array, the large array's and the grid's
// sample counts within an int, with a one-tap kernel every grid position
// along that axis below the extent, and every edge code within an int.
inline bool edge_call_is_valid(const call_arguments &a) {
  using namespace limits_detail;
  const axis_arguments gx = x_axis(a), gy = y_axis(a);
  return steps_and_extents_positive(a) && kernel_fits(a.function, gx) &&
         kernel_fits(a.function, gy) &&
         product_fits(a.function, a.large_x, a.large_nx, a.large_y, a.large_ny) &&
         grid_fits(a) && one_tap_positions_inside(a.function, gx) &&
         one_tap_positions_inside(a.function, gy) && low_codes_fit(a.function, gx) &&
         low_codes_fit(a.function, gy);
}

// internal_wrap_reduce and internal_wrap_expand: steps and extents at least
// 1 (the kernel may be larger than the array), and the sample counts of the
// array, the kernel and the grid within an int.
inline bool wrap_call_is_valid(const call_arguments &a) {
  using namespace limits_detail;
  return steps_and_extents_positive(a) &&
         product_fits(a.function, a.large_x, a.large_nx, a.large_y, a.large_ny) &&
         product_fits(a.function, "kern_nx", a.kern_nx, "kern_ny", a.kern_ny) && grid_fits(a);
}

// internal_sep_wrap_reduce and internal_sep_wrap_expand: as the circular
// pair, but the kernel is two vectors, so there is no kern_nx * kern_ny
// array whose size must fit.
inline bool sep_wrap_call_is_valid(const call_arguments &a) {
  using namespace limits_detail;
  return steps_and_extents_positive(a) &&
         product_fits(a.function, a.large_x, a.large_nx, a.large_y, a.large_ny) && grid_fits(a);
}

} // namespace mexconv
