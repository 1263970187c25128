// The expand as a gather: the contributions each out sample receives, added
// in the scatter's order, a vector of consecutive samples of one phase at a
// time; for step 1 several out rows share each loaded input vector.  The
// block's fringes are done sample by sample here for every step.
#pragma once

#include "../grid.h"
#include "vector.h"

namespace mexconv {
namespace {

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

// Where the sums start (the fresh rows of expand_block): in footprint row y
// the columns below kept_below(b, y), relative to ox0, start from what out
// holds, the others from +0.0 without reading out.
constexpr index_t all_kept = index_t{1} << 40;
template <class Blk> inline index_t kept_below(const Blk &b, int y) {
  const index_t row = (index_t)b.oy0 + y;
  if (row < b.fresh_y_lo || row >= b.fresh_y_hi) return all_kept;
  return (index_t)b.fresh_x_lo - b.ox0;
}

template <class Blk> inline int taps_of_phase(const Blk &b, int p) {
  return p < b.kern_nx ? (b.kern_nx - 1 - p) / b.dx + 1 : 0;
}

// One sample, lane m of phase p (column p + m dx of the footprint): the
// contributions that exist.
template <class V, class Blk>
inline void expand_sample(const Blk &b, const out_row &row, int p, int m, double *out) {
  const int taps = taps_of_phase(b, p);
  int t_hi = taps - 1 < m ? taps - 1 : m;               // i = m - t >= 0
  int t_lo = m - (b.count_x - 1) > 0 ? m - (b.count_x - 1) : 0; // i < count_x
  double acc = p + (index_t)m * b.dx < kept_below(b, row.y) ? *out : 0.0;
  if (b.rows_first) {
    for (int j = row.j_lo; j <= row.j_hi; ++j) {
      const double *tap_row = b.kern + (index_t)(row.y - j * b.dy) * b.kern_nx + p;
      const auto *in_row = b.in + (index_t)j * b.in_stride + m;
      for (int t = t_hi; t >= t_lo; --t) {
        const double tap = tap_row[(index_t)t * b.dx];
        if (!leaves_out<V>(tap)) acc = add_in_order(acc, mul_in_order(sample_value(in_row[-t]), tap));
      }
    }
  } else {
    for (int t = t_hi; t >= t_lo; --t)
      for (int j = row.j_lo; j <= row.j_hi; ++j) {
        const double tap =
            b.kern[(index_t)(row.y - j * b.dy) * b.kern_nx + p + (index_t)t * b.dx];
        if (!leaves_out<V>(tap))
          acc = add_in_order(
              acc, mul_in_order(sample_value(b.in[(index_t)j * b.in_stride + m - t]), tap));
      }
  }
  *out = acc;
}

// B vectors of consecutive lanes m0 ... of one phase p, every lane with all
// its taps_p contributions present.  acc_mem holds the lanes' samples; the
// sums of the first `kept` of them start from there, the others from +0.0.
// With skip > 0 (B == 1 only), the first skip lanes are already done: they
// are computed but not stored.
template <class V, int B, class Blk>
inline void expand_group(const Blk &b, const out_row &row, int p, int taps, int m0,
                         double *acc_mem, index_t kept, int skip = 0) {
  typename V::reg acc[B];
#pragma GCC unroll 16
  for (int v = 0; v < B; ++v) acc[v] = sums_from<V>(acc_mem + v * V::width, kept - v * V::width);
  const auto *in0 = b.in + m0;
  const double *kern_p = b.kern + p;
  const index_t kx = b.kern_nx, dx = b.dx;
  auto add_tap = [&](int t, int j) {
    const double tap = kern_p[(index_t)(row.y - j * b.dy) * kx + t * dx];
    if (leaves_out<V>(tap)) return;
    const typename V::reg k = V::bcast(tap);
    const auto *src = in0 + (index_t)j * b.in_stride - t;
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
// in acc_mem, the sums of its first `kept` lanes starting from there.  A
// tail shorter than a vector is one more vector ending with the last lane,
// which stores only the lanes not yet done.
template <class V, class Blk>
inline void expand_lanes(const Blk &b, const out_row &row, int p, int m0, int count,
                         double *acc_mem, index_t kept) {
  const int taps = taps_of_phase(b, p);
  constexpr int group = V::block * V::width;
  int k = 0;
  for (; k + group <= count; k += group)
    expand_group<V, V::block>(b, row, p, taps, m0 + k, acc_mem + k, kept - k);
  for (; k + V::width <= count; k += V::width)
    expand_group<V, 1>(b, row, p, taps, m0 + k, acc_mem + k, kept - k);
  if (k < count && count >= V::width) {
    const int last = count - V::width;
    expand_group<V, 1>(b, row, p, taps, m0 + last, acc_mem + last, kept - last, k - last);
    return;
  }
  for (; k < count; ++k)
    expand_group<lane_of<V>, 1>(b, row, p, taps, m0 + k, acc_mem + k, kept - k);
}

// The number of lanes m of phase p with p + m dx < u: the first lane at or
// past column u.  The grid's count, in 64 bits (with a step near INT_MAX
// the sum it forms passes the int range although the result is small).
inline int lanes_before(int u, int p, int dx) {
  return static_cast<int>(positions_below(p, dx, u));
}

// The samples of phase p in the columns [u_lo, u_hi) outside the lanes
// [done_lo, done_hi) that the vector code did: the block's left and right
// fringes, where some grid points of a full window are missing, and the
// leftovers.  (Inlined into every caller, as the compiler did with it
// before it had a vector type: out of line it costs a call per row.)
template <class V, class Blk>
[[gnu::always_inline]] inline void expand_phase_rest(const Blk &b, const out_row &row, int p, int done_lo,
                              int done_hi, int u_lo, int u_hi, double *out_row_ptr) {
  const int m_lo = lanes_before(u_lo, p, b.dx), m_hi = lanes_before(u_hi, p, b.dx);
  auto sample = [&](int m) { expand_sample<V>(b, row, p, m, out_row_ptr + p + (index_t)m * b.dx); };
  const int gap_lo = done_lo > m_lo ? done_lo : m_lo;
  const int gap_hi = done_hi > gap_lo ? done_hi : gap_lo;
  for (int m = m_lo; m < gap_lo && m < m_hi; ++m) sample(m);
  for (int m = gap_hi; m < m_hi; ++m) sample(m);
}

constexpr int phase_chunk = 256;

// One out row: the columns [u_lo, u_hi) of the footprint, relative to ox0.
template <class V, class Blk>
void expand_row(const Blk &b, const out_row &row, int u_lo, int u_hi,
                double *out_row_ptr) {
  const int phases = b.dx < b.kern_nx ? b.dx : b.kern_nx;
  // Otherwise phase by phase; for larger steps each phase's samples are
  // gathered into a contiguous scratch, worked on, and put back.
  alignas(64) double lanes[phase_chunk];
  const index_t kept = kept_below(b, row.y);
  for (int p = 0; p < phases; ++p) {
    const int full = taps_of_phase(b, p) - 1;
    const int first = lanes_before(u_lo, p, b.dx), end = lanes_before(u_hi, p, b.dx);
    const int lo = full > first ? full : first;
    const int hi = b.count_x < end ? b.count_x : end;
    if (b.dx == 1) {
      if (hi > lo) expand_lanes<V>(b, row, 0, lo, hi - lo, out_row_ptr + lo, kept - lo);
    } else {
      for (int m0 = lo; m0 < hi; m0 += phase_chunk) {
        const int count = hi - m0 < phase_chunk ? hi - m0 : phase_chunk;
        double *col = out_row_ptr + p + (index_t)m0 * b.dx;
        for (int k = 0; k < count; ++k)
          lanes[k] = p + (index_t)(m0 + k) * b.dx < kept ? col[(index_t)k * b.dx] : 0.0;
        expand_lanes<V>(b, row, p, m0, count, lanes, all_kept);
        for (int k = 0; k < count; ++k) col[(index_t)k * b.dx] = lanes[k];
      }
    }
    expand_phase_rest<V>(b, row, p, lo, hi, u_lo, u_hi, out_row_ptr);
  }
}

template <class Blk> inline out_row row_reach(const Blk &b, int y) {
  const int j_lo = y < b.kern_ny ? 0 : (y - b.kern_ny) / b.dy + 1;
  const int j_hi = y / b.dy < b.count_y - 1 ? y / b.dy : b.count_y - 1;
  return {y, j_lo, j_hi};
}

// Step 1, R out rows y ... y + R - 1 at once: every loaded input vector
// serves each of the rows that its grid row reaches (with the tap of that
// row), so fewer loads per multiply-add.  Each lane still adds its own
// contributions in the scatter's order: only rows without the grid row are
// skipped.  B vectors of the lanes m0 ..., all complete.
template <class V, int R, int B, class Blk>
inline void expand_group_rows(const Blk &b, int y, int j_lo, int j_hi, int m0,
                              double *out0, int skip = 0) {
  const index_t out_nx = b.out_nx;
  typename V::reg acc[R][B];
#pragma GCC unroll 16
  for (int rr = 0; rr < R; ++rr) {
    const index_t kept = kept_below(b, y + rr) - m0;
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v)
      acc[rr][v] = sums_from<V>(out0 + rr * out_nx + v * V::width, kept - v * V::width);
  }
  const auto *in0 = b.in + m0;
  auto add_tap = [&](int t, int j) {
    const auto *src = in0 + (index_t)j * b.in_stride - t;
    typename V::reg in[B];
#pragma GCC unroll 16
    for (int v = 0; v < B; ++v) in[v] = V::load(src + v * V::width);
#pragma GCC unroll 16
    for (int rr = 0; rr < R; ++rr) {
      const int r = y + rr - j * b.dy;
      if (r < 0 || r >= b.kern_ny) continue;
      const double tap = b.kern[(index_t)r * b.kern_nx + t];
      if (leaves_out<V>(tap)) continue;
      const typename V::reg k = V::bcast(tap);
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

template <class V, class Blk>
void expand_rows_step1(const Blk &b, int y, int u_lo, int u_hi, double *out_y) {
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
  for (; m < hi; ++m) expand_group_rows<lane_of<V>, R, 1>(b, y, j_lo, j_hi, m, out_y + m);
  for (int rr = 0; rr < R; ++rr)
    expand_phase_rest<V>(b, row_reach(b, y + rr), 0, lo, hi, u_lo, u_hi, out_y + rr * b.out_nx);
}

} // namespace
} // namespace mexconv
