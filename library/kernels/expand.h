// The fast expand of one interior block: which kernel family serves which
// step, in one place.
#pragma once

#include "expand_gather.h"
#include "expand_pair_rows.h"
#include "expand_step2.h"

namespace mexconv {
namespace {

template <class V, class Blk> void expand_by_step(const Blk &b) {
  const int width = (b.count_x - 1) * b.dx + b.kern_nx; // footprint columns
  const index_t clip_lo = (index_t)b.clip_lo - b.ox0, clip_hi = (index_t)b.clip_hi - b.ox0;
  const int u_lo = clip_lo > 0 ? (int)clip_lo : 0;
  const int u_hi = clip_hi < width ? (int)clip_hi : width;
  if (u_lo >= u_hi) return;
  if (expand_pair_rows_if_they_pay<V>(b, u_lo, u_hi)) return;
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

// A kernel with zero taps runs over zero_skipping<V> (vector.h).
template <class V, class Blk> void expand_block_fast(const Blk &b) {
  if (b.count_x <= 0 || b.count_y <= 0) return;
  if (b.zero_taps)
    expand_by_step<zero_skipping<V>>(b);
  else
    expand_by_step<V>(b);
}

} // namespace
} // namespace mexconv
