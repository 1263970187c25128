// The plain window loops, in one place: the dot product of one window with
// a kernel (one reduce output), four of them side by side, and the scatter
// of one sample times a kernel into a window (one expand contribution).
// The clamped walk's edge windows, the circular variants' wrapping windows
// and the scalar definitions of the interior blocks all run these, so the
// order of every sum is written once:
//   reduce  sum = +0.0, then sum = sum + in * tap for the taps in row-major
//           order
//   expand  out = out + v * tap, taps in row-major order
//
// A window is given by its rows and its columns.  Its rows: a callable that
// gives the address of the array row under kernel row r (row(w, r) for the
// four-window loops).  Its columns: tap c of a row falls on column
// first + c, which goes back to 0 at the period when the window wraps.
//
// Every loop leaves out the products with zero taps (interior.h) when
// SkipZeros is true, and tests nothing per tap when it is false: the caller
// asks once per kernel (per adjusted kernel at an edge) whether it has any,
// so kernels without zero taps run the loops as they were before the rule
// (zero_skip_for and with_zero_skip below).
//
// Internal to the library (C++ only); not part of the public interface.
#pragma once

#include "edge_reach.h"
#include "interior.h"

#include <cstddef>
#include <type_traits>

namespace mexconv {


struct window_columns {
  index_t first;  // column of tap 0 (below the period when it wraps)
  index_t period; // the array's extent along a row (wrapping only)
  bool wraps;
};

// Whether a loop over these taps must leave out zero-tap products.
inline bool zero_skip_for(const double *taps, int kern_nx, int kern_ny) {
  return has_zero_tap(taps, static_cast<std::ptrdiff_t>(kern_nx) * kern_ny);
}

// loop(std::bool_constant<skip>{}): one loop instantiated for both forms,
// the form chosen once by the run-time answer `skip`.
template <class Loop> inline decltype(auto) with_zero_skip(bool skip, Loop &&loop) {
  if (skip) return loop(std::true_type{});
  return loop(std::false_type{});
}

// Whether a loop of the given form adds the product with this tap.
template <bool SkipZeros> inline bool adds_tap(double tap) {
  return !SkipZeros || !is_zero_tap(tap);
}

// The columns of a window that starts at its row pointer and never wraps.
constexpr window_columns plain_columns{0, 0, false};

// Row r of a window inside a plain array: base + r * stride.
template <class T> struct strided_rows {
  T *base;
  index_t stride;
  T *operator()(index_t r) const { return base + r * stride; }
};

// One reduce output: the window's samples times the taps.
template <bool SkipZeros, class Rows>
inline double window_dot(const Rows &rows, const window_columns &cols, const double *taps,
                         int kern_nx, int kern_ny) {
  double sum = 0.0;
  for (index_t r = 0; r < kern_ny; ++r) {
    const auto *row = rows(r);
    if (cols.wraps) {
      // One remainder per window (in cols.first), then a step that wraps at
      // the period: a division per tap would cost many times the tap.
      index_t column = cols.first;
      for (index_t c = 0; c < kern_nx; ++c, ++taps) {
        if (adds_tap<SkipZeros>(*taps)) sum = add_in_order(sum, mul_in_order(sample_value(row[column]), *taps));
        if (++column == cols.period) column = 0;
      }
    } else {
      const auto *window = row + cols.first;
      for (index_t c = 0; c < kern_nx; ++c, ++taps)
        if (adds_tap<SkipZeros>(*taps)) sum = add_in_order(sum, mul_in_order(sample_value(window[c]), *taps));
    }
  }
  return sum;
}

// window_dot for four windows into *dst[0..3], each stored in dst's class:
// four independent sums in flight instead of one chain of dependent adds,
// each in window_dot's order.  Window w's tap c of kernel row r is rows(w, r)[first[w] + c],
// wrapping at `period` when Wraps.  A window that does not wrap never
// reaches the period within its row, so one column step serves both kinds.
template <bool Wraps, bool SkipZeros, class Rows, class Out>
inline void window_dots4(const Rows &rows, const index_t *first, index_t period,
                         const double *taps, int kern_nx, int kern_ny, Out *const *dst) {
  double sum[4] = {0.0, 0.0, 0.0, 0.0};
  for (index_t r = 0; r < kern_ny; ++r) {
    const decltype(rows(0, r)) row[4] = {rows(0, r), rows(1, r), rows(2, r), rows(3, r)};
    index_t column[4] = {first[0], first[1], first[2], first[3]};
    for (index_t c = 0; c < kern_nx; ++c, ++taps) {
      const bool adds = adds_tap<SkipZeros>(*taps);
      for (int w = 0; w < 4; ++w) {
        if (adds) sum[w] = add_in_order(sum[w], mul_in_order(sample_value(row[w][column[w]]), *taps));
        ++column[w];
        if constexpr (Wraps)
          if (column[w] == period) column[w] = 0;
      }
    }
  }
  for (int w = 0; w < 4; ++w) store_sample(dst[w], sum[w]);
}

// `count` windows of one column of a plain array, `window_step` apart, into
// out[0], out[out_step], ...: four at a time, the rest one by one.
template <bool SkipZeros, class In, class Out>
inline void window_dots_in_column(const In *window, index_t window_step,
                                  index_t row_stride, const double *taps, int kern_nx,
                                  int kern_ny, index_t count, Out *out,
                                  index_t out_step) {
  index_t n = 0;
  for (; n + 4 <= count; n += 4, window += 4 * window_step, out += 4 * out_step) {
    auto rows = [&](int w, index_t r) { return window + w * window_step + r * row_stride; };
    const index_t first[4] = {0, 0, 0, 0};
    Out *const dst[4] = {out, out + out_step, out + 2 * out_step, out + 3 * out_step};
    window_dots4<false, SkipZeros>(rows, first, 0, taps, kern_nx, kern_ny, dst);
  }
  for (; n < count; ++n, window += window_step, out += out_step)
    store_sample(out, window_dot<SkipZeros>(strided_rows<const In>{window, row_stride},
                                            plain_columns, taps, kern_nx, kern_ny));
}

// One expand contribution on the taps c_lo <= c < c_hi of each kernel row
// of a window that does not wrap (the others are left out).
template <bool SkipZeros, class Rows>
inline void window_add_columns(const Rows &rows, index_t first, double v,
                               const double *taps, int kern_nx, int kern_ny, index_t c_lo,
                               index_t c_hi) {
  for (index_t r = 0; r < kern_ny; ++r, taps += kern_nx) {
    double *window = rows(r) + first;
    for (index_t c = c_lo; c < c_hi; ++c)
      if (adds_tap<SkipZeros>(taps[c])) window[c] = add_in_order(window[c], mul_in_order(v, taps[c]));
  }
}

// One expand contribution: v times every tap, added into the window.
template <bool SkipZeros, class Rows>
inline void window_add(const Rows &rows, const window_columns &cols, double v,
                       const double *taps, int kern_nx, int kern_ny) {
  if (!cols.wraps)
    return window_add_columns<SkipZeros>(rows, cols.first, v, taps, kern_nx, kern_ny, 0, kern_nx);
  for (index_t r = 0; r < kern_ny; ++r) {
    double *row = rows(r);
    index_t column = cols.first; // as in window_dot
    for (index_t c = 0; c < kern_nx; ++c, ++taps) {
      double &sample = row[column];
      if (adds_tap<SkipZeros>(*taps)) sample = add_in_order(sample, mul_in_order(v, *taps));
      if (++column == cols.period) column = 0;
    }
  }
}

// The reached zero taps of an edge kernel (edge_reach.h), after its block's
// sums: reduce outputs out[n * out_step] of windows window_step apart
// (rows row_stride apart) become NaN where a non-finite sample lies under
// such a tap.  Taps outer, so that each tap is tested once per block.
template <class In, class Out>
inline void poison_dots(const In *window, index_t window_step, index_t row_stride,
                        const double *taps, int kern_nx, int kern_ny, index_t count,
                        Out *out, index_t out_step) {
  for (index_t r = 0; r < kern_ny; ++r)
    for (index_t c = 0; c < kern_nx; ++c) {
      if (!is_reached_zero(taps[r * kern_nx + c])) continue;
      const In *sample = window + r * row_stride + c;
      for (index_t n = 0; n < count; ++n) {
        double result = out[n * out_step];
        poison(result, sample_value(sample[n * window_step]));
        store_sample(out + n * out_step, result);
      }
    }
}

// The same for expand contributions: the samples values[n * value_step]
// (n < count) were added into windows window_step apart; a non-finite one
// makes NaN the samples of its window under reached zero taps.
template <class In>
inline void poison_adds(double *window, index_t window_step, index_t row_stride,
                        const In *values, index_t value_step, index_t count,
                        const double *taps, int kern_nx, int kern_ny) {
  for (index_t n = 0; n < count; ++n) {
    const double v = sample_value(values[n * value_step]);
    if (__builtin_isfinite(v)) continue;
    double *w = window + n * window_step;
    for (index_t r = 0; r < kern_ny; ++r)
      for (index_t c = 0; c < kern_nx; ++c)
        if (is_reached_zero(taps[r * kern_nx + c])) poison(w[r * row_stride + c], v);
  }
}

} // namespace mexconv
