// The strips of the step-1 reduce with a five-row kernel: a strip of
// consecutive outputs walks down a band of input rows with all the output
// rows an input row feeds open in registers, and a large output may go
// straight to memory with non-temporal stores.  Only the levels whose
// registers hold a strip of whole lines have them.
#pragma once

#include "reduce_rows.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace mexconv {
namespace {

// Step 1 on both axes, for a kernel height KY fixed at compile time: a strip
// of B vectors of consecutive outputs walks down a band of input rows.  The
// KY output rows that an input row feeds are all open at once, each in its
// own accumulators (output row j in slot j mod KY); when a row has received
// its last kernel row it is stored, and its slot starts the row KY below.
// So every loaded vector serves KY output rows, except in the first and last
// KY - 1 input rows of the strip, which feed only the rows that exist.  Each
// lane's sum still runs over its own taps in row-major order, from +0.0.
//
// How a strip stores its outputs:
//   prefetched  plain stores, the lines two strips on fetched meanwhile
//   streamed    non-temporal stores of whole 64-byte lines (the strip
//               starts at a line)
//   lanes       one vector (B == 1), lanes first_lane ... end_lane - 1 only
enum class strip_store { prefetched, streamed, lanes };

// Staged (samples of a class other than double, kernels of at most
// strip_stage_taps columns): the samples an input row's windows read are
// converted to doubles once, a row ahead, into two rows of stage, and the
// taps load doubles from there; converted at every tap instead, a sample
// would be converted once per kernel column, on the vector pipes that the
// multiplies and adds need.
constexpr int strip_stage_taps = 16;
template <class V, int B> constexpr int strip_stage_len = B * V::width + strip_stage_taps - 1;

template <class V, int KY, int B, strip_store Store, bool Staged, class In, class Out>
struct reduce_strip {
  const In *top; // first input row, at the strip's first output
  index_t in_nx;
  const double *kern;
  int kern_nx;
  int count_y; // output rows
  Out *out;
  index_t out_stride;
  int first_lane, end_lane; // strip_store::lanes only
  double *stage;            // Staged only: two rows of strip_stage_len<V, B>
  typename V::reg acc[KY][B] = {}; // every lane +0.0

  // Converts the samples that the windows of input row yr read into its row
  // of stage: whole vectors, the last one ending at the last sample read.
  [[gnu::always_inline]] inline void stage_row(int yr) {
    const In *row = top + (index_t)yr * in_nx;
    double *to = stage + (yr & 1) * strip_stage_len<V, B>;
    const int n = B * V::width + kern_nx - 1;
    int m = 0;
    for (; m + V::width <= n; m += V::width) V::store(to + m, V::load(row + m));
    if (m < n) V::store(to + n - V::width, V::load(row + n - V::width));
  }

  // The strips after next read further along each row: that part is
  // fetched now, since the hardware follows a few streams, not one per row.
  static constexpr int fetch_ahead = 2 * B * V::width;

  // Input row y0 + U: kernel row r goes to output row y0 + U - r, in slot
  // (U - r) mod KY (y0 is a multiple of KY); then output row y0 + U - KY + 1
  // is complete.  AtEnds: the row is among the first or last KY - 1, and
  // only the kernel rows whose output row exists are done.
  template <int U, bool AtEnds> [[gnu::always_inline]] inline void input_row(int y0) {
    const int yr = y0 + U;
    bool feeds[KY];
#pragma GCC unroll 16
    for (int r = 0; r < KY; ++r) feeds[r] = !AtEnds || (r <= yr && yr - r < count_y);
    const In *row = top + (index_t)yr * in_nx;
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v) __builtin_prefetch(row + fetch_ahead + v * V::width);
    const auto *taps_from = [&] {
      if constexpr (Staged) {
        if (yr + 1 < count_y + KY - 1) stage_row(yr + 1);
        return (const double *)stage + (yr & 1) * strip_stage_len<V, B>;
      } else {
        return row;
      }
    }();
    for (int c = 0; c < kern_nx; ++c) {
      typename V::reg in[B];
#pragma GCC unroll 16
      for (int v = 0; v < B; ++v) in[v] = V::load(taps_from + c + v * V::width);
#pragma GCC unroll 16
      for (int r = 0; r < KY; ++r) {
        if (!feeds[r] || leaves_out<V>(kern[r * kern_nx + c])) continue;
        const int slot = (U - r + KY) % KY;
        const typename V::reg k = V::bcast(kern[r * kern_nx + c]);
#pragma GCC unroll 16
        for (int v = 0; v < B; ++v) acc[slot][v] = V::add(acc[slot][v], V::mul(in[v], k));
      }
    }
    constexpr int done = (U + 1) % KY;
    const int j = yr - (KY - 1);
    if (j >= 0) {
      Out *dst = out + (index_t)j * out_stride;
#pragma GCC unroll 16
      for (int v = 0; v < B; ++v) {
        if constexpr (Store == strip_store::streamed) {
          V::stream(dst + v * V::width, acc[done][v]);
        } else if constexpr (Store == strip_store::lanes) {
          V::store_lanes(dst, acc[done][v], first_lane, end_lane);
        } else {
          __builtin_prefetch(dst + fetch_ahead + v * V::width, 1);
          V::store(dst + v * V::width, acc[done][v]);
        }
      }
    }
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v) acc[done][v] = V::zero();
  }

  // Input rows y0 ... y0 + KY - 1, as far as they exist.
  template <bool AtEnds, int... U>
  [[gnu::always_inline]] inline void input_rows(int y0, int rows,
                                                std::integer_sequence<int, U...>) {
    (void)((y0 + U < rows && (input_row<U, AtEnds>(y0), true)) && ...);
  }

  [[gnu::always_inline]] inline void run() {
    const int rows = count_y + KY - 1;
    if constexpr (Staged) stage_row(0);
    for (int y0 = 0; y0 < rows; y0 += KY) {
      if (y0 >= KY - 1 && y0 + KY <= count_y)
        input_rows<false>(y0, rows, std::make_integer_sequence<int, KY>{});
      else
        input_rows<true>(y0, rows, std::make_integer_sequence<int, KY>{});
    }
  }
};

// One strip, in a function of its own, where its accumulators are locals
// that stay in registers (as members of an object that outlives the call
// they would go through memory).
template <class V, int KY, int B, strip_store Store, bool Staged, class In, class Out>
[[gnu::noinline]] void run_strip_as(const In *top, index_t in_nx, const double *kern,
                                    int kern_nx, int count_y, Out *out, index_t out_stride,
                                    int first_lane, int end_lane) {
  static_assert(Store != strip_store::lanes || B == 1);
  alignas(64) double stage[Staged ? 2 * strip_stage_len<V, B> : 1];
  reduce_strip<V, KY, B, Store, Staged, In, Out> s{
      top, in_nx, kern, kern_nx, count_y, out, out_stride, first_lane, end_lane, stage};
  s.run();
}

template <class V, int KY, int B, strip_store Store, class In, class Out>
void run_strip(const In *top, index_t in_nx, const double *kern, int kern_nx, int count_y,
               Out *out, index_t out_stride, int first_lane, int end_lane) {
  if constexpr (!std::is_same_v<In, double>) {
    if (kern_nx <= strip_stage_taps)
      return run_strip_as<V, KY, B, Store, true>(top, in_nx, kern, kern_nx, count_y, out,
                                                 out_stride, first_lane, end_lane);
  }
  run_strip_as<V, KY, B, Store, false>(top, in_nx, kern, kern_nx, count_y, out, out_stride,
                                       first_lane, end_lane);
}

// Whether the strips write the block's output rows with non-temporal
// stores: asked for, a strip is whole lines of the result's class (a strip
// of floats at AVX2 is half a line, which does not stream), and every row
// can start its whole lines at the same output (a whole number of lines
// apart).
template <class V, class Out> constexpr bool strips_are_whole_lines() {
  if constexpr (requires { V::strip_vectors; })
    return V::strip_vectors * V::width % samples_per_line<Out> == 0;
  return false;
}
template <class V, class Blk> bool strips_stream(const Blk &b) {
  using Out = typename Blk::out_type;
  if constexpr (!strips_are_whole_lines<V, Out>()) return false;
  return b.stream_out && b.out_stride % samples_per_line<Out> == 0 &&
         (std::uintptr_t)b.out % sizeof(Out) == 0;
}

// One band: output rows j0 ... j0 + rows - 1 in strips of B vectors across
// the block (at least one strip wide).
// Unless the band streams, the last strip overlaps outputs already done
// (computed again to the same bits) when the count is not a multiple of B
// vectors, and meanwhile the input rows that the next band adds and its
// output rows are fetched into the caches, a share per strip, each row as
// one stream.
// A streaming band's strips start at the first whole line of output, and
// their stores go straight to memory, which leaves the caches to the input
// rows.  The outputs before that line and after the last strip are done a
// vector at a time, each output stored once: a plain store to a line that
// is also streamed to would stall both.
template <class V, int KY, int B, class Blk>
void reduce_band_strips(const Blk &b, int j0, int rows, int next_rows, bool stream) {
  using In = typename Blk::in_type;
  using Out = typename Blk::out_type;
  const In *top = b.in + (index_t)(b.oy0 + j0) * b.in_nx + b.ox0;
  Out *out = b.out + (index_t)j0 * b.out_stride;
  constexpr int group = B * V::width;
  const int count = b.count_x;
  auto strips = [&](int i) {
    run_strip<V, KY, B, strip_store::prefetched>(top + i, b.in_nx, b.kern, b.kern_nx, rows,
                                                 out + i, b.out_stride, 0, V::width);
  };
  int i = 0;
  if constexpr (strips_are_whole_lines<V, Out>()) {
    auto streamed_strip = [&](int i) {
      run_strip<V, KY, B, strip_store::streamed>(top + i, b.in_nx, b.kern, b.kern_nx, rows,
                                                 out + i, b.out_stride, 0, V::width);
    };
    // Outputs i + first ... i + end - 1 from the vector at i.
    auto lanes = [&](int i, int first, int end) {
      run_strip<V, KY, 1, strip_store::lanes>(top + i, b.in_nx, b.kern, b.kern_nx, rows,
                                              out + i, b.out_stride, first, end);
    };
    if (stream) {
      constexpr std::uintptr_t line = 64;
      const int first_line = (int)((line - (std::uintptr_t)out % line) % line / sizeof(Out));
      for (; i + V::width <= first_line; i += V::width) lanes(i, 0, V::width);
      if (i < first_line) lanes(i, 0, first_line - i);
      for (i = first_line; i + group <= count; i += group) streamed_strip(i);
      for (; i + V::width <= count; i += V::width) lanes(i, 0, V::width);
      if (i < count) lanes(count - V::width, i - (count - V::width), V::width);
      return;
    }
  }
  const rows_ahead<In> next_in{top + (index_t)(rows + KY - 1) * b.in_nx, b.in_nx, next_rows,
                               count + b.kern_nx - 1};
  const rows_ahead<Out> next_out{out + (index_t)rows * b.out_stride, b.out_stride, next_rows,
                                 count};
  band_prefetch<In> fetch_in(next_in, count / group);
  band_prefetch<Out> fetch_out(next_out, count / group);
  for (; i + group <= count; i += group) {
    fetch_in.next_share();
    fetch_out.next_share();
    strips(i);
  }
  if (i < count) strips(count - group);
}

// Output rows per band of strips: the KY - 1 unstored rows at each end of a
// strip are a small part of it, and a band's input rows stay in L2 (and
// their pages in the TLB) from one strip to the next.
constexpr int strip_band_rows = 32;

template <class V, int KY, class Blk> void reduce_strips(const Blk &b) {
  const bool stream = strips_stream<V>(b);
  const int bands = (b.count_y + strip_band_rows - 1) / strip_band_rows;
  auto band_start = [&](int n) { return (int)((index_t)b.count_y * n / bands); };
  for (int n = 0; n < bands; ++n) {
    // Bands of nearly equal heights.
    const int j0 = band_start(n), j1 = band_start(n + 1);
    const int next_rows = n + 1 < bands ? band_start(n + 2) - j1 : 0;
    reduce_band_strips<V, KY, V::strip_vectors>(b, j0, j1 - j0, next_rows, stream);
  }
  // Non-temporal stores are ordered after all earlier stores only by a fence.
  if (stream) V::fence();
}

// Whether a block goes to the strips: measured faster than the row groups
// below for five-row kernels on 2048-wide images (where the row groups use
// their input rows least well), at the levels whose registers hold the five
// rows' accumulators for a strip of whole 64-byte lines: AVX-512 (four
// vectors) and AVX2 (two).
template <class V> constexpr bool has_strips() {
  if constexpr (requires { V::strip_vectors; }) {
    static_assert(V::strip_vectors * V::width % 8 == 0,
                  "a streamed strip writes whole 64-byte lines");
    return true;
  }
  return false;
}
template <class V, class Blk> bool strips_pay(const Blk &b) {
  if constexpr (has_strips<V>())
    return b.dy == 1 && b.kern_ny == 5 && b.count_y >= strip_band_rows &&
           b.count_x >= V::strip_vectors * V::width;
  return false;
}

} // namespace
} // namespace mexconv
