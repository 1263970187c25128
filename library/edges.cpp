// edges.cpp - the handlers of the named boundary treatments: each turns a
// kernel into the boundary-adjusted kernel for one pair of edge codes and
// one direction.  The registry that maps a name to its handler is
// edge_registry.cpp.
//
// This file is carried by a MEX module that may import only malloc, free,
// printf, putchar, strcmp and sqrt.  Hence: plain loops (no memset/memcpy),
// no exceptions, nothing from the C++ runtime, no static constructors; the
// registry is a constant table.
//
// All index arithmetic is done in long long: an edge code may be any int
// (INT_MIN and INT_MAX included), and code + 1, tap + overhang, 2 * extent
// and the like must not overflow.

#include "convolve.h"

#include <math.h>

namespace {

using index_t = long long;

// The double nearest to the square root of two.
constexpr double sqrt2 = 1.4142135623730951;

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

// Adds every tap of kern, in index order (rows outer), to the element of
// adjusted that the fold of its position selects on each axis.  adjusted
// must be cleared; every fold must land inside the kernel.
template <class Fold>
void fold_taps(const double *kern, const axis_code &ax, const axis_code &ay,
               double *adjusted, Fold fold) {
  for (index_t y = 0; y < ay.n; ++y) {
    index_t row = fold(y + ay.s, ay) * ax.n;
    for (index_t x = 0; x < ax.n; ++x)
      adjusted[row + fold(x + ax.s, ax)] += kern[y * ax.n + x];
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

// adjusted(ax, ay) = kern(Dx, Dy) + kern(Rx, Dy) + kern(Dx, Ry) + kern(Rx, Ry)
// with D the direct and R the mirror tap of each axis, summed from +0.0 in
// this order and leaving out every term with an absent tap.
template <class MirrorTap>
void expand_with_mirrors(const double *kern, const axis_code &ax,
                         const axis_code &ay, double *adjusted,
                         MirrorTap mirror) {
  for (index_t b = 0; b < ay.n; ++b) {
    index_t rows[2] = {direct_tap(b, ay), mirror(b, ay)};
    for (index_t a = 0; a < ax.n; ++a) {
      index_t cols[2] = {direct_tap(a, ax), mirror(a, ax)};
      double sum = +0.0;
      for (index_t r : rows) {
        if (r < 0) continue;
        for (index_t c : cols)
          if (c >= 0) sum += kern[r * ax.n + c];
      }
      adjusted[b * ax.n + a] = sum;
    }
  }
}

// The two reflecting treatments share their shape: a fold in reduce, the
// kernel plus its mirror images in expand.  They differ only in where the
// reflection lies.
template <class Fold, class MirrorTap>
int reflecting_handler(const double *kern, int kern_nx, int kern_ny, int x_edge,
                       int y_edge, double *adjusted, int direction, Fold fold,
                       MirrorTap mirror) {
  if (no_taps(kern_nx, kern_ny)) return 0;
  const axis_code ax = decode_axis_within_half_width(x_edge, kern_nx);
  const axis_code ay = decode_axis_within_half_width(y_edge, kern_ny);
  clear(adjusted, tap_count(kern_nx, kern_ny));
  if (direction == EDGE_REDUCE)
    fold_taps(kern, ax, ay, adjusted, fold);
  else
    expand_with_mirrors(kern, ax, ay, adjusted, mirror);
  return 0;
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

// The operations of one adjusted element of Extend's expansion.
double extend_expand_element(const double *kern, index_t a, index_t b,
                             const axis_code &ax, const axis_code &ay) {
  auto tap = [&](index_t c, index_t r) { return kern[r * ax.n + c]; };
  auto twice = [&](index_t c, index_t r) { return tap(c, r) + tap(c, r); };
  const index_t dx = direct_tap(a, ax), rx = reflect1_mirror_tap(a, ax);
  const index_t dy = direct_tap(b, ay), ry = reflect1_mirror_tap(b, ay);
  const tap_run cx = copy_taps(a, ax), cy = copy_taps(b, ay);
  const bool x_images = ax.side != 0 && ax.o != ax.h; // -v at the mirror
  const bool x_copies = ax.side != 0 && ax.o == ax.h; // +2v beyond the edge
  const bool y_images = ay.side != 0 && ay.o != ay.h;
  const bool y_copies = ay.side != 0 && ay.o == ay.h;

  double sum = +0.0;
  // The sample at its place and its images beyond the x edge.
  if (dx >= 0 && dy >= 0) sum += tap(dx, dy);
  if (dy >= 0) {
    if (x_images && rx >= 0) sum -= tap(rx, dy);
    if (x_copies)
      for (index_t k = 0, c = cx.first; k < cx.count; ++k, c += cx.step)
        sum += twice(c, dy);
  }
  // Its images beyond the y edge and beyond the corner.
  if (y_images && ry >= 0) {
    if (dx >= 0) sum -= tap(dx, ry);
    if (x_images && rx >= 0) sum -= tap(rx, ry);
  }
  if (y_copies) {
    for (index_t k = 0, r = cy.first; k < cy.count; ++k, r += cy.step) {
      if (dx >= 0) sum += twice(dx, r);
      if (x_copies)
        for (index_t j = 0, c = cx.first; j < cx.count; ++j, c += cx.step)
          sum += twice(c, r);
    }
  }
  return sum;
}

// Extend's reduce: a tap that lies past an edge puts -v on its position
// mirrored about the edge sample and 2v on the edge sample; past a corner,
// -v on the position mirrored through the corner and 2v on the corner.
void extend_reduce(const double *kern, const axis_code &ax,
                   const axis_code &ay, double *adjusted) {
  auto mirrored = [](index_t p, const axis_code &a) {
    return a.side < 0 ? -p : 2 * (a.n - 1) - p;
  };
  auto at = [&](index_t c, index_t r) -> double & {
    return adjusted[r * ax.n + c];
  };
  for (index_t y = 0; y < ay.n; ++y) {
    const index_t q = y + ay.s;
    for (index_t x = 0; x < ax.n; ++x) {
      const index_t p = x + ax.s;
      const double v = kern[y * ax.n + x];
      const bool p_in = inside(p, ax), q_in = inside(q, ay);
      if (p_in && q_in) {
        at(p, q) += v;
      } else if (q_in) {
        at(mirrored(p, ax), q) -= v;
        at(ax.edge, q) += v + v;
      } else if (p_in) {
        at(p, mirrored(q, ay)) -= v;
        at(p, ay.edge) += v + v;
      } else {
        at(mirrored(p, ax), mirrored(q, ay)) -= v;
        at(ax.edge, ay.edge) += v + v;
      }
    }
  }
}

// The square root of the sum of squared values, summed in index order.
double euclidean_norm(const double *values, index_t count) {
  double sum = +0.0;
  for (index_t i = 0; i < count; ++i) sum += values[i] * values[i];
  return sqrt(sum);
}

} // namespace

extern "C" {

int nocompute(const double *kern, int kern_nx, int kern_ny, int x_edge,
              int y_edge, double *adjusted, int /*direction*/) {
  if (no_taps(kern_nx, kern_ny)) return 0;
  const index_t count = tap_count(kern_nx, kern_ny);
  const bool no_overhang =
      x_edge >= -1 && x_edge <= 1 && y_edge >= -1 && y_edge <= 1;
  for (index_t i = 0; i < count; ++i) adjusted[i] = no_overhang ? kern[i] : +0.0;
  return 0;
}

int zero(const double *kern, int kern_nx, int kern_ny, int x_edge, int y_edge,
         double *adjusted, int /*direction*/) {
  if (no_taps(kern_nx, kern_ny)) return 0;
  const axis_code ax = decode_axis(x_edge, kern_nx);
  const axis_code ay = decode_axis(y_edge, kern_ny);
  clear(adjusted, tap_count(kern_nx, kern_ny));
  for (index_t y = 0; y < ay.n; ++y) {
    const index_t q = y + ay.s;
    if (!inside(q, ay)) continue;
    for (index_t x = 0; x < ax.n; ++x) {
      const index_t p = x + ax.s;
      if (inside(p, ax)) adjusted[q * ax.n + p] = kern[y * ax.n + x];
    }
  }
  return 0;
}

int predict(const double *kern, int kern_nx, int kern_ny, int x_edge,
            int y_edge, double *adjusted, int direction) {
  if (no_taps(kern_nx, kern_ny)) return 0;
  const axis_code ax = decode_axis(x_edge, kern_nx);
  const axis_code ay = decode_axis(y_edge, kern_ny);
  const index_t count = tap_count(kern_nx, kern_ny);
  clear(adjusted, count);
  double kept = +0.0; // absolute weight of the taps that stay inside
  for (index_t y = 0; y < ay.n; ++y) {
    const index_t q = y + ay.s;
    if (!inside(q, ay)) continue;
    for (index_t x = 0; x < ax.n; ++x) {
      const index_t p = x + ax.s;
      if (!inside(p, ax)) continue;
      const double v = kern[y * ax.n + x];
      adjusted[q * ax.n + p] = v;
      kept += __builtin_fabs(v);
    }
  }
  if (direction != EDGE_REDUCE) return 0;
  double total = +0.0;
  for (index_t i = 0; i < count; ++i) total += __builtin_fabs(kern[i]);
  const double factor = total / kept;
  for (index_t i = 0; i < count; ++i) adjusted[i] *= factor;
  return 0;
}

int repeat(const double *kern, int kern_nx, int kern_ny, int x_edge,
           int y_edge, double *adjusted, int direction) {
  if (no_taps(kern_nx, kern_ny)) return 0;
  const axis_code ax = decode_axis(x_edge, kern_nx);
  const axis_code ay = decode_axis(y_edge, kern_ny);
  clear(adjusted, tap_count(kern_nx, kern_ny));
  if (direction == EDGE_REDUCE) {
    fold_taps(kern, ax, ay, adjusted, fold_repeat);
    return 0;
  }
  for (index_t b = 0; b < ay.n; ++b) {
    const tap_run rows = repeat_taps(b, ay);
    for (index_t a = 0; a < ax.n; ++a) {
      const tap_run cols = repeat_taps(a, ax);
      double sum = +0.0;
      for (index_t k = 0, r = rows.first; k < rows.count; ++k, r += rows.step)
        for (index_t j = 0, c = cols.first; j < cols.count; ++j, c += cols.step)
          sum += kern[r * ax.n + c];
      adjusted[b * ax.n + a] = sum;
    }
  }
  return 0;
}

int reflect1(const double *kern, int kern_nx, int kern_ny, int x_edge,
             int y_edge, double *adjusted, int direction) {
  return reflecting_handler(kern, kern_nx, kern_ny, x_edge, y_edge, adjusted,
                            direction, fold_reflect1, reflect1_mirror_tap);
}

int reflect2(const double *kern, int kern_nx, int kern_ny, int x_edge,
             int y_edge, double *adjusted, int direction) {
  return reflecting_handler(kern, kern_nx, kern_ny, x_edge, y_edge, adjusted,
                            direction, fold_reflect2, reflect2_mirror_tap);
}

int qreflect2(const double *kern, int kern_nx, int kern_ny, int x_edge,
              int y_edge, double *adjusted, int /*direction*/) {
  reflect2(kern, kern_nx, kern_ny, x_edge, y_edge, adjusted, EDGE_REDUCE);
  return 0;
}

int Extend(const double *kern, int kern_nx, int kern_ny, int x_edge,
           int y_edge, double *adjusted, int direction) {
  if (no_taps(kern_nx, kern_ny)) return 0;
  const axis_code ax = decode_axis_within_half_width(x_edge, kern_nx);
  const axis_code ay = decode_axis_within_half_width(y_edge, kern_ny);
  clear(adjusted, tap_count(kern_nx, kern_ny));
  if (direction == EDGE_REDUCE) {
    extend_reduce(kern, ax, ay, adjusted);
    return 0;
  }
  for (index_t b = 0; b < ay.n; ++b)
    for (index_t a = 0; a < ax.n; ++a)
      adjusted[b * ax.n + a] = extend_expand_element(kern, a, b, ax, ay);
  return 0;
}

int ereflect(const double *kern, int kern_nx, int kern_ny, int x_edge,
             int y_edge, double *adjusted, int /*direction*/) {
  if (no_taps(kern_nx, kern_ny)) return 0;
  const axis_code ax = decode_axis_within_half_width(x_edge, kern_nx);
  const axis_code ay = decode_axis_within_half_width(y_edge, kern_ny);
  const index_t count = tap_count(kern_nx, kern_ny);
  clear(adjusted, count);
  fold_taps(kern, ax, ay, adjusted, fold_reflect1);
  // The taps on the edge sample's column, then on its row, weigh sqrt(2)
  // more; a corner element is weighted twice, rounded after each step.
  if (ax.side != 0)
    for (index_t y = 0; y < ay.n; ++y) adjusted[y * ax.n + ax.edge] *= sqrt2;
  if (ay.side != 0)
    for (index_t x = 0; x < ax.n; ++x) adjusted[ay.edge * ax.n + x] *= sqrt2;
  // Rescale to the kernel's own norm (a division, not a multiplication by
  // the inverse, so that codes (0, 0) give the kernel exactly).
  const double ratio =
      euclidean_norm(adjusted, count) / euclidean_norm(kern, count);
  for (index_t i = 0; i < count; ++i) adjusted[i] /= ratio;
  return 0;
}

} // extern "C"
