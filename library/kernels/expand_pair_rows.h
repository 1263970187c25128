// The expand of a pyramid level (steps 2, a 5 x 5 kernel) two out rows at a
// time, an even row and the odd row below it, with every contribution fixed
// at compile time: which grid rows reach each row, which taps each phase
// has, and the scatter's order of them.  Each loaded input vector serves
// both rows and both phases; the taps are whole vectors made once per
// block (a broadcast per product would take a slot of the permute units,
// which the split into even and odd samples needs).
#pragma once

#include "expand_gather.h"
#include "expand_step2.h"

namespace mexconv {
namespace {

// The kernel's taps, each in a whole vector.
template <class V> struct wide_taps {
  typename V::reg tap[25];
  const double *plain;
  explicit wide_taps(const double *kern) : plain(kern) {
    for (int t = 0; t < 25; ++t) tap[t] = V::bcast(kern[t]);
  }
};

// One vector of lanes m0 ... of out rows y (even, reached by grid rows
// J - 2, J - 1, J with kernel rows 4, 2, 0) and y + 1 (grid rows J - 1, J
// with kernel rows 3, 1), both phases; out_y is row y at column 2 m0, in_j
// the grid row J at lane m0; the same columns `ahead` samples further on are
// fetched meanwhile; the sums of row y + rr start from out in its first
// kept[rr] columns from out_y, from +0.0 in the others.  Each sample adds,
// in the scatter's order, its
// contributions from the grid points m - t (decreasing t: 2, 1, 0 for the
// even phase, 1, 0 for the odd) of those grid rows: t outer and grid rows
// inner, or with RowsFirst grid rows outer.  With skip > 0, the first skip
// lanes are already done: they are computed but not stored.
template <class V, bool RowsFirst, class In>
[[gnu::always_inline]] inline void expand_pair_rows_vector(const wide_taps<V> &k,
                                                           const In *in_j, index_t in_stride,
                                                           double *out_y, index_t out_nx,
                                                           int skip, index_t ahead,
                                                           const index_t *kept) {
  using reg = typename V::reg;
  reg even[2], odd[2];
  // Into the second-level cache (measured faster than into the first).
#pragma GCC unroll 2
  for (int rr = 0; rr < 2; ++rr)
#pragma GCC unroll 2
    for (int l = 0; l < 2 * V::width; l += 8)
      __builtin_prefetch(out_y + ahead + rr * out_nx + l, 1, 2);
#pragma GCC unroll 2
  for (int rr = 0; rr < 2; ++rr)
    V::deinterleave(sums_from<V>(out_y + rr * out_nx, kept[rr]),
                    sums_from<V>(out_y + rr * out_nx + V::width, kept[rr] - V::width), even[rr],
                    odd[rr]);
  // Grid row J - g (g = 2, 1, 0) at grid point m - t.
  auto in = [&](int g, int t) { return V::load(in_j - g * in_stride - t); };
  // Grid row J - g, point m - t, into both rows: kernel row 2 g (row y)
  // and 2 g + 1 (row y + 1, which grid row J - 2 does not reach); the odd
  // phase has taps 2 t + 1 < 5 only.
  // A product with a tap the kernel leaves out (a zero tap) is not added.
  auto add = [&](reg &sum, reg x, int tap) {
    if (!leaves_out<V>(k.plain[tap])) sum = V::add(sum, V::mul(x, k.tap[tap]));
  };
  auto point = [&](int g, int t) {
    const reg x = in(g, t);
    const int r0 = 2 * g, r1 = 2 * g + 1;
    add(even[0], x, r0 * 5 + 2 * t);
    if (t < 2) add(odd[0], x, r0 * 5 + 2 * t + 1);
    if (g < 2) {
      add(even[1], x, r1 * 5 + 2 * t);
      if (t < 2) add(odd[1], x, r1 * 5 + 2 * t + 1);
    }
  };
  if constexpr (RowsFirst) {
#pragma GCC unroll 3
    for (int g = 2; g >= 0; --g)
#pragma GCC unroll 3
      for (int t = 2; t >= 0; --t) point(g, t);
  } else {
#pragma GCC unroll 3
    for (int t = 2; t >= 0; --t)
#pragma GCC unroll 3
      for (int g = 2; g >= 0; --g) point(g, t);
  }
  const int skip_cols = 2 * skip;
#pragma GCC unroll 2
  for (int rr = 0; rr < 2; ++rr) {
    reg lo, hi;
    V::interleave(even[rr], odd[rr], lo, hi);
    double *out = out_y + rr * out_nx;
    store_lanes_from<V>(out, lo, skip_cols < V::width ? skip_cols : V::width);
    store_lanes_from<V>(out + V::width, hi, skip_cols > V::width ? skip_cols - V::width : 0);
  }
}

// One fringe sample of the pair: lane m of phase P of the even row (Odd =
// 0: grid rows J - 2, J - 1, J with kernel rows 4, 2, 0) or the odd row
// (Odd = 1: grid rows J - 1, J with kernel rows 3, 1), whose grid points m -
// t exist for t = TLo ... THi only.  The same contributions in the same
// order as expand_sample, with every bound known at compile time: the
// general loops cost several times the products at each end of every row.
// The sum starts from out below column `kept`, from +0.0 from there on.
template <class V, int P, int Odd, int TLo, int THi, class Blk>
[[gnu::always_inline]] inline void pair_fringe_sample(const Blk &b, const typename Blk::in_type *in_j,
                                                      int m, double *out_row_ptr, index_t kept) {
  constexpr int G = Odd ? 2 : 3; // grid rows J - G + 1 ... J
  double *out = out_row_ptr + P + 2 * (index_t)m;
  double acc = P + 2 * (index_t)m < kept ? *out : 0.0;
  // Grid row J - g, point m - t: kernel row 2 g + Odd, column P + 2 t.
  auto add = [&](int g, int t) {
    const double tap = b.kern[(2 * g + Odd) * 5 + P + 2 * t];
    if (!leaves_out<V>(tap))
      acc = add_in_order(acc,
                         mul_in_order(sample_value(in_j[m - t - (index_t)g * b.in_stride]), tap));
  };
  if (b.rows_first) {
#pragma GCC unroll 3
    for (int g = G - 1; g >= 0; --g)
#pragma GCC unroll 3
      for (int t = THi; t >= TLo; --t) add(g, t);
  } else {
#pragma GCC unroll 3
    for (int t = THi; t >= TLo; --t)
#pragma GCC unroll 3
      for (int g = G - 1; g >= 0; --g) add(g, t);
  }
  *out = acc;
}

// The fringes of out row 2 J + Odd when the vectors did the lanes [2,
// count_x) and the columns are the whole footprint: lanes 0 and 1 (grid
// points m - t < 0 missing) and count_x, count_x + 1 (grid points past the
// last missing) of each phase that reaches them.
template <class V, int Odd, class Blk>
[[gnu::always_inline]] inline void pair_fringes(const Blk &b, const typename Blk::in_type *in_j,
                                                double *out_row_ptr, index_t kept) {
  const int c = b.count_x;
  pair_fringe_sample<V, 0, Odd, 0, 0>(b, in_j, 0, out_row_ptr, kept);
  pair_fringe_sample<V, 1, Odd, 0, 0>(b, in_j, 0, out_row_ptr, kept);
  pair_fringe_sample<V, 0, Odd, 0, 1>(b, in_j, 1, out_row_ptr, kept);
  pair_fringe_sample<V, 1, Odd, 0, 1>(b, in_j, 1, out_row_ptr, kept);
  pair_fringe_sample<V, 0, Odd, 1, 2>(b, in_j, c, out_row_ptr, kept);
  pair_fringe_sample<V, 1, Odd, 1, 1>(b, in_j, c, out_row_ptr, kept);
  pair_fringe_sample<V, 0, Odd, 2, 2>(b, in_j, c + 1, out_row_ptr, kept);
}

// How many pairs of out rows ahead a pair fetches its columns (measured at
// 2048 x 2048: one or two pairs gain about a tenth, four less).
constexpr int pair_rows_ahead = 2;

// Out rows y = 2 J and y + 1 of the block's footprint (2 <= J < count_y, so
// that every grid row reaching them exists): the lanes with every tap
// present and both columns in [u_lo, u_hi) by vectors (the last one
// overlapping lanes already done, which it does not store), the rest
// sample by sample.
template <class V, bool RowsFirst, class Blk>
void expand_pair_rows(const Blk &b, const wide_taps<V> &k, int y, int u_lo, int u_hi,
                      double *out_y) {
  const int J = y / 2;
  const int lo = 2 > (u_lo + 1) / 2 ? 2 : (u_lo + 1) / 2;
  const int end = b.count_x < u_hi / 2 ? b.count_x : u_hi / 2;
  const index_t out_nx = b.out_nx, in_stride = b.in_stride;
  const auto *in_j = b.in + (index_t)J * in_stride;
  // The same columns of the rows a few pairs below, fetched meanwhile (the
  // last rows fetch themselves).
  const int rows = (b.count_y - 1) * 2 + 5;
  const int y_ahead = y + 2 * pair_rows_ahead + 1 < rows ? y + 2 * pair_rows_ahead : y;
  const index_t ahead = (index_t)(y_ahead - y) * out_nx;
  const index_t kept[2] = {kept_below(b, y), kept_below(b, y + 1)};
  auto vector = [&](int m, int skip) {
    const index_t kept_here[2] = {kept[0] - 2 * (index_t)m, kept[1] - 2 * (index_t)m};
    expand_pair_rows_vector<V, RowsFirst>(k, in_j + m, in_stride, out_y + 2 * (index_t)m, out_nx,
                                          skip, ahead, kept_here);
  };
  int m = lo;
  for (; m + V::width <= end; m += V::width) vector(m, 0);
  if (m < end && end - lo >= V::width) {
    vector(end - V::width, m - (end - V::width));
    m = end;
  }
  const int hi = m > lo ? m : lo;
  if (lo == 2 && hi == b.count_x && u_lo == 0 && u_hi == 2 * b.count_x + 3) {
    pair_fringes<V, 0>(b, in_j, out_y, kept[0]);
    pair_fringes<V, 1>(b, in_j, out_y + out_nx, kept[1]);
  } else {
    for (int rr = 0; rr < 2; ++rr) {
      const out_row row = row_reach(b, y + rr);
      double *out_row_ptr = out_y + rr * out_nx;
      expand_phase_rest<V>(b, row, 0, lo, hi, u_lo, u_hi, out_row_ptr);
      expand_phase_rest<V>(b, row, 1, lo, hi, u_lo, u_hi, out_row_ptr);
    }
  }
  // As after the general step-2 code's fringe: GCC would return with the
  // upper halves of the vector registers in use.
  leave_clean<V>();
}

template <class V> constexpr bool has_pair_rows() {
  if constexpr (requires { V::pyramid_kernels; }) return V::pyramid_kernels;
  return false;
}

// A pyramid level's block (steps 2, a 5 x 5 kernel): out rows 4 ... 2
// count_y - 1 in pairs, the first and last few (whose windows lack grid
// rows) as the general step-2 code does them.  Returns whether it did.
template <class V, class Blk> bool expand_pair_rows_if_they_pay(const Blk &b, int u_lo, int u_hi) {
  if constexpr (has_pair_rows<V>()) {
    if (b.dx != 2 || b.dy != 2 || b.kern_nx != 5 || b.kern_ny != 5 || b.count_y < 3) return false;
    const wide_taps<V> k(b.kern);
    const int rows = (b.count_y - 1) * 2 + 5;
    auto out_at = [&](int y) { return b.out + (index_t)(b.oy0 + y) * b.out_nx + b.ox0; };
    int y = 0;
    for (; y < 4; ++y) expand_rows_step2<V, 1>(b, y, u_lo, u_hi, out_at(y));
    for (; y + 1 < 2 * b.count_y; y += 2) {
      if (b.rows_first)
        expand_pair_rows<V, true>(b, k, y, u_lo, u_hi, out_at(y));
      else
        expand_pair_rows<V, false>(b, k, y, u_lo, u_hi, out_at(y));
    }
    for (; y < rows; ++y) expand_rows_step2<V, 1>(b, y, u_lo, u_hi, out_at(y));
    return true;
  }
  return false;
}

} // namespace
} // namespace mexconv
