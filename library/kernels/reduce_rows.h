// The reduce's row groups: a group of outputs reads its taps through a tap
// layout (the input rows themselves, their two phases split in registers, or
// rows split into phases beforehand), and several output rows go together so
// that one loaded input vector serves every row whose window covers it.
// Every reduce path but the strips ends here.
#pragma once

#include "vector.h"

namespace mexconv {
namespace {

// Where the taps of a group of outputs are read.  Row r of the window is row
// slot (first_slot + r) mod slot_count (no wrap when slot_count < 0), at
// base + slot * row_stride; within a row, tap c is at
// (c mod dx) * phase_len + c / dx.  With dx == 1 that is the
// input row itself; with a larger step it is an input row split into its dx
// phases (phase q holds the samples q, q + dx, q + 2 dx, ...), so that
// consecutive outputs read consecutive samples for every tap.  T is the
// class of the samples (the input's, or double for rows split beforehand).
//
// `ahead`: rows that a later band of output rows reads, which this band
// prefetches into L2 (rows of them from first, stride samples apart, each
// len samples of class A; none when rows is 0).  For the input rows they
// are the rows the next band adds; for rows split beforehand, the input
// rows (of the input's class) that the next band splits.
template <class A> struct rows_ahead {
  const A *first = nullptr;
  index_t stride = 0;
  index_t rows = 0;
  index_t len = 0;
};

template <class T, class A = T> struct tap_layout {
  const T *base;
  index_t row_stride;
  int first_slot, slot_count;
  int dx;
  index_t phase_len;
  rows_ahead<A> ahead = {};
};

// Samples of class T per 64-byte line.
template <class T> constexpr index_t samples_per_line = 64 / sizeof(T);

// Walks the lines of the rows a band prefetches, row after row, so that
// memory sees one sequential stream (the hardware prefetcher follows a few
// streams, not one per window row).  Each group of the band takes its
// share.
template <class T> class band_prefetch {
  static constexpr index_t line = samples_per_line<T>;

public:
  band_prefetch(const rows_ahead<T> &at, int groups)
      : at_(at), lines_per_row_((at.len + line - 1) / line) {
    const index_t total = lines_per_row_ * at.rows;
    share_ = groups > 0 ? (total + groups - 1) / groups : 0;
  }
  void next_share() {
    for (index_t n = 0; n < share_ && row_ < at_.rows; ++n) {
      __builtin_prefetch(at_.first + row_ * at_.stride + line * line_, 0, 2);
      if (++line_ == lines_per_row_) {
        line_ = 0;
        ++row_;
      }
    }
  }

private:
  const rows_ahead<T> &at_;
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
template <class V, class T> inline typename V::reg load_pairs(const T *p, int c) {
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
template <class V, int R, int B, tap_reads Reads, class T, class A, class O>
inline void reduce_group(const tap_layout<T, A> &at, int dy, index_t first, const double *kern,
                         int kern_nx, int kern_ny, O *out, index_t out_stride) {
  typename V::reg acc[R][B];
#pragma GCC unroll 16
  for (int rr = 0; rr < R; ++rr)
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v) acc[rr][v] = V::zero();
  const int rows = (R - 1) * dy + kern_ny;
  int slot = at.first_slot;
  for (int yr = 0; yr < rows; ++yr) {
    const T *row =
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
        const T *p = row + q * at.phase_len + t;
#pragma GCC unroll 16
        for (int v = 0; v < B; ++v) in[v] = V::load(p + v * V::width);
      }
#pragma GCC unroll 16
      for (int rr = 0; rr < R; ++rr) {
        if (!used[rr] || leaves_out<V>(taps[rr][c])) continue;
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
// Not inlined: each instantiation is compiled on its own (inlined into the
// split reduce, the row groups of a float result lost a fifth of their
// speed to the larger function's register allocation).
template <class V, int R, tap_reads Reads, class T, class A, class O>
[[gnu::noinline]] void reduce_outputs(const tap_layout<T, A> &at, int dy, int count,
                                      const double *kern, int kern_nx, int kern_ny, O *out,
                                      index_t out_stride) {
  constexpr int group = V::block * V::width;
  auto vectors = [&](int i) {
    reduce_group<V, R, 1, Reads>(at, dy, i, kern, kern_nx, kern_ny, out + i, out_stride);
  };
  auto groups = [&](int i) {
    reduce_group<V, R, V::block, Reads>(at, dy, i, kern, kern_nx, kern_ny, out + i, out_stride);
  };
  band_prefetch<A> prefetch(at.ahead, count / group);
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
    reduce_group<lane_of<V>, R, 1, Reads>(at, dy, i, kern, kern_nx, kern_ny, out + i,
                                           out_stride);
}

// Output rows j, j+1, ...: R at a time where their windows share input rows,
// then one at a time.  row_layout(j) gives the taps of output row j.
template <class V, int R, tap_reads Reads, class Blk, class Layout>
inline void reduce_rows(const Blk &b, int count, Layout row_layout, index_t out_offset) {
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
template <int R, class Blk>
inline tap_layout<typename Blk::in_type> input_rows(const Blk &b, int j) {
  const auto *top = b.in + (index_t)(b.oy0 + (index_t)j * b.dy) * b.in_nx + b.ox0;
  tap_layout<typename Blk::in_type> at{top, b.in_nx, 0, -1, 1, 0};
  // Only when bands share rows (dy < kern_ny); 64-bit, since a step or a
  // kernel extent may be close to the int limit.
  if (b.dy < b.kern_ny && (index_t)j + 2 * R <= b.count_y) {
    const index_t band_rows = (index_t)(R - 1) * b.dy + b.kern_ny;
    at.ahead = {top + band_rows * b.in_nx, b.in_nx, (index_t)R * b.dy,
                (index_t)(b.count_x - 1) * b.dx + b.kern_nx};
  }
  return at;
}

} // namespace
} // namespace mexconv
