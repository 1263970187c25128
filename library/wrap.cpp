// Circular (periodic) correlate-and-subsample and upsample-and-convolve.
//
// Both operations treat the large array as one period of an infinite tiling.
// Each axis of the grid is split into three bands of window origins:
//   low       origin < 0: the window starts before the array; a tap's index
//             is the remainder of (origin + period + tap) by the period
//   interior  0 <= origin < period - kern + 1: the window lies wholly inside
//             the array and is indexed directly
//   high      the rest: the window runs past the end; a tap's index is the
//             remainder of (origin + tap) by the period
// so that only windows that cross an edge pay for remainders.  Windows that
// are interior on both axes go to the interior-block functions of
// interior.h, which hold the fast kernels.
//
// Index arithmetic is 64-bit throughout, so that grid positions anywhere in
// the int range, plus a kernel's extent, cannot overflow.
//
// This file may use nothing of the C++ run time, and of libc only malloc,
// free and printf: it is linked into modules that import a fixed list.

#include "call_limits.h"
#include "convolve.h"
#include "interior.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using index_t = std::int64_t;

// Number of grid positions origin0, origin0 + step, ... that lie below
// bound.  step >= 1 whenever bound > origin0.
index_t positions_below(index_t origin0, index_t step, index_t bound) {
  if (bound <= origin0) return 0;
  return (bound - origin0 + step - 1) / step;
}

// One axis of the grid, split into its bands: positions [0, low_end) are in
// the low band, [low_end, interior_end) in the interior and
// [interior_end, count) in the high band.
struct axis_bands {
  index_t origin0; // window origin of position 0
  index_t step;
  index_t count; // number of grid positions
  index_t low_end;
  index_t interior_end;
  index_t period; // extent of the large array along this axis

  index_t origin(index_t i) const { return origin0 + i * step; }
};

axis_bands split_axis(int first, int step, int end, int kern_n, int period) {
  const index_t centre = kern_n / 2;
  axis_bands a{};
  a.origin0 = index_t{first} - centre;
  a.step = step;
  a.period = period;
  // Origins of the grid lie below end_origin; windows that start below
  // first_leaving stay inside the array.
  const index_t end_origin = index_t{end} - centre;
  const index_t first_leaving = index_t{period} - kern_n + 1;
  const index_t interior_bound = end_origin < first_leaving ? end_origin : first_leaving;
  a.count = positions_below(a.origin0, a.step, end_origin);
  a.low_end = positions_below(a.origin0, a.step, 0);
  if (a.low_end > a.count) a.low_end = a.count;
  a.interior_end = positions_below(a.origin0, a.step, interior_bound);
  if (a.interior_end < a.low_end) a.interior_end = a.low_end;
  return a;
}

// Where the taps of one window fall along one axis: tap k lands on
// (start + k) mod period when the window wraps, on start + k otherwise.
struct window_axis {
  index_t start;
  index_t period;
  bool wraps;

  index_t at(index_t k) const { return wraps ? (start + k) % period : start + k; }
};

// The low band adds one period to the origin so that every remainder is
// taken of a non-negative number.  An origin more than one period before the
// array is first brought into (0, period] by its own remainder, which keeps
// the same residues.
window_axis window_at(const axis_bands &a, index_t i) {
  const index_t origin = a.origin(i);
  if (i < a.low_end) {
    index_t lifted = origin + a.period;
    if (lifted < 0) lifted = lifted % a.period + a.period;
    return {lifted, a.period, true};
  }
  return {origin, a.period, i >= a.interior_end};
}

// Row tables: entry r is the address of row r of the large array.
template <class T> T **new_row_table(T *base, int nx, int ny) {
  T **rows = static_cast<T **>(std::malloc(sizeof(T *) * static_cast<std::size_t>(ny)));
  if (rows == nullptr) {
    std::printf("INTERNAL_WRAP: Failed to allocate temp array!");
    return nullptr;
  }
  for (index_t r = 0; r < ny; ++r) rows[r] = base + r * index_t{nx};
  return rows;
}

// The edge windows' loops come in two forms: SkipZeros leaves out every
// product with a zero tap (interior.h); the other, for kernels without zero
// taps, tests nothing per tap.  The kernel is the same for every window, so
// each call chooses once.

// Correlation of one window: sum from +0.0 over kernel rows (outer) and
// columns (inner).
template <bool SkipZeros>
double reduce_window(const double *const *rows, const double *kern, int kern_nx,
                     int kern_ny, const window_axis &wx, const window_axis &wy) {
  double sum = 0.0;
  const double *tap = kern;
  for (index_t r = 0; r < kern_ny; ++r) {
    const double *row = rows[wy.at(r)];
    if (wx.wraps) {
      // The column of tap c is (start + c) mod period: one remainder, then
      // a step that wraps at the period (a division per tap would cost many
      // times the tap itself).
      index_t column = wx.start % wx.period;
      for (index_t c = 0; c < kern_nx; ++c, ++tap) {
        if (!SkipZeros || !mexconv::is_zero_tap(*tap)) sum = sum + row[column] * *tap;
        if (++column == wx.period) column = 0;
      }
    } else {
      const double *window = row + wx.start;
      for (index_t c = 0; c < kern_nx; ++c, ++tap)
        if (!SkipZeros || !mexconv::is_zero_tap(*tap)) sum = sum + window[c] * *tap;
    }
  }
  return sum;
}

// reduce_window for four windows of one grid row, into *dst[0..3]: four
// independent sums in flight instead of one chain of dependent adds, each in
// reduce_window's order.  A window that does not wrap never reaches the
// period within its row, so the same column step serves both kinds.
template <bool SkipZeros>
void reduce_windows4(const double *const *rows, const double *kern, int kern_nx, int kern_ny,
                     const window_axis *wx, const window_axis &wy, double *const *dst) {
  double sum[4] = {0.0, 0.0, 0.0, 0.0};
  index_t first_column[4];
  for (int w = 0; w < 4; ++w)
    first_column[w] = wx[w].wraps ? wx[w].start % wx[w].period : wx[w].start;
  const index_t period = wx[0].period;
  const double *tap = kern;
  for (index_t r = 0; r < kern_ny; ++r) {
    const double *row = rows[wy.at(r)];
    index_t column[4] = {first_column[0], first_column[1], first_column[2], first_column[3]};
    for (index_t c = 0; c < kern_nx; ++c, ++tap) {
      const bool adds = !SkipZeros || !mexconv::is_zero_tap(*tap);
      for (int w = 0; w < 4; ++w) {
        if (adds) sum[w] = sum[w] + row[column[w]] * *tap;
        if (++column[w] == period) column[w] = 0;
      }
    }
  }
  for (int w = 0; w < 4; ++w) *dst[w] = sum[w];
}

// Adds v times the kernel at one window, taps in row-major order.
template <bool SkipZeros>
void expand_window(double *const *rows, const double *kern, int kern_nx, int kern_ny,
                   double v, const window_axis &wx, const window_axis &wy) {
  const double *tap = kern;
  for (index_t r = 0; r < kern_ny; ++r) {
    double *row = rows[wy.at(r)];
    if (wx.wraps) {
      index_t column = wx.start % wx.period; // as in reduce_window
      for (index_t c = 0; c < kern_nx; ++c, ++tap) {
        double &sample = row[column];
        if (!SkipZeros || !mexconv::is_zero_tap(*tap)) sample = sample + v * *tap;
        if (++column == wx.period) column = 0;
      }
    } else {
      double *window = row + wx.start;
      for (index_t c = 0; c < kern_nx; ++c, ++tap)
        if (!SkipZeros || !mexconv::is_zero_tap(*tap)) window[c] = window[c] + v * *tap;
    }
  }
}

// Input rows per band of the circular reduce's interior (a band's rows,
// 2048 samples wide, are still in L2 when its edge windows read them).
constexpr index_t wrap_band_input_rows = 32;

// Below this many multiply-adds an interior block goes to the plain loop.
constexpr double small_block_taps = 4096;

bool interior_on(const axis_bands &a, index_t i) { return i >= a.low_end && i < a.interior_end; }

// Columns [lo, hi) of the large array; empty when lo >= hi.
struct column_span {
  index_t lo, hi;
};

// The columns that no window of the low or high band along x reaches: every
// such window lies, modulo the period, within [0, lo) or [hi, period).  A
// window that wraps spans both ends; one that does not is counted with the
// nearer end.
column_span columns_clear_of_edges(const axis_bands &ax, int kern_nx) {
  const index_t period = ax.period;
  if (kern_nx >= period) return {0, 0};
  column_span clear{0, period};
  auto add_window = [&](index_t i) {
    const index_t start = (ax.origin(i) % period + period) % period;
    const index_t end = start + kern_nx;
    if (end > period) {
      if (end - period > clear.lo) clear.lo = end - period;
      if (start < clear.hi) clear.hi = start;
    } else if (start < period - end) {
      if (end > clear.lo) clear.lo = end;
    } else if (start < clear.hi) {
      clear.hi = start;
    }
  };
  for (index_t i = 0; i < ax.low_end; ++i) add_window(i);
  for (index_t i = ax.interior_end; i < ax.count; ++i) add_window(i);
  return clear;
}

} // namespace

extern "C" int internal_wrap_reduce(const double *in, int in_nx, int in_ny, const double *kern,
                                    int kern_nx, int kern_ny, int x0, int dx, int x1, int y0,
                                    int dy, int y1, double *out) {
  if (!mexconv::wrap_call_is_valid({"internal_wrap_reduce", "in_nx", "in_ny", in_nx, in_ny,
                                    kern_nx, kern_ny, x0, dx, x1, y0, dy, y1}))
    return -1;
  // An empty grid has nothing to do: no row table is made for it.
  if (x1 <= x0 || y1 <= y0) return 0;
  const double **rows = new_row_table(in, in_nx, in_ny);
  if (rows == nullptr) return -1;
  const axis_bands ax = split_axis(x0, dx, x1, kern_nx, in_nx);
  const axis_bands ay = split_axis(y0, dy, y1, kern_ny, in_ny);
  const index_t grid_nx = ax.count;

  // Each output is one sum, so the order they are computed in changes
  // nothing.  The windows inside the array on both axes go to the interior
  // kernels, in bands of rows, each band followed by the edge windows of
  // its rows while those rows are still in the caches; then the edge rows.
  const index_t interior_nx = ax.interior_end - ax.low_end;
  const index_t interior_ny = ay.interior_end - ay.low_end;
  const bool has_interior = interior_nx > 0 && interior_ny > 0;
  const index_t band_rows = dy < wrap_band_input_rows ? wrap_band_input_rows / dy : 1;
  // Several bands share one choice of kernels (asking the CPU costs
  // microseconds); a single band asks as any block does.
  const mexconv::block_kernels *vectors =
      has_interior && interior_ny > band_rows ? &mexconv::best_kernels() : nullptr;
  const bool stream_out = mexconv::streams_output(static_cast<std::size_t>(grid_nx * ay.count));
  auto interior_rows = [&](index_t j0, index_t nj) {
    mexconv::reduce_block block{};
    block.in = rows[0];
    block.in_nx = in_nx;
    block.kern = kern;
    block.kern_nx = kern_nx;
    block.kern_ny = kern_ny;
    block.ox0 = static_cast<int>(ax.origin(ax.low_end));
    block.dx = dx;
    block.count_x = static_cast<int>(interior_nx);
    block.oy0 = static_cast<int>(ay.origin(j0));
    block.dy = dy;
    block.count_y = static_cast<int>(nj);
    block.out = out + j0 * grid_nx + ax.low_end;
    block.out_stride = static_cast<int>(grid_nx);
    block.stream_out = stream_out;
    mexconv::reduce_block_with(vectors, block);
  };

  const bool zero_taps = mexconv::has_zero_tap(kern, index_t{kern_nx} * kern_ny);
  // The windows of row j that touch an edge band on either axis.
  auto edge_windows = [&](index_t j) {
    const window_axis wy = window_at(ay, j);
    const bool row_interior = has_interior && interior_on(ay, j);
    double *out_row = out + j * grid_nx;
    // Four windows at a time, the rest one by one.
    window_axis wx[4];
    double *dst[4];
    int pending = 0;
    for (index_t i = 0; i < ax.count; ++i) {
      if (row_interior && interior_on(ax, i)) {
        i = ax.interior_end - 1; // done by the block
        continue;
      }
      wx[pending] = window_at(ax, i);
      dst[pending] = out_row + i;
      if (++pending == 4) {
        if (zero_taps)
          reduce_windows4<true>(rows, kern, kern_nx, kern_ny, wx, wy, dst);
        else
          reduce_windows4<false>(rows, kern, kern_nx, kern_ny, wx, wy, dst);
        pending = 0;
      }
    }
    for (int w = 0; w < pending; ++w)
      *dst[w] = zero_taps ? reduce_window<true>(rows, kern, kern_nx, kern_ny, wx[w], wy)
                          : reduce_window<false>(rows, kern, kern_nx, kern_ny, wx[w], wy);
  };

  if (has_interior)
    for (index_t j0 = ay.low_end; j0 < ay.interior_end; j0 += band_rows) {
      const index_t nj = ay.interior_end - j0 < band_rows ? ay.interior_end - j0 : band_rows;
      interior_rows(j0, nj);
      for (index_t j = j0; j < j0 + nj; ++j) edge_windows(j);
    }
  for (index_t j = 0; j < ay.count; ++j)
    if (!has_interior || !interior_on(ay, j)) edge_windows(j);

  std::free(rows);
  return 0;
}

extern "C" int internal_wrap_expand(const double *in, const double *kern, int kern_nx,
                                    int kern_ny, int x0, int dx, int x1, int y0, int dy, int y1,
                                    double *out, int out_nx, int out_ny) {
  if (!mexconv::wrap_call_is_valid({"internal_wrap_expand", "out_nx", "out_ny", out_nx, out_ny,
                                    kern_nx, kern_ny, x0, dx, x1, y0, dy, y1}))
    return -1;
  if (x1 <= x0 || y1 <= y0) return 0; // as in internal_wrap_reduce
  double **rows = new_row_table(out, out_nx, out_ny);
  if (rows == nullptr) return -1;
  const axis_bands ax = split_axis(x0, dx, x1, kern_nx, out_nx);
  const axis_bands ay = split_axis(y0, dy, y1, kern_ny, out_ny);
  const index_t grid_nx = ax.count;
  const index_t interior_nx = ax.interior_end - ax.low_end;
  const index_t interior_ny = ay.interior_end - ay.low_end;
  const mexconv::block_kernels &kernels = mexconv::best_kernels();
  const bool zero_taps = mexconv::has_zero_tap(kern, index_t{kern_nx} * kern_ny);

  // The interior positions of the interior rows, clipped to the columns
  // [clip_lo, clip_hi) of out.  Only the positions whose windows reach
  // those columns are handed over: the others add nothing there.  The narrow
  // strips at the edges of a row are a handful of samples, which the plain
  // loop does faster than the vector kernel can set itself up.
  auto interior_block = [&](index_t j0, index_t rows_count, index_t clip_lo, index_t clip_hi) {
    index_t i_lo = positions_below(ax.origin0, ax.step, clip_lo - kern_nx + 1);
    index_t i_hi = positions_below(ax.origin0, ax.step, clip_hi);
    if (i_lo < ax.low_end) i_lo = ax.low_end;
    if (i_hi > ax.interior_end) i_hi = ax.interior_end;
    if (i_lo >= i_hi) return;
    mexconv::expand_block block{};
    block.in = in + j0 * grid_nx + i_lo;
    block.in_stride = static_cast<int>(grid_nx);
    block.kern = kern;
    block.kern_nx = kern_nx;
    block.kern_ny = kern_ny;
    block.ox0 = static_cast<int>(ax.origin(i_lo));
    block.dx = dx;
    block.count_x = static_cast<int>(i_hi - i_lo);
    block.oy0 = static_cast<int>(ay.origin(j0));
    block.dy = dy;
    block.count_y = static_cast<int>(rows_count);
    block.out = rows[0];
    block.out_nx = out_nx;
    block.rows_first = true;
    block.clip_lo = static_cast<int>(clip_lo);
    block.clip_hi = static_cast<int>(clip_hi);
    const index_t columns = clip_hi - clip_lo < kern_nx ? clip_hi - clip_lo : kern_nx;
    if (static_cast<double>(block.count_x) * rows_count * columns * kern_ny < small_block_taps)
      mexconv::expand_block_scalar(block);
    else
      kernels.expand(block);
  };

  // Windows overlap, so the order of the additions is part of the result:
  // grid rows in increasing y, positions in increasing x within a row.  The
  // columns that no edge window of a row reaches receive, from the interior
  // rows, only the interior windows' contributions, row by row: those
  // columns are done for many interior rows at a time in one block.  The
  // other columns go row by row with the edge windows.
  const column_span clean =
      interior_ny > 1 && interior_nx > 0 ? columns_clear_of_edges(ax, kern_nx) : column_span{0, 0};
  // The block goes in chunks of rows, each just before the rows it covers
  // reach their edge columns: those rows are then still in the caches (and
  // their pages in the TLB), where after one block over the whole image
  // every row's edge columns would come from memory.  A chunk is about 1 MiB
  // of out, and long enough that the rows it shares with the next one (a
  // kernel's height) are few.  The vector kernels take out rows in fours
  // where they can, so a chunk covers a multiple of four out rows where the
  // step allows.
  const index_t chunk_rows = [&] {
    const index_t by_size = (index_t{1} << 17) / out_nx;
    const index_t by_overlap = 8 * (kern_ny / dy + 1);
    index_t rows = by_size > by_overlap ? by_size : by_overlap;
    if (rows < 8) rows = 8;
    for (int tries = 0; tries < 4 && ((rows - 1) * dy + kern_ny) % 4 != 0; ++tries) ++rows;
    return rows;
  }();
  index_t block_end = ay.low_end; // interior rows whose clean columns are done
  for (index_t j = 0; j < ay.count; ++j) {
    const window_axis wy = window_at(ay, j);
    const bool row_interior = interior_on(ay, j);
    if (j == block_end && row_interior && clean.lo < clean.hi) {
      const index_t left = ay.interior_end - j;
      const index_t count = left < chunk_rows ? left : chunk_rows;
      interior_block(j, count, clean.lo, clean.hi);
      block_end = j + count;
    }
    const double *in_row = in + j * grid_nx;
    for (index_t i = 0; i < ax.count; ++i) {
      if (row_interior && i == ax.low_end && interior_nx > 0) {
        // This row's interior positions, in increasing x, on the columns
        // not done above.
        if (clean.lo < clean.hi) {
          interior_block(j, 1, 0, clean.lo);
          interior_block(j, 1, clean.hi, out_nx);
        } else {
          interior_block(j, 1, 0, out_nx);
        }
        i = ax.interior_end - 1;
        continue;
      }
      if (zero_taps)
        expand_window<true>(rows, kern, kern_nx, kern_ny, in_row[i], window_at(ax, i), wy);
      else
        expand_window<false>(rows, kern, kern_nx, kern_ny, in_row[i], window_at(ax, i), wy);
    }
  }

  std::free(rows);
  return 0;
}
