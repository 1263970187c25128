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

namespace mexconv {
namespace {

using sep_index = std::ptrdiff_t;

// One output of a row of dot products, in the plain loop's order.
inline double row_dot_one(const double *window, const double *kern, int n) {
  double sum = 0.0;
  for (int c = 0; c < n; ++c)
    if (!is_zero_tap(kern[c])) sum = sum + window[c] * kern[c];
  return sum;
}

// G vectors of dot products side by side: lane l of vector g is output
// i + g*W + l, whose tap c reads sample(p + c) as load_at gives it.
template <class V, int G, class Load>
inline void row_dots_group(const double *kern, int n, double *out, Load load_at) {
  typename V::reg acc[G];
  for (int g = 0; g < G; ++g) acc[g] = V::zero();
  for (int c = 0; c < n; ++c) {
    if (is_zero_tap(kern[c])) continue;
    const typename V::reg tap = V::bcast(kern[c]);
    for (int g = 0; g < G; ++g) acc[g] = V::add(acc[g], V::mul(load_at(g, c), tap));
  }
  for (int g = 0; g < G; ++g) V::store(out + g * V::width, acc[g]);
}

template <class V> void row_dots_fast(const row_dots_block &b) {
  constexpr int W = V::width;
  const double *base = b.row + b.ox0;
  const int n = b.kern_n;
  int i = 0;
  if (b.dx == 1) {
    for (; i + 4 * W <= b.count; i += 4 * W)
      row_dots_group<V, 4>(b.kern, n, b.out + i, [&](int g, int c) {
        return V::load(base + i + g * W + c);
      });
    for (; i + W <= b.count; i += W)
      row_dots_group<V, 1>(b.kern, n, b.out + i,
                           [&](int, int c) { return V::load(base + i + c); });
  } else if (b.dx == 2) {
    // The even samples of two loads; the second load reaches one sample
    // past the last one the lanes read, which must still lie in the row.
    auto fits = [&](int lanes) {
      return (sep_index)b.ox0 + 2 * (sep_index)(i + lanes) + n - 1 <= b.row_n;
    };
    auto evens = [&](const double *p) {
      typename V::reg even, odd;
      V::deinterleave(V::load(p), V::load(p + W), even, odd);
      return even;
    };
    for (; i + 2 * W <= b.count && fits(2 * W); i += 2 * W)
      row_dots_group<V, 2>(b.kern, n, b.out + i, [&](int g, int c) {
        return evens(base + 2 * (sep_index)(i + g * W) + c);
      });
    for (; i + W <= b.count && fits(W); i += W)
      row_dots_group<V, 1>(b.kern, n, b.out + i,
                           [&](int, int c) { return evens(base + 2 * (sep_index)i + c); });
  } else {
    // Any other step: each lane's sample gathered through memory.
    const sep_index dx = b.dx;
    for (; i + W <= b.count; i += W)
      row_dots_group<V, 1>(b.kern, n, b.out + i, [&](int, int c) {
        alignas(64) double lanes[W];
        for (int l = 0; l < W; ++l) lanes[l] = base[(i + l) * dx + c];
        return V::load(lanes);
      });
  }
  for (; i < b.count; ++i) b.out[i] = row_dot_one(base + (sep_index)i * b.dx, b.kern, n);
  leave_clean<V>();
}

// Whether V has non-temporal stores.
template <class V> constexpr bool has_stream = requires(double *p, typename V::reg v) {
  V::stream(p, v);
};

template <class V> void weighted_rows_fast(const weighted_rows_block &b) {
  constexpr int W = V::width;
  auto one = [&](int i) {
    double sum = b.accumulate ? b.out[i] : 0.0;
    for (int k = 0; k < b.n; ++k) sum = sum + b.rows[k][i] * b.weights[k];
    b.out[i] = sum;
  };
  auto group = [&](int i, auto groups, auto streamed) {
    constexpr int G = decltype(groups)::value;
    typename V::reg acc[G];
    for (int g = 0; g < G; ++g) acc[g] = b.accumulate ? V::load(b.out + i + g * W) : V::zero();
    for (int k = 0; k < b.n; ++k) {
      const typename V::reg w = V::bcast(b.weights[k]);
      for (int g = 0; g < G; ++g)
        acc[g] = V::add(acc[g], V::mul(V::load(b.rows[k] + i + g * W), w));
    }
    for (int g = 0; g < G; ++g) {
      if constexpr (decltype(streamed)::value)
        V::stream(b.out + i + g * W, acc[g]);
      else
        V::store(b.out + i + g * W, acc[g]);
    }
  };
  using four = std::integral_constant<int, 4>;
  using single = std::integral_constant<int, 1>;
  int i = 0;
  bool streamed = false;
  if constexpr (has_stream<V>) {
    if (b.stream_out) {
      // Up to the first whole line of out by the plain loop, then whole
      // vectors past the caches.
      while (i < b.count && reinterpret_cast<std::uintptr_t>(b.out + i) % (W * sizeof(double)))
        one(i++);
      for (; i + 4 * W <= b.count; i += 4 * W) group(i, four{}, std::true_type{});
      for (; i + W <= b.count; i += W) group(i, single{}, std::true_type{});
      streamed = true;
    }
  }
  for (; i + 4 * W <= b.count; i += 4 * W) group(i, four{}, std::false_type{});
  for (; i + W <= b.count; i += W) group(i, single{}, std::false_type{});
  for (; i < b.count; ++i) one(i);
  if constexpr (has_stream<V>)
    if (streamed) V::fence();
  leave_clean<V>();
}

// One element e (counted from ox0) of a row of scaled kernels: every
// product that reaches it, in increasing i.
inline void row_adds_one(const row_adds_block &b, sep_index e) {
  const sep_index dx = b.dx, n = b.kern_n;
  sep_index i = e - n + 1 <= 0 ? 0 : (e - n + 1 + dx - 1) / dx;
  sep_index last = e / dx < b.count - 1 ? e / dx : b.count - 1;
  double &o = b.out[b.ox0 + e];
  for (; i <= last; ++i) {
    const double tap = b.kern[e - i * dx];
    if (!is_zero_tap(tap)) o = o + b.in[i] * tap;
  }
}

// Step 1: element e receives in[e - c] * kern[c] for c decreasing.  The
// elements with all n products go G vectors at a time.
template <class V> void row_adds_step1(const row_adds_block &b) {
  constexpr int W = V::width;
  const sep_index n = b.kern_n, count = b.count, end = count - 1 + n;
  double *out = b.out + b.ox0;
  auto group = [&](sep_index e, auto groups) {
    constexpr int G = decltype(groups)::value;
    typename V::reg acc[G];
    for (int g = 0; g < G; ++g) acc[g] = V::load(out + e + g * W);
    for (sep_index c = n - 1; c >= 0; --c) {
      if (is_zero_tap(b.kern[c])) continue;
      const typename V::reg tap = V::bcast(b.kern[c]);
      for (int g = 0; g < G; ++g)
        acc[g] = V::add(acc[g], V::mul(V::load(b.in + e - c + g * W), tap));
    }
    for (int g = 0; g < G; ++g) V::store(out + e + g * W, acc[g]);
  };
  sep_index e = 0;
  for (; e < n - 1 && e < end; ++e) row_adds_one(b, e);
  for (; e + 4 * W <= count; e += 4 * W) group(e, std::integral_constant<int, 4>{});
  for (; e + W <= count; e += W) group(e, std::integral_constant<int, 1>{});
  for (; e < end; ++e) row_adds_one(b, e);
}

// Step 2: element 2m receives in[m - s] * kern[2s], element 2m + 1
// in[m - s] * kern[2s + 1], s decreasing.  For m from (n-1)/2 to count - 1
// every such product exists: those pairs go a vector of m at a time, the
// even and odd elements split apart and joined again.
template <class V> void row_adds_step2(const row_adds_block &b) {
  constexpr int W = V::width;
  const sep_index n = b.kern_n, count = b.count, end = 2 * (count - 1) + n;
  const sep_index even_last = (n - 1) / 2, odd_last = n / 2 - 1; // largest s of each phase
  double *out = b.out + b.ox0;
  sep_index m = even_last;
  sep_index e = 0;
  for (; e < 2 * m && e < end; ++e) row_adds_one(b, e);
  for (; m + W <= count && 2 * (m + W) <= end; m += W) {
    typename V::reg even, odd;
    V::deinterleave(V::load(out + 2 * m), V::load(out + 2 * m + W), even, odd);
    for (sep_index s = even_last; s >= 0; --s)
      if (!is_zero_tap(b.kern[2 * s]))
        even = V::add(even, V::mul(V::load(b.in + m - s), V::bcast(b.kern[2 * s])));
    for (sep_index s = odd_last; s >= 0; --s)
      if (!is_zero_tap(b.kern[2 * s + 1]))
        odd = V::add(odd, V::mul(V::load(b.in + m - s), V::bcast(b.kern[2 * s + 1])));
    typename V::reg lo, hi;
    V::interleave(even, odd, lo, hi);
    V::store(out + 2 * m, lo);
    V::store(out + 2 * m + W, hi);
  }
  for (e = e > 2 * m ? e : 2 * m; e < end; ++e) row_adds_one(b, e);
}

template <class V> void row_adds_fast(const row_adds_block &b) {
  if (b.count <= 0) return;
  if (b.dx == 1)
    row_adds_step1<V>(b);
  else if (b.dx == 2)
    row_adds_step2<V>(b);
  else
    for (sep_index e = 0; e < (sep_index)(b.count - 1) * b.dx + b.kern_n; ++e) row_adds_one(b, e);
  leave_clean<V>();
}

} // namespace
} // namespace mexconv
