// The expand with step 2: both phases of an out row in registers, split and
// joined again with permutes, several out rows per pass, from a list of the
// rows' contributions worked out once per pass.
#pragma once

#include "expand_gather.h"

namespace mexconv {
namespace {

// Step 2: R out rows y ... y + R - 1 at once, both phases of each in
// registers.  A grid row's input vector is loaded once for every out row it
// reaches, and each lane still adds its own contributions in the scatter's
// order.  The contributions (t, j) of the rows are worked out once per pass
// as a list in that order, so the loop over the row's groups only loads,
// multiplies and adds.
template <int R> struct step2_tap {
  index_t offset;   // of the input samples, from the group's first lane
  double tap[R][2]; // even and odd tap for each out row
  // Bit rr set: out row rr adds the even (odd) tap's product; it does where
  // grid row j reaches the row, the tap exists (2t + 1 < kern_nx for the
  // odd one) and is not a zero tap the kernel leaves out.
  unsigned even_rows, odd_rows;
  bool odd; // the odd columns have this contribution (2t + 1 < kern_nx)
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
// grid row the points.  Contributions that add nothing (every tap left out)
// are not listed.  Returns whether the rows have more.
template <class V, int R, class Blk>
inline bool step2_taps_of_rows(const Blk &b, int y, int j_lo, int j_hi, index_t first,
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
    step2_tap<R> &e = list.tap[list.count];
    e.offset = (index_t)j * b.in_stride - t;
    const bool odd = e.odd = 2 * t + 1 < b.kern_nx;
    e.even_rows = e.odd_rows = 0;
    for (int rr = 0; rr < R; ++rr) {
      const index_t r = (index_t)y + rr - (index_t)j * b.dy;
      e.tap[rr][0] = e.tap[rr][1] = 0.0; // not used where the row does not add it
      if (r < 0 || r >= b.kern_ny) continue;
      const double *tap = b.kern + r * b.kern_nx + 2 * t;
      if (!leaves_out<V>(tap[0])) {
        e.even_rows |= 1u << rr;
        e.tap[rr][0] = tap[0];
      }
      if (odd && !leaves_out<V>(tap[1])) {
        e.odd_rows |= 1u << rr;
        e.tap[rr][1] = tap[1];
      }
    }
    if ((e.even_rows | e.odd_rows) != 0) ++list.count;
  }
  return end < total;
}

// B pairs of vectors of each of the R rows: 2 * B * width consecutive
// samples from column 2 m0 on (out0 is row y there), split into even and
// odd lanes in registers; the sums of row rr start from out below column
// kept[rr], from +0.0 from there on.  With skip > 0 (B == 1 only), the
// first skip lanes are already done: they are computed but not stored.
template <class V, int R, int B, class Blk>
inline void expand_group_step2(const Blk &b, const step2_taps<R> &list,
                               const index_t *kept, int m0, double *out0, int skip = 0) {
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
    const index_t kept_here = kept[rr] - 2 * (index_t)m0;
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v)
      V::deinterleave(sums_from<V>(out_cols + 2 * v * V::width, kept_here - 2 * v * V::width),
                      sums_from<V>(out_cols + 2 * v * V::width + V::width,
                                   kept_here - (2 * v + 1) * V::width),
                      even[rr][v], odd[rr][v]);
  }
  const auto *in0 = b.in + m0;
  for (int n = 0; n < list.count; ++n) {
    const step2_tap<R> &e = list.tap[n];
    typename V::reg in[B];
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v) in[v] = V::load(in0 + e.offset + v * V::width);
#pragma GCC unroll 16
    for (int rr = 0; rr < R; ++rr) {
      // Without zero taps both masks are those of the rows reached (the odd
      // one when the odd tap exists), tested as such.
      const bool adds_even = (e.even_rows >> rr & 1u) != 0;
      if constexpr (!skips_zero_taps<V>()) {
        if (!adds_even) continue;
      }
      if (adds_even) {
        const typename V::reg ke = V::bcast(e.tap[rr][0]);
#pragma GCC unroll 16
        for (int v = 0; v < B; ++v) even[rr][v] = V::add(even[rr][v], V::mul(in[v], ke));
      }
      if constexpr (skips_zero_taps<V>()) {
        if (!(e.odd_rows >> rr & 1u)) continue;
      } else if (!e.odd) {
        continue;
      }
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

// Step 2, R out rows from y on (out_y is row y at column 0 of the
// footprint): the lanes with every tap present and both of their columns in
// [u_lo, u_hi) by vectors, the rest sample by sample.
template <class V, int R, class Blk>
void expand_rows_step2(const Blk &b, int y, int u_lo, int u_hi, double *out_y) {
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
    more = step2_taps_of_rows<V, R>(b, y, j_lo, j_hi, first, list);
    // Only the first part's sums start afresh; the later ones add to them.
    index_t kept[R];
    for (int rr = 0; rr < R; ++rr) kept[rr] = first == 0 ? kept_below(b, y + rr) : all_kept;
    m = lo;
    for (; m + group <= end; m += group)
      expand_group_step2<V, R, B>(b, list, kept, m, out_y + 2 * (index_t)m);
    for (; m + V::width <= end; m += V::width)
      expand_group_step2<V, R, 1>(b, list, kept, m, out_y + 2 * (index_t)m);
    if (m < end && end - lo >= V::width) {
      // The tail: one more pair ending with the last lane, storing only the
      // lanes not yet done.
      const int last = end - V::width;
      expand_group_step2<V, R, 1>(b, list, kept, last, out_y + 2 * (index_t)last, m - last);
      m = end;
    }
  }
  const int hi = m > lo ? m : lo;
  for (int rr = 0; rr < R; ++rr) {
    const out_row row = row_reach(b, y + rr);
    double *out_row_ptr = out_y + rr * (index_t)b.out_nx;
    expand_phase_rest<V>(b, row, 0, lo, hi, u_lo, u_hi, out_row_ptr);
    expand_phase_rest<V>(b, row, 1, lo, hi, u_lo, u_hi, out_row_ptr);
  }
  // The fringe loops above call an out-of-line helper after the vector
  // code; GCC then returns from here with the upper halves of the vector
  // registers still in use (it clears them before the calls to the vector
  // groups, not on this path), which makes every later SSE instruction of
  // the caller pay for a state transition.  Cleared explicitly.
  leave_clean<V>();
}

} // namespace
} // namespace mexconv
