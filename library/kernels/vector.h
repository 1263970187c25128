// What every interior kernel is written over: a vector type, a one-lane
// stand-in for plain doubles, and a partial store.  The kernel headers
// beside this one are written once over a vector type and compiled once per
// instruction-set level by interior_sse2.cpp, interior_avx2.cpp and
// interior_avx512.cpp, each with its own compiler flags.  Include them only
// from those files.
//
// Everything in these headers has internal linkage: the copies compiled for
// different instruction sets must never be merged by the linker.
//
// How the kernels stay bit-identical to the scalar definitions: each vector
// lane holds one output sample, and every lane performs, one rounded multiply
// and one rounded add at a time, exactly the sequence of operations of the
// scalar definition for that sample, with the running sum as the first
// operand of each add.  Only the work across samples is done side by side.
//
// A vector type V is one of cpu/vector_levels.h, in its vocabulary, with
// what its level's file adds for the kernels:
//   block, rows                vectors per group, output rows per group
//                              (step-1 reduce and expand)
//   strip_vectors              (where given) vectors per strip of the
//                              step-1 reduce with a five-row kernel
//   pyramid_kernels            (where true) the kernels of a pyramid level
//                              run at steps 2, 5 x 5
//   load, store                for every sample class of interior.h too
//                              (each lane converted to double), and a
//                              float result (each lane rounded once)
//   add, mul                   in the written operand order
//                              (add_in_order, in_order.h)
//
// Zero taps (interior.h): each block says whether its kernel has any
// (zero_taps, found when the kernel was made); without any, the kernels
// run as written; with some, they run over
// zero_skipping<V>, which leaves those products out tap by tap (every lane
// of a vector shares the broadcast tap, so each lane still repeats the
// plain order of its own sum).
#pragma once

#include "../interior.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace mexconv {
namespace {


// Plain doubles as a one-lane vector: serves the tails with the same code.
struct scalar_lane {
  using reg = double;
  static constexpr int width = 1;
  static reg zero() { return 0.0; }
  template <class T> static reg load(const T *p) { return sample_value(*p); }
  template <class T> static void store(T *p, reg v) { store_sample(p, v); }
  static reg bcast(double v) { return v; }
  static reg add(reg a, reg b) { return add_in_order(a, b); }
  static reg mul(reg a, reg b) { return mul_in_order(a, b); }
  template <class T> static void store_from(T *p, reg v, int skip) {
    if (skip == 0) store_sample(p, v);
  }
  static void deinterleave(reg lo, reg hi, reg &even, reg &odd) {
    even = lo;
    odd = hi;
  }
};

// V, leaving out the products with zero taps (see above).
template <class V> struct zero_skipping : V {
  static constexpr bool skips_zero_taps = true;
};

template <class V> constexpr bool skips_zero_taps() {
  if constexpr (requires { V::skips_zero_taps; })
    return V::skips_zero_taps;
  return false;
}

// Whether a kernel over V leaves out the product with this tap.
template <class V> inline bool leaves_out(double tap) {
  if constexpr (skips_zero_taps<V>())
    return is_zero_tap(tap);
  return false;
}

// The one-lane stand-in for the tails of a kernel over V: it leaves out the
// same products.
template <class V>
using lane_of = std::conditional_t<skips_zero_taps<V>(), zero_skipping<scalar_lane>, scalar_lane>;

// Clears the upper halves of the ymm/zmm registers where V has them.  The
// compiler does so itself before every return of a function that used them,
// except where its analysis loses track (see expand_rows_step2); there the
// kernel says so explicitly.
template <class V> inline void leave_clean() {
  if constexpr (requires { V::clear_upper(); }) V::clear_upper();
}

// The starting sums of a vector of consecutive outputs from `at` (the
// writing expands): the first `kept` lanes (any count) from what `at`
// holds, the others +0.0 without reading them.
// The vector that straddles the start (at most one per row) is put
// together in an unaligned scratch by a plain loop out of line: the loops
// calling sums_from then keep no realigned stack frame (with an aligned one
// the separable x pass ran a quarter slower at AVX-512), and no function
// returns a vector with the upper state in use.
[[gnu::noinline]] inline void partial_lanes(double *lanes, const double *at,
                                            index_t kept, int width) {
  for (int k = 0; k < width; ++k) lanes[k] = k < kept ? at[k] : 0.0;
}

template <class V>
[[gnu::always_inline]] inline typename V::reg sums_from(const double *at, index_t kept) {
  if (kept >= V::width) return V::load(at);
  if (kept <= 0) return V::zero();
  double lanes[V::width];
  partial_lanes(lanes, at, kept, V::width);
  return V::load(lanes);
}

// Stores lanes skip ... width - 1 of v (skip may be 0 ... width).
template <class V, class T> inline void store_lanes_from(T *p, typename V::reg v, int skip) {
  if (skip == 0)
    V::store(p, v);
  else if (skip < V::width)
    V::store_from(p, v, skip);
}

} // namespace
} // namespace mexconv
