// The fast reduce of one interior block: which kernel family serves which
// step, in one place.
#pragma once

#include "reduce_pair_sweep.h"
#include "reduce_rows.h"
#include "reduce_split.h"
#include "reduce_strips.h"

namespace mexconv {
namespace {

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
  if (reduce_pair_sweep_if_it_pays<V>(b)) return;
  auto layout = [&b](int j) { return input_rows<V::rows>(b, j); };
  reduce_rows<V, V::rows, tap_reads::pairs>(b, b.count_x, layout, 0);
}

template <class V> void reduce_by_step(const reduce_block &b) {
  if (b.dx == 1)
    reduce_step1<V>(b);
  else if (b.dx == 2 && b.kern_nx >= 2)
    reduce_step2<V>(b);
  else
    reduce_split<V>(b);
}

// A kernel with zero taps runs over zero_skipping<V> (vector.h).
template <class V> void reduce_block_fast(const reduce_block &b) {
  if (b.count_x <= 0 || b.count_y <= 0) return;
  if (has_zero_tap(b.kern, (index_t)b.kern_nx * b.kern_ny))
    reduce_by_step<zero_skipping<V>>(b);
  else
    reduce_by_step<V>(b);
}

} // namespace
} // namespace mexconv
