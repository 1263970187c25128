// The reduce with a step of 3 or more (and step 2 with a one-column kernel,
// and integer samples under wide kernels): each input row is split once
// into its dx phases (and converted to doubles), in a ring of split rows in
// bounded stack scratch, so that consecutive outputs again read consecutive
// samples and the row groups can run on them.
#pragma once

#include "reduce_rows.h"

namespace mexconv {
namespace {

// Splits `src` (the samples of one input row from the first window of a
// chunk on) into its dx phases.  Phase q receives exactly the samples that
// some tap of the chunk's `count` outputs reads, and nothing past them, so
// no sample beyond the last window is touched.  `ahead` points at a row that
// will be split soon: it is prefetched on the way.
// The samples become doubles here, once each.
template <class V, class In>
inline void split_phases(const In *src, const In *ahead, int dx, int count, int kern_nx,
                         double *dst, index_t phase_len) {
  const index_t last = (index_t)dx * (count - 1) + kern_nx - 1; // last sample read
  constexpr index_t line_samples = samples_per_line<In>;
  int first_scalar = 0;
  if (dx == 1) {
    index_t m = 0;
    for (; m + V::width - 1 <= last; m += V::width) {
      if (m % line_samples < V::width) __builtin_prefetch(ahead + m);
      V::store(dst + m, V::load(src + m));
    }
    first_scalar = (int)m;
  } else if (dx == 2) {
    double *even = dst, *odd = dst + phase_len;
    index_t m = 0;
    for (; 2 * (m + V::width) - 1 <= last; m += V::width) {
#pragma GCC unroll 4
      for (index_t line = 0; line < 2 * V::width; line += line_samples)
        __builtin_prefetch(ahead + 2 * m + line);
      typename V::reg e, o;
      V::deinterleave(V::load(src + 2 * m), V::load(src + 2 * m + V::width), e, o);
      V::store(even + m, e);
      V::store(odd + m, o);
    }
    first_scalar = (int)m;
  }
  const int phases = dx < kern_nx ? dx : kern_nx;
  for (int q = 0; q < phases; ++q) {
    const index_t len = count + (kern_nx - 1 - q) / dx;
    double *phase = dst + q * phase_len;
    for (index_t m = first_scalar; m < len; ++m) phase[m] = sample_value(src[q + dx * m]);
  }
}

// Bounded stack scratch (128 KiB) for the split rows of the larger steps:
// enough for whole rows of a 2048-wide image with a 5-tap kernel.
constexpr int split_scratch_doubles = 16384;

// Output rows per group with split rows: fewer than for step 1, so that the
// ring of split rows in use stays small and a chunk can span a whole row
// (the input is then read row by row, which the memory system streams
// best).
constexpr int split_rows = 2;

// How far ahead (in input rows) the split prefetches.
constexpr int prefetch_rows = 8;

// Rows: output rows per group (V::rows where the ring serves samples of
// another class at steps 1 and 2, converted once per row: see reduce.h).
template <class V, int Rows = split_rows, class Blk> void reduce_split(const Blk &b) {
  using In = typename Blk::in_type;
  // Columns are done in chunks so that the split rows in use (a ring: each
  // input row is split once per chunk and serves every output row that
  // reads it) fit in the scratch.
  const int slot_count = (b.dy < b.kern_ny ? (Rows - 1) * b.dy : 0) + b.kern_ny;
  const int reach = (b.kern_nx - 1) / b.dx;
  index_t chunk = split_scratch_doubles / ((index_t)slot_count * b.dx) - reach;
  constexpr int group = V::block * V::width;
  if (chunk < V::width) {
    reduce_block_scalar(b);
    return;
  }
  if (chunk > group) chunk -= chunk % group;
  if (chunk >= b.count_x) {
    chunk = b.count_x;
  } else if (chunk >= group) {
    // As many chunks as needed, of even widths (whole groups).
    const index_t chunks = (b.count_x + chunk - 1) / chunk;
    const index_t even = (b.count_x + chunks - 1) / chunks;
    chunk = (even + group - 1) / group * group;
  }
  const index_t phase_len = chunk + reach;
  const index_t slot_len = phase_len * b.dx;
  const index_t rows_total = (index_t)(b.count_y - 1) * b.dy + b.kern_ny;
  alignas(64) double scratch[split_scratch_doubles];

  for (int i0 = 0; i0 < b.count_x; i0 += (int)chunk) {
    const int count = b.count_x - i0 < chunk ? b.count_x - i0 : (int)chunk;
    const auto *first_window = b.in + (index_t)b.oy0 * b.in_nx + b.ox0 + (index_t)i0 * b.dx;
    index_t next_row = 0; // first window row (relative to oy0) not yet split
    auto layout = [&](int j) {
      const index_t top = (index_t)j * b.dy;
      const int rows_used = j + Rows <= b.count_y && b.dy < b.kern_ny
                                ? slot_count
                                : b.kern_ny;
      for (index_t y = top > next_row ? top : next_row; y < top + rows_used; ++y) {
        const index_t y_ahead = y + prefetch_rows < rows_total ? y + prefetch_rows : y;
        split_phases<V>(first_window + y * b.in_nx, first_window + y_ahead * b.in_nx, b.dx,
                        count, b.kern_nx, scratch + (y % slot_count) * slot_len, phase_len);
      }
      if (top + rows_used > next_row) next_row = top + rows_used;
      // The input rows the next group splits, fetched while this one runs.
      const index_t group_rows = (index_t)Rows * b.dy; // past int for steps near its limit
      const index_t rows_next =
          next_row + group_rows <= rows_total ? group_rows : rows_total - next_row;
      const In *fetch = rows_next > 0 ? first_window + next_row * b.in_nx : nullptr;
      return tap_layout<double, In>{
          scratch, slot_len,  (int)(top % slot_count), slot_count,
          b.dx,    phase_len, {fetch, b.in_nx, rows_next, (index_t)b.dx * (count - 1) + b.kern_nx}};
    };
    reduce_rows<V, Rows, tap_reads::split>(b, count, layout, i0);
  }
}

} // namespace
} // namespace mexconv
