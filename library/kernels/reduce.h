// The fast reduce of one interior block: which kernel family serves which
// step, in one place.
#pragma once

#include "reduce_pair_sweep.h"
#include "reduce_rows.h"
#include "reduce_split.h"
#include "reduce_strips.h"

#include <type_traits>

namespace mexconv {
namespace {

template <class V, class Blk> void reduce_step1(const Blk &b) {
  if constexpr (has_strips<V>()) {
    if (strips_pay<V>(b)) return reduce_strips<V, 5>(b);
  }
  auto layout = [&b](int j) { return input_rows<V::rows>(b, j); };
  reduce_rows<V, V::rows, tap_reads::split>(b, b.count_x, layout, 0);
}

// Step 2 with at least two taps per row: the input rows are read directly
// and split into their two phases in registers, so each input sample
// travels from memory once and no split pass runs.
template <class V, class Blk> void reduce_step2(const Blk &b) {
  if (reduce_pair_sweep_if_it_pays<V>(b)) return;
  auto layout = [&b](int j) { return input_rows<V::rows>(b, j); };
  reduce_rows<V, V::rows, tap_reads::pairs>(b, b.count_x, layout, 0);
}

// Whether the samples are converted to doubles once per row, into the ring
// of split rows, rather than at every load of a tap: for every class but
// double under kernels wider than five taps, where the conversions at every
// tap (on the vector pipes the multiplies and adds need) cost more than the
// ring's pass; at step 2 the ring's rows, split once, also spare the
// permutes of every tap (measured at 2048 x 2048 with 9 x 9 kernels, steps
// 1 and 2, on AVX-512 and AVX2).
template <class Blk> bool converts_rows_once(const Blk &b) {
  using In = typename Blk::in_type;
  return !std::is_same_v<In, double> && b.kern_nx > 5 && b.dx <= 2;
}

template <class V, class Blk> void reduce_by_step(const Blk &b) {
  if (converts_rows_once(b)) return reduce_split<V, V::rows>(b);
  if (b.dx == 1)
    reduce_step1<V>(b);
  else if (b.dx == 2 && b.kern_nx >= 2)
    reduce_step2<V>(b);
  else
    reduce_split<V>(b);
}

// A kernel with zero taps runs over zero_skipping<V> (vector.h).
template <class V, class Blk> void reduce_block_fast(const Blk &b) {
  if (b.count_x <= 0 || b.count_y <= 0) return;
  if (b.zero_taps)
    reduce_by_step<zero_skipping<V>>(b);
  else
    reduce_by_step<V>(b);
}

} // namespace
} // namespace mexconv
