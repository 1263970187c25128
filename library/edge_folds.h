// edge_folds.h - what the edge handlers (edges.cpp) share: an edge code
// decoded along one axis, the folds that say which sample a tap past the
// edge reads in reduce, and the lists of source taps of one destination in
// expand (the direct tap, the mirror tap, the copies of the edge sample).
// Each treatment's rule along one axis is stated here once; the handlers
// combine the two axes.
//
// Carried by the MEX modules with the handlers: plain loops, no C++
// runtime, nothing with external linkage.  All index arithmetic is done in
// index_t, 64 bits wide: an edge code may be any int (INT_MIN and INT_MAX
// included), and code + 1, tap + overhang, 2 * extent and the like must not
// overflow.
//
// Internal to the library (C++ only); not part of the public interface.
#pragma once

#include "index.h"

namespace mexconv {
namespace {


// One axis of the window, decoded from its edge code e and kernel extent n.
struct axis_code {
  index_t n;    // kernel extent along the axis (>= 1)
  int side;     // -1 low side (e < 0), +1 high side (e > 0), 0 interior
  index_t s;    // signed overhang: tap x lies at position x + s
  index_t o;    // overhang |s|
  index_t h;    // half-width: n/2 on the low side, (n-1)/2 otherwise
  index_t edge; // the tap lying on the edge sample: n-1 high side, else 0
};

axis_code decode_axis(int e, int n) {
  axis_code a;
  a.n = n;
  if (e < 0) {
    a.side = -1;
    a.s = index_t(e) + 1;
    a.h = n / 2;
  } else if (e > 0) {
    a.side = 1;
    a.s = index_t(e) - 1;
    a.h = (n - 1) / 2;
  } else {
    a.side = 0;
    a.s = 0;
    a.h = (n - 1) / 2;
  }
  a.o = a.s < 0 ? -a.s : a.s;
  a.edge = a.side > 0 ? a.n - 1 : 0;
  return a;
}

// The reflecting treatments are defined for overhangs up to the half-width.
// A larger overhang (a grid position beyond the edge sample) is treated as
// an overhang of exactly the half-width: the window centred on the edge
// sample.  Every index the formulas produce then stays inside 0 ... n-1.
axis_code decode_axis_within_half_width(int e, int n) {
  axis_code a = decode_axis(e, n);
  if (a.o > a.h) {
    a.o = a.h;
    a.s = a.side * a.h;
  }
  return a;
}

bool inside(index_t p, const axis_code &a) { return p >= 0 && p < a.n; }

// True when the extents describe no taps (also when both are negative, so
// that a positive product of two negative extents is not mistaken for taps).
bool no_taps(int kern_nx, int kern_ny) { return kern_nx <= 0 || kern_ny <= 0; }

index_t tap_count(int kern_nx, int kern_ny) {
  return index_t(kern_nx) * index_t(kern_ny);
}

void clear(double *adjusted, index_t count) {
  for (index_t i = 0; i < count; ++i) adjusted[i] = +0.0;
}

// --- folds: where a tap at position p (counted from the application origin)
// --- is read from by the treatment, for reduce.

// Even reflection about the edge sample (the edge sample is not repeated).
index_t fold_reflect1(index_t p, const axis_code &a) {
  if (a.side < 0) return p < 0 ? -p : p;
  if (a.side > 0) {
    index_t beyond = p - (a.n - 1);
    return (a.n - 1) - (beyond < 0 ? -beyond : beyond);
  }
  return p;
}

// Even reflection about the point half a sample beyond the edge sample (the
// edge sample is repeated).
index_t fold_reflect2(index_t p, const axis_code &a) {
  if (a.side < 0) return p >= 0 ? p : -p - 1;
  if (a.side > 0) return p <= a.n - 1 ? p : 2 * a.n - 1 - p;
  return p;
}

// Every position past an edge reads the edge sample.
index_t fold_repeat(index_t p, const axis_code &a) {
  if (p < 0) return 0;
  if (p > a.n - 1) return a.n - 1;
  return p;
}

// --- how a handler combines source taps: every handler body names, for each
// --- adjusted tap `to`, the taps `from` of kern that reach it and how (added,
// --- subtracted, added twice), in its order of summation.  tap_sums does the
// --- arithmetic; tap_reach only records which adjusted taps a non-zero tap
// --- of kern reaches, so that one statement of a treatment serves both.

// adjusted[to] receives kern[from]; adjusted starts cleared (+0.0).
struct tap_sums {
  const double *kern;
  double *adjusted;
  void add(index_t to, index_t from) const { adjusted[to] += kern[from]; }
  void subtract(index_t to, index_t from) const { adjusted[to] -= kern[from]; }
  void add_twice(index_t to, index_t from) const { adjusted[to] += kern[from] + kern[from]; }
};

// adjusted holds the handler's taps with every zero as +0.0; a zero tap that
// a non-zero tap of kern reaches becomes -0.0 (a zero tap adds no product
// whatever its sign, so the sign is free to carry the mark).
struct tap_reach {
  const double *kern;
  double *adjusted;
  void add(index_t to, index_t from) const {
    if (kern[from] != 0.0 && adjusted[to] == 0.0) adjusted[to] = -0.0;
  }
  void subtract(index_t to, index_t from) const { add(to, from); }
  void add_twice(index_t to, index_t from) const { add(to, from); }
};

// Hands every tap of kern, in index order (rows outer), to the element of
// adjusted that the fold of its position selects on each axis.  Every fold
// must land inside the kernel.
template <class Taps, class Fold>
void fold_taps(const axis_code &ax, const axis_code &ay, const Taps &taps, Fold fold) {
  for (index_t y = 0; y < ay.n; ++y) {
    index_t row = fold(y + ay.s, ay) * ax.n;
    for (index_t x = 0; x < ax.n; ++x) taps.add(row + fold(x + ax.s, ax), y * ax.n + x);
  }
}

// --- expand: per destination index a, the source taps along one axis.

// The tap that lies on destination a when the kernel keeps its true place;
// -1 when it falls outside the kernel.
index_t direct_tap(index_t a, const axis_code &ax) {
  index_t d = a - ax.s;
  return inside(d, ax) ? d : -1;
}

// The tap through which the mirror image of the served input sample reaches
// destination a; -1 when there is none.  The served sample lies h - o
// samples inside the edge sample; reflecting about the edge sample
// (reflect1) puts its image h - o beyond it, reflecting about the point half
// a sample further out (reflect2) h - o + 1 beyond it.
index_t mirror_tap(index_t a, const axis_code &ax, index_t mirror_distance) {
  if (ax.side == 0) return -1;
  index_t m = ax.side < 0 ? a + ax.h + mirror_distance
                          : a - ax.h - mirror_distance;
  return inside(m, ax) ? m : -1;
}

index_t reflect1_mirror_tap(index_t a, const axis_code &ax) {
  if (ax.o == ax.h) return -1; // the served sample is the edge sample itself
  return mirror_tap(a, ax, ax.h - ax.o);
}

index_t reflect2_mirror_tap(index_t a, const axis_code &ax) {
  return mirror_tap(a, ax, ax.h - ax.o + 1);
}

// A run of source taps first, first + step, ... (count of them).
struct tap_run {
  index_t first;
  index_t count;
  index_t step;
};

// The copies of the edge sample beyond the edge, nearest first, reach
// destination a through the taps after its direct tap d: d+1 ... n-1 on the
// low side, d-1 ... 0 on the high side.  Only when the served sample is the
// edge sample (o == h) and the axis has an edge.
tap_run copy_taps(index_t a, const axis_code &ax) {
  index_t d = a - ax.s;
  if (ax.side == 0 || ax.o != ax.h || !inside(d, ax)) return {0, 0, 1};
  if (ax.side < 0) return {d + 1, ax.n - 1 - d, 1};
  return {d - 1, d, -1};
}

// The source taps of destination a for the repeat treatment's expansion: the
// direct tap followed by the copy taps.
tap_run repeat_taps(index_t a, const axis_code &ax) {
  index_t d = direct_tap(a, ax);
  if (d < 0) return {0, 0, 1};
  tap_run copies = copy_taps(a, ax);
  return {d, copies.count + 1, ax.side > 0 ? -1 : 1};
}

} // namespace
} // namespace mexconv
