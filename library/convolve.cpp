// internal_reduce and internal_expand: the grid walk with edge handlers.
//
// Both operations walk the sampling grid in the same three passes so that
// the handler is asked once per distinct pair of edge codes in each pass:
//   1. top-band rows, row by row: left positions (one handler call each),
//      one call for all interior positions of the row, right positions;
//   2. the middle rows column by column: one call per left column, one (0, 0)
//      call for the whole interior block, one call per right column;
//   3. bottom-band rows, as pass 1.
// The interior block (windows inside the image on both axes) is nearly all
// of the work on a large image; it goes to the interior runner
// (interior_runner.h) in one piece.  So do the interior positions of each
// band row, which share one adjusted kernel: a block one row high.  The rest
// of the bands runs the plain loops of window_loops.h.  The bands themselves
// are clamped_axis_of in grid.h; the order of the handler calls along a row
// is columns_in_call_order below, for every pass.
// For expand the walk order is also the order of accumulation, so it is
// part of the result; the blocks keep it.
//
// Index arithmetic is 64-bit throughout; the public interface keeps int.
// Nothing here allocates or calls the C library except through the argument
// checks (call_limits.h) and the handler lookup, which print with printf.
#include "convolve.h"
#include "call_limits.h"
#include "convolve_walk.h"
#include "handler_calls.h"
#include "sample_types.h"
#include "typed_entries.h"
#include "grid.h"
#include "interior_runner.h"
#include "window_loops.h"

#include <climits>
#include <cstddef>

namespace mexconv {
namespace {


using axis_bands = clamped_axis;

// The columns of the grid in the order of their handler calls, written
// once for every pass: each low-band position (its own code), then all the
// interior positions (code 0, asked for even when there is none), then each
// high-band position.  visit(x_edge, s) is called once per column span s.
struct column_span {
  index_t first, count; // positions first ... first + count - 1
  index_t ax;           // where an edge window is laid (edge spans only)
  bool interior;
};

template <class Visit> void columns_in_call_order(const axis_bands &xs, Visit &&visit) {
  for (index_t i = 0; i < xs.low_end; ++i) visit(xs.low_code(i), column_span{i, 1, 0, false});
  visit(0, column_span{xs.low_end, xs.high_begin - xs.low_end, 0, true});
  for (index_t i = xs.high_begin; i < xs.count; ++i)
    visit(xs.high_code(i), column_span{i, 1, xs.high_limit, false});
}

// The walk itself, shared by both operations.  Op supplies
//   adjust(x_edge, y_edge)        one handler call into kern_buf,
//   point(i, j, ax, ay)           grid point (i, j) with its kernel laid at
//                                 the application origin (ax, ay),
//   row_run(i0, ni, j, ay)        the interior positions i0.. of band row j,
//                                 in order, under the kernel just adjusted,
//   column(i, j0, nj, ax)         the middle rows j0.. of edge column i, in
//                                 order, under the kernel just adjusted,
//   interior(i0, ni, j0, nj)      the block of middle rows j0.. x interior
//                                 columns i0.., under the (0, 0) kernel.
template <class Op>
void walk_band_row(const axis_bands &xs, index_t j, int y_edge, index_t ay, Op &op) {
  columns_in_call_order(xs, [&](int x_edge, const column_span &s) {
    op.adjust(x_edge, y_edge);
    if (!s.interior)
      op.point(s.first, j, s.ax, ay);
    else if (s.count > 0)
      op.row_run(s.first, s.count, j, ay);
  });
}

template <class Op>
void walk_middle_column(const axis_bands &ys, index_t i, index_t ax, Op &op) {
  if (ys.high_begin > ys.low_end) op.column(i, ys.low_end, ys.high_begin - ys.low_end, ax);
}

// The middle rows column by column, so that one handler call serves a whole
// edge column.
template <class Op>
void walk_middle(const axis_bands &xs, const axis_bands &ys, Op &op) {
  const index_t middle_rows = ys.high_begin - ys.low_end;
  columns_in_call_order(xs, [&](int x_edge, const column_span &s) {
    op.adjust(x_edge, 0);
    if (!s.interior)
      walk_middle_column(ys, s.first, s.ax, op);
    else if (s.count > 0 && middle_rows > 0)
      op.interior(s.first, s.count, ys.low_end, middle_rows);
  });
}

// An operation whose results do not depend on the order of its points may
// make the middle pass's handler calls first and then compute in an order
// of its own (op.middle_in_bands returns whether it did).
template <class Op>
void walk_grid(const axis_bands &xs, const axis_bands &ys, Op &op) {
  for (index_t j = 0; j < ys.low_end; ++j)
    walk_band_row(xs, j, ys.low_code(j), 0, op);
  if (!op.middle_in_bands(xs, ys)) walk_middle(xs, ys, op);
  for (index_t j = ys.high_begin; j < ys.count; ++j)
    walk_band_row(xs, j, ys.high_code(j), ys.high_limit, op);
}

// What every operation asks of the handler: the adjusted kernel for one
// pair of codes, written into kern_buf, whether it has zero taps, and
// whether any of them is reached (edge_reach.h; asked only at an edge and
// only of a kernel with zero taps, so other kernels pay nothing).  The
// handler's result carries no information.
struct kernel_source {
  edge_handler handler;
  const double *kern;
  double *kern_buf;
  int kern_nx, kern_ny;
  int direction;
  reach_marker marker; // null: the treatment folds no taps
  bool buf_has_zeros = false;
  bool buf_reaches = false;

  void adjust(int x_edge, int y_edge) {
    (void)handler(kern, kern_nx, kern_ny, x_edge, y_edge, kern_buf,
                  direction);
    buf_has_zeros = zero_skip_for(kern_buf, kern_nx, kern_ny);
    buf_reaches = buf_has_zeros && marker != nullptr && (x_edge != 0 || y_edge != 0) &&
                  marker(kern, kern_nx, kern_ny, x_edge, y_edge, kern_buf, direction);
  }
};

// What both operations hold alike: their kernel source, the two axes of the
// grid and the runner of their interior blocks.
struct grid_op : kernel_source {
  const axis_bands *xs, *ys;
  interior_runner *run;

  // A reduce_block or an expand_block with its grid and kernel extents
  // laid, the rest still to be filled: grid points i0.. (ni of them) by nj
  // rows, windows from x origin(i0) and y origin_y on.
  template <class Block> Block block_on_grid(index_t i0, index_t ni, index_t nj, index_t origin_y) const {
    Block b{};
    b.kern_nx = kern_nx;
    b.kern_ny = kern_ny;
    b.ox0 = static_cast<int>(xs->origin(i0));
    b.dx = static_cast<int>(xs->step);
    b.count_x = static_cast<int>(ni);
    b.oy0 = static_cast<int>(origin_y);
    b.dy = static_cast<int>(ys->step);
    b.count_y = static_cast<int>(nj);
    return b;
  }
};

// The banded middle pass of the reduce: room for the adjusted kernels of
// every edge column and the interior (16 KiB of stack), and rows per band
// (a band's input rows, 2048 samples wide, still in L2 after its interior).
constexpr index_t banded_kernel_doubles = 2048;
constexpr index_t middle_band_rows = 32;

template <class In, class Out> struct reduce_op : grid_op {
  const In *in;
  index_t in_nx;
  Out *out;
  index_t out_stride; // grid_nx

  void point(index_t i, index_t j, index_t ax, index_t ay) const {
    const In *window = in + ay * in_nx + ax;
    double o = with_zero_skip(buf_has_zeros, [&](auto skip) {
      return window_dot<decltype(skip)::value>(strided_rows<const In>{window, in_nx},
                                               plain_columns, kern_buf, kern_nx, kern_ny);
    });
    if (buf_reaches) poison_dots(window, 0, in_nx, kern_buf, kern_nx, kern_ny, 1, &o, 0);
    store_sample(out + j * out_stride + i, o);
  }

  void row_run(index_t i0, index_t ni, index_t j, index_t ay) const {
    run_block(i0, ni, j, 1, ay, kern_buf, buf_has_zeros);
    if (buf_reaches)
      poison_dots(in + ay * in_nx + xs->origin(i0), xs->step, in_nx, kern_buf, kern_nx, kern_ny,
                  ni, out + j * out_stride + i0, 1);
  }

  void column(index_t i, index_t j0, index_t nj, index_t ax) const {
    column_with(i, j0, nj, ax, kern_buf, buf_has_zeros, buf_reaches);
  }

  void interior(index_t i0, index_t ni, index_t j0, index_t nj) const {
    run_block(i0, ni, j0, nj, ys->origin(j0), kern_buf, buf_has_zeros);
  }

  // The middle rows in bands, each band's interior and then its left and
  // right columns while the band's rows are in the caches and their pages
  // in the TLB (column by column over the whole image, every window row of
  // an edge column would miss both).  The handler calls come first, in the
  // walk's order, each adjusted kernel kept in `kernels` with what the walk
  // found of it; that needs them all to fit there.
  bool middle_in_bands(const axis_bands &xs, const axis_bands &ys) {
    const index_t kern_size = static_cast<index_t>(kern_nx) * kern_ny;
    const index_t columns = xs.low_end + (xs.count - xs.high_begin);
    if ((columns + 1) * kern_size > banded_kernel_doubles) return false;
    double kernels[banded_kernel_doubles];
    bool zeros[banded_kernel_doubles], reaches[banded_kernel_doubles];
    auto keep = [&](index_t slot) {
      for (index_t e = 0; e < kern_size; ++e) kernels[slot * kern_size + e] = kern_buf[e];
      zeros[slot] = buf_has_zeros;
      reaches[slot] = buf_reaches;
    };
    // Slots: the left columns, the interior, the right columns.
    index_t slot = 0;
    columns_in_call_order(xs, [&](int x_edge, const column_span &) {
      adjust(x_edge, 0);
      keep(slot++);
    });
    const double *interior_kernel = kernels + xs.low_end * kern_size;
    const double *right_kernels = interior_kernel + kern_size;
    const bool has_interior = xs.high_begin > xs.low_end;
    for (index_t j0 = ys.low_end; j0 < ys.high_begin; j0 += middle_band_rows) {
      const index_t nj = ys.high_begin - j0 < middle_band_rows ? ys.high_begin - j0
                                                              : middle_band_rows;
      if (has_interior)
        run_block(xs.low_end, xs.high_begin - xs.low_end, j0, nj, ys.origin(j0),
                  interior_kernel, zeros[xs.low_end]);
      for (index_t i = 0; i < xs.low_end; ++i)
        column_with(i, j0, nj, 0, kernels + i * kern_size, zeros[i], reaches[i]);
      for (index_t i = xs.high_begin; i < xs.count; ++i) {
        const index_t slot = i - xs.high_begin;
        column_with(i, j0, nj, xs.high_limit, right_kernels + slot * kern_size,
                    zeros[xs.low_end + 1 + slot], reaches[xs.low_end + 1 + slot]);
      }
    }
    return true;
  }

  // One column's windows with the given taps, which have zero taps (zeros)
  // and reached ones (reaches) as the walk found.
  void column_with(index_t i, index_t j0, index_t nj, index_t ax, const double *taps, bool zeros,
                   bool reaches) const {
    const In *window = in + ys->origin(j0) * in_nx + ax;
    Out *first_out = out + j0 * out_stride + i;
    with_zero_skip(zeros, [&](auto skip) {
      window_dots_in_column<decltype(skip)::value>(window, ys->step * in_nx, in_nx, taps,
                                                   kern_nx, kern_ny, nj, first_out, out_stride);
    });
    if (reaches)
      poison_dots(window, ys->step * in_nx, in_nx, taps, kern_nx, kern_ny, nj, first_out,
                  out_stride);
  }

  // Grid points i0.. x j0.., windows from x origin(i0) and y origin_y on,
  // with the given taps (zeros: whether one of them is zero).
  void run_block(index_t i0, index_t ni, index_t j0, index_t nj, index_t origin_y,
                 const double *taps, bool zeros) const {
    auto b = block_on_grid<basic_reduce_block<In, Out>>(i0, ni, nj, origin_y);
    b.in = in;
    b.in_nx = static_cast<int>(in_nx);
    b.kern = taps;
    b.zero_taps = zeros;
    b.out = out + j0 * out_stride + i0;
    b.out_stride = static_cast<int>(out_stride);
    run->reduce(b);
  }
};

template <class In> struct expand_op : grid_op {
  const In *in;
  index_t in_stride; // grid_nx
  double *out;
  index_t out_nx;
  bool writes; // the writing expand: the interior block's sums start afresh

  void point(index_t i, index_t j, index_t ax, index_t ay) const {
    double *window = out + ay * out_nx + ax;
    const In *v = in + j * in_stride + i;
    with_zero_skip(buf_has_zeros, [&](auto skip) {
      window_add<decltype(skip)::value>(strided_rows<double>{window, out_nx}, plain_columns,
                                        sample_value(*v), kern_buf, kern_nx, kern_ny);
    });
    if (buf_reaches) poison_adds(window, 0, out_nx, v, 0, 1, kern_buf, kern_nx, kern_ny);
  }

  void row_run(index_t i0, index_t ni, index_t j, index_t ay) const {
    run_block(i0, ni, j, 1, ay, false);
    if (buf_reaches)
      poison_adds(out + ay * out_nx + xs->origin(i0), xs->step, out_nx, in + j * in_stride + i0,
                  1, ni, kern_buf, kern_nx, kern_ny);
  }

  void column(index_t i, index_t j0, index_t nj, index_t ax) const {
    for (index_t j = j0; j < j0 + nj; ++j) point(i, j, ax, ys->origin(j));
  }

  // Every out sample adds its contributions in the walk's order: the middle
  // pass runs as it is.
  bool middle_in_bands(const axis_bands &, const axis_bands &) const { return false; }

  void interior(index_t i0, index_t ni, index_t j0, index_t nj) const {
    run_block(i0, ni, j0, nj, ys->origin(j0), writes);
  }

  // Grid points i0.. x j0.., column by column, windows from x origin(i0)
  // and y origin_y on.  A fresh block (the interior block of the writing
  // expand) is the first to reach its samples outside the rows of the top
  // band's windows and the columns of the left columns' windows: its sums
  // start from +0.0 there.
  void run_block(index_t i0, index_t ni, index_t j0, index_t nj, index_t origin_y, bool fresh) const {
    auto b = block_on_grid<basic_expand_block<In>>(i0, ni, nj, origin_y);
    b.in = in + j0 * in_stride + i0;
    b.in_stride = static_cast<int>(in_stride);
    b.kern = kern_buf;
    b.zero_taps = buf_has_zeros;
    b.out = out;
    b.out_nx = static_cast<int>(out_nx);
    if (fresh) {
      b.fresh_x_lo = xs->low_end > 0 ? kern_nx : 0;
      b.fresh_y_lo = ys->low_end > 0 ? kern_ny : 0;
      b.fresh_y_hi = INT_MAX;
    }
    run->expand(b);
  }
};

// The samples the windows of positions [i0, i1) cover along one axis, as
// disjoint spans [lo, hi) in increasing order: span(lo, hi) for each.
template <class Span>
void window_spans(const axis_bands &a, int kern_n, index_t i0, index_t i1, Span &&span) {
  index_t lo = 0, hi = 0;
  for (index_t i = i0; i < i1; ++i) {
    const index_t start = a.laid_at(i);
    if (i > i0 && start <= hi) {
      if (start + kern_n > hi) hi = start + kern_n;
      continue;
    }
    if (i > i0) span(lo, hi);
    lo = start;
    hi = start + kern_n;
  }
  if (i1 > i0) span(lo, hi);
}

// The writing expand's start: +0.0 in every sample of the footprint that
// the interior block does not reach first, which are the rows of the band
// rows' windows (whole) and the columns of the edge columns' windows in
// the middle rows.  The rest of the footprint is the interior block's, whose
// sums start from +0.0 there (expand_op::run_block); samples outside the
// footprint are not touched.
void clear_outside_fresh(const axis_bands &xs, const axis_bands &ys, int kern_nx, int kern_ny,
                         double *out, index_t out_nx) {
  auto clear = [&](index_t y, index_t x_lo, index_t x_hi) {
    double *row = out + y * out_nx;
    for (index_t x = x_lo; x < x_hi; ++x) row[x] = 0.0;
  };
  auto clear_whole_rows = [&](index_t y_lo, index_t y_hi) {
    for (index_t y = y_lo; y < y_hi; ++y)
      window_spans(xs, kern_nx, 0, xs.count, [&](index_t lo, index_t hi) { clear(y, lo, hi); });
  };
  if (ys.low_end > 0) clear_whole_rows(0, kern_ny);
  if (ys.high_begin < ys.count) clear_whole_rows(ys.high_limit, ys.high_limit + kern_ny);
  window_spans(ys, kern_ny, ys.low_end, ys.high_begin, [&](index_t y_lo, index_t y_hi) {
    for (index_t y = y_lo; y < y_hi; ++y) {
      if (xs.low_end > 0) clear(y, 0, kern_nx);
      if (xs.high_begin < xs.count) clear(y, xs.high_limit, xs.high_limit + kern_nx);
    }
  });
}

} // namespace

template <class In, class Out>
void reduce_with(edge_handler handler, const In *in, int in_nx, int in_ny, const double *kern,
                 double *kern_buf, int kern_nx, int kern_ny, int x0, int dx, int x1, int y0,
                 int dy, int y1, Out *out) {
  const axis_bands xs = clamped_axis_of(x0, dx, x1, kern_nx, in_nx);
  const axis_bands ys = clamped_axis_of(y0, dy, y1, kern_ny, in_ny);
  if (xs.count == 0 || ys.count == 0) return;

  interior_runner run(call_taps(xs.count, ys.count, kern_nx, kern_ny),
                      static_cast<std::size_t>(xs.count * ys.count));
  reduce_op<In, Out> op{
      {{handler, kern, kern_buf, kern_nx, kern_ny, EDGE_REDUCE, reach_marker_of(handler)},
       &xs,
       &ys,
       &run},
      in,
      in_nx,
      out,
      xs.count};
  walk_grid(xs, ys, op);
}

template <class In>
void expand_with(edge_handler handler, const In *in, const double *kern, double *kern_buf,
                 int kern_nx, int kern_ny, int x0, int dx, int x1, int y0, int dy, int y1,
                 double *out, int out_nx, int out_ny, bool writes) {
  const axis_bands xs = clamped_axis_of(x0, dx, x1, kern_nx, out_nx);
  const axis_bands ys = clamped_axis_of(y0, dy, y1, kern_ny, out_ny);
  if (xs.count == 0 || ys.count == 0) return;

  if (writes) clear_outside_fresh(xs, ys, kern_nx, kern_ny, out, out_nx);
  interior_runner run(call_taps(xs.count, ys.count, kern_nx, kern_ny));
  expand_op<In> op{
      {{handler, kern, kern_buf, kern_nx, kern_ny, EDGE_EXPAND, reach_marker_of(handler)},
       &xs,
       &ys,
       &run},
      in,
      xs.count,
      out,
      out_nx,
      writes};
  walk_grid(xs, ys, op);
}

} // namespace mexconv

namespace {

bool reduce_call_is_valid(int in_nx, int in_ny, int kern_nx, int kern_ny, int x0, int dx, int x1,
                          int y0, int dy, int y1) {
  return mexconv::edge_call_is_valid({"internal_reduce", "in_nx", "in_ny", in_nx, in_ny, kern_nx,
                                      kern_ny, x0, dx, x1, y0, dy, y1});
}

bool expand_call_is_valid(bool writes, int kern_nx, int kern_ny, int x0, int dx, int x1, int y0,
                          int dy, int y1, int out_nx, int out_ny) {
  return mexconv::edge_call_is_valid({writes ? "internal_expand_write" : "internal_expand",
                                      "out_nx", "out_ny", out_nx, out_ny, kern_nx, kern_ny, x0,
                                      dx, x1, y0, dy, y1});
}

} // namespace

template <class In, class Out>
int mexconv::typed_reduce(edge_handler handler, const In *in, int in_nx, int in_ny,
                          const double *kern, double *kern_buf, int kern_nx, int kern_ny, int x0,
                          int dx, int x1, int y0, int dy, int y1, Out *out) {
  if (!reduce_call_is_valid(in_nx, in_ny, kern_nx, kern_ny, x0, dx, x1, y0, dy, y1)) return -1;
  reduce_with(handler, in, in_nx, in_ny, kern, kern_buf, kern_nx, kern_ny, x0, dx, x1, y0, dy, y1,
              out);
  return 0;
}

template <class In>
int mexconv::typed_expand(edge_handler handler, bool writes, const In *in, const double *kern,
                          double *kern_buf, int kern_nx, int kern_ny, int x0, int dx, int x1,
                          int y0, int dy, int y1, double *out, int out_nx, int out_ny) {
  if (!expand_call_is_valid(writes, kern_nx, kern_ny, x0, dx, x1, y0, dy, y1, out_nx, out_ny))
    return -1;
  expand_with(handler, in, kern, kern_buf, kern_nx, kern_ny, x0, dx, x1, y0, dy, y1, out, out_nx,
              out_ny, writes);
  return 0;
}

namespace mexconv {

#define MEXCONV_INSTANTIATE(In, Out)                                                          \
  template void reduce_with(edge_handler handler, const In *in, int in_nx, int in_ny,         \
                            const double *kern, double *kern_buf, int kern_nx, int kern_ny,   \
                            int x0, int dx, int x1, int y0, int dy, int y1, Out *out);        \
  template int typed_reduce(edge_handler handler, const In *in, int in_nx, int in_ny,         \
                            const double *kern, double *kern_buf, int kern_nx, int kern_ny,   \
                            int x0, int dx, int x1, int y0, int dy, int y1, Out *out);
MEXCONV_REDUCE_CLASSES(MEXCONV_INSTANTIATE)
#undef MEXCONV_INSTANTIATE

#define MEXCONV_INSTANTIATE(In)                                                               \
  template void expand_with(edge_handler handler, const In *in, const double *kern,           \
                            double *kern_buf, int kern_nx, int kern_ny, int x0, int dx,       \
                            int x1, int y0, int dy, int y1, double *out, int out_nx,          \
                            int out_ny, bool writes);                                         \
  template int typed_expand(edge_handler handler, bool writes, const In *in,                  \
                            const double *kern, double *kern_buf, int kern_nx, int kern_ny,   \
                            int x0, int dx, int x1, int y0, int dy, int y1, double *out,      \
                            int out_nx, int out_ny);
MEXCONV_EXPAND_CLASSES(MEXCONV_INSTANTIATE)
#undef MEXCONV_INSTANTIATE

} // namespace mexconv

int mexconv::reduce_by(edge_handler handler, const double *in, int in_nx, int in_ny,
                       const double *kern, double *kern_buf, int kern_nx, int kern_ny, int x0,
                       int dx, int x1, int y0, int dy, int y1, double *out) {
  return typed_reduce(handler, in, in_nx, in_ny, kern, kern_buf, kern_nx, kern_ny, x0, dx, x1, y0,
                      dy, y1, out);
}

int mexconv::expand_by(edge_handler handler, bool writes, const double *in, const double *kern,
                       double *kern_buf, int kern_nx, int kern_ny, int x0, int dx, int x1, int y0,
                       int dy, int y1, double *out, int out_nx, int out_ny) {
  return typed_expand(handler, writes, in, kern, kern_buf, kern_nx, kern_ny, x0, dx, x1, y0, dy,
                      y1, out, out_nx, out_ny);
}

// The named entry points: the arguments are checked first, then the name is
// resolved, both before anything is read or written: a rejected call leaves
// out and kern_buf as they were, and a call wrong in both ways prints only
// the argument's line.
extern "C" int internal_reduce(const double *in, int in_nx, int in_ny,
                               const double *kern, double *kern_buf,
                               int kern_nx, int kern_ny, int x0, int dx,
                               int x1, int y0, int dy, int y1, double *out,
                               const char *edge_name) {
  if (!reduce_call_is_valid(in_nx, in_ny, kern_nx, kern_ny, x0, dx, x1, y0, dy, y1)) return -1;
  const edge_handler handler = edge_function(edge_name);
  if (handler == nullptr) return -1;
  mexconv::reduce_with(handler, in, in_nx, in_ny, kern, kern_buf, kern_nx,
                       kern_ny, x0, dx, x1, y0, dy, y1, out);
  return 0;
}

namespace {

// Both expands: checked, looked up, then run adding or writing.
int expand_call(bool writes, const double *in, const double *kern, double *kern_buf, int kern_nx,
                int kern_ny, int x0, int dx, int x1, int y0, int dy, int y1, double *out,
                int out_nx, int out_ny, const char *edge_name) {
  if (!expand_call_is_valid(writes, kern_nx, kern_ny, x0, dx, x1, y0, dy, y1, out_nx, out_ny))
    return -1;
  const edge_handler handler = edge_function(edge_name);
  if (handler == nullptr) return -1;
  mexconv::expand_with(handler, in, kern, kern_buf, kern_nx, kern_ny, x0, dx, x1, y0, dy, y1,
                       out, out_nx, out_ny, writes);
  return 0;
}

} // namespace

extern "C" int internal_expand(const double *in, const double *kern,
                               double *kern_buf, int kern_nx, int kern_ny,
                               int x0, int dx, int x1, int y0, int dy, int y1,
                               double *out, int out_nx, int out_ny,
                               const char *edge_name) {
  return expand_call(false, in, kern, kern_buf, kern_nx, kern_ny, x0, dx, x1, y0, dy, y1, out,
                     out_nx, out_ny, edge_name);
}

extern "C" int internal_expand_covers(int first, int step, int end, int kern_n, int out_n,
                                      int circular) {
  if (step < 1 || kern_n < 1 || out_n < 1 || (!circular && kern_n > out_n)) return 0;
  if (circular)
    return mexconv::windows_cover(mexconv::periodic_axis_of(first, step, end, kern_n, out_n),
                                  kern_n);
  return mexconv::windows_cover(mexconv::clamped_axis_of(first, step, end, kern_n, out_n), kern_n,
                                out_n);
}

extern "C" int internal_expand_write(const double *in, const double *kern, double *kern_buf,
                                     int kern_nx, int kern_ny, int x0, int dx, int x1, int y0,
                                     int dy, int y1, double *out, int out_nx, int out_ny,
                                     const char *edge_name) {
  return expand_call(true, in, kern, kern_buf, kern_nx, kern_ny, x0, dx, x1, y0, dy, y1, out,
                     out_nx, out_ny, edge_name);
}
