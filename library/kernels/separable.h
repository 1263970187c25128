// The vector kernels of the separable operations' one-dimensional passes
// (row_dots_block, weighted_rows_block, row_adds_block in interior.h),
// compiled once per instruction-set level with that level's vector type V.
// Each lane is one output repeating the plain loops' order of its own sum;
// the taps and weights are the same for every lane, so a zero tap is left
// out for all of them at once.
#pragma once

#include "../interior.h"
#include "vector.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace mexconv {
namespace {


// One output of a row of dot products, in the plain loop's order.
inline double row_dot_one(const double *window, const double *kern, int n) {
  double sum = 0.0;
  for (int c = 0; c < n; ++c)
    if (!is_zero_tap(kern[c])) sum = sum + window[c] * kern[c];
  return sum;
}

// The taps of a row of dot products, each broadcast where it is used;
// with SkipZeros the zero taps are left out.  (Broadcasting them once per
// call into an array measured slower at AVX-512.)
template <class V, bool SkipZeros> struct lane_taps {
  const double *kern;
  int n;

  lane_taps(const double *k, int count) : kern(k), n(count) {}
  bool left_out(int c) const {
    if constexpr (SkipZeros) return is_zero_tap(kern[c]);
    return false;
  }
  typename V::reg operator[](int c) const { return V::bcast(kern[c]); }
};

// G vectors of dot products side by side: lane l of vector g is output
// i + g*W + l, whose tap c reads the sample load_at(g, c) gives.
template <class V, int G, class Taps, class Load>
inline void row_dots_group(const Taps &taps, double *out, Load load_at) {
  typename V::reg acc[G];
  for (int g = 0; g < G; ++g) acc[g] = V::zero();
  for (int c = 0; c < taps.n; ++c) {
    if (taps.left_out(c)) continue;
    const typename V::reg tap = taps[c];
    for (int g = 0; g < G; ++g) acc[g] = V::add(acc[g], V::mul(load_at(g, c), tap));
  }
  for (int g = 0; g < G; ++g) V::store(out + g * V::width, acc[g]);
}

// The lines of samples [from, from + count) of the row ahead (counted from
// ox0), into the second-level cache: the hardware's own fetching follows
// the row being summed too late to keep the memory busy, and into the
// first level they would push out the ring rows of the y pass.
inline void fetch_ahead(const row_dots_block &b, index_t from, int count) {
  if (b.ahead == nullptr) return;
  for (int l = 0; l < count; l += 8) __builtin_prefetch(b.ahead + b.ox0 + from + l, 0, 2);
}

// Whether V picks the even and odd samples of a row with permutes inside
// 128-bit lanes (unpack_lo, unpack_hi, in_order, pair_offset: see the
// step-2 sweep of reduce_pair_sweep.h).
template <class V> constexpr bool has_pair_unpack = requires { V::pair_offset; };

// G vectors of step-2 dot products from p = the window of the first: two
// loads serve taps c and c + 1 (unpack_lo gives the samples of tap c of
// every lane, unpack_hi those of tap c + 1, in the lane order in_order
// undoes).  The loads reach p[2*G*W + n - 2], one sample past the last
// window for an odd n, which must still lie in the row.
template <class V, int G, class Taps>
inline void row_dots_pairs(const Taps &taps, const double *p, double *out) {
  constexpr int W = V::width, S = V::pair_offset;
  typename V::reg acc[G];
  for (int g = 0; g < G; ++g) acc[g] = V::zero();
  for (int c = 0; c < taps.n; c += 2) {
    const bool even_in = !taps.left_out(c), odd_in = c + 1 < taps.n && !taps.left_out(c + 1);
    if (!even_in && !odd_in) continue;
    // Both taps of the pair go into one vector before the next vector's
    // loads: few registers live at once (16 at AVX2).
    const typename V::reg even_tap = even_in ? taps[c] : V::zero();
    const typename V::reg odd_tap = odd_in ? taps[c + 1] : V::zero();
    for (int g = 0; g < G; ++g) {
      const typename V::reg lo = V::load(p + 2 * g * W + c), hi = V::load(p + 2 * g * W + c + S);
      if (even_in) acc[g] = V::add(acc[g], V::mul(V::unpack_lo(lo, hi), even_tap));
      if (odd_in) acc[g] = V::add(acc[g], V::mul(V::unpack_hi(lo, hi), odd_tap));
    }
  }
  for (int g = 0; g < G; ++g) V::store(out + g * W, V::in_order(acc[g]));
}

template <class V, class Taps> void row_dots_run(const row_dots_block &b, const Taps &taps) {
  constexpr int W = V::width;
  const double *base = b.row + b.ox0;
  const int n = b.kern_n;
  int i = 0;
  if (b.dx == 1) {
    // Vectors side by side: enough for the adds of each tap to overlap
    // (with 16 registers, eight; with 32 wider ones, eight measured slower
    // than four).
    constexpr int G = W == 8 ? 4 : 8;
    for (; i + G * W <= b.count; i += G * W) {
      fetch_ahead(b, i, G * W);
      row_dots_group<V, G>(taps, b.out + i, [&](int g, int c) {
        return V::load(base + i + g * W + c);
      });
    }
    for (; i + W <= b.count; i += W)
      row_dots_group<V, 1>(taps, b.out + i, [&](int, int c) { return V::load(base + i + c); });
  } else if (b.dx == 2) {
    // The even samples of two loads; the second load reaches one sample
    // past the last one the lanes read, which must still lie in the row.
    auto fits = [&](int lanes) {
      return (index_t)b.ox0 + 2 * (index_t)(i + lanes) + n - 1 <= b.row_n;
    };
    auto evens = [&](const double *p) {
      typename V::reg even, odd;
      V::deinterleave(V::load(p), V::load(p + W), even, odd);
      return even;
    };
    if constexpr (has_pair_unpack<V>) {
      for (; i + 4 * W <= b.count && fits(4 * W); i += 4 * W) {
        fetch_ahead(b, 2 * (index_t)i, 8 * W);
        row_dots_pairs<V, 4>(taps, base + 2 * (index_t)i, b.out + i);
      }
      for (; i + W <= b.count && fits(W); i += W)
        row_dots_pairs<V, 1>(taps, base + 2 * (index_t)i, b.out + i);
    }
    for (; i + 2 * W <= b.count && fits(2 * W); i += 2 * W)
      row_dots_group<V, 2>(taps, b.out + i, [&](int g, int c) {
        return evens(base + 2 * (index_t)(i + g * W) + c);
      });
    for (; i + W <= b.count && fits(W); i += W)
      row_dots_group<V, 1>(taps, b.out + i,
                           [&](int, int c) { return evens(base + 2 * (index_t)i + c); });
  } else {
    // Any other step: each lane's sample gathered through memory.
    const index_t dx = b.dx;
    for (; i + W <= b.count; i += W)
      row_dots_group<V, 1>(taps, b.out + i, [&](int, int c) {
        alignas(64) double lanes[W];
        for (int l = 0; l < W; ++l) lanes[l] = base[(i + l) * dx + c];
        return V::load(lanes);
      });
  }
  // The last outputs: a whole vector ending at the last one where its
  // samples lie in the row (outputs it shares with the vector before get
  // the same bits again), else one by one.
  if (i < b.count && b.count >= W) {
    const int last = b.count - W;
    if (b.dx == 1) {
      row_dots_group<V, 1>(taps, b.out + last, [&](int, int c) { return V::load(base + last + c); });
      return;
    }
    if (b.dx == 2 && (index_t)b.ox0 + 2 * (index_t)b.count + n - 1 <= b.row_n) {
      if constexpr (has_pair_unpack<V>) {
        row_dots_pairs<V, 1>(taps, base + 2 * (index_t)last, b.out + last);
        return;
      }
      row_dots_group<V, 1>(taps, b.out + last, [&](int, int c) {
        typename V::reg even, odd;
        V::deinterleave(V::load(base + 2 * (index_t)last + c),
                        V::load(base + 2 * (index_t)last + c + W), even, odd);
        return even;
      });
      return;
    }
  }
  for (; i < b.count; ++i) b.out[i] = row_dot_one(base + (index_t)i * b.dx, b.kern, n);
}

template <class V> void row_dots_fast(const row_dots_block &b) {
  if (b.zero_taps)
    row_dots_run<V>(b, lane_taps<V, true>(b.kern, b.kern_n));
  else
    row_dots_run<V>(b, lane_taps<V, false>(b.kern, b.kern_n));
  leave_clean<V>();
}

// Whether V has non-temporal stores.
template <class V> constexpr bool has_stream = requires(double *p, typename V::reg v) {
  V::stream(p, v);
};

// How far ahead along its row the y pass fetches each row it loads: the
// rows of a wide ring lie in the second-level cache, a dozen and more of
// them read side by side, and the loads waited on them (8 lines ahead took
// a tenth off the AVX2 pass of 15 rows at 2048 x 2048).
constexpr int rows_fetch_ahead = 8 * cache_line_doubles;

// Whether the y pass goes tap by tap rather than row by row: with four
// lanes, and rows that lie in the first-level cache.  Row by row, each row
// is loaded once for all the outputs it feeds but every output is tested
// for it, which cost the AVX2 pass of a 512 x 512 pyramid level (step 2,
// five taps, three outputs at most per row) a third of its time; with
// wide rows, which come from the second-level cache, and with eight
// lanes, row by row was the faster.
constexpr index_t first_level_bytes = 32 << 10;
template <class V, int R> bool sums_taps_first(const weighted_rows_block &b) {
  const index_t rows = b.n + (index_t)(R - 1) * b.row_step;
  return V::width == 4 && R > 1 && rows * b.count * (index_t)sizeof(double) <= first_level_bytes;
}

// R outputs of G vectors each from i on: each row loaded once, added into
// every output that takes it (output o takes rows o*row_step ... o*row_step
// + n - 1), in increasing row order, which is each output's order of terms;
// or tap by tap (taps_first), each output's terms in the same order.  w
// holds the weights, each in every lane; with SkipZeros the zero ones are
// left out.
template <class V, int R, int G, bool Stream, bool SkipZeros, int Step>
inline void weighted_rows_group(const weighted_rows_block &b, int i, const typename V::reg *w,
                                bool taps_first) {
  constexpr int W = V::width;
  const int n = b.n, row_step = Step > 0 ? Step : b.row_step;
  typename V::reg acc[R][G];
  for (int o = 0; o < R; ++o)
    for (int g = 0; g < G; ++g)
      acc[o][g] = b.accumulate ? V::load(b.out + (index_t)o * b.out_stride + i + g * W)
                               : V::zero();
  // Row s adds into output o with weight s - o*row_step where that lies in
  // [0, n); from (R - 1)*row_step up to n every output takes the row, and
  // there the outputs go without a test.
  auto add_row = [&](int s, auto every_output) {
    typename V::reg v[G];
    for (int g = 0; g < G; ++g) v[g] = V::load(b.rows[s] + i + g * W);
    __builtin_prefetch(b.rows[s] + i + rows_fetch_ahead, 0, 3);
    for (int o = 0; o < R; ++o) {
      const int k = s - o * row_step;
      if constexpr (!decltype(every_output)::value)
        if (k < 0 || k >= n) continue;
      if constexpr (SkipZeros)
        if (is_zero_tap(b.weights[k])) continue;
      for (int g = 0; g < G; ++g) acc[o][g] = V::add(acc[o][g], V::mul(v[g], w[k]));
    }
  };
  if (taps_first) {
    // Tap by tap, every output at once: no test per row and output, and
    // each row loaded once per output that takes it, from the first-level
    // cache.
    for (int k = 0; k < n; ++k) {
      if constexpr (SkipZeros)
        if (is_zero_tap(b.weights[k])) continue;
      for (int o = 0; o < R; ++o) {
        const double *row = b.rows[o * row_step + k] + i;
        for (int g = 0; g < G; ++g)
          acc[o][g] = V::add(acc[o][g], V::mul(V::load(row + g * W), w[k]));
      }
    }
  } else if (Step > 0 && n >= (R - 1) * Step) {
    // The step known: the first and the last (R - 1)*Step rows, which only
    // some of the outputs take, unroll with those outputs known, and the
    // rows between go to every output, with no test per row and output
    // anywhere (the tests cost the AVX2 pass of a 5-tap Gaussian a fifth).
    constexpr int edge = (R - 1) * (Step > 0 ? Step : 1);
    auto outputs_from_to = [&](int s, auto lo, auto hi) {
      typename V::reg v[G];
      for (int g = 0; g < G; ++g) v[g] = V::load(b.rows[s] + i + g * W);
      __builtin_prefetch(b.rows[s] + i + rows_fetch_ahead, 0, 3);
      for (int o = decltype(lo)::value; o < decltype(hi)::value; ++o) {
        const int k = s - o * Step;
        if constexpr (SkipZeros)
          if (is_zero_tap(b.weights[k])) continue;
        for (int g = 0; g < G; ++g) acc[o][g] = V::add(acc[o][g], V::mul(v[g], w[k]));
      }
    };
    [&]<int... S>(std::integer_sequence<int, S...>) {
      (outputs_from_to(S, std::integral_constant<int, 0>{},
                       std::integral_constant<int, S / (Step > 0 ? Step : 1) + 1>{}),
       ...);
    }(std::make_integer_sequence<int, edge>{});
    for (int s = edge; s < n; ++s)
      outputs_from_to(s, std::integral_constant<int, 0>{}, std::integral_constant<int, R>{});
    [&]<int... T>(std::integer_sequence<int, T...>) {
      (outputs_from_to(n + T, std::integral_constant<int, T / (Step > 0 ? Step : 1) + 1>{},
                       std::integral_constant<int, R>{}),
       ...);
    }(std::make_integer_sequence<int, edge>{});
  } else {
    const int rows = n + (R - 1) * row_step;
    const int all_from = (R - 1) * row_step, all_end = n > all_from ? n : all_from;
    int s = 0;
    for (; s < all_from; ++s) add_row(s, std::false_type{});
    for (; s < all_end; ++s) add_row(s, std::true_type{});
    for (; s < rows; ++s) add_row(s, std::false_type{});
  }
  for (int o = 0; o < R; ++o)
    for (int g = 0; g < G; ++g) {
      double *p = b.out + (index_t)o * b.out_stride + i + g * W;
      if constexpr (Stream)
        V::stream(p, acc[o][g]);
      else
        V::store(p, acc[o][g]);
    }
}

template <class V, int R, bool SkipZeros, int Step>
void weighted_rows_outputs(const weighted_rows_block &b) {
  constexpr int W = V::width;
  // Accumulators of R outputs x G vectors, the loaded vectors and a weight
  // in the registers.
  constexpr int G = R == 1 ? 4 : W == 8 ? 4 : 2;
  typename V::reg w[weighted_rows_max_n];
  for (int k = 0; k < b.n; ++k) w[k] = V::bcast(b.weights[k]);
  const bool taps_first = sums_taps_first<V, R>(b);
  auto one = [&](int i) {
    for (int o = 0; o < R; ++o) {
      const double *const *rows = b.rows + (index_t)o * b.row_step;
      double *out = b.out + (index_t)o * b.out_stride;
      double sum = b.accumulate ? out[i] : 0.0;
      for (int k = 0; k < b.n; ++k)
        if (!is_zero_tap(b.weights[k])) sum = sum + rows[k][i] * b.weights[k];
      out[i] = sum;
    }
  };
  int i = 0;
  bool streamed = false;
  if constexpr (has_stream<V>) {
    // Past the caches in whole lines, when every output row starts at the
    // same place in a line: up to the first line by the plain loop.  The
    // stores are combined into lines on their way to memory; a group that
    // fills lines only in part (AVX2's vectors from half a line on) costs a
    // read of each line and ran the AVX2 pass at half speed.
    static_assert(G * W % cache_line_doubles == 0, "a streamed group fills whole lines");
    if (b.stream_out && (R == 1 || b.out_stride % cache_line_doubles == 0)) {
      while (i < b.count &&
             reinterpret_cast<std::uintptr_t>(b.out + i) % (cache_line_doubles * sizeof(double)))
        one(i++);
      for (; i + G * W <= b.count; i += G * W)
        weighted_rows_group<V, R, G, true, SkipZeros, Step>(b, i, w, taps_first);
      for (; i + W <= b.count; i += W)
        weighted_rows_group<V, R, 1, true, SkipZeros, Step>(b, i, w, taps_first);
      streamed = true;
    }
  }
  for (; i + G * W <= b.count; i += G * W)
    weighted_rows_group<V, R, G, false, SkipZeros, Step>(b, i, w, taps_first);
  for (; i + W <= b.count; i += W)
    weighted_rows_group<V, R, 1, false, SkipZeros, Step>(b, i, w, taps_first);
  // The last sums: a whole vector ending at the last one, when out is not
  // read (the sums it shares with the vector before get the same bits
  // again), else one by one.
  if (i < b.count && b.count >= W && !b.accumulate)
    weighted_rows_group<V, R, 1, false, SkipZeros, Step>(b, b.count - W, w, taps_first);
  else
    for (; i < b.count; ++i) one(i);
  if constexpr (has_stream<V>)
    if (streamed) V::fence();
}

template <class V, int R, int Step> void weighted_rows_stepped(const weighted_rows_block &b) {
  if (b.zero_taps)
    weighted_rows_outputs<V, R, true, Step>(b);
  else
    weighted_rows_outputs<V, R, false, Step>(b);
}

// Several outputs at a time have their step (1 or 2, the steps of
// Gaussians and of pyramid levels) fixed at compile time.
template <class V, int R> void weighted_rows_outputs(const weighted_rows_block &b) {
  if (R > 1 && b.row_step == 1)
    weighted_rows_stepped<V, R, 1>(b);
  else if (R > 1 && b.row_step == 2)
    weighted_rows_stepped<V, R, 2>(b);
  else
    weighted_rows_stepped<V, R, 0>(b);
}

template <class V> void weighted_rows_fast(const weighted_rows_block &b) {
  if (b.outputs == sum_outputs)
    weighted_rows_outputs<V, sum_outputs>(b);
  else
    weighted_rows_outputs<V, 1>(b);
  leave_clean<V>();
}

// The taps of a pyramid level's kernel along each axis ([1 4 6 4 1]/8 and
// its like), which the step-2 x pass of an expand also has with the count
// fixed at compile time: its loops over the taps then unroll, which took a
// sixth off a 512 x 512 expand.  (The x pass of a reduce, so unrolled,
// measured no faster, and with AVX2's sixteen registers slower.)
constexpr int pyramid_taps = 5;

// One element e (counted from ox0) of a row of scaled kernels: every
// product that reaches it, in increasing i.
inline void row_adds_one(const row_adds_block &b, index_t e) {
  const index_t dx = b.dx, n = b.kern_n;
  index_t i = e - n + 1 <= 0 ? 0 : (e - n + 1 + dx - 1) / dx;
  index_t last = e / dx < b.count - 1 ? e / dx : b.count - 1;
  double &o = b.out[b.ox0 + e];
  if (i <= last && b.ox0 + e >= b.fresh_from) o = 0.0; // not between windows
  for (; i <= last; ++i) {
    const double tap = b.kern[e - i * dx];
    if (!is_zero_tap(tap)) o = o + b.in[i] * tap;
  }
}

// The core of a row of scaled kernels: groups of G vectors at first,
// first + W, ... below last (last - first >= W), group(p, contents)
// computing G vectors from p on out of their contents before any of them
// is stored.  The last vector ends at last and may overlap the one before:
// its contents are loaded before the others store, so the elements both
// hold get the same bits twice.
template <class V, int G, class Load, class Group>
inline void row_adds_core(index_t first, index_t last, Load load, Group group) {
  constexpr int W = V::width;
  using contents = decltype(load(first));
  const index_t tail = last - W;
  const contents tail_contents[1] = {load(tail)};
  index_t p = first;
  for (; p + G * W <= last; p += G * W) {
    contents c[G];
    for (int g = 0; g < G; ++g) c[g] = load(p + g * W);
    group(p, c, std::integral_constant<int, G>{});
  }
  for (; p + W <= last; p += W) {
    const contents c[1] = {load(p)};
    group(p, c, std::integral_constant<int, 1>{});
  }
  group(tail, tail_contents, std::integral_constant<int, 1>{});
}

// Step 1: element e receives in[e - c] * kern[c] for c decreasing.  The
// elements n - 1 ... count - 1 receive all n products and go G vectors at
// a time; the fringes one by one.
template <class V, bool SkipZeros> void row_adds_step1(const row_adds_block &b) {
  constexpr int W = V::width;
  using reg = typename V::reg;
  const index_t n = b.kern_n, count = b.count, end = count - 1 + n;
  double *out = b.out + b.ox0;
  const index_t kept = (index_t)b.fresh_from - b.ox0; // elements that start from out
  index_t e = 0;
  for (; e < n - 1 && e < end; ++e) row_adds_one(b, e);
  if (count - e >= W) {
    row_adds_core<V, 4>(
        e, count, [&](index_t p) { return sums_from<V>(out + p, kept - p); },
        [&](index_t p, const reg *contents, auto groups) {
          constexpr int G = decltype(groups)::value;
          reg acc[G];
          for (int g = 0; g < G; ++g) acc[g] = contents[g];
          for (index_t c = n - 1; c >= 0; --c) {
            if (SkipZeros && is_zero_tap(b.kern[c])) continue;
            const reg tap = V::bcast(b.kern[c]);
            for (int g = 0; g < G; ++g)
              acc[g] = V::add(acc[g], V::mul(V::load(b.in + p + g * W - c), tap));
          }
          for (int g = 0; g < G; ++g) V::store(out + p + g * W, acc[g]);
        });
    e = count;
  }
  for (; e < end; ++e) row_adds_one(b, e);
}

// Step 2: element 2m receives in[m - s] * kern[2s], element 2m + 1
// in[m - s] * kern[2s + 1], s decreasing.  For m from (n-1)/2 on, below
// count and with 2m + 1 inside the row, every such product exists: those
// pairs go G vectors of m at a time, the even and odd elements split apart
// and joined again.
template <class V, bool SkipZeros, int N = 0> void row_adds_step2(const row_adds_block &b) {
  constexpr int W = V::width;
  using reg = typename V::reg;
  struct pair_of {
    reg lo, hi;
  };
  const index_t n = N > 0 ? N : b.kern_n, count = b.count, end = 2 * (count - 1) + n;
  const index_t even_last = (n - 1) / 2, odd_last = n / 2 - 1; // largest s of each phase
  double *out = b.out + b.ox0;
  const index_t kept = (index_t)b.fresh_from - b.ox0; // elements that start from out
  const index_t m0 = even_last, m1 = count < end / 2 ? count : end / 2;
  index_t e = 0;
  for (; e < 2 * m0 && e < end; ++e) row_adds_one(b, e);
  if (m1 - m0 >= W) {
    row_adds_core<V, (W == 8 ? 4 : 2)>(
        m0, m1,
        [&](index_t m) {
          return pair_of{sums_from<V>(out + 2 * m, kept - 2 * m),
                         sums_from<V>(out + 2 * m + W, kept - 2 * m - W)};
        },
        [&](index_t m, const pair_of *contents, auto groups) {
          constexpr int G = decltype(groups)::value;
          reg even[G], odd[G];
          for (int g = 0; g < G; ++g) V::deinterleave(contents[g].lo, contents[g].hi, even[g], odd[g]);
          auto phase = [&](reg *acc, index_t last_s, index_t first_tap) {
            for (index_t s = last_s; s >= 0; --s) {
              const double t = b.kern[2 * s + first_tap];
              if (SkipZeros && is_zero_tap(t)) continue;
              const reg tap = V::bcast(t);
              for (int g = 0; g < G; ++g)
                acc[g] = V::add(acc[g], V::mul(V::load(b.in + m + g * W - s), tap));
            }
          };
          phase(even, even_last, 0);
          phase(odd, odd_last, 1);
          for (int g = 0; g < G; ++g) {
            reg lo, hi;
            V::interleave(even[g], odd[g], lo, hi);
            V::store(out + 2 * (m + g * W), lo);
            V::store(out + 2 * (m + g * W) + W, hi);
          }
        });
    e = 2 * m1;
  }
  for (; e < end; ++e) row_adds_one(b, e);
}

template <class V, bool SkipZeros> void row_adds_steps(const row_adds_block &b) {
  if (b.dx == 1) {
    row_adds_step1<V, SkipZeros>(b);
  } else if (b.dx == 2 && (b.kern_n >= 2 || b.fresh_from == INT_MAX)) {
    // (its odd elements lie between the windows of one tap)
    if (b.kern_n == pyramid_taps)
      row_adds_step2<V, SkipZeros, pyramid_taps>(b);
    else
      row_adds_step2<V, SkipZeros>(b);
  } else {
    for (index_t e = 0; e < (index_t)(b.count - 1) * b.dx + b.kern_n; ++e) row_adds_one(b, e);
  }
}

template <class V> void row_adds_fast(const row_adds_block &b) {
  if (b.count <= 0) return;
  if (b.zero_taps)
    row_adds_steps<V, true>(b);
  else
    row_adds_steps<V, false>(b);
  leave_clean<V>();
}

} // namespace
} // namespace mexconv
