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
// The per-axis rules the handlers share (decoding a code, the folds, the
// source taps of an expand destination) are edge_folds.h.

#include "convolve.h"
#include "edge_folds.h"

#include <math.h>

using namespace mexconv;

namespace {

// The double nearest to the square root of two.
constexpr double sqrt2 = 1.4142135623730951;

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
