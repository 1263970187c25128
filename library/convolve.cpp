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
// of the work on a large image; it goes to interior.h in one piece.  So do
// the interior positions of each band row, which share one adjusted kernel:
// a block one row high.  The rest of the bands stays here as plain loops.
// For expand the walk order is also the order of accumulation, so it is
// part of the result; the blocks keep it.
//
// Index arithmetic is 64-bit throughout; the public interface keeps int.
// Nothing here allocates or calls the C library except through the argument
// checks (call_limits.h) and the handler lookup, which print with printf.
#include "convolve.h"
#include "call_limits.h"
#include "convolve_walk.h"
#include "interior.h"

#include <cstddef>

namespace mexconv {
namespace {

using index = std::ptrdiff_t;

// The grid positions along one axis, and which band each one falls in.
// Window origins grow with the position number, so the low band is a
// prefix, the high band a suffix and the interior what lies between.
struct axis_bands {
  index first_origin; // window origin of position 0
  index step;
  index count;      // number of grid positions (0 for an empty grid)
  index low_end;    // positions [0, low_end) lie in the low band
  index high_begin; // [low_end, high_begin) interior, [high_begin, count) high
  index high_limit; // where every high-band window is laid

  index origin(index i) const { return first_origin + i * step; }
  // A low-band window is laid at 0; its code is -1 when flush with the
  // first sample, -(k+1) when it hangs k samples over.
  int low_code(index i) const { return static_cast<int>(origin(i) - 1); }
  // A high-band window is laid at the high limit; +1 when flush with the
  // last sample, +(k+1) when it hangs k samples past it.
  int high_code(index i) const {
    return static_cast<int>(origin(i) - high_limit + 1);
  }
};

// Number of grid positions first, first+step, ... below end.
index grid_count(int first, int step, int end) {
  const index n = (static_cast<index>(end) - first + step - 1) / step;
  return n > 0 ? n : 0;
}

// How many of the first `count` window origins lie below `limit`.
index origins_below(index first_origin, index step, index count,
                    index limit) {
  if (limit <= first_origin) return 0;
  const index n = (limit - first_origin + step - 1) / step;
  return n < count ? n : count;
}

// Bands along one axis.  A kernel of one tap has no edge positions inside
// the image: its low limit is 0 and its high limit the image extent.
axis_bands bands_of(int first, int step, int end, int kern_n, int image_n) {
  axis_bands a;
  a.first_origin = static_cast<index>(first) - kern_n / 2;
  a.step = step;
  a.count = grid_count(first, step, end);
  const index low_limit = kern_n == 1 ? 0 : 1;
  a.high_limit = kern_n == 1 ? image_n : static_cast<index>(image_n) - kern_n;
  a.low_end = origins_below(a.first_origin, step, a.count, low_limit);
  // A position below the low limit stays in the low band even when it is
  // also at or past the high limit (a kernel as wide as the image).
  const index below_high =
      origins_below(a.first_origin, step, a.count, a.high_limit);
  a.high_begin = below_high > a.low_end ? below_high : a.low_end;
  return a;
}

// The edge windows' loops come in two forms: SkipZeros leaves out every
// product with a zero tap (interior.h), the other form serves adjusted
// kernels without zero taps, with no test per tap.  kernel_source says which
// one each adjusted kernel needs.

// sum over taps r (outer), c (inner), from +0.0, of window(c, r) * taps(c, r);
// the window index runs along a kernel row and skips row_gap at its end.
template <bool SkipZeros>
double window_dot(const double *window, index row_gap, const double *taps,
                  int kern_nx, int kern_ny) {
  double sum = 0.0;
  for (int r = 0; r < kern_ny; ++r, window += row_gap)
    for (int c = 0; c < kern_nx; ++c, ++window, ++taps)
      if (!SkipZeros || !is_zero_tap(*taps)) sum = sum + *window * *taps;
  return sum;
}

// window_dot for `count` windows of one column, `window_step` apart, into
// out[0], out[out_step], ...: four at a time, so that four independent sums
// are in flight instead of one chain of dependent adds; each sum keeps its
// own order.
template <bool SkipZeros>
void column_dots(const double *window, index window_step, index row_gap, const double *taps,
                 int kern_nx, int kern_ny, index count, double *out, index out_step) {
  index n = 0;
  for (; n + 4 <= count; n += 4, window += 4 * window_step, out += 4 * out_step) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    const double *w = window, *t = taps;
    for (int r = 0; r < kern_ny; ++r, w += row_gap)
      for (int c = 0; c < kern_nx; ++c, ++w, ++t) {
        if (SkipZeros && is_zero_tap(*t)) continue;
        s0 = s0 + w[0] * *t;
        s1 = s1 + w[window_step] * *t;
        s2 = s2 + w[2 * window_step] * *t;
        s3 = s3 + w[3 * window_step] * *t;
      }
    out[0] = s0;
    out[out_step] = s1;
    out[2 * out_step] = s2;
    out[3 * out_step] = s3;
  }
  for (; n < count; ++n, window += window_step, out += out_step)
    *out = window_dot<SkipZeros>(window, row_gap, taps, kern_nx, kern_ny);
}

// window(c, r) += v * taps(c, r), taps in row-major order.
template <bool SkipZeros>
void window_add(double *window, index row_gap, double v, const double *taps,
                int kern_nx, int kern_ny) {
  for (int r = 0; r < kern_ny; ++r, window += row_gap)
    for (int c = 0; c < kern_nx; ++c, ++window, ++taps)
      if (!SkipZeros || !is_zero_tap(*taps)) *window = *window + v * *taps;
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
void walk_band_row(const axis_bands &xs, index j, int y_edge, index ay,
                   Op &op) {
  for (index i = 0; i < xs.low_end; ++i) {
    op.adjust(xs.low_code(i), y_edge);
    op.point(i, j, 0, ay);
  }
  op.adjust(0, y_edge); // made even when the row has no interior position
  if (xs.high_begin > xs.low_end) op.row_run(xs.low_end, xs.high_begin - xs.low_end, j, ay);
  for (index i = xs.high_begin; i < xs.count; ++i) {
    op.adjust(xs.high_code(i), y_edge);
    op.point(i, j, xs.high_limit, ay);
  }
}

template <class Op>
void walk_middle_column(const axis_bands &ys, index i, index ax, Op &op) {
  if (ys.high_begin > ys.low_end) op.column(i, ys.low_end, ys.high_begin - ys.low_end, ax);
}

// The middle rows column by column, so that one handler call serves a whole
// edge column.
template <class Op>
void walk_middle(const axis_bands &xs, const axis_bands &ys, Op &op) {
  for (index i = 0; i < xs.low_end; ++i) {
    op.adjust(xs.low_code(i), 0);
    walk_middle_column(ys, i, 0, op);
  }
  op.adjust(0, 0);
  const index interior_cols = xs.high_begin - xs.low_end;
  const index middle_rows = ys.high_begin - ys.low_end;
  if (interior_cols > 0 && middle_rows > 0)
    op.interior(xs.low_end, interior_cols, ys.low_end, middle_rows);
  for (index i = xs.high_begin; i < xs.count; ++i) {
    op.adjust(xs.high_code(i), 0);
    walk_middle_column(ys, i, xs.high_limit, op);
  }
}

// An operation whose results do not depend on the order of its points may
// make the middle pass's handler calls first and then compute in an order
// of its own (op.middle_in_bands returns whether it did).
template <class Op>
void walk_grid(const axis_bands &xs, const axis_bands &ys, Op &op) {
  for (index j = 0; j < ys.low_end; ++j)
    walk_band_row(xs, j, ys.low_code(j), 0, op);
  if (!op.middle_in_bands(xs, ys)) walk_middle(xs, ys, op);
  for (index j = ys.high_begin; j < ys.count; ++j)
    walk_band_row(xs, j, ys.high_code(j), ys.high_limit, op);
}

// What every operation asks of the handler: the adjusted kernel for one
// pair of codes, written into kern_buf, and whether it has zero taps.  The
// handler's result carries no information.
struct kernel_source {
  edge_handler handler;
  const double *kern;
  double *kern_buf;
  int kern_nx, kern_ny;
  int direction;
  bool buf_has_zeros = false;

  void adjust(int x_edge, int y_edge) {
    (void)handler(kern, kern_nx, kern_ny, x_edge, y_edge, kern_buf,
                  direction);
    buf_has_zeros = has_zero_tap(kern_buf, static_cast<index>(kern_nx) * kern_ny);
  }
};

// The banded middle pass of the reduce: room for the adjusted kernels of
// every edge column and the interior (16 KiB of stack), and rows per band
// (a band's input rows, 2048 samples wide, still in L2 after its interior).
constexpr index banded_kernel_doubles = 2048;
constexpr index middle_band_rows = 32;

struct reduce_op : kernel_source {
  const axis_bands *xs, *ys;
  const double *in;
  index in_nx;
  double *out;
  index out_stride; // grid_nx

  void point(index i, index j, index ax, index ay) const {
    const double *window = in + ay * in_nx + ax;
    out[j * out_stride + i] =
        buf_has_zeros ? window_dot<true>(window, in_nx - kern_nx, kern_buf, kern_nx, kern_ny)
                      : window_dot<false>(window, in_nx - kern_nx, kern_buf, kern_nx, kern_ny);
  }

  void row_run(index i0, index ni, index j, index ay) const {
    run_block(i0, ni, j, 1, ay, kern_buf);
  }

  void column(index i, index j0, index nj, index ax) const {
    column_with(i, j0, nj, ax, kern_buf);
  }

  void interior(index i0, index ni, index j0, index nj) const {
    run_block(i0, ni, j0, nj, ys->origin(j0), kern_buf);
  }

  // The middle rows in bands, each band's interior and then its left and
  // right columns while the band's rows are in the caches and their pages
  // in the TLB (column by column over the whole image, every window row of
  // an edge column would miss both).  The handler calls come first, in the
  // walk's order, each adjusted kernel kept in `kernels`; that needs them
  // all to fit there.
  bool middle_in_bands(const axis_bands &xs, const axis_bands &ys) {
    const index kern_size = static_cast<index>(kern_nx) * kern_ny;
    const index columns = xs.low_end + (xs.count - xs.high_begin);
    if ((columns + 1) * kern_size > banded_kernel_doubles) return false;
    double kernels[banded_kernel_doubles];
    auto keep = [&](index slot) {
      for (index e = 0; e < kern_size; ++e) kernels[slot * kern_size + e] = kern_buf[e];
    };
    // Slots: the left columns, the interior, the right columns.
    for (index i = 0; i < xs.low_end; ++i) {
      adjust(xs.low_code(i), 0);
      keep(i);
    }
    adjust(0, 0);
    keep(xs.low_end);
    for (index i = xs.high_begin; i < xs.count; ++i) {
      adjust(xs.high_code(i), 0);
      keep(i - xs.high_begin + xs.low_end + 1);
    }
    const double *interior_kernel = kernels + xs.low_end * kern_size;
    const double *right_kernels = interior_kernel + kern_size;
    // Several bands share one choice of kernels (asking the CPU costs
    // microseconds); a single band asks as any block does.
    const bool has_interior = xs.high_begin > xs.low_end;
    const block_kernels *vectors =
        has_interior && ys.high_begin - ys.low_end > middle_band_rows ? &best_kernels() : nullptr;
    for (index j0 = ys.low_end; j0 < ys.high_begin; j0 += middle_band_rows) {
      const index nj = ys.high_begin - j0 < middle_band_rows ? ys.high_begin - j0
                                                              : middle_band_rows;
      if (has_interior)
        run_block(xs.low_end, xs.high_begin - xs.low_end, j0, nj, ys.origin(j0),
                  interior_kernel, vectors);
      for (index i = 0; i < xs.low_end; ++i) column_with(i, j0, nj, 0, kernels + i * kern_size);
      for (index i = xs.high_begin; i < xs.count; ++i)
        column_with(i, j0, nj, xs.high_limit, right_kernels + (i - xs.high_begin) * kern_size);
    }
    return true;
  }

  void column_with(index i, index j0, index nj, index ax, const double *taps) const {
    const double *window = in + ys->origin(j0) * in_nx + ax;
    const index window_step = ys->step * in_nx, row_gap = in_nx - kern_nx;
    double *dst = out + j0 * out_stride + i;
    if (has_zero_tap(taps, static_cast<index>(kern_nx) * kern_ny))
      column_dots<true>(window, window_step, row_gap, taps, kern_nx, kern_ny, nj, dst, out_stride);
    else
      column_dots<false>(window, window_step, row_gap, taps, kern_nx, kern_ny, nj, dst,
                         out_stride);
  }

  // Grid points i0.. x j0.., windows from x origin(i0) and y origin_y on,
  // with the given kernels, or those reduce_block_run chooses.
  void run_block(index i0, index ni, index j0, index nj, index origin_y,
                 const double *taps, const block_kernels *vectors = nullptr) const {
    reduce_block b;
    b.in = in;
    b.in_nx = static_cast<int>(in_nx);
    b.kern = taps;
    b.kern_nx = kern_nx;
    b.kern_ny = kern_ny;
    b.ox0 = static_cast<int>(xs->origin(i0));
    b.dx = static_cast<int>(xs->step);
    b.count_x = static_cast<int>(ni);
    b.oy0 = static_cast<int>(origin_y);
    b.dy = static_cast<int>(ys->step);
    b.count_y = static_cast<int>(nj);
    b.out = out + j0 * out_stride + i0;
    b.out_stride = static_cast<int>(out_stride);
    b.stream_out = streams_output(static_cast<std::size_t>(xs->count * ys->count));
    reduce_block_with(vectors, b);
  }
};

struct expand_op : kernel_source {
  const axis_bands *xs, *ys;
  const double *in;
  index in_stride; // grid_nx
  double *out;
  index out_nx;

  void point(index i, index j, index ax, index ay) const {
    double *window = out + ay * out_nx + ax;
    const double v = in[j * in_stride + i];
    if (buf_has_zeros)
      window_add<true>(window, out_nx - kern_nx, v, kern_buf, kern_nx, kern_ny);
    else
      window_add<false>(window, out_nx - kern_nx, v, kern_buf, kern_nx, kern_ny);
  }

  void row_run(index i0, index ni, index j, index ay) const {
    run_block(i0, ni, j, 1, ay);
  }

  void column(index i, index j0, index nj, index ax) const {
    for (index j = j0; j < j0 + nj; ++j) point(i, j, ax, ys->origin(j));
  }

  // Every out sample adds its contributions in the walk's order: the middle
  // pass runs as it is.
  bool middle_in_bands(const axis_bands &, const axis_bands &) const { return false; }

  void interior(index i0, index ni, index j0, index nj) const {
    run_block(i0, ni, j0, nj, ys->origin(j0));
  }

  // Grid points i0.. x j0.., column by column, windows from x origin(i0)
  // and y origin_y on.
  void run_block(index i0, index ni, index j0, index nj, index origin_y) const {
    expand_block b;
    b.in = in + j0 * in_stride + i0;
    b.in_stride = static_cast<int>(in_stride);
    b.kern = kern_buf;
    b.kern_nx = kern_nx;
    b.kern_ny = kern_ny;
    b.ox0 = static_cast<int>(xs->origin(i0));
    b.dx = static_cast<int>(xs->step);
    b.count_x = static_cast<int>(ni);
    b.oy0 = static_cast<int>(origin_y);
    b.dy = static_cast<int>(ys->step);
    b.count_y = static_cast<int>(nj);
    b.out = out;
    b.out_nx = static_cast<int>(out_nx);
    expand_block_run(b);
  }
};

} // namespace

void reduce_with(edge_handler handler, const double *in, int in_nx,
                 int in_ny, const double *kern, double *kern_buf, int kern_nx,
                 int kern_ny, int x0, int dx, int x1, int y0, int dy, int y1,
                 double *out) {
  const axis_bands xs = bands_of(x0, dx, x1, kern_nx, in_nx);
  const axis_bands ys = bands_of(y0, dy, y1, kern_ny, in_ny);
  if (xs.count == 0 || ys.count == 0) return;

  reduce_op op;
  op.handler = handler;
  op.kern = kern;
  op.kern_buf = kern_buf;
  op.kern_nx = kern_nx;
  op.kern_ny = kern_ny;
  op.direction = EDGE_REDUCE;
  op.xs = &xs;
  op.ys = &ys;
  op.in = in;
  op.in_nx = in_nx;
  op.out = out;
  op.out_stride = xs.count;
  walk_grid(xs, ys, op);
}

void expand_with(edge_handler handler, const double *in, const double *kern,
                 double *kern_buf, int kern_nx, int kern_ny, int x0, int dx,
                 int x1, int y0, int dy, int y1, double *out, int out_nx,
                 int out_ny) {
  const axis_bands xs = bands_of(x0, dx, x1, kern_nx, out_nx);
  const axis_bands ys = bands_of(y0, dy, y1, kern_ny, out_ny);
  if (xs.count == 0 || ys.count == 0) return;

  expand_op op;
  op.handler = handler;
  op.kern = kern;
  op.kern_buf = kern_buf;
  op.kern_nx = kern_nx;
  op.kern_ny = kern_ny;
  op.direction = EDGE_EXPAND;
  op.xs = &xs;
  op.ys = &ys;
  op.in = in;
  op.in_stride = xs.count;
  op.out = out;
  op.out_nx = out_nx;
  walk_grid(xs, ys, op);
}

} // namespace mexconv

extern "C" int internal_reduce(const double *in, int in_nx, int in_ny,
                               const double *kern, double *kern_buf,
                               int kern_nx, int kern_ny, int x0, int dx,
                               int x1, int y0, int dy, int y1, double *out,
                               const char *edge_name) {
  // The arguments are checked first, then the name is resolved, both before
  // anything is read or written: a rejected call leaves out and kern_buf as
  // they were.
  if (!mexconv::edge_call_is_valid({"internal_reduce", "in_nx", "in_ny", in_nx, in_ny, kern_nx,
                                    kern_ny, x0, dx, x1, y0, dy, y1}))
    return -1;
  const edge_handler handler = edge_function(edge_name);
  if (handler == nullptr) return -1;
  mexconv::reduce_with(handler, in, in_nx, in_ny, kern, kern_buf, kern_nx,
                       kern_ny, x0, dx, x1, y0, dy, y1, out);
  return 0;
}

extern "C" int internal_expand(const double *in, const double *kern,
                               double *kern_buf, int kern_nx, int kern_ny,
                               int x0, int dx, int x1, int y0, int dy, int y1,
                               double *out, int out_nx, int out_ny,
                               const char *edge_name) {
  if (!mexconv::edge_call_is_valid({"internal_expand", "out_nx", "out_ny", out_nx, out_ny,
                                    kern_nx, kern_ny, x0, dx, x1, y0, dy, y1}))
    return -1;
  const edge_handler handler = edge_function(edge_name);
  if (handler == nullptr) return -1;
  mexconv::expand_with(handler, in, kern, kern_buf, kern_nx, kern_ny, x0, dx,
                       x1, y0, dy, y1, out, out_nx, out_ny);
  return 0;
}
