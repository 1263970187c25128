// Circular (periodic) correlate-and-subsample and upsample-and-convolve.
//
// Both operations treat the large array as one period of an infinite tiling.
// Each axis of the grid is split into three bands of window origins
// (periodic_axis_of in grid.h):
//   low       origin < 0: the window starts before the array; a tap's index
//             is the remainder of (origin + period + tap) by the period
//   interior  0 <= origin < period - kern + 1: the window lies wholly inside
//             the array and is indexed directly
//   high      the rest: the window runs past the end; a tap's index is the
//             remainder of (origin + tap) by the period
// so that only windows that cross an edge pay for remainders (their loops
// are window_loops.h).  Windows that are interior on both axes go as blocks
// to the interior runner (interior_runner.h), which holds the fast kernels.
//
// Index arithmetic is 64-bit throughout, so that grid positions anywhere in
// the int range, plus a kernel's extent, cannot overflow.
//
// This file may use nothing of the C++ run time, and of libc only malloc,
// free and printf: it is linked into modules that import a fixed list.

#include "call_limits.h"
#include "convolve.h"
#include "grid.h"
#include "interior_runner.h"
#include "sample_types.h"
#include "typed_entries.h"
#include "window_loops.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using mexconv::index_t;

using mexconv::positions_below;
using axis_bands = mexconv::periodic_axis;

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
  return {origin, a.period, i >= a.high_begin};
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

// The rows of one window: kernel row r on the array row wy.at(r).
template <class T> struct wrapped_rows {
  T *const *table;
  const window_axis &wy;
  T *operator()(index_t r) const { return table[wy.at(r)]; }
  T *operator()(int, index_t r) const { return table[wy.at(r)]; } // four windows of one row
};

// Its columns: a wrapping window starts at the remainder of its start.
mexconv::window_columns columns_of(const window_axis &wx) {
  return {wx.wraps ? wx.start % wx.period : wx.start, wx.period, wx.wraps};
}

// Input rows per band of the circular reduce's interior (a band's rows,
// 2048 samples wide, are still in L2 when its edge windows read them).
constexpr index_t wrap_band_input_rows = 32;

// Columns [lo, hi) of the large array; empty when lo >= hi.
struct column_span {
  index_t lo, hi;
};

// The columns that no window of the low or high band along x reaches: every
// such window lies, modulo the period, within [0, lo) or [hi, period).  A
// window that wraps spans both ends; one that does not is counted with the
// nearer end.
column_span columns_clear_of_edges(const axis_bands &ax, int kern_nx, bool high_band = true) {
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
  if (high_band)
    for (index_t i = ax.high_begin; i < ax.count; ++i) add_window(i);
  return clear;
}

// The footprint of the circular expand along one axis: mark[k] = 1 where a
// window of the grid covers sample k (modulo the period), 0 elsewhere.
void mark_footprint(const axis_bands &a, int kern_n, unsigned char *mark) {
  for (index_t k = 0; k < a.period; ++k) mark[k] = 0;
  const index_t taps = kern_n < a.period ? kern_n : a.period;
  for (index_t i = 0; i < a.count; ++i) {
    index_t k = window_at(a, i).start % a.period;
    for (index_t t = 0; t < taps; ++t) {
      mark[k] = 1;
      if (++k == a.period) k = 0;
    }
  }
}

// The rows of the writing circular expand whose clean columns (those no
// edge window along x reaches) get their first contributions from the
// blocks of interior rows: rows some interior row's window covers and no
// low-band row's window does.  Those samples start from +0.0 in the blocks;
// every other sample of the footprint is set to +0.0 before the walk.
struct fresh_rows {
  const axis_bands *ay;
  int kern_ny;
  column_span clear_of_low; // rows no low-band window reaches

  bool contains(index_t y) const {
    if (y < clear_of_low.lo || y >= clear_of_low.hi || ay->interior_count() <= 0) return false;
    index_t j = mexconv::positions_below(ay->first_origin, ay->step, y + 1) - 1;
    if (j >= ay->high_begin) j = ay->high_begin - 1;
    return j >= ay->low_end && ay->origin(j) + kern_ny > y;
  }
  // Of the rows a block of interior rows from j0 on covers, those no
  // earlier row's window reaches.
  column_span for_block(index_t j0) const {
    index_t lo = j0 > ay->low_end ? ay->origin(j0 - 1) + kern_ny : 0;
    if (lo < clear_of_low.lo) lo = clear_of_low.lo;
    return {lo, clear_of_low.hi};
  }
};

// Sets to +0.0 the samples of the footprint that no block starts afresh:
// all of it when there are no such blocks (`fresh` null), else all but the
// clean columns of the fresh rows.
void clear_outside_fresh(double *const *rows, const axis_bands &ax, const axis_bands &ay,
                         int kern_nx, int kern_ny, const fresh_rows *fresh, column_span clean,
                         unsigned char *marks) {
  unsigned char *x_mark = marks, *y_mark = marks + ax.period;
  mark_footprint(ax, kern_nx, x_mark);
  mark_footprint(ay, kern_ny, y_mark);
  for (index_t y = 0; y < ay.period; ++y) {
    if (!y_mark[y]) continue;
    double *row = rows[y];
    const bool skips_clean = fresh != nullptr && fresh->contains(y);
    for (index_t x = 0; x < ax.period; ++x) {
      if (skips_clean && x == clean.lo) x = clean.hi;
      if (x < ax.period && x_mark[x]) row[x] = 0.0;
    }
  }
}

} // namespace

namespace mexconv {

template <class In, class Out>
int typed_wrap_reduce(const In *in, int in_nx, int in_ny, const double *kern, int kern_nx,
                      int kern_ny, int x0, int dx, int x1, int y0, int dy, int y1, Out *out) {
  if (!mexconv::wrap_call_is_valid({"internal_wrap_reduce", "in_nx", "in_ny", in_nx, in_ny,
                                    kern_nx, kern_ny, x0, dx, x1, y0, dy, y1}))
    return -1;
  // An empty grid has nothing to do: no row table is made for it.
  if (x1 <= x0 || y1 <= y0) return 0;
  const In **rows = new_row_table(in, in_nx, in_ny);
  if (rows == nullptr) return -1;
  const axis_bands ax = mexconv::periodic_axis_of(x0, dx, x1, kern_nx, in_nx);
  const axis_bands ay = mexconv::periodic_axis_of(y0, dy, y1, kern_ny, in_ny);
  const index_t grid_nx = ax.count;

  // Each output is one sum, so the order they are computed in changes
  // nothing.  The windows inside the array on both axes go to the interior
  // kernels, in bands of rows, each band followed by the edge windows of
  // its rows while those rows are still in the caches; then the edge rows.
  const index_t interior_nx = ax.high_begin - ax.low_end;
  const index_t interior_ny = ay.high_begin - ay.low_end;
  const bool has_interior = interior_nx > 0 && interior_ny > 0;
  const index_t band_rows = dy < wrap_band_input_rows ? wrap_band_input_rows / dy : 1;
  mexconv::interior_runner run(mexconv::call_taps(grid_nx, ay.count, kern_nx, kern_ny),
                               static_cast<std::size_t>(grid_nx * ay.count));
  const bool zero_taps = mexconv::zero_skip_for(kern, kern_nx, kern_ny);
  auto interior_rows = [&](index_t j0, index_t nj) {
    run.reduce(mexconv::basic_reduce_block<In, Out>{
        .in = rows[0],
        .in_nx = in_nx,
        .kern = kern,
        .kern_nx = kern_nx,
        .kern_ny = kern_ny,
        .ox0 = static_cast<int>(ax.origin(ax.low_end)),
        .dx = dx,
        .count_x = static_cast<int>(interior_nx),
        .oy0 = static_cast<int>(ay.origin(j0)),
        .dy = dy,
        .count_y = static_cast<int>(nj),
        .out = out + j0 * grid_nx + ax.low_end,
        .out_stride = static_cast<int>(grid_nx),
        .zero_taps = zero_taps});
  };

  // The windows of row j that touch an edge band on either axis.
  auto edge_windows = [&](index_t j) {
    const window_axis wy = window_at(ay, j);
    const bool row_interior = has_interior && ay.interior(j);
    Out *out_row = out + j * grid_nx;
    // Four windows at a time, the rest one by one.
    window_axis wx[4];
    Out *dst[4];
    int pending = 0;
    for (index_t i = 0; i < ax.count; ++i) {
      if (row_interior && ax.interior(i)) {
        i = ax.high_begin - 1; // done by the block
        continue;
      }
      wx[pending] = window_at(ax, i);
      dst[pending] = out_row + i;
      if (++pending == 4) {
        const index_t first[4] = {columns_of(wx[0]).first, columns_of(wx[1]).first,
                                  columns_of(wx[2]).first, columns_of(wx[3]).first};
        mexconv::with_zero_skip(zero_taps, [&](auto skip) {
          mexconv::window_dots4<true, decltype(skip)::value>(
              wrapped_rows<const In>{rows, wy}, first, wx[0].period, kern, kern_nx, kern_ny, dst);
        });
        pending = 0;
      }
    }
    for (int w = 0; w < pending; ++w)
      mexconv::store_sample(dst[w], mexconv::with_zero_skip(zero_taps, [&](auto skip) {
                              return mexconv::window_dot<decltype(skip)::value>(
                                  wrapped_rows<const In>{rows, wy}, columns_of(wx[w]), kern,
                                  kern_nx, kern_ny);
                            }));
  };

  if (has_interior)
    for (index_t j0 = ay.low_end; j0 < ay.high_begin; j0 += band_rows) {
      const index_t nj = ay.high_begin - j0 < band_rows ? ay.high_begin - j0 : band_rows;
      interior_rows(j0, nj);
      for (index_t j = j0; j < j0 + nj; ++j) edge_windows(j);
    }
  for (index_t j = 0; j < ay.count; ++j)
    if (!has_interior || !ay.interior(j)) edge_windows(j);

  std::free(rows);
  return 0;
}

#define MEXCONV_INSTANTIATE(In, Out)                                                          \
  template int typed_wrap_reduce(const In *in, int in_nx, int in_ny, const double *kern,      \
                                 int kern_nx, int kern_ny, int x0, int dx, int x1, int y0,    \
                                 int dy, int y1, Out *out);
MEXCONV_REDUCE_CLASSES(MEXCONV_INSTANTIATE)
#undef MEXCONV_INSTANTIATE

} // namespace mexconv

extern "C" int internal_wrap_reduce(const double *in, int in_nx, int in_ny, const double *kern,
                                    int kern_nx, int kern_ny, int x0, int dx, int x1, int y0,
                                    int dy, int y1, double *out) {
  return mexconv::typed_wrap_reduce(in, in_nx, in_ny, kern, kern_nx, kern_ny, x0, dx, x1, y0,
                                    dy, y1, out);
}

namespace mexconv {

// Both circular expands: adding into out, or (writes) storing the sums
// started from +0.0 into the footprint.
template <class In>
int typed_wrap_expand(const In *in, const double *kern, int kern_nx, int kern_ny, int x0, int dx,
                      int x1, int y0, int dy, int y1, double *out, int out_nx, int out_ny,
                      bool writes) {
  const char *function = writes ? "internal_wrap_expand_write" : "internal_wrap_expand";
  if (!mexconv::wrap_call_is_valid({function, "out_nx", "out_ny", out_nx, out_ny, kern_nx,
                                    kern_ny, x0, dx, x1, y0, dy, y1}))
    return -1;
  if (x1 <= x0 || y1 <= y0) return 0; // as in internal_wrap_reduce
  double **rows = new_row_table(out, out_nx, out_ny);
  if (rows == nullptr) return -1;
  // The writing form's marks of the footprint, one byte per column and row.
  unsigned char *marks = nullptr;
  if (writes) {
    marks = static_cast<unsigned char *>(
        std::malloc(static_cast<std::size_t>(out_nx) + static_cast<std::size_t>(out_ny)));
    if (marks == nullptr) {
      std::printf("INTERNAL_WRAP: Failed to allocate temp array!");
      std::free(rows);
      return -1;
    }
  }
  const axis_bands ax = mexconv::periodic_axis_of(x0, dx, x1, kern_nx, out_nx);
  const axis_bands ay = mexconv::periodic_axis_of(y0, dy, y1, kern_ny, out_ny);
  const index_t grid_nx = ax.count;
  const index_t interior_nx = ax.high_begin - ax.low_end;
  const index_t interior_ny = ay.high_begin - ay.low_end;
  mexconv::interior_runner run(mexconv::call_taps(grid_nx, ay.count, kern_nx, kern_ny));
  const bool zero_taps = mexconv::zero_skip_for(kern, kern_nx, kern_ny);

  // The interior positions of the interior rows, clipped to the columns
  // [clip_lo, clip_hi) of out.  Only the positions whose windows reach
  // those columns are handed over: the others add nothing there.  The narrow
  // strips at the edges of a row are a handful of samples, which the runner
  // leaves to the plain loop (faster there than the vectors' setup).
  // fresh: the block's rows that no earlier contribution reaches start from
  // +0.0 (the chunks of clean columns of the writing form).
  auto interior_block = [&](index_t j0, index_t rows_count, index_t clip_lo, index_t clip_hi,
                            column_span fresh = {0, 0}) {
    index_t i_lo = positions_below(ax.first_origin, ax.step, clip_lo - kern_nx + 1);
    index_t i_hi = positions_below(ax.first_origin, ax.step, clip_hi);
    if (i_lo < ax.low_end) i_lo = ax.low_end;
    if (i_hi > ax.high_begin) i_hi = ax.high_begin;
    if (i_lo >= i_hi) return;
    run.expand(mexconv::basic_expand_block<In>{.in = in + j0 * grid_nx + i_lo,
                .in_stride = static_cast<int>(grid_nx),
                .kern = kern,
                .kern_nx = kern_nx,
                .kern_ny = kern_ny,
                .ox0 = static_cast<int>(ax.origin(i_lo)),
                .dx = dx,
                .count_x = static_cast<int>(i_hi - i_lo),
                .oy0 = static_cast<int>(ay.origin(j0)),
                .dy = dy,
                .count_y = static_cast<int>(rows_count),
                .out = rows[0],
                .out_nx = out_nx,
                .rows_first = true,
                .clip_lo = static_cast<int>(clip_lo),
                .clip_hi = static_cast<int>(clip_hi),
                .fresh_x_lo = 0,
                .fresh_y_lo = static_cast<int>(fresh.lo),
                .fresh_y_hi = static_cast<int>(fresh.hi),
                .zero_taps = zero_taps});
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
  const fresh_rows fresh{&ay, kern_ny, columns_clear_of_edges(ay, kern_ny, false)};
  const bool has_fresh = writes && clean.lo < clean.hi;
  if (writes)
    clear_outside_fresh(rows, ax, ay, kern_nx, kern_ny, has_fresh ? &fresh : nullptr, clean,
                        marks);
  index_t block_end = ay.low_end; // interior rows whose clean columns are done
  for (index_t j = 0; j < ay.count; ++j) {
    const window_axis wy = window_at(ay, j);
    const bool row_interior = ay.interior(j);
    if (j == block_end && row_interior && clean.lo < clean.hi) {
      const index_t left = ay.high_begin - j;
      const index_t count = left < chunk_rows ? left : chunk_rows;
      interior_block(j, count, clean.lo, clean.hi,
                     has_fresh ? fresh.for_block(j) : column_span{0, 0});
      block_end = j + count;
    }
    const In *in_row = in + j * grid_nx;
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
        i = ax.high_begin - 1;
        continue;
      }
      mexconv::with_zero_skip(zero_taps, [&](auto skip) {
        mexconv::window_add<decltype(skip)::value>(wrapped_rows<double>{rows, wy},
                                                   columns_of(window_at(ax, i)),
                                                   mexconv::sample_value(in_row[i]), kern,
                                                   kern_nx, kern_ny);
      });
    }
  }

  std::free(marks);
  std::free(rows);
  return 0;
}

#define MEXCONV_INSTANTIATE(In)                                                               \
  template int typed_wrap_expand(const In *in, const double *kern, int kern_nx, int kern_ny,  \
                                 int x0, int dx, int x1, int y0, int dy, int y1, double *out, \
                                 int out_nx, int out_ny, bool writes);
MEXCONV_EXPAND_CLASSES(MEXCONV_INSTANTIATE)
#undef MEXCONV_INSTANTIATE

} // namespace mexconv

extern "C" int internal_wrap_expand(const double *in, const double *kern, int kern_nx,
                                    int kern_ny, int x0, int dx, int x1, int y0, int dy, int y1,
                                    double *out, int out_nx, int out_ny) {
  return mexconv::typed_wrap_expand(in, kern, kern_nx, kern_ny, x0, dx, x1, y0, dy, y1, out,
                                    out_nx, out_ny, false);
}

extern "C" int internal_wrap_expand_write(const double *in, const double *kern, int kern_nx,
                                          int kern_ny, int x0, int dx, int x1, int y0, int dy,
                                          int y1, double *out, int out_nx, int out_ny) {
  return mexconv::typed_wrap_expand(in, kern, kern_nx, kern_ny, x0, dx, x1, y0, dy, y1, out,
                                    out_nx, out_ny, true);
}
