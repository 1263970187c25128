// The bodies of the fast interior kernels, written once over a vector type
// and compiled once per instruction-set level by interior_sse2.cpp,
// interior_avx2.cpp and interior_avx512.cpp, each with its own compiler flags.
// Include it only from those files, after defining the vector type.
//
// Everything here has internal linkage: the copies compiled for different
// instruction sets must never be merged by the linker.
//
// How the kernels stay bit-identical to the scalar definitions: each vector
// lane holds one output sample, and every lane performs, one rounded multiply
// and one rounded add at a time, exactly the sequence of operations of the
// scalar definition for that sample, with the running sum as the first
// operand of each add.  Only the work across samples is done side by side.
//
// A vector type V provides:
//   reg, width, block, rows        register type, lanes, vectors per group,
//                                  output rows per group (step-1 reduce and
//                                  expand)
//   zero, load, store, bcast,      +0.0 in every lane, unaligned load/store,
//   add, mul                       one value in every lane, lane-wise ops
//   deinterleave(lo, hi, e, o)     e/o = even/odd lanes of the 2*width
//                                  values lo, hi
//   interleave(e, o, lo, hi)       the inverse
//   store_from(p, v, skip)         stores lanes skip ... width - 1 only
//                                  (0 < skip < width)
#pragma once

#include "interior.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace mexconv {
namespace {

using index_t = std::ptrdiff_t;

// Plain doubles as a one-lane vector: serves the tails with the same code.
struct scalar_lane {
  using reg = double;
  static constexpr int width = 1;
  static reg zero() { return 0.0; }
  static reg load(const double *p) { return *p; }
  static void store(double *p, reg v) { *p = v; }
  static reg bcast(double v) { return v; }
  static reg add(reg a, reg b) { return a + b; }
  static reg mul(reg a, reg b) { return a * b; }
  static void store_from(double *p, reg v, int skip) {
    if (skip == 0) *p = v;
  }
  static void deinterleave(reg lo, reg hi, reg &even, reg &odd) {
    even = lo;
    odd = hi;
  }
};

// Stores lanes skip ... width - 1 of v (skip may be 0 ... width).
template <class V> inline void store_lanes_from(double *p, typename V::reg v, int skip) {
  if (skip == 0)
    V::store(p, v);
  else if (skip < V::width)
    V::store_from(p, v, skip);
}

// ---------------------------------------------------------------- reduce

// Where the taps of a group of outputs are read.  Row r of the window is row
// slot (first_slot + r) mod slot_count (no wrap when slot_count < 0), at
// base + slot * row_stride; within a row, tap c is at
// (c mod dx) * phase_len + c / dx.  With dx == 1 that is the
// input row itself; with a larger step it is an input row split into its dx
// phases (phase q holds the samples q, q + dx, q + 2 dx, ...), so that
// consecutive outputs read consecutive samples for every tap.
struct tap_layout {
  const double *base;
  index_t row_stride;
  int first_slot, slot_count;
  int dx;
  index_t phase_len;
  // Input rows only: the rows that the next band of output rows adds, which
  // this band prefetches into L2 (ahead_rows of them from ahead, each
  // ahead_len samples; none when ahead_rows is 0).
  const double *ahead = nullptr;
  index_t ahead_rows = 0;
  index_t ahead_len = 0;
};

// Walks the lines of the rows a band prefetches, row after row, so that
// memory sees one sequential stream (the hardware prefetcher follows a few
// streams, not one per window row).  Each group of the band takes its
// share.
class band_prefetch {
public:
  band_prefetch(const tap_layout &at, int groups)
      : at_(at), lines_per_row_((at.ahead_len + 7) / 8) {
    const index_t total = lines_per_row_ * at.ahead_rows;
    share_ = groups > 0 ? (total + groups - 1) / groups : 0;
  }
  void next_share() {
    for (index_t n = 0; n < share_ && row_ < at_.ahead_rows; ++n) {
      __builtin_prefetch(at_.ahead + row_ * at_.row_stride + 8 * line_, 0, 2);
      if (++line_ == lines_per_row_) {
        line_ = 0;
        ++row_;
      }
    }
  }

private:
  const tap_layout &at_;
  index_t lines_per_row_, share_ = 0;
  index_t row_ = 0, line_ = 0;
};

// How a group reads tap c of its outputs from one row of the tap layout.
//   split  the row holds dx phases (or, with dx == 1, is the input row):
//          one load at phase c mod dx, offset c / dx
//   pairs  step 2 straight from the input row, split in registers: the
//          samples c, c + 2, ..., c + 2 (width - 1) come from two loads
//          and one permute (load_pairs)
enum class tap_reads { split, pairs };

// Samples p[c], p[c + 2], ..., p[c + 2 (width - 1)].  For c > 0 the loads
// start one sample early and keep the odd lanes, for c == 0 they keep the
// even lanes of p[0 ... 2 width - 1]: either way every sample read is one
// that tap c - 1, c or 1 of the same outputs reads, so with kern_nx >= 2
// nothing outside the windows is touched.
template <class V> inline typename V::reg load_pairs(const double *p, int c) {
  typename V::reg even, odd;
  if (c == 0) {
    V::deinterleave(V::load(p), V::load(p + V::width), even, odd);
    return even;
  }
  V::deinterleave(V::load(p + c - 1), V::load(p + c - 1 + V::width), even, odd);
  return odd;
}

// R output rows (dy apart) of B vectors of consecutive outputs each, starting
// at output `first` of the row slots; slot 0 of `at` is the first window
// row of the first output row.  Each lane: sum = +0.0, then sum + in*tap for
// the taps in row-major order.  The input rows are walked once for all R
// output rows (input row yr is kernel row yr - rr*dy of output row rr), so
// that every loaded vector serves up to R outputs; the order of each lane's
// own sum is unchanged.
template <class V, int R, int B, tap_reads Reads>
inline void reduce_group(const tap_layout &at, int dy, index_t first, const double *kern,
                         int kern_nx, int kern_ny, double *out, index_t out_stride) {
  typename V::reg acc[R][B];
#pragma GCC unroll 16
  for (int rr = 0; rr < R; ++rr)
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v) acc[rr][v] = V::zero();
  const int rows = (R - 1) * dy + kern_ny;
  int slot = at.first_slot;
  for (int yr = 0; yr < rows; ++yr) {
    const double *row =
        at.base + slot * at.row_stride + (Reads == tap_reads::pairs ? 2 * first : first);
    const double *taps[R];
    bool used[R];
#pragma GCC unroll 16
    for (int rr = 0; rr < R; ++rr) {
      const int r = yr - rr * dy;
      used[rr] = r >= 0 && r < kern_ny;
      taps[rr] = kern + (index_t)r * kern_nx;
    }
    int q = 0;
    index_t t = 0;
    for (int c = 0; c < kern_nx; ++c) {
      typename V::reg in[B];
      if constexpr (Reads == tap_reads::pairs) {
#pragma GCC unroll 16
        for (int v = 0; v < B; ++v) in[v] = load_pairs<V>(row + 2 * v * V::width, c);
      } else {
        const double *p = row + q * at.phase_len + t;
#pragma GCC unroll 16
        for (int v = 0; v < B; ++v) in[v] = V::load(p + v * V::width);
      }
#pragma GCC unroll 16
      for (int rr = 0; rr < R; ++rr) {
        if (!used[rr]) continue;
        const typename V::reg k = V::bcast(taps[rr][c]);
#pragma GCC unroll 16
        for (int v = 0; v < B; ++v) acc[rr][v] = V::add(acc[rr][v], V::mul(in[v], k));
      }
      if (++q == at.dx) {
        q = 0;
        ++t;
      }
    }
    if (++slot == at.slot_count) slot = 0;
  }
#pragma GCC unroll 16
  for (int rr = 0; rr < R; ++rr)
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v) V::store(out + rr * out_stride + v * V::width, acc[rr][v]);
}

// R output rows of `count` consecutive outputs: whole groups, then single
// vectors, then lanes.  A tail shorter than a group (or a vector) is done by
// one more group (or vector) that ends with the last output and overlaps
// outputs already done: they are computed again, to the same bits, and
// stored again.
template <class V, int R, tap_reads Reads>
inline void reduce_outputs(const tap_layout &at, int dy, int count, const double *kern,
                           int kern_nx, int kern_ny, double *out, index_t out_stride) {
  constexpr int group = V::block * V::width;
  auto vectors = [&](int i) {
    reduce_group<V, R, 1, Reads>(at, dy, i, kern, kern_nx, kern_ny, out + i, out_stride);
  };
  auto groups = [&](int i) {
    reduce_group<V, R, V::block, Reads>(at, dy, i, kern, kern_nx, kern_ny, out + i, out_stride);
  };
  band_prefetch prefetch(at, count / group);
  int i = 0;
  for (; i + group <= count; i += group) {
    prefetch.next_share();
    groups(i);
  }
  if (i < count && count >= group) {
    groups(count - group);
    return;
  }
  for (; i + V::width <= count; i += V::width) vectors(i);
  if (i < count && count >= V::width) {
    vectors(count - V::width);
    return;
  }
  for (; i < count; ++i)
    reduce_group<scalar_lane, R, 1, Reads>(at, dy, i, kern, kern_nx, kern_ny, out + i,
                                           out_stride);
}

// Output rows j, j+1, ...: R at a time where their windows share input rows,
// then one at a time.  row_layout(j) gives the taps of output row j.
template <class V, int R, tap_reads Reads, class Layout>
inline void reduce_rows(const reduce_block &b, int count, Layout row_layout, index_t out_offset) {
  const bool share = b.dy < b.kern_ny;
  int j = 0;
  if (share)
    for (; j + R <= b.count_y; j += R)
      reduce_outputs<V, R, Reads>(row_layout(j), b.dy, count, b.kern, b.kern_nx, b.kern_ny,
                                  b.out + (index_t)j * b.out_stride + out_offset, b.out_stride);
  for (; j < b.count_y; ++j)
    reduce_outputs<V, 1, Reads>(row_layout(j), b.dy, count, b.kern, b.kern_nx, b.kern_ny,
                                b.out + (index_t)j * b.out_stride + out_offset, b.out_stride);
}

// The input rows themselves as the row slots of output row j.
// Groups of R output rows prefetch for the next group of rows when there is
// one.
template <int R> inline tap_layout input_rows(const reduce_block &b, int j) {
  const double *top = b.in + (index_t)(b.oy0 + (index_t)j * b.dy) * b.in_nx + b.ox0;
  tap_layout at{top, b.in_nx, 0, -1, 1, 0};
  // Only when bands share rows (dy < kern_ny); 64-bit, since a step or a
  // kernel extent may be close to the int limit.
  if (b.dy < b.kern_ny && (index_t)j + 2 * R <= b.count_y) {
    const index_t band_rows = (index_t)(R - 1) * b.dy + b.kern_ny;
    at.ahead = top + band_rows * b.in_nx;
    at.ahead_rows = (index_t)R * b.dy;
    at.ahead_len = (index_t)(b.count_x - 1) * b.dx + b.kern_nx;
  }
  return at;
}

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

template <class V, int KY, int B, strip_store Store> struct reduce_strip {
  const double *top; // first input row, at the strip's first output
  index_t in_nx;
  const double *kern;
  int kern_nx;
  int count_y; // output rows
  double *out;
  index_t out_stride;
  int first_lane, end_lane; // strip_store::lanes only
  typename V::reg acc[KY][B] = {}; // every lane +0.0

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
    const double *row = top + (index_t)yr * in_nx;
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v) __builtin_prefetch(row + fetch_ahead + v * V::width);
    for (int c = 0; c < kern_nx; ++c) {
      typename V::reg in[B];
#pragma GCC unroll 16
      for (int v = 0; v < B; ++v) in[v] = V::load(row + c + v * V::width);
#pragma GCC unroll 16
      for (int r = 0; r < KY; ++r) {
        if (!feeds[r]) continue;
        const int slot = (U - r + KY) % KY;
        const typename V::reg k = V::bcast(kern[r * kern_nx + c]);
#pragma GCC unroll 16
        for (int v = 0; v < B; ++v) acc[slot][v] = V::add(acc[slot][v], V::mul(in[v], k));
      }
    }
    constexpr int done = (U + 1) % KY;
    const int j = yr - (KY - 1);
    if (j >= 0) {
      double *dst = out + (index_t)j * out_stride;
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
template <class V, int KY, int B, strip_store Store>
[[gnu::noinline]] void run_strip(const double *top, index_t in_nx, const double *kern,
                                 int kern_nx, int count_y, double *out, index_t out_stride,
                                 int first_lane, int end_lane) {
  static_assert(Store != strip_store::lanes || B == 1);
  reduce_strip<V, KY, B, Store> s{top,     in_nx,      kern,       kern_nx, count_y,
                                  out,     out_stride, first_lane, end_lane};
  s.run();
}

// Whether the strips write the block's output rows with non-temporal
// stores: asked for, and every row can start its whole lines at the same
// output (a whole number of lines apart).
template <class V> bool strips_stream(const reduce_block &b) {
  return b.stream_out && b.out_stride % 8 == 0 && (std::uintptr_t)b.out % sizeof(double) == 0;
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
template <class V, int KY, int B>
void reduce_band_strips(const reduce_block &b, int j0, int rows, int next_rows, bool stream) {
  const double *top = b.in + (index_t)(b.oy0 + j0) * b.in_nx + b.ox0;
  double *out = b.out + (index_t)j0 * b.out_stride;
  constexpr int group = B * V::width;
  const int count = b.count_x;
  auto strips = [&](int i) {
    run_strip<V, KY, B, strip_store::prefetched>(top + i, b.in_nx, b.kern, b.kern_nx, rows,
                                                 out + i, b.out_stride, 0, V::width);
  };
  auto streamed_strip = [&](int i) {
    run_strip<V, KY, B, strip_store::streamed>(top + i, b.in_nx, b.kern, b.kern_nx, rows,
                                               out + i, b.out_stride, 0, V::width);
  };
  // Outputs i + first ... i + end - 1 from the vector at i.
  auto lanes = [&](int i, int first, int end) {
    run_strip<V, KY, 1, strip_store::lanes>(top + i, b.in_nx, b.kern, b.kern_nx, rows, out + i,
                                            b.out_stride, first, end);
  };
  int i = 0;
  if (stream) {
    constexpr std::uintptr_t line = 8 * sizeof(double);
    const int first_line = (int)((line - (std::uintptr_t)out % line) % line / sizeof(double));
    for (; i + V::width <= first_line; i += V::width) lanes(i, 0, V::width);
    if (i < first_line) lanes(i, 0, first_line - i);
    for (i = first_line; i + group <= count; i += group) streamed_strip(i);
    for (; i + V::width <= count; i += V::width) lanes(i, 0, V::width);
    if (i < count) lanes(count - V::width, i - (count - V::width), V::width);
    return;
  }
  tap_layout next_in{top, b.in_nx, 0, -1, 1, 0};
  next_in.ahead = top + (index_t)(rows + KY - 1) * b.in_nx;
  next_in.ahead_rows = next_rows;
  next_in.ahead_len = count + b.kern_nx - 1;
  tap_layout next_out{out, b.out_stride, 0, -1, 1, 0};
  next_out.ahead = out + (index_t)rows * b.out_stride;
  next_out.ahead_rows = next_rows;
  next_out.ahead_len = count;
  band_prefetch fetch_in(next_in, count / group), fetch_out(next_out, count / group);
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

template <class V, int KY> void reduce_strips(const reduce_block &b) {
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
template <class V> bool strips_pay(const reduce_block &b) {
  if constexpr (has_strips<V>())
    return b.dy == 1 && b.kern_ny == 5 && b.count_y >= strip_band_rows &&
           b.count_x >= V::strip_vectors * V::width;
  return false;
}

template <class V> void reduce_step1(const reduce_block &b) {
  if constexpr (has_strips<V>()) {
    if (strips_pay<V>(b)) return reduce_strips<V, 5>(b);
  }
  auto layout = [&b](int j) { return input_rows<V::rows>(b, j); };
  reduce_rows<V, V::rows, tap_reads::split>(b, b.count_x, layout, 0);
}

// Step 2 with at least two taps per row: the input rows are read directly
// and split into their two phases in registers, so each input sample
// travels from memory once and no split pass runs.
template <class V> void reduce_step2(const reduce_block &b) {
  auto layout = [&b](int j) { return input_rows<V::rows>(b, j); };
  reduce_rows<V, V::rows, tap_reads::pairs>(b, b.count_x, layout, 0);
}

// Splits `src` (the samples of one input row from the first window of a
// chunk on) into its dx phases.  Phase q receives exactly the samples that
// some tap of the chunk's `count` outputs reads, and nothing past them, so
// no sample beyond the last window is touched.  `ahead` points at a row that
// will be split soon: it is prefetched on the way.
template <class V>
inline void split_phases(const double *src, const double *ahead, int dx, int count, int kern_nx,
                         double *dst, index_t phase_len) {
  const index_t last = (index_t)dx * (count - 1) + kern_nx - 1; // last sample read
  int first_scalar = 0;
  if (dx == 2) {
    double *even = dst, *odd = dst + phase_len;
    index_t m = 0;
    for (; 2 * (m + V::width) - 1 <= last; m += V::width) {
#pragma GCC unroll 4
      for (int line = 0; line < 2 * V::width; line += 8) __builtin_prefetch(ahead + 2 * m + line);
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
    for (index_t m = first_scalar; m < len; ++m) phase[m] = src[q + dx * m];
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

template <class V> void reduce_split(const reduce_block &b) {
  // Columns are done in chunks so that the split rows in use (a ring: each
  // input row is split once per chunk and serves every output row that
  // reads it) fit in the scratch.
  const int slot_count = (b.dy < b.kern_ny ? (split_rows - 1) * b.dy : 0) + b.kern_ny;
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
    const double *first_window = b.in + (index_t)b.oy0 * b.in_nx + b.ox0 + (index_t)i0 * b.dx;
    index_t next_row = 0; // first window row (relative to oy0) not yet split
    auto layout = [&](int j) {
      const index_t top = (index_t)j * b.dy;
      const int rows_used = j + split_rows <= b.count_y && b.dy < b.kern_ny
                                ? slot_count
                                : b.kern_ny;
      for (index_t y = top > next_row ? top : next_row; y < top + rows_used; ++y) {
        const index_t y_ahead = y + prefetch_rows < rows_total ? y + prefetch_rows : y;
        split_phases<V>(first_window + y * b.in_nx, first_window + y_ahead * b.in_nx, b.dx,
                        count, b.kern_nx, scratch + (y % slot_count) * slot_len, phase_len);
      }
      if (top + rows_used > next_row) next_row = top + rows_used;
      return tap_layout{scratch, slot_len, (int)(top % slot_count), slot_count, b.dx, phase_len};
    };
    reduce_rows<V, split_rows, tap_reads::split>(b, count, layout, i0);
  }
}

template <class V> void reduce_block_fast(const reduce_block &b) {
  if (b.count_x <= 0 || b.count_y <= 0) return;
  if (b.dx == 1)
    reduce_step1<V>(b);
  else if (b.dx == 2 && b.kern_nx >= 2)
    reduce_step2<V>(b);
  else
    reduce_split<V>(b);
}

// ---------------------------------------------------------------- expand
//
// The scatter is turned into a gather: each sample of `out` adds, one at a
// time, the contributions it receives from the block, in the order the
// scatter makes them.  Sample (u, y) of the block's footprint (relative to
// the origin (ox0, oy0)) receives from grid point (i, j) the tap
// (c, r) = (u - i dx, y - j dy) when that tap exists.  Writing u = p + m dx
// (phase p), the taps are c = p + t dx, t = 0 ... taps_p - 1, from the grid
// points i = m - t; increasing i is decreasing t.  The scatter visits i outer
// and j inner (or j outer when rows_first), so each sample does the same.
//
// For one out row y, the grid rows that reach it are j_lo ... j_hi.

struct out_row {
  int y;          // row of the footprint, relative to oy0
  int j_lo, j_hi; // grid rows whose windows cover it
};

inline int taps_of_phase(const expand_block &b, int p) {
  return p < b.kern_nx ? (b.kern_nx - 1 - p) / b.dx + 1 : 0;
}

// One sample, lane m of phase p (column p + m dx of the footprint): the
// contributions that exist.
inline void expand_sample(const expand_block &b, const out_row &row, int p, int m, double *out) {
  const int taps = taps_of_phase(b, p);
  int t_hi = taps - 1 < m ? taps - 1 : m;               // i = m - t >= 0
  int t_lo = m - (b.count_x - 1) > 0 ? m - (b.count_x - 1) : 0; // i < count_x
  double acc = *out;
  if (b.rows_first) {
    for (int j = row.j_lo; j <= row.j_hi; ++j) {
      const double *tap_row = b.kern + (index_t)(row.y - j * b.dy) * b.kern_nx + p;
      const double *in_row = b.in + (index_t)j * b.in_stride + m;
      for (int t = t_hi; t >= t_lo; --t) acc = acc + in_row[-t] * tap_row[(index_t)t * b.dx];
    }
  } else {
    for (int t = t_hi; t >= t_lo; --t)
      for (int j = row.j_lo; j <= row.j_hi; ++j)
        acc = acc + b.in[(index_t)j * b.in_stride + m - t] *
                        b.kern[(index_t)(row.y - j * b.dy) * b.kern_nx + p + (index_t)t * b.dx];
  }
  *out = acc;
}

// B vectors of consecutive lanes m0 ... of one phase p, every lane with all
// its taps_p contributions present.  acc_mem holds the lanes' samples.
// With skip > 0 (B == 1 only), the first skip lanes are already done: they
// are computed but not stored.
template <class V, int B>
inline void expand_group(const expand_block &b, const out_row &row, int p, int taps, int m0,
                         double *acc_mem, int skip = 0) {
  typename V::reg acc[B];
#pragma GCC unroll 16
  for (int v = 0; v < B; ++v) acc[v] = V::load(acc_mem + v * V::width);
  const double *in0 = b.in + m0;
  const double *kern_p = b.kern + p;
  const index_t kx = b.kern_nx, dx = b.dx;
  auto add_tap = [&](int t, int j) {
    const typename V::reg k = V::bcast(kern_p[(index_t)(row.y - j * b.dy) * kx + t * dx]);
    const double *src = in0 + (index_t)j * b.in_stride - t;
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v) acc[v] = V::add(acc[v], V::mul(V::load(src + v * V::width), k));
  };
  if (b.rows_first) {
    for (int j = row.j_lo; j <= row.j_hi; ++j)
      for (int t = taps - 1; t >= 0; --t) add_tap(t, j);
  } else {
    for (int t = taps - 1; t >= 0; --t)
      for (int j = row.j_lo; j <= row.j_hi; ++j) add_tap(t, j);
  }
#pragma GCC unroll 16
  for (int v = 0; v < B; ++v) store_lanes_from<V>(acc_mem + v * V::width, acc[v], skip);
}

// Lanes m0 ... m0 + count - 1 of one phase, all complete, held contiguously
// in acc_mem.  A tail shorter than a vector is one more vector ending with
// the last lane, which stores only the lanes not yet done.
template <class V>
inline void expand_lanes(const expand_block &b, const out_row &row, int p, int m0, int count,
                         double *acc_mem) {
  const int taps = taps_of_phase(b, p);
  constexpr int group = V::block * V::width;
  int k = 0;
  for (; k + group <= count; k += group)
    expand_group<V, V::block>(b, row, p, taps, m0 + k, acc_mem + k);
  for (; k + V::width <= count; k += V::width)
    expand_group<V, 1>(b, row, p, taps, m0 + k, acc_mem + k);
  if (k < count && count >= V::width) {
    const int last = count - V::width;
    expand_group<V, 1>(b, row, p, taps, m0 + last, acc_mem + last, k - last);
    return;
  }
  for (; k < count; ++k) expand_group<scalar_lane, 1>(b, row, p, taps, m0 + k, acc_mem + k);
}

// Step 2: R out rows y ... y + R - 1 at once, both phases of each in
// registers.  A grid row's input vector is loaded once for every out row it
// reaches, and each lane still adds its own contributions in the scatter's
// order.  The contributions (t, j) of the rows are worked out once per pass
// as a list in that order, so the loop over the row's groups only loads,
// multiplies and adds.
template <int R> struct step2_tap {
  index_t offset;   // of the input samples, from the group's first lane
  double tap[R][2]; // even and odd tap for each out row
  unsigned rows;    // bit rr set: grid row j reaches out row rr
  bool odd;         // the odd columns have this contribution (2t + 1 < kern_nx)
};

// Out rows per pass and pairs of vectors per row and group, by level.
// Measured side by side (kernels 3x3 to 9x9, both orders): with 32
// registers, four rows of one pair each do best (each loaded input vector
// serves up to eight multiplies); with 16 registers, three rows of two.
template <class V> struct step2_shape {
  static constexpr int rows = V::width >= 8 ? 4 : 3;
  static constexpr int block = V::width >= 8 ? 1 : 2;
};

// A long list is worked on in parts, one pass over the rows per part, the
// out samples holding the sums in between (a double stored and loaded again
// is the same double).
constexpr int step2_part = 64;
template <int R> struct step2_taps {
  step2_tap<R> tap[step2_part];
  int count;
};

// Contributions first ... first + step2_part - 1 of out rows y ... y + R - 1,
// grid rows j_lo ... j_hi (each reaches at least one of the rows, since
// windows of neighbouring grid rows overlap), in the scatter's order: for
// each grid point (decreasing t) the grid rows, or with rows_first for each
// grid row the points.  Returns whether the rows have more.
template <int R>
inline bool step2_taps_of_rows(const expand_block &b, int y, int j_lo, int j_hi, index_t first,
                               step2_taps<R> &list) {
  const index_t taps_even = (b.kern_nx + 1) / 2, grid_rows = (index_t)j_hi - j_lo + 1;
  const index_t total = taps_even * grid_rows;
  const index_t end = total - first < step2_part ? total : first + step2_part;
  // The list runs over (outer, inner): (j, t) with rows_first, else (t, j).
  const index_t inner_count = b.rows_first ? taps_even : grid_rows;
  index_t outer = first / inner_count, inner = first % inner_count;
  list.count = 0;
  for (index_t n = first; n < end; ++n) {
    const int t = (int)(taps_even - 1 - (b.rows_first ? inner : outer));
    const int j = j_lo + (int)(b.rows_first ? outer : inner);
    if (++inner == inner_count) {
      inner = 0;
      ++outer;
    }
    step2_tap<R> &e = list.tap[list.count++];
    e.offset = (index_t)j * b.in_stride - t;
    e.odd = 2 * t + 1 < b.kern_nx;
    e.rows = 0;
    for (int rr = 0; rr < R; ++rr) {
      const index_t r = (index_t)y + rr - (index_t)j * b.dy;
      e.tap[rr][0] = e.tap[rr][1] = 0.0; // not used where the row is not reached
      if (r < 0 || r >= b.kern_ny) continue;
      e.rows |= 1u << rr;
      const double *tap = b.kern + r * b.kern_nx + 2 * t;
      e.tap[rr][0] = tap[0];
      if (e.odd) e.tap[rr][1] = tap[1];
    }
  }
  return end < total;
}

// B pairs of vectors of each of the R rows: 2 * B * width consecutive
// samples from column 2 m0 on (out0 is row y there), split into even and
// odd lanes in registers.  With skip > 0 (B == 1 only), the first skip lanes
// are already done: they are computed but not stored.
template <class V, int R, int B>
inline void expand_group_step2(const expand_block &b, const step2_taps<R> &list, int m0,
                               double *out0, int skip = 0) {
  const index_t out_nx = b.out_nx;
  typename V::reg even[R][B], odd[R][B];
#pragma GCC unroll 16
  for (int rr = 0; rr < R; ++rr) {
    double *out_cols = out0 + rr * out_nx;
    // The same columns of the next pass's rows, into L2 only: a pass's rows
    // do not fit in L1 beside the input rows it reads, which they would push
    // out.
#pragma GCC unroll 16
    for (int v = 0; v < 2 * B * V::width; v += 8) __builtin_prefetch(out_cols + R * out_nx + v, 0, 2);
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v)
      V::deinterleave(V::load(out_cols + 2 * v * V::width),
                      V::load(out_cols + 2 * v * V::width + V::width), even[rr][v], odd[rr][v]);
  }
  const double *in0 = b.in + m0;
  for (int n = 0; n < list.count; ++n) {
    const step2_tap<R> &e = list.tap[n];
    typename V::reg in[B];
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v) in[v] = V::load(in0 + e.offset + v * V::width);
#pragma GCC unroll 16
    for (int rr = 0; rr < R; ++rr) {
      if (!(e.rows >> rr & 1u)) continue;
      const typename V::reg ke = V::bcast(e.tap[rr][0]);
#pragma GCC unroll 16
      for (int v = 0; v < B; ++v) even[rr][v] = V::add(even[rr][v], V::mul(in[v], ke));
      if (!e.odd) continue;
      const typename V::reg ko = V::bcast(e.tap[rr][1]);
#pragma GCC unroll 16
      for (int v = 0; v < B; ++v) odd[rr][v] = V::add(odd[rr][v], V::mul(in[v], ko));
    }
  }
  // skip lanes are 2 * skip columns.
  const int skip_cols = 2 * skip;
#pragma GCC unroll 16
  for (int rr = 0; rr < R; ++rr)
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v) {
      typename V::reg lo, hi;
      V::interleave(even[rr][v], odd[rr][v], lo, hi);
      double *out_cols = out0 + rr * out_nx + 2 * v * V::width;
      store_lanes_from<V>(out_cols, lo, skip_cols < V::width ? skip_cols : V::width);
      store_lanes_from<V>(out_cols + V::width, hi,
                          skip_cols > V::width ? skip_cols - V::width : 0);
    }
}

// The number of lanes m of phase p with p + m dx < u: the first lane at or
// past column u.
// Computed in 64 bits: with a step near INT_MAX, u - p + dx - 1 passes the
// int range although the result is small.
inline int lanes_before(int u, int p, int dx) {
  return u <= p ? 0 : static_cast<int>((static_cast<long long>(u) - p + dx - 1) / dx);
}

// The samples of phase p in the columns [u_lo, u_hi) outside the lanes
// [done_lo, done_hi) that the vector code did: the block's left and right
// fringes, where some grid points of a full window are missing, and the
// leftovers.
inline void expand_phase_rest(const expand_block &b, const out_row &row, int p, int done_lo,
                              int done_hi, int u_lo, int u_hi, double *out_row_ptr) {
  const int m_lo = lanes_before(u_lo, p, b.dx), m_hi = lanes_before(u_hi, p, b.dx);
  auto sample = [&](int m) { expand_sample(b, row, p, m, out_row_ptr + p + (index_t)m * b.dx); };
  const int gap_lo = done_lo > m_lo ? done_lo : m_lo;
  const int gap_hi = done_hi > gap_lo ? done_hi : gap_lo;
  for (int m = m_lo; m < gap_lo && m < m_hi; ++m) sample(m);
  for (int m = gap_hi; m < m_hi; ++m) sample(m);
}

constexpr int phase_chunk = 256;

// One out row: the columns [u_lo, u_hi) of the footprint, relative to ox0.
template <class V>
void expand_row(const expand_block &b, const out_row &row, int u_lo, int u_hi,
                double *out_row_ptr) {
  const int phases = b.dx < b.kern_nx ? b.dx : b.kern_nx;
  // Otherwise phase by phase; for larger steps each phase's samples are
  // gathered into a contiguous scratch, worked on, and put back.
  alignas(64) double lanes[phase_chunk];
  for (int p = 0; p < phases; ++p) {
    const int full = taps_of_phase(b, p) - 1;
    const int first = lanes_before(u_lo, p, b.dx), end = lanes_before(u_hi, p, b.dx);
    const int lo = full > first ? full : first;
    const int hi = b.count_x < end ? b.count_x : end;
    if (b.dx == 1) {
      if (hi > lo) expand_lanes<V>(b, row, 0, lo, hi - lo, out_row_ptr + lo);
    } else {
      for (int m0 = lo; m0 < hi; m0 += phase_chunk) {
        const int count = hi - m0 < phase_chunk ? hi - m0 : phase_chunk;
        double *col = out_row_ptr + p + (index_t)m0 * b.dx;
        for (int k = 0; k < count; ++k) lanes[k] = col[(index_t)k * b.dx];
        expand_lanes<V>(b, row, p, m0, count, lanes);
        for (int k = 0; k < count; ++k) col[(index_t)k * b.dx] = lanes[k];
      }
    }
    expand_phase_rest(b, row, p, lo, hi, u_lo, u_hi, out_row_ptr);
  }
}

inline out_row row_reach(const expand_block &b, int y) {
  const int j_lo = y < b.kern_ny ? 0 : (y - b.kern_ny) / b.dy + 1;
  const int j_hi = y / b.dy < b.count_y - 1 ? y / b.dy : b.count_y - 1;
  return {y, j_lo, j_hi};
}

// Step 1, R out rows y ... y + R - 1 at once: every loaded input vector
// serves each of the rows that its grid row reaches (with the tap of that
// row), so fewer loads per multiply-add.  Each lane still adds its own
// contributions in the scatter's order: only rows without the grid row are
// skipped.  B vectors of the lanes m0 ..., all complete.
template <class V, int R, int B>
inline void expand_group_rows(const expand_block &b, int y, int j_lo, int j_hi, int m0,
                              double *out0, int skip = 0) {
  const index_t out_nx = b.out_nx;
  typename V::reg acc[R][B];
#pragma GCC unroll 16
  for (int rr = 0; rr < R; ++rr)
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v) acc[rr][v] = V::load(out0 + rr * out_nx + v * V::width);
  const double *in0 = b.in + m0;
  auto add_tap = [&](int t, int j) {
    const double *src = in0 + (index_t)j * b.in_stride - t;
    typename V::reg in[B];
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v) in[v] = V::load(src + v * V::width);
#pragma GCC unroll 16
    for (int rr = 0; rr < R; ++rr) {
      const int r = y + rr - j * b.dy;
      if (r < 0 || r >= b.kern_ny) continue;
      const typename V::reg k = V::bcast(b.kern[(index_t)r * b.kern_nx + t]);
#pragma GCC unroll 16
      for (int v = 0; v < B; ++v) acc[rr][v] = V::add(acc[rr][v], V::mul(in[v], k));
    }
  };
  if (b.rows_first) {
    for (int j = j_lo; j <= j_hi; ++j)
      for (int t = b.kern_nx - 1; t >= 0; --t) add_tap(t, j);
  } else {
    for (int t = b.kern_nx - 1; t >= 0; --t)
      for (int j = j_lo; j <= j_hi; ++j) add_tap(t, j);
  }
#pragma GCC unroll 16
  for (int rr = 0; rr < R; ++rr)
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v)
      store_lanes_from<V>(out0 + rr * out_nx + v * V::width, acc[rr][v], skip);
}

template <class V>
void expand_rows_step1(const expand_block &b, int y, int u_lo, int u_hi, double *out_y) {
  constexpr int R = V::rows;
  const int j_lo = row_reach(b, y).j_lo, j_hi = row_reach(b, y + R - 1).j_hi;
  const int lo = b.kern_nx - 1 > u_lo ? b.kern_nx - 1 : u_lo;
  const int hi = b.count_x < u_hi ? b.count_x : u_hi;
  constexpr int group = V::block * V::width;
  int m = lo;
  for (; m + group <= hi; m += group)
    expand_group_rows<V, R, V::block>(b, y, j_lo, j_hi, m, out_y + m);
  for (; m + V::width <= hi; m += V::width)
    expand_group_rows<V, R, 1>(b, y, j_lo, j_hi, m, out_y + m);
  if (m < hi && hi - lo >= V::width) {
    const int last = hi - V::width; // the tail, as in expand_lanes
    expand_group_rows<V, R, 1>(b, y, j_lo, j_hi, last, out_y + last, m - last);
    m = hi;
  }
  for (; m < hi; ++m) expand_group_rows<scalar_lane, R, 1>(b, y, j_lo, j_hi, m, out_y + m);
  for (int rr = 0; rr < R; ++rr)
    expand_phase_rest(b, row_reach(b, y + rr), 0, lo, hi, u_lo, u_hi, out_y + rr * b.out_nx);
}

// Step 2, R out rows from y on (out_y is row y at column 0 of the
// footprint): the lanes with every tap present and both of their columns in
// [u_lo, u_hi) by vectors, the rest sample by sample.
template <class V, int R>
void expand_rows_step2(const expand_block &b, int y, int u_lo, int u_hi, double *out_y) {
  const int j_lo = row_reach(b, y).j_lo, j_hi = row_reach(b, y + R - 1).j_hi;
  const int full = (b.kern_nx + 1) / 2 - 1;
  const int lo = full > (u_lo + 1) / 2 ? full : (u_lo + 1) / 2;
  const int end = b.count_x < u_hi / 2 ? b.count_x : u_hi / 2;
  constexpr int B = R == 1 ? V::block : step2_shape<V>::block;
  constexpr int group = B * V::width;
  step2_taps<R> list;
  int m = lo;
  bool more = true;
  for (index_t first = 0; more; first += step2_part) {
    more = step2_taps_of_rows<R>(b, y, j_lo, j_hi, first, list);
    m = lo;
    for (; m + group <= end; m += group)
      expand_group_step2<V, R, B>(b, list, m, out_y + 2 * (index_t)m);
    for (; m + V::width <= end; m += V::width)
      expand_group_step2<V, R, 1>(b, list, m, out_y + 2 * (index_t)m);
    if (m < end && end - lo >= V::width) {
      // The tail: one more pair ending with the last lane, storing only the
      // lanes not yet done.
      const int last = end - V::width;
      expand_group_step2<V, R, 1>(b, list, last, out_y + 2 * (index_t)last, m - last);
      m = end;
    }
  }
  const int hi = m > lo ? m : lo;
  for (int rr = 0; rr < R; ++rr) {
    const out_row row = row_reach(b, y + rr);
    double *out_row_ptr = out_y + rr * (index_t)b.out_nx;
    expand_phase_rest(b, row, 0, lo, hi, u_lo, u_hi, out_row_ptr);
    expand_phase_rest(b, row, 1, lo, hi, u_lo, u_hi, out_row_ptr);
  }
}

template <class V> void expand_block_fast(const expand_block &b) {
  if (b.count_x <= 0 || b.count_y <= 0) return;
  const int width = (b.count_x - 1) * b.dx + b.kern_nx; // footprint columns
  const index_t clip_lo = (index_t)b.clip_lo - b.ox0, clip_hi = (index_t)b.clip_hi - b.ox0;
  const int u_lo = clip_lo > 0 ? (int)clip_lo : 0;
  const int u_hi = clip_hi < width ? (int)clip_hi : width;
  if (u_lo >= u_hi) return;
  const int rows = (b.count_y - 1) * b.dy + b.kern_ny;
  auto out_at = [&](int y) { return b.out + (index_t)(b.oy0 + y) * b.out_nx + b.ox0; };
  int y = 0;
  const bool pairs = b.dx == 2 && b.kern_nx >= 2;
  if (b.dx == 1 && b.dy < b.kern_ny)
    for (; y + V::rows <= rows; y += V::rows) expand_rows_step1<V>(b, y, u_lo, u_hi, out_at(y));
  if (pairs && b.dy < b.kern_ny)
    for (; y + step2_shape<V>::rows <= rows; y += step2_shape<V>::rows)
      expand_rows_step2<V, step2_shape<V>::rows>(b, y, u_lo, u_hi, out_at(y));
  for (; y < rows; ++y) {
    const out_row row = row_reach(b, y);
    if (row.j_lo > row.j_hi) continue; // between windows when dy > kern_ny
    if (pairs)
      expand_rows_step2<V, 1>(b, y, u_lo, u_hi, out_at(y));
    else
      expand_row<V>(b, row, u_lo, u_hi, out_at(y));
  }
}

} // namespace
} // namespace mexconv
