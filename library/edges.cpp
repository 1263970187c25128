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
// source taps of an expand destination) are edge_folds.h.  Each folding
// treatment is written once, as a rule that names which taps of kern reach
// which adjusted tap; its handler runs the rule to sum them, and its marker
// (edge_reach.h) to find the zero taps that a non-zero tap reaches.

#include "convolve.h"
#include "edge_folds.h"
#include "edge_reach.h"

#include <math.h>

using namespace mexconv;

namespace {

// The double nearest to the square root of two.
constexpr double sqrt2 = 1.4142135623730951;

// adjusted(ax, ay) = kern(Dx, Dy) + kern(Rx, Dy) + kern(Dx, Ry) + kern(Rx, Ry)
// with D the direct and R the mirror tap of each axis, summed from +0.0 in
// this order and leaving out every term with an absent tap.
template <class Taps, class MirrorTap>
void expand_with_mirrors(const axis_code &ax, const axis_code &ay, const Taps &taps,
                         MirrorTap mirror) {
  for (index_t b = 0; b < ay.n; ++b) {
    index_t rows[2] = {direct_tap(b, ay), mirror(b, ay)};
    for (index_t a = 0; a < ax.n; ++a) {
      index_t cols[2] = {direct_tap(a, ax), mirror(a, ax)};
      for (index_t r : rows) {
        if (r < 0) continue;
        for (index_t c : cols)
          if (c >= 0) taps.add(b * ax.n + a, r * ax.n + c);
      }
    }
  }
}

// Each folding treatment as a rule: how it decodes the codes, and which taps
// of kern reach which adjusted tap in each direction (map).  The handler runs
// the map with tap_sums, reach_marker with tap_reach.

// The two reflecting treatments share their shape: a fold in reduce, the
// kernel plus its mirror images in expand.  They differ only in where the
// reflection lies.
template <index_t (*Fold)(index_t, const axis_code &),
          index_t (*MirrorTap)(index_t, const axis_code &)>
struct reflecting_rule {
  static constexpr bool within_half_width = true;
  template <class Taps>
  static void map(const axis_code &ax, const axis_code &ay, int direction, const Taps &taps) {
    if (direction == EDGE_REDUCE)
      fold_taps(ax, ay, taps, Fold);
    else
      expand_with_mirrors(ax, ay, taps, MirrorTap);
  }
};
using reflect1_rule = reflecting_rule<fold_reflect1, reflect1_mirror_tap>;
using reflect2_rule = reflecting_rule<fold_reflect2, reflect2_mirror_tap>;

// qreflect2: reflect2's fold in both directions.
struct qreflect2_rule {
  static constexpr bool within_half_width = true;
  template <class Taps>
  static void map(const axis_code &ax, const axis_code &ay, int, const Taps &taps) {
    reflect2_rule::map(ax, ay, EDGE_REDUCE, taps);
  }
};

struct repeat_rule {
  static constexpr bool within_half_width = false;
  template <class Taps>
  static void map(const axis_code &ax, const axis_code &ay, int direction, const Taps &taps) {
    if (direction == EDGE_REDUCE) return fold_taps(ax, ay, taps, fold_repeat);
    for (index_t b = 0; b < ay.n; ++b) {
      const tap_run rows = repeat_taps(b, ay);
      for (index_t a = 0; a < ax.n; ++a) {
        const tap_run cols = repeat_taps(a, ax);
        for (index_t k = 0, r = rows.first; k < rows.count; ++k, r += rows.step)
          for (index_t j = 0, c = cols.first; j < cols.count; ++j, c += cols.step)
            taps.add(b * ax.n + a, r * ax.n + c);
      }
    }
  }
};

// The terms of one adjusted element (a, b) of Extend's expansion.
template <class Taps>
void extend_expand_element(index_t a, index_t b, const axis_code &ax, const axis_code &ay,
                           const Taps &taps) {
  const index_t to = b * ax.n + a;
  auto tap = [&](index_t c, index_t r) { return r * ax.n + c; };
  const index_t dx = direct_tap(a, ax), rx = reflect1_mirror_tap(a, ax);
  const index_t dy = direct_tap(b, ay), ry = reflect1_mirror_tap(b, ay);
  const tap_run cx = copy_taps(a, ax), cy = copy_taps(b, ay);
  const bool x_images = ax.side != 0 && ax.o != ax.h; // -v at the mirror
  const bool x_copies = ax.side != 0 && ax.o == ax.h; // +2v beyond the edge
  const bool y_images = ay.side != 0 && ay.o != ay.h;
  const bool y_copies = ay.side != 0 && ay.o == ay.h;

  // The sample at its place and its images beyond the x edge.
  if (dx >= 0 && dy >= 0) taps.add(to, tap(dx, dy));
  if (dy >= 0) {
    if (x_images && rx >= 0) taps.subtract(to, tap(rx, dy));
    if (x_copies)
      for (index_t k = 0, c = cx.first; k < cx.count; ++k, c += cx.step)
        taps.add_twice(to, tap(c, dy));
  }
  // Its images beyond the y edge and beyond the corner.
  if (y_images && ry >= 0) {
    if (dx >= 0) taps.subtract(to, tap(dx, ry));
    if (x_images && rx >= 0) taps.subtract(to, tap(rx, ry));
  }
  if (y_copies) {
    for (index_t k = 0, r = cy.first; k < cy.count; ++k, r += cy.step) {
      if (dx >= 0) taps.add_twice(to, tap(dx, r));
      if (x_copies)
        for (index_t j = 0, c = cx.first; j < cx.count; ++j, c += cx.step)
          taps.add_twice(to, tap(c, r));
    }
  }
}

// Extend's reduce: a tap that lies past an edge puts -v on its position
// mirrored about the edge sample and 2v on the edge sample; past a corner,
// -v on the position mirrored through the corner and 2v on the corner.
template <class Taps>
void extend_reduce(const axis_code &ax, const axis_code &ay, const Taps &taps) {
  auto mirrored = [](index_t p, const axis_code &a) {
    return a.side < 0 ? -p : 2 * (a.n - 1) - p;
  };
  auto at = [&](index_t c, index_t r) { return r * ax.n + c; };
  for (index_t y = 0; y < ay.n; ++y) {
    const index_t q = y + ay.s;
    for (index_t x = 0; x < ax.n; ++x) {
      const index_t p = x + ax.s;
      const index_t from = y * ax.n + x;
      const bool p_in = inside(p, ax), q_in = inside(q, ay);
      if (p_in && q_in) {
        taps.add(at(p, q), from);
      } else if (q_in) {
        taps.subtract(at(mirrored(p, ax), q), from);
        taps.add_twice(at(ax.edge, q), from);
      } else if (p_in) {
        taps.subtract(at(p, mirrored(q, ay)), from);
        taps.add_twice(at(p, ay.edge), from);
      } else {
        taps.subtract(at(mirrored(p, ax), mirrored(q, ay)), from);
        taps.add_twice(at(ax.edge, ay.edge), from);
      }
    }
  }
}

struct extend_rule {
  static constexpr bool within_half_width = true;
  template <class Taps>
  static void map(const axis_code &ax, const axis_code &ay, int direction, const Taps &taps) {
    if (direction == EDGE_REDUCE) return extend_reduce(ax, ay, taps);
    for (index_t b = 0; b < ay.n; ++b)
      for (index_t a = 0; a < ax.n; ++a) extend_expand_element(a, b, ax, ay, taps);
  }
};

// ereflect folds as reflect1's reduce in both directions; its weighting and
// rescaling (in the handler) move no tap.
struct ereflect_rule {
  static constexpr bool within_half_width = true;
  template <class Taps>
  static void map(const axis_code &ax, const axis_code &ay, int, const Taps &taps) {
    fold_taps(ax, ay, taps, fold_reflect1);
  }
};

template <class Rule> axis_code decode_for(int e, int n) {
  return Rule::within_half_width ? decode_axis_within_half_width(e, n) : decode_axis(e, n);
}

// The handler of a rule: adjusted cleared, then the rule's sums.
template <class Rule>
void sum_rule(const double *kern, int kern_nx, int kern_ny, int x_edge, int y_edge,
              double *adjusted, int direction) {
  const axis_code ax = decode_for<Rule>(x_edge, kern_nx);
  const axis_code ay = decode_for<Rule>(y_edge, kern_ny);
  clear(adjusted, tap_count(kern_nx, kern_ny));
  Rule::map(ax, ay, direction, tap_sums{kern, adjusted});
}

template <class Rule>
int rule_handler(const double *kern, int kern_nx, int kern_ny, int x_edge, int y_edge,
                 double *adjusted, int direction) {
  if (!no_taps(kern_nx, kern_ny))
    sum_rule<Rule>(kern, kern_nx, kern_ny, x_edge, y_edge, adjusted, direction);
  return 0;
}

// reach_marker of a rule (edge_reach.h).
template <class Rule>
bool mark_rule(const double *kern, int kern_nx, int kern_ny, int x_edge, int y_edge,
               double *adjusted, int direction) {
  if (no_taps(kern_nx, kern_ny)) return false;
  const index_t count = tap_count(kern_nx, kern_ny);
  for (index_t i = 0; i < count; ++i)
    if (adjusted[i] == 0.0) adjusted[i] = +0.0;
  Rule::map(decode_for<Rule>(x_edge, kern_nx), decode_for<Rule>(y_edge, kern_ny), direction,
            tap_reach{kern, adjusted});
  for (index_t i = 0; i < count; ++i)
    if (is_reached_zero(adjusted[i])) return true;
  return false;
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
  return rule_handler<repeat_rule>(kern, kern_nx, kern_ny, x_edge, y_edge, adjusted, direction);
}

int reflect1(const double *kern, int kern_nx, int kern_ny, int x_edge,
             int y_edge, double *adjusted, int direction) {
  return rule_handler<reflect1_rule>(kern, kern_nx, kern_ny, x_edge, y_edge, adjusted, direction);
}

int reflect2(const double *kern, int kern_nx, int kern_ny, int x_edge,
             int y_edge, double *adjusted, int direction) {
  return rule_handler<reflect2_rule>(kern, kern_nx, kern_ny, x_edge, y_edge, adjusted, direction);
}

int qreflect2(const double *kern, int kern_nx, int kern_ny, int x_edge,
              int y_edge, double *adjusted, int direction) {
  return rule_handler<qreflect2_rule>(kern, kern_nx, kern_ny, x_edge, y_edge, adjusted,
                                      direction);
}

int Extend(const double *kern, int kern_nx, int kern_ny, int x_edge,
           int y_edge, double *adjusted, int direction) {
  return rule_handler<extend_rule>(kern, kern_nx, kern_ny, x_edge, y_edge, adjusted, direction);
}

int ereflect(const double *kern, int kern_nx, int kern_ny, int x_edge,
             int y_edge, double *adjusted, int direction) {
  if (no_taps(kern_nx, kern_ny)) return 0;
  sum_rule<ereflect_rule>(kern, kern_nx, kern_ny, x_edge, y_edge, adjusted, direction);
  const axis_code ax = decode_for<ereflect_rule>(x_edge, kern_nx);
  const axis_code ay = decode_for<ereflect_rule>(y_edge, kern_ny);
  const index_t count = tap_count(kern_nx, kern_ny);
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

namespace mexconv {

reach_marker reach_marker_of(edge_handler handler) {
  if (handler == repeat) return mark_rule<repeat_rule>;
  if (handler == reflect1) return mark_rule<reflect1_rule>;
  if (handler == reflect2) return mark_rule<reflect2_rule>;
  if (handler == qreflect2) return mark_rule<qreflect2_rule>;
  if (handler == Extend) return mark_rule<extend_rule>;
  if (handler == ereflect) return mark_rule<ereflect_rule>;
  return nullptr;
}

} // namespace mexconv
