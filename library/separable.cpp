// The separable operations: internal_sep_reduce, internal_sep_expand and
// their circular forms, each as two one-dimensional passes (convolve.h,
// SEPARABLE KERNELS).
//
// The passes run row by row.  A reduce keeps the x pass of the input rows
// its current grid row reads in a ring of kern_ny rows (each row of t
// computed once, when a grid row first needs it), then sums them along y
// into the grid row.  An expand makes one row of t at a time, out row by
// out row, and adds it along x into that row at once.  The circular pair
// keeps t for every row of the array.  The long runs of each pass (the
// interior positions of a row, whole rows of t) go to the interior runner
// as row blocks (interior.h), which holds the vector kernels; the edge
// positions run the plain loops below.
//
// Nothing here allocates: the caller's work holds the per-axis kernels and
// t.  Index arithmetic is 64-bit throughout.  Like the rest of the library
// this file uses nothing of the C++ run time and of libc only printf
// (through the argument checks and the handler lookup).
#include "convolve.h"
#include "call_limits.h"
#include "grid.h"
#include "handler_calls.h"
#include "interior_runner.h"
#include "window_loops.h"

#include <cstddef>
#include <cstdint>

namespace mexconv {
namespace {


// One axis of a non-circular call: its bands, and in work one adjusted
// kernel per edge position and one for the interior (slots in position
// order: the low band, the interior, the high band).
struct sep_axis {
  clamped_axis bands;
  double *kernels;
  int n;
  bool interior_zeros = false; // the interior kernel has a zero tap
  bool reaches = false; // an edge kernel has a reached zero tap (edge_reach.h)

  static index_t slots(const clamped_axis &a) { return a.low_end + 1 + (a.count - a.high_begin); }
  index_t slot(index_t i) const {
    if (i < bands.low_end) return i;
    if (i < bands.high_begin) return bands.low_end;
    return bands.low_end + 1 + (i - bands.high_begin);
  }
  const double *kernel(index_t i) const { return kernels + slot(i) * n; }
  // Where the kernel of position i is laid.
  index_t laid(index_t i) const {
    if (i < bands.low_end) return 0;
    if (i < bands.high_begin) return bands.origin(i);
    return bands.high_limit;
  }
  index_t interior_count() const { return bands.high_begin - bands.low_end; }
  bool is_edge(index_t i) const { return i < bands.low_end || i >= bands.high_begin; }
  // visit(i) for the positions of both edge bands, in increasing order.
  template <class Visit> void edge_positions(Visit &&visit) const {
    for (index_t i = 0; i < bands.low_end; ++i) visit(i);
    for (index_t i = bands.high_begin; i < bands.count; ++i) visit(i);
  }
};

// The one-dimensional kernels of an axis from the handler: kern as a
// one-row kernel with codes (code, 0) along x, as a one-column kernel with
// codes (0, code) along y.
sep_axis make_axis(const clamped_axis &a, double *kernels, edge_handler handler,
                   const double *kern, int n, bool along_x, int direction) {
  sep_axis s{a, kernels, n};
  const reach_marker marker = reach_marker_of(handler);
  auto adjust = [&](index_t slot, int code) {
    double *dst = kernels + slot * n;
    const int nx = along_x ? n : 1, ny = along_x ? 1 : n;
    const int x_edge = along_x ? code : 0, y_edge = along_x ? 0 : code;
    (void)handler(kern, nx, ny, x_edge, y_edge, dst, direction);
    if (code != 0 && marker != nullptr && marker(kern, nx, ny, x_edge, y_edge, dst, direction))
      s.reaches = true;
  };
  for (index_t i = 0; i < a.low_end; ++i) adjust(i, a.low_code(i));
  adjust(a.low_end, 0);
  s.interior_zeros = has_zero_tap(kernels + a.low_end * n, n);
  for (index_t i = a.high_begin; i < a.count; ++i) adjust(s.slot(i), a.high_code(i));
  return s;
}

// The multiply-adds of a separable call, for the small rule: both passes
// over every grid point.
double sep_call_taps(index_t grid_nx, index_t grid_ny, int kern_nx, int kern_ny) {
  return (double)grid_nx * (double)grid_ny * ((double)kern_nx + kern_ny);
}

// One sum of the x pass of a window that does not wrap.
double dot(const double *window, const double *kern, int n) {
  double sum = 0.0;
  for (int c = 0; c < n; ++c)
    if (kern[c] != 0.0) sum = sum + window[c] * kern[c];
  return sum;
}

// One sum of the x pass of a window that wraps: tap c on (start + c) mod
// period, start already below the period.
double wrapped_dot(const double *row, index_t start, index_t period, const double *kern, int n) {
  double sum = 0.0;
  index_t column = start;
  for (int c = 0; c < n; ++c) {
    if (kern[c] != 0.0) sum = sum + row[column] * kern[c];
    if (++column == period) column = 0;
  }
  return sum;
}

// v times a kernel added into a window that does not wrap.
void add_scaled(double *window, double v, const double *kern, int n) {
  for (int c = 0; c < n; ++c)
    if (kern[c] != 0.0) window[c] = window[c] + v * kern[c];
}

void add_scaled_wrapped(double *row, index_t start, index_t period, double v, const double *kern,
                        int n) {
  index_t column = start;
  for (int c = 0; c < n; ++c) {
    if (kern[c] != 0.0) row[column] = row[column] + v * kern[c];
    if (++column == period) column = 0;
  }
}

index_t floor_mod(index_t v, index_t n) {
  const index_t r = v % n;
  return r < 0 ? r + n : r;
}

// A weighted sum of rows into out, fed one row at a time and handed to
// the runner in lists of up to list_rows (the order of the terms is kept:
// each later list adds onto what the earlier ones left in out).
class row_sum {
public:
  static constexpr int list_rows = 32; // at most weighted_rows_max_n

  row_sum(interior_runner &run, double *out, index_t count, bool accumulate, bool is_output)
      : run_(run), out_(out), count_(count), written_(accumulate), is_output_(is_output) {}

  void add(const double *row, double weight) {
    rows_[n_] = row;
    weights_[n_] = weight;
    zeros_ = zeros_ || is_zero_tap(weight);
    any_ = true;
    if (++n_ == list_rows) flush();
  }
  // Whether any row was added.
  bool any() const { return any_; }
  // Hands over what is left; with no rows at all, out becomes +0.0 (or
  // stays as it is when it was to be added into).
  void finish() {
    if (n_ > 0 || !written_) flush();
  }

private:
  void flush() {
    run_.weighted_rows({.rows = rows_,
                        .weights = weights_,
                        .n = n_,
                        .count = static_cast<int>(count_),
                        .out = out_,
                        .accumulate = written_,
                        .zero_taps = zeros_},
                       is_output_);
    written_ = true;
    zeros_ = false;
    n_ = 0;
  }

  interior_runner &run_;
  double *out_;
  index_t count_;
  bool written_, is_output_;
  bool any_ = false;
  bool zeros_ = false; // a weight of the list is zero
  int n_ = 0;
  const double *rows_[list_rows];
  double weights_[list_rows];
};

// --- non-circular

// How many input rows ahead of its x pass a reduce fetches (row_dots_block::
// ahead): at 2048 x 2048 two rows ahead took a quarter off a 5-tap pass.
constexpr index_t rows_ahead = 2;

// The x pass of one input row into t (one value per grid column), fetching
// the samples of the row `ahead` (or null) as it goes.
void x_dots(const sep_axis &ax, const double *row, index_t row_n, double *t,
            interior_runner &run, const double *ahead = nullptr) {
  const clamped_axis &b = ax.bands;
  for (index_t i = 0; i < b.low_end; ++i) t[i] = dot(row, ax.kernel(i), ax.n);
  if (ax.interior_count() > 0)
    run.row_dots({row, static_cast<int>(row_n), static_cast<int>(b.origin(b.low_end)),
                  static_cast<int>(b.step), static_cast<int>(ax.interior_count()),
                  ax.kernel(b.low_end), ax.n, t + b.low_end, ahead, ax.interior_zeros});
  for (index_t i = b.high_begin; i < b.count; ++i)
    t[i] = dot(row + b.high_limit, ax.kernel(i), ax.n);
  if (ax.reaches)
    ax.edge_positions([&](index_t i) {
      poison_dots(row + ax.laid(i), 0, 0, ax.kernel(i), ax.n, 1, 1, t + i, 0);
    });
}

// The x pass of an expand: one row of t added into one out row, the grid
// columns in increasing order.  Writing (the writing expand), the edge
// windows' samples are set to +0.0 first and the interior run starts its
// sums from +0.0 past the low band's windows, which no earlier product
// reaches.
void x_adds(const sep_axis &ax, const double *t, double *out_row, interior_runner &run,
            bool writes = false) {
  const clamped_axis &b = ax.bands;
  if (writes) {
    if (b.low_end > 0)
      for (index_t c = 0; c < ax.n; ++c) out_row[c] = 0.0;
    if (b.high_begin < b.count)
      for (index_t c = 0; c < ax.n; ++c) out_row[b.high_limit + c] = 0.0;
  }
  for (index_t i = 0; i < b.low_end; ++i) add_scaled(out_row, t[i], ax.kernel(i), ax.n);
  if (ax.interior_count() > 0)
    run.row_adds({t + b.low_end, static_cast<int>(b.origin(b.low_end)), static_cast<int>(b.step),
                  static_cast<int>(ax.interior_count()), ax.kernel(b.low_end), ax.n, out_row,
                  writes ? (b.low_end > 0 ? ax.n : 0) : INT_MAX, ax.interior_zeros});
  for (index_t i = b.high_begin; i < b.count; ++i)
    add_scaled(out_row + b.high_limit, t[i], ax.kernel(i), ax.n);
}

// Rows of t in the ring of a reduce: kern_ny, or room for sum_outputs
// consecutive interior grid rows, which then go to the y pass together
// (each ring row loaded once for all of them), where their windows
// overlap and the list of rows stays short.
index_t multi_rows(int kern_ny, int dy) { return kern_ny + index_t{sum_outputs - 1} * dy; }
bool sums_rows_together(int kern_ny, int dy) {
  return dy <= kern_ny && multi_rows(kern_ny, dy) <= weighted_rows_max_n;
}
index_t ring_rows(int kern_ny, int dy) {
  return sums_rows_together(kern_ny, dy) ? multi_rows(kern_ny, dy) : kern_ny;
}

// The rows of t start at the same place in a cache line as the rows they
// are summed into where the y pass streams them (from the first whole
// line of each), else at a line: a vector load of t that straddles two
// lines costs both, and the y pass of a large reduce waited on such loads.
// So t starts up to a line into its part of work, and each row of the
// ring takes whole lines.
index_t t_stride(index_t grid_nx) {
  return (grid_nx + cache_line_doubles - 1) / cache_line_doubles * cache_line_doubles;
}

double *placed_like(double *p, const double *like) {
  constexpr std::uintptr_t line = cache_line_doubles * sizeof(double);
  const std::uintptr_t want = like == nullptr ? 0 : reinterpret_cast<std::uintptr_t>(like) % line;
  const std::uintptr_t shift = (want + line - reinterpret_cast<std::uintptr_t>(p) % line) % line;
  return p + shift / sizeof(double); // below cache_line_doubles
}

struct sep_layout {
  sep_axis x, y;
  double *t; // the ring of a reduce, the row of an expand
  index_t t_stride;
};

sep_layout lay_out(const clamped_axis &xs, const clamped_axis &ys, double *work,
                   edge_handler handler, const double *kern_x, int kern_nx, const double *kern_y,
                   int kern_ny, int direction, const double *t_like) {
  double *y_kernels = work + sep_axis::slots(xs) * kern_nx;
  double *t = placed_like(y_kernels + sep_axis::slots(ys) * kern_ny, t_like);
  return {make_axis(xs, work, handler, kern_x, kern_nx, true, direction),
          make_axis(ys, y_kernels, handler, kern_y, kern_ny, false, direction), t,
          t_stride(xs.count)};
}

void sep_reduce_with(edge_handler handler, const double *in, int in_nx, int in_ny,
                     const double *kern_x, int kern_nx, const double *kern_y, int kern_ny, int x0,
                     int dx, int x1, int y0, int dy, int y1, double *out, double *work) {
  const clamped_axis xs = clamped_axis_of(x0, dx, x1, kern_nx, in_nx);
  const clamped_axis ys = clamped_axis_of(y0, dy, y1, kern_ny, in_ny);
  if (xs.count == 0 || ys.count == 0) return;
  const sep_layout l =
      lay_out(xs, ys, work, handler, kern_x, kern_nx, kern_y, kern_ny, EDGE_REDUCE,
              streams_output(static_cast<std::size_t>(xs.count * ys.count)) ? out : nullptr);
  const index_t grid_nx = xs.count;
  interior_runner run(sep_call_taps(grid_nx, ys.count, kern_nx, kern_ny),
                      static_cast<std::size_t>(grid_nx * ys.count));
  // Row y of t is ring row y mod ring: the rows one y pass reads are
  // consecutive and no more than the ring holds, and the windows of later
  // grid rows never start above.
  const index_t ring = ring_rows(kern_ny, dy);
  const bool together = sums_rows_together(kern_ny, dy);
  auto ring_row = [&](index_t y) { return l.t + (y % ring) * l.t_stride; };
  index_t rows_done = 0; // the rows of t below this one have been computed
  auto rows_up_to = [&](index_t first, index_t end) {
    for (index_t y = first > rows_done ? first : rows_done; y < end; ++y)
      x_dots(l.x, in + y * in_nx, in_nx, ring_row(y), run,
             y + rows_ahead < in_ny ? in + (y + rows_ahead) * in_nx : nullptr);
    if (end > rows_done) rows_done = end;
  };
  for (index_t j = 0; j < ys.count; ++j) {
    const index_t ay = l.y.laid(j);
    if (together && j >= ys.low_end && j + sum_outputs <= ys.high_begin) {
      // sum_outputs interior grid rows, one kernel, windows dy apart.
      const index_t rows = multi_rows(kern_ny, dy);
      rows_up_to(ay, ay + rows);
      const double *list[weighted_rows_max_n];
      for (index_t s = 0; s < rows; ++s) list[s] = ring_row(ay + s);
      run.weighted_rows({list, l.y.kernel(j), kern_ny, static_cast<int>(grid_nx),
                         out + j * grid_nx, false, sum_outputs, dy,
                         static_cast<int>(grid_nx), false, l.y.interior_zeros},
                        true);
      j += sum_outputs - 1;
      continue;
    }
    rows_up_to(ay, ay + kern_ny);
    const double *ky = l.y.kernel(j);
    row_sum sum(run, out + j * grid_nx, grid_nx, false, true);
    for (index_t r = 0; r < kern_ny; ++r)
      if (ky[r] != 0.0) sum.add(ring_row(ay + r), ky[r]);
    sum.finish();
    if (l.y.reaches && l.y.is_edge(j))
      for (index_t r = 0; r < kern_ny; ++r)
        if (is_reached_zero(ky[r]))
          for (index_t i = 0; i < grid_nx; ++i) poison(out[j * grid_nx + i], ring_row(ay + r)[i]);
  }
}

// A row of the footprint that no product reaches is set to +0.0 in the
// writing expands: the whole row where the windows cover it, else each
// window's samples.
void clear_row(const sep_axis &ax, int out_nx, bool covers, double *out_row) {
  if (covers) {
    for (index_t x = 0; x < out_nx; ++x) out_row[x] = 0.0;
    return;
  }
  for (index_t i = 0; i < ax.bands.count; ++i)
    for (index_t c = 0; c < ax.n; ++c) out_row[ax.laid(i) + c] = 0.0;
}

// The expand's fix-ups for reached zero taps (edge_reach.h).  A grid row j
// that reaches out row y only through such a tap of its y kernel adds no
// product there; its non-finite samples still reach the row: through t
// where the row has products (reached_y), else straight into the samples
// of out under their x kernels' taps (spread_into).  After the x pass, a
// non-finite t reaches the samples under the reached taps of the edge
// x kernels (reached_x).
void reached_y(const double *values, index_t count, double *t) {
  for (index_t i = 0; i < count; ++i) poison(t[i], values[i]);
}

void spread_into(const sep_axis &ax, const double *values, double *out_row) {
  for (index_t i = 0; i < ax.bands.count; ++i) {
    const double v = values[i];
    if (__builtin_isfinite(v)) continue;
    const double *k = ax.kernel(i);
    const bool edge = ax.reaches && ax.is_edge(i);
    for (index_t c = 0; c < ax.n; ++c)
      if (k[c] != 0.0 || (edge && is_reached_zero(k[c]))) poison(out_row[ax.laid(i) + c], v);
  }
}

void reached_x(const sep_axis &ax, const double *t, double *out_row) {
  ax.edge_positions([&](index_t i) {
    poison_adds(out_row + ax.laid(i), 0, 0, t + i, 0, 1, ax.kernel(i), ax.n, 1);
  });
}

void sep_expand_with(edge_handler handler, const double *in, const double *kern_x, int kern_nx,
                     const double *kern_y, int kern_ny, int x0, int dx, int x1, int y0, int dy,
                     int y1, double *out, int out_nx, int out_ny, double *work, bool writes) {
  const clamped_axis xs = clamped_axis_of(x0, dx, x1, kern_nx, out_nx);
  const clamped_axis ys = clamped_axis_of(y0, dy, y1, kern_ny, out_ny);
  if (xs.count == 0 || ys.count == 0) return;
  const sep_layout l =
      lay_out(xs, ys, work, handler, kern_x, kern_nx, kern_y, kern_ny, EDGE_EXPAND, nullptr);
  const index_t grid_nx = xs.count, grid_ny = ys.count;
  interior_runner run(sep_call_taps(grid_nx, grid_ny, kern_nx, kern_ny));
  const bool covers_rows = windows_cover(xs, kern_nx, out_nx);
  index_t first = 0; // the first grid row whose window may still cover y
  for (index_t y = l.y.laid(0); y < l.y.laid(grid_ny - 1) + kern_ny; ++y) {
    while (first < grid_ny && l.y.laid(first) + kern_ny <= y) ++first;
    row_sum sum(run, l.t, grid_nx, false, false);
    for (index_t j = first; j < grid_ny && l.y.laid(j) <= y; ++j) {
      const double w = l.y.kernel(j)[y - l.y.laid(j)];
      if (w != 0.0) sum.add(in + j * grid_nx, w);
    }
    // The grid rows that reach row y through a reached zero tap.
    auto reached_rows = [&](auto visit) {
      if (l.y.reaches)
        for (index_t j = first; j < grid_ny && l.y.laid(j) <= y; ++j)
          if (l.y.is_edge(j) && is_reached_zero(l.y.kernel(j)[y - l.y.laid(j)]))
            visit(in + j * grid_nx);
    };
    double *out_row = out + y * out_nx;
    if (!sum.any()) { // no product reaches this row
      if (writes && first < grid_ny && l.y.laid(first) <= y)
        clear_row(l.x, out_nx, covers_rows, out_row);
      reached_rows([&](const double *values) { spread_into(l.x, values, out_row); });
      continue;
    }
    sum.finish();
    reached_rows([&](const double *values) { reached_y(values, grid_nx, l.t); });
    x_adds(l.x, l.t, out_row, run, writes);
    if (l.x.reaches) reached_x(l.x, l.t, out_row);
  }
}

// --- circular

// The windows of one axis, each origin brought below the period for the
// windows that wrap.
struct wrap_axis {
  periodic_axis bands;
  index_t start(index_t i) const { return floor_mod(bands.origin(i), bands.period); }
  index_t interior_count() const { return bands.high_begin - bands.low_end; }
};

// The x pass of one row of a circular reduce; zeros: whether kern has a
// zero tap.
void wrap_x_dots(const wrap_axis &ax, const double *row, const double *kern, int n, bool zeros,
                 double *t, interior_runner &run) {
  const periodic_axis &b = ax.bands;
  for (index_t i = 0; i < b.low_end; ++i) t[i] = wrapped_dot(row, ax.start(i), b.period, kern, n);
  if (ax.interior_count() > 0)
    run.row_dots({row, static_cast<int>(b.period), static_cast<int>(b.origin(b.low_end)),
                  static_cast<int>(b.step), static_cast<int>(ax.interior_count()), kern, n,
                  t + b.low_end, nullptr, zeros});
  for (index_t i = b.high_begin; i < b.count; ++i)
    t[i] = wrapped_dot(row, ax.start(i), b.period, kern, n);
}

// As clear_row, for a row of the circular writing expand.
void clear_wrapped_row(const wrap_axis &ax, int n, bool covers, double *out_row) {
  const index_t period = ax.bands.period;
  if (covers) {
    for (index_t x = 0; x < period; ++x) out_row[x] = 0.0;
    return;
  }
  const index_t taps = n < period ? n : period;
  for (index_t i = 0; i < ax.bands.count; ++i) {
    index_t column = ax.start(i);
    for (index_t c = 0; c < taps; ++c) {
      out_row[column] = 0.0;
      if (++column == period) column = 0;
    }
  }
}

void wrap_x_adds(const wrap_axis &ax, const double *t, const double *kern, int n, bool zeros,
                 double *out_row, interior_runner &run) {
  const periodic_axis &b = ax.bands;
  for (index_t i = 0; i < b.low_end; ++i)
    add_scaled_wrapped(out_row, ax.start(i), b.period, t[i], kern, n);
  if (ax.interior_count() > 0)
    run.row_adds({t + b.low_end, static_cast<int>(b.origin(b.low_end)), static_cast<int>(b.step),
                  static_cast<int>(ax.interior_count()), kern, n, out_row, INT_MAX, zeros});
  for (index_t i = b.high_begin; i < b.count; ++i)
    add_scaled_wrapped(out_row, ax.start(i), b.period, t[i], kern, n);
}

} // namespace
} // namespace mexconv

using mexconv::index_t;

extern "C" long long internal_sep_work_size(int large_nx, int large_ny, int kern_nx, int kern_ny,
                                            int x0, int dx, int x1, int y0, int dy, int y1) {
  if (dx < 1 || dy < 1 || large_nx < 1 || large_ny < 1 || kern_nx < 1 || kern_ny < 1) return -1;
  const mexconv::clamped_axis xs = mexconv::clamped_axis_of(x0, dx, x1, kern_nx, large_nx);
  const mexconv::clamped_axis ys = mexconv::clamped_axis_of(y0, dy, y1, kern_ny, large_ny);
  if (xs.count == 0 || ys.count == 0) return 0;
  return mexconv::sep_axis::slots(xs) * kern_nx + mexconv::sep_axis::slots(ys) * kern_ny +
         (mexconv::cache_line_doubles - 1) +
         mexconv::ring_rows(kern_ny, dy) * mexconv::t_stride(xs.count);
}

extern "C" long long internal_sep_wrap_work_size(int large_nx, int large_ny, int kern_nx,
                                                 int kern_ny, int x0, int dx, int x1, int y0,
                                                 int dy, int y1) {
  if (dx < 1 || dy < 1 || large_nx < 1 || large_ny < 1 || kern_nx < 1 || kern_ny < 1) return -1;
  const index_t grid_nx = mexconv::positions_below(x0, dx, x1);
  const index_t grid_ny = mexconv::positions_below(y0, dy, y1);
  if (grid_nx == 0 || grid_ny == 0) return 0;
  return index_t{large_ny} * grid_nx + large_ny;
}

namespace {

bool sep_reduce_is_valid(int in_nx, int in_ny, int kern_nx, int kern_ny, int x0, int dx, int x1,
                         int y0, int dy, int y1) {
  return mexconv::edge_call_is_valid({"internal_sep_reduce", "in_nx", "in_ny", in_nx, in_ny,
                                      kern_nx, kern_ny, x0, dx, x1, y0, dy, y1});
}

bool sep_expand_is_valid(bool writes, int kern_nx, int kern_ny, int x0, int dx, int x1, int y0,
                         int dy, int y1, int out_nx, int out_ny) {
  return mexconv::edge_call_is_valid({writes ? "internal_sep_expand_write" : "internal_sep_expand",
                                      "out_nx", "out_ny", out_nx, out_ny, kern_nx, kern_ny, x0,
                                      dx, x1, y0, dy, y1});
}

} // namespace

int mexconv::sep_reduce_by(edge_handler handler, const double *in, int in_nx, int in_ny,
                           const double *kern_x, int kern_nx, const double *kern_y, int kern_ny,
                           int x0, int dx, int x1, int y0, int dy, int y1, double *out,
                           double *work) {
  if (!sep_reduce_is_valid(in_nx, in_ny, kern_nx, kern_ny, x0, dx, x1, y0, dy, y1)) return -1;
  sep_reduce_with(handler, in, in_nx, in_ny, kern_x, kern_nx, kern_y, kern_ny, x0, dx, x1, y0, dy,
                  y1, out, work);
  return 0;
}

int mexconv::sep_expand_by(edge_handler handler, bool writes, const double *in,
                           const double *kern_x, int kern_nx, const double *kern_y, int kern_ny,
                           int x0, int dx, int x1, int y0, int dy, int y1, double *out,
                           int out_nx, int out_ny, double *work) {
  if (!sep_expand_is_valid(writes, kern_nx, kern_ny, x0, dx, x1, y0, dy, y1, out_nx, out_ny))
    return -1;
  sep_expand_with(handler, in, kern_x, kern_nx, kern_y, kern_ny, x0, dx, x1, y0, dy, y1, out,
                  out_nx, out_ny, work, writes);
  return 0;
}

// The named entry points: checked, looked up, then run (as internal_reduce).
extern "C" int internal_sep_reduce(const double *in, int in_nx, int in_ny, const double *kern_x,
                                   int kern_nx, const double *kern_y, int kern_ny, int x0, int dx,
                                   int x1, int y0, int dy, int y1, double *out,
                                   const char *edge_name, double *work) {
  if (!sep_reduce_is_valid(in_nx, in_ny, kern_nx, kern_ny, x0, dx, x1, y0, dy, y1)) return -1;
  const edge_handler handler = edge_function(edge_name);
  if (handler == nullptr) return -1;
  mexconv::sep_reduce_with(handler, in, in_nx, in_ny, kern_x, kern_nx, kern_y, kern_ny, x0, dx,
                           x1, y0, dy, y1, out, work);
  return 0;
}

namespace {

// Both separable expands: checked, looked up, then run adding or writing.
int sep_expand_call(bool writes, const double *in, const double *kern_x, int kern_nx,
                    const double *kern_y, int kern_ny, int x0, int dx, int x1, int y0, int dy,
                    int y1, double *out, int out_nx, int out_ny, const char *edge_name,
                    double *work) {
  if (!sep_expand_is_valid(writes, kern_nx, kern_ny, x0, dx, x1, y0, dy, y1, out_nx, out_ny))
    return -1;
  const edge_handler handler = edge_function(edge_name);
  if (handler == nullptr) return -1;
  mexconv::sep_expand_with(handler, in, kern_x, kern_nx, kern_y, kern_ny, x0, dx, x1, y0, dy, y1,
                           out, out_nx, out_ny, work, writes);
  return 0;
}

} // namespace

extern "C" int internal_sep_expand(const double *in, const double *kern_x, int kern_nx,
                                   const double *kern_y, int kern_ny, int x0, int dx, int x1,
                                   int y0, int dy, int y1, double *out, int out_nx, int out_ny,
                                   const char *edge_name, double *work) {
  return sep_expand_call(false, in, kern_x, kern_nx, kern_y, kern_ny, x0, dx, x1, y0, dy, y1,
                         out, out_nx, out_ny, edge_name, work);
}

extern "C" int internal_sep_expand_write(const double *in, const double *kern_x, int kern_nx,
                                         const double *kern_y, int kern_ny, int x0, int dx,
                                         int x1, int y0, int dy, int y1, double *out, int out_nx,
                                         int out_ny, const char *edge_name, double *work) {
  return sep_expand_call(true, in, kern_x, kern_nx, kern_y, kern_ny, x0, dx, x1, y0, dy, y1, out,
                         out_nx, out_ny, edge_name, work);
}

extern "C" int internal_sep_wrap_reduce(const double *in, int in_nx, int in_ny,
                                        const double *kern_x, int kern_nx, const double *kern_y,
                                        int kern_ny, int x0, int dx, int x1, int y0, int dy,
                                        int y1, double *out, double *work) {
  using namespace mexconv;
  if (!sep_wrap_call_is_valid({"internal_sep_wrap_reduce", "in_nx", "in_ny", in_nx, in_ny,
                               kern_nx, kern_ny, x0, dx, x1, y0, dy, y1}))
    return -1;
  const wrap_axis xs{periodic_axis_of(x0, dx, x1, kern_nx, in_nx)};
  const periodic_axis ys = periodic_axis_of(y0, dy, y1, kern_ny, in_ny);
  if (xs.bands.count == 0 || ys.count == 0) return 0;
  const index_t grid_nx = xs.bands.count;
  double *t = work, *computed = work + index_t{in_ny} * grid_nx; // a mark per row of t
  for (index_t y = 0; y < in_ny; ++y) computed[y] = 0.0;
  interior_runner run(sep_call_taps(grid_nx, ys.count, kern_nx, kern_ny),
                      static_cast<std::size_t>(grid_nx * ys.count));
  const bool x_zeros = has_zero_tap(kern_x, kern_nx);
  for (index_t j = 0; j < ys.count; ++j) {
    row_sum sum(run, out + j * grid_nx, grid_nx, false, true);
    index_t y = floor_mod(ys.origin(j), in_ny);
    for (index_t r = 0; r < kern_ny; ++r) {
      if (kern_y[r] != 0.0) {
        double *t_row = t + y * grid_nx;
        if (computed[y] == 0.0) {
          wrap_x_dots(xs, in + y * in_nx, kern_x, kern_nx, x_zeros, t_row, run);
          computed[y] = 1.0;
        }
        sum.add(t_row, kern_y[r]);
      }
      if (++y == in_ny) y = 0;
    }
    sum.finish();
  }
  return 0;
}

namespace {

// Both circular separable expands.  The mark of a row of t: 0 no window
// covers the row, 1 a product reached it (its t is started), 2 (the writing
// form) a window covers it but every product was left out.
int sep_wrap_expand_call(const char *function, bool writes, const double *in,
                         const double *kern_x, int kern_nx, const double *kern_y, int kern_ny,
                         int x0, int dx, int x1, int y0, int dy, int y1, double *out, int out_nx,
                         int out_ny, double *work) {
  using namespace mexconv;
  if (!sep_wrap_call_is_valid({function, "out_nx", "out_ny", out_nx, out_ny, kern_nx, kern_ny,
                               x0, dx, x1, y0, dy, y1}))
    return -1;
  const wrap_axis xs{periodic_axis_of(x0, dx, x1, kern_nx, out_nx)};
  const periodic_axis ys = periodic_axis_of(y0, dy, y1, kern_ny, out_ny);
  if (xs.bands.count == 0 || ys.count == 0) return 0;
  const index_t grid_nx = xs.bands.count;
  double *t = work, *reached = work + index_t{out_ny} * grid_nx; // a mark per row of t
  for (index_t y = 0; y < out_ny; ++y) reached[y] = 0.0;
  interior_runner run(sep_call_taps(grid_nx, ys.count, kern_nx, kern_ny));
  // Pass 1: each grid row's samples times each y tap, added into the rows
  // of t they reach, grid rows and taps in increasing order.
  for (index_t j = 0; j < ys.count; ++j) {
    const double *in_row = in + j * grid_nx;
    index_t y = floor_mod(ys.origin(j), out_ny);
    for (index_t r = 0; r < kern_ny; ++r) {
      if (kern_y[r] != 0.0) {
        double *t_row = t + y * grid_nx;
        if (reached[y] != 1.0) {
          for (index_t i = 0; i < grid_nx; ++i) t_row[i] = 0.0;
          reached[y] = 1.0;
        }
        run.weighted_rows({.rows = &in_row,
                           .weights = &kern_y[r],
                           .n = 1,
                           .count = static_cast<int>(grid_nx),
                           .out = t_row,
                           .accumulate = true,
                           .zero_taps = false},
                          false);
      } else if (writes && reached[y] == 0.0) {
        reached[y] = 2.0;
      }
      if (++y == out_ny) y = 0;
    }
  }
  // Pass 2: each row of t that a product reached, added into its out row
  // (the writing form clears every row a window covers first).
  const bool covers_rows = windows_cover(xs.bands, kern_nx);
  const bool x_zeros = has_zero_tap(kern_x, kern_nx);
  for (index_t y = 0; y < out_ny; ++y) {
    if (writes && reached[y] != 0.0) clear_wrapped_row(xs, kern_nx, covers_rows, out + y * out_nx);
    if (reached[y] == 1.0)
      wrap_x_adds(xs, t + y * grid_nx, kern_x, kern_nx, x_zeros, out + y * out_nx, run);
  }
  return 0;
}

} // namespace

extern "C" int internal_sep_wrap_expand(const double *in, const double *kern_x, int kern_nx,
                                        const double *kern_y, int kern_ny, int x0, int dx, int x1,
                                        int y0, int dy, int y1, double *out, int out_nx,
                                        int out_ny, double *work) {
  return sep_wrap_expand_call("internal_sep_wrap_expand", false, in, kern_x, kern_nx, kern_y,
                              kern_ny, x0, dx, x1, y0, dy, y1, out, out_nx, out_ny, work);
}

extern "C" int internal_sep_wrap_expand_write(const double *in, const double *kern_x,
                                              int kern_nx, const double *kern_y, int kern_ny,
                                              int x0, int dx, int x1, int y0, int dy, int y1,
                                              double *out, int out_nx, int out_ny,
                                              double *work) {
  return sep_wrap_expand_call("internal_sep_wrap_expand_write", true, in, kern_x, kern_nx, kern_y,
                              kern_ny, x0, dx, x1, y0, dy, y1, out, out_nx, out_ny, work);
}
