// The step-2 reduce of a pyramid level (step 2 on both axes, a kernel whose
// size is fixed at compile time) as one sweep down the input rows: each
// input row is read once, from left to right, and each vector of its samples
// serves every output row that the row feeds, whose running sums wait in a
// small buffer from one input row to the next (a double stored and loaded
// again is the same double).  Memory sees the input as one sequential
// stream and the output as another.  The even and odd samples of a row are
// picked with permutes inside 128-bit lanes (pair_offset, unpack_lo,
// unpack_hi, in_order), which some cores run several times faster than
// the permutes across lanes of the row groups.
#pragma once

#include "reduce_strips.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace mexconv {
namespace {

// Tap c of `width` consecutive outputs from two loads and one permute
// within 128-bit lanes: with L_k = V::load(p + k) and S = V::pair_offset,
//   unpack_lo(L_c, L_c+S) = p[c], p[c + S], p[c + 2], p[c + S + 2], ...
//   unpack_hi(L_c, L_c+S) = the same from p[c + 1]: tap c + 1
// which are the samples of tap c of the outputs 0, S / 2, 1, S / 2 + 1, ...
// (with 128-bit vectors simply 0, 1).  The lanes keep that order for every
// tap and every input row, and V::in_order puts a completed vector back in
// the outputs' order.  The loads of a vector read p[0] ... p[KX + S + width - 2]
// for an odd kernel width, one sample past its last window, which lies in
// the window of the next output, so the vectors never take a row's last
// output.
template <class V, int KX> struct pair_taps {
  using lanes = V;
  static constexpr int S = V::pair_offset;
  template <class In, int... C>
  [[gnu::always_inline]] static void of(const In *p, typename V::reg (&t)[KX],
                                        std::integer_sequence<int, C...>) {
    ((t[C] = C % 2 == 0 ? V::unpack_lo(V::load(p + C), V::load(p + C + S))
                        : V::unpack_hi(V::load(p + C - 1), V::load(p + C - 1 + S))),
     ...);
  }
  template <class In>
  [[gnu::always_inline]] static void of(const In *p, typename V::reg (&t)[KX]) {
    of(p, t, std::make_integer_sequence<int, KX>{});
  }
  static typename V::reg in_order(typename V::reg v) { return V::in_order(v); }
};

// One output at a time (a row's first and last few): the taps straight
// from the row.
template <class V, int KX> struct single_taps {
  using lanes = lane_of<V>;
  static double in_order(double v) { return v; }
  template <class In> [[gnu::always_inline]] static void of(const In *p, double (&t)[KX]) {
#pragma GCC unroll 16
    for (int c = 0; c < KX; ++c) t[c] = sample_value(p[c]);
  }
};

// The sum s plus the products of one kernel row (taps k, the same each in
// a whole vector in `wide`, samples t) in the order c = 0 ... KX - 1, those
// with a tap the kernel leaves out (a zero tap) left out.  The
// taps are made whole vectors once per block: a broadcast per product
// would take a slot of the permute units, which the samples need.
template <class L, int KX>
[[gnu::always_inline]] inline typename L::reg add_kernel_row(typename L::reg s, const double *k,
                                                             const typename L::reg (&wide)[KX],
                                                             const typename L::reg (&t)[KX]) {
#pragma GCC unroll 16
  for (int c = 0; c < KX; ++c) {
    if (leaves_out<L>(k[c])) continue;
    s = L::add(s, L::mul(t[c], wide[c]));
  }
  return s;
}

// How one input row treats the sum of an output row it feeds with kernel
// row r: r == 0 starts it at +0.0, a later row takes it from the buffer,
// and row KY - 1 completes it into the output (of class Out).
template <class Out> struct fed_row {
  const double *taps; // kernel row r
  const double *wide; // kernel row r, each tap in a whole vector
  const double *from; // the sum so far (buffer), unless r == 0
  double *to;         // the buffer, unless r == KY - 1
  Out *out;           // the output row, when r == KY - 1
  bool starts, ends;
};

// The roles of the rows an input row feeds: in the middle of a block, an
// even row starts, adds to and completes sums (kernel rows 0, 2, 4, ...),
// an odd row only adds; the first and last rows of a block are told.
enum class fed_roles { told, start_add_end, add };

// The outputs [i0, i1) of the rows fed by one input row (at the window of
// output 0), `width` of them at a time from the tap source T, each vector
// fetching the same samples of the row `ahead`.  Stream: completed outputs
// in [line_lo, line_hi) go to memory with non-temporal stores (the vectors
// are whole halves or quarters of lines there).
template <class T, int KX, int F, fed_roles Roles, bool Stream, class In, class Out>
[[gnu::always_inline]] inline void sweep_outputs(const In *in_row, const fed_row<Out> (&fed)[F],
                                                 int i0, int i1, int line_lo, int line_hi,
                                                 const In *ahead) {
  using L = typename T::lanes;
  // The taps of the fed rows, each in a whole vector (as many as fit stay
  // in registers over the loop).
  typename L::reg wide[F][KX];
#pragma GCC unroll 4
  for (int n = 0; n < F; ++n)
#pragma GCC unroll 16
    for (int c = 0; c < KX; ++c)
      wide[n][c] = L::width == 1 ? L::bcast(fed[n].taps[c]) : L::load(fed[n].wide + c * L::width);
  for (int i = i0; i < i1; i += L::width) {
    // Every line of the 2 * width samples the vector reads (one line for
    // four lanes, two for eight), into the second-level cache: fetched into
    // the first, four rows ahead would push out the open rows' sums (on an
    // AVX-512 core 20-25 % slower at 2048 x 2048 and 4096 x 4096).
    if (L::width > 1)
#pragma GCC unroll 2
      for (index_t l = 0; l < 2 * L::width; l += samples_per_line<In>)
        __builtin_prefetch(ahead + 2 * (index_t)i + l, 0, 2);
    typename L::reg t[KX];
    T::of(in_row + 2 * (index_t)i, t);
#pragma GCC unroll 4
    for (int n = 0; n < F; ++n) {
      const fed_row<Out> &f = fed[n];
      const bool starts = Roles == fed_roles::told ? f.starts
                          : Roles == fed_roles::start_add_end ? n == 0
                                                               : false;
      const bool ends = Roles == fed_roles::told ? f.ends
                        : Roles == fed_roles::start_add_end ? n == F - 1
                                                             : false;
      const typename L::reg start = starts ? L::zero() : L::load(f.from + i);
      const typename L::reg sum = add_kernel_row<L, KX>(start, f.taps, wide[n], t);
      if (!ends) {
        L::store(f.to + i, sum);
        continue;
      }
      if constexpr (Stream) {
        if (i >= line_lo && i + L::width <= line_hi) {
          L::stream(f.out + i, T::in_order(sum));
          continue;
        }
      }
      L::store(f.out + i, T::in_order(sum));
    }
  }
}

// How many input rows ahead the sweep fetches (the hardware's own fetching
// starts too late and runs too short for the row it is on).  Measured side
// by side at 2048 x 2048: 2, 4 and 8 rows all gain about a tenth.
constexpr int pair_sweep_ahead = 4;

// Outputs per chunk of columns: the buffer (the open rows' sums) stays in
// L1 and L2 beside the input row streaming through.
constexpr int pair_sweep_chunk = 1024;

template <class V, int KX, int KY, bool Stream, class Blk>
void reduce_pair_sweep_chunk(const Blk &b, int c0, int count, double *buffer,
                             const double *wide) {
  using Out = typename Blk::out_type;
  constexpr int open = (KY + 1) / 2;
  const index_t stride = pair_sweep_chunk;
  const auto *in0 = b.in + (index_t)b.oy0 * b.in_nx + b.ox0 + 2 * (index_t)c0;
  Out *out0 = b.out + c0;
  // The vectors take [v_lo, v_hi), never the last output (see pair_taps);
  // streaming, they start on a whole vector of the output and the whole
  // lines [line_lo, line_hi) are streamed.
  constexpr std::uintptr_t line = 8 * sizeof(double);
  const std::uintptr_t address = (std::uintptr_t)out0;
  const int line_lo = Stream ? (int)((line - address % line) % line / sizeof(double)) : 0;
  const int v_lo = Stream && line_lo % V::width < count ? line_lo % V::width : 0;
  const int v_hi = count - 1 > v_lo ? v_lo + (count - 1 - v_lo) / V::width * V::width : v_lo;
  const int line_hi = Stream && v_hi > line_lo ? line_lo + (v_hi - line_lo) / 8 * 8 : line_lo;
  const int rows = 2 * (b.count_y - 1) + KY;
  auto fed_of = [&](int y, int r) {
    const int j = (y - r) / 2;
    double *slot = buffer + (j % open) * stride;
    fed_row<Out> f{b.kern + (index_t)r * KX, wide + (index_t)r * KX * V::width, slot, slot,
                   nullptr, r == 0, r == KY - 1};
    if (f.ends) f.out = out0 + (index_t)j * b.out_stride;
    return f;
  };
  auto run = [&](const auto *in_row, const auto &fed, auto roles, const auto *ahead) {
    constexpr int F = sizeof(fed) / sizeof(fed[0]);
    constexpr fed_roles R = decltype(roles)::value;
    sweep_outputs<single_taps<V, KX>, KX, F, R, false>(in_row, fed, 0, v_lo, 0, 0, ahead);
    sweep_outputs<pair_taps<V, KX>, KX, F, R, Stream>(in_row, fed, v_lo, v_hi, line_lo, line_hi,
                                                      ahead);
    sweep_outputs<single_taps<V, KX>, KX, F, R, false>(in_row, fed, v_hi, count, 0, 0, ahead);
  };
  using told = std::integral_constant<fed_roles, fed_roles::told>;
  using start_add_end = std::integral_constant<fed_roles, fed_roles::start_add_end>;
  using add = std::integral_constant<fed_roles, fed_roles::add>;
  for (int y = 0; y < rows; ++y) {
    const auto *in_row = in0 + (index_t)y * b.in_nx;
    const auto *ahead =
        in0 + (index_t)(y + pair_sweep_ahead < rows ? y + pair_sweep_ahead : rows - 1) * b.in_nx;
    // The kernel rows r = y, y - 2, ... whose output row (y - r) / 2 exists.
    const int r_lo = y - 2 * (b.count_y - 1) > 0 ? y - 2 * (b.count_y - 1) : 0;
    const int r_first = (r_lo - y) % 2 == 0 ? r_lo : r_lo + 1;
    const int r_hi = y < KY - 1 ? y : KY - 1;
    const int fed_count = r_first <= r_hi ? (r_hi - r_first) / 2 + 1 : 0;
    if (fed_count == open && KY % 2 == 1 && r_first == 0) {
      fed_row<Out> fed[open];
      for (int n = 0; n < open; ++n) fed[n] = fed_of(y, 2 * n);
      run(in_row, fed, start_add_end{}, ahead);
    } else if (fed_count == KY / 2 && r_first == 1) {
      fed_row<Out> fed[KY / 2];
      for (int n = 0; n < KY / 2; ++n) fed[n] = fed_of(y, 1 + 2 * n);
      run(in_row, fed, add{}, ahead);
    } else {
      // The first and last rows: one at a time.
      for (int r = r_first; r <= r_hi; r += 2) {
        const fed_row<Out> fed[1] = {fed_of(y, r)};
        run(in_row, fed, told{}, ahead);
      }
    }
  }
}

template <class V, int KX, int KY, class Blk> void reduce_pair_sweep(const Blk &b, bool stream) {
  constexpr int open = (KY + 1) / 2;
  alignas(64) double buffer[open * pair_sweep_chunk];
  alignas(64) double wide[KX * KY * V::width];
  for (int t = 0; t < KX * KY; ++t)
    for (int l = 0; l < V::width; ++l) wide[t * V::width + l] = b.kern[t];
  for (int c0 = 0; c0 < b.count_x; c0 += pair_sweep_chunk) {
    const int count = b.count_x - c0 < pair_sweep_chunk ? b.count_x - c0 : pair_sweep_chunk;
    if constexpr (std::is_same_v<typename Blk::out_type, double>) // only doubles stream
      if (stream) {
        reduce_pair_sweep_chunk<V, KX, KY, true>(b, c0, count, buffer, wide);
        continue;
      }
    reduce_pair_sweep_chunk<V, KX, KY, false>(b, c0, count, buffer, wide);
  }
  if (stream) V::fence();
}

template <class V> constexpr bool has_pair_sweep() {
  if constexpr (requires { V::pyramid_kernels; }) return V::pyramid_kernels;
  return false;
}

// Whether a step-2 block goes to the sweep (a pyramid level's: both steps
// 2, a 5 x 5 kernel); returns whether it did.
template <class V, class Blk> bool reduce_pair_sweep_if_it_pays(const Blk &b) {
  if constexpr (has_pair_sweep<V>()) {
    if (b.dx == 2 && b.dy == 2 && b.kern_nx == 5 && b.kern_ny == 5) {
      reduce_pair_sweep<V, 5, 5>(b, strips_stream<V>(b));
      return true;
    }
  }
  return false;
}

} // namespace
} // namespace mexconv
