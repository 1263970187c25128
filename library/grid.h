// The sampling grid along one axis, in one place for the walks, the
// argument checks and the gateways.
//
// The grid's positions are first, first + step, ... below end (0-based
// sample indices; step >= 1).  The window of position i starts at its
// origin, the position minus kern_n / 2.  Window origins grow with i, so each
// axis splits into three bands of positions: a low band (a prefix), the
// interior and a high band (a suffix).  Where the bands lie depends on the
// boundary:
//   clamped   (the edge handlers) a window is interior when it lies inside
//             the array and touches neither edge sample; the others are laid
//             flush with the edge they hang over and get an edge code
//   periodic  (the circular variants) a window is interior when it lies
//             inside the array; the others wrap around it
//
// All arithmetic is 64-bit: positions anywhere in the int range, plus a
// kernel's extent, cannot overflow it.
//
// Internal to the library and its gateways (C++ only); not part of the
// public interface.
#pragma once

#include <cstdint>

#include "convolve.h"
#include "index.h"

namespace mexconv {


// Number of positions first, first + step, ... below end; 0 when end <= first.
// The count is formed in convolve.h, where the gateways find it too; the
// kernels use it as well (the lanes of an expand phase below a column).
// Internal linkage: the files built for each instruction set keep their own
// copies, so no caller of the plain level can be linked to one built for
// AVX-512.
namespace {
constexpr index_t positions_below(index_t first, index_t step, index_t end) {
  return mexconv_grid_count(first, step, end);
}
} // namespace

// The last of `count` positions (count >= 1).
constexpr index_t last_position(index_t first, index_t step, index_t count) {
  return mexconv_grid_last(first, step, count);
}

// One axis of the grid, with its bands: positions [0, low_end) are in the
// low band, [low_end, high_begin) in the interior and [high_begin, count) in
// the high band.
struct grid_axis {
  index_t first_origin; // window origin of position 0
  index_t step;
  index_t count; // number of positions (0 for an empty grid)
  index_t low_end, high_begin;

  constexpr index_t origin(index_t i) const { return first_origin + i * step; }
  constexpr bool interior(index_t i) const { return i >= low_end && i < high_begin; }
  constexpr index_t interior_count() const { return high_begin - low_end; }
};

// The positions whose windows start below low_limit are the low band, those
// at or past high_limit the high band.  A position in both (a window as wide
// as the array) stays in the low band.
constexpr grid_axis axis_with_bands(int first, int step, int end, int kern_n,
                                    index_t low_limit, index_t high_limit) {
  grid_axis a{};
  a.first_origin = index_t{first} - kern_n / 2;
  a.step = step;
  a.count = positions_below(first, step, end);
  const index_t below_low = positions_below(a.first_origin, step, low_limit);
  const index_t below_high = positions_below(a.first_origin, step, high_limit);
  a.low_end = below_low < a.count ? below_low : a.count;
  const index_t high = below_high < a.count ? below_high : a.count;
  a.high_begin = high > a.low_end ? high : a.low_end;
  return a;
}

// A clamped axis also knows where its edge windows are laid and their codes.
struct clamped_axis : grid_axis {
  index_t high_limit; // where every high-band window is laid

  // A low-band window is laid at 0; its code is -1 when flush with the
  // first sample, -(k+1) when it hangs k samples over.
  constexpr int low_code(index_t i) const { return static_cast<int>(origin(i) - 1); }
  // A high-band window is laid at the high limit; +1 when flush with the
  // last sample, +(k+1) when it hangs k samples past it.
  constexpr int high_code(index_t i) const {
    return static_cast<int>(origin(i) - high_limit + 1);
  }
  // Where position i's window is laid: at 0 in the low band, at its origin
  // inside, at the high limit in the high band (never decreasing with i).
  constexpr index_t laid_at(index_t i) const {
    return i < low_end ? 0 : i >= high_begin ? high_limit : origin(i);
  }
};

// A kernel of one tap has no edge positions inside the array: its low limit
// is 0 and its high limit the array's extent.
constexpr clamped_axis clamped_axis_of(int first, int step, int end, int kern_n, int large_n) {
  const index_t low_limit = kern_n == 1 ? 0 : 1;
  const index_t high_limit = kern_n == 1 ? large_n : index_t{large_n} - kern_n;
  clamped_axis a{axis_with_bands(first, step, end, kern_n, low_limit, high_limit), 0};
  a.high_limit = high_limit;
  return a;
}

// A periodic axis: the interior windows start at 0 or later and end inside
// the period.
struct periodic_axis : grid_axis {
  index_t period; // the array's extent along this axis
};

constexpr periodic_axis periodic_axis_of(int first, int step, int end, int kern_n, int period) {
  return {axis_with_bands(first, step, end, kern_n, 0, index_t{period} - kern_n + 1), period};
}

// Whether the windows, laid as the walk lays them, cover every one of the
// n samples of a clamped axis: the writing expand then sets every element
// along it.  The windows' starts never decrease, so they cover when the
// first starts at 0, each starts no later than the end of the one before,
// and the last reaches n; within a band the gap between starts is 0 (the
// edge bands) or the step (the interior), so the gaps to judge are the
// step and the two changes of band, and the answer takes no loop over a
// grid of any length.
constexpr bool windows_cover(const clamped_axis &a, int kern_n, index_t n) {
  if (a.count <= 0) return n <= 0;
  if (a.laid_at(0) > 0) return false;
  const index_t interior = a.high_begin - a.low_end;
  const bool low = a.low_end > 0, high = a.high_begin < a.count;
  if (interior > 0) {
    if (low && a.origin(a.low_end) > kern_n) return false;
    if (interior > 1 && a.step > kern_n) return false;
    if (high && a.high_limit - a.origin(a.high_begin - 1) > kern_n) return false;
  } else if (low && high && a.high_limit > kern_n) {
    return false;
  }
  return a.laid_at(a.count - 1) + kern_n >= n;
}

// The same for a periodic axis, judged from the grid's span alone: true
// when consecutive windows touch or overlap and together reach a period (or
// one window is a period long); false may still be covered.
constexpr bool windows_cover(const periodic_axis &a, int kern_n) {
  return a.count > 0 &&
         (kern_n >= a.period || (a.step <= kern_n && (a.count - 1) * a.step + kern_n >= a.period));
}

} // namespace mexconv
