// 'Boundary' as a number: the padding value added past the edges; see
// conv_pad.h.
#include "conv_pad.h"

#include <algorithm>

namespace convmex {

namespace {

// The taps of output i inside the signal, clamped to the kernel; empty when
// first > last.
struct tap_span {
  int first, last;
  bool whole; // every tap of the kernel
};

tap_span span_of(const pad_axis &a, long long i) {
  const long long lo = std::max(a.lo + i * a.delta, 0LL);
  const long long hi = std::min(a.hi + i * a.delta, static_cast<long long>(a.taps) - 1);
  tap_span s;
  s.first = static_cast<int>(std::min(lo, static_cast<long long>(a.taps)));
  s.last = static_cast<int>(std::max(hi, -1LL));
  s.whole = lo == 0 && hi == a.taps - 1;
  return s;
}

// Tap (a, b) of the kernel.
double tap(const kernel_taps &taps, extents kern, int a, int b) {
  if (taps.matrix != nullptr) return taps.matrix[a + static_cast<long long>(b) * kern.rows];
  return taps.x[a] * taps.y[b];
}

// The sum of x times each tap outside the rectangle of taps rows x cols.
double outside_sum(double x, const kernel_taps &taps, extents kern, const tap_span &rows,
                   const tap_span &cols) {
  double sum = 0.0;
  for (int b = 0; b < kern.cols; ++b) {
    const bool col_inside = b >= cols.first && b <= cols.last;
    for (int a = 0; a < kern.rows; ++a)
      if (!(col_inside && a >= rows.first && a <= rows.last)) sum += x * tap(taps, kern, a, b);
  }
  return sum;
}

} // namespace

// Grid point i lies at first + i * step and its tap t reads the image at
// that position - centre + t.
pad_axis reduce_pad_axis(const axis_grid &g, int image_n, int kern_n) {
  const long long centre = kern_n / 2;
  return {centre - g.first, image_n - 1 + centre - g.first, -static_cast<long long>(g.step),
          kern_n};
}

// Output q gains SMALL's sample at grid position s times tap q - s + centre:
// its tap t reads the signal at q - t + centre.
pad_axis expand_pad_axis(const axis_grid &g, int kern_n) {
  const long long centre = kern_n / 2;
  const long long begin = g.first, end = begin + static_cast<long long>(g.step) * g.count;
  return {centre - end + 1, centre - begin, 1, kern_n};
}

void add_padding(double x, const kernel_taps &taps, extents kern, const pad_axis &along_rows,
                 const pad_axis &along_cols, extents out, double *page) {
  for (int j = 0; j < out.cols; ++j) {
    const tap_span cols = span_of(along_cols, j);
    double *column = page + static_cast<long long>(j) * out.rows;
    for (int i = 0; i < out.rows; ++i) {
      const tap_span rows = span_of(along_rows, i);
      if (rows.whole && cols.whole) continue;
      column[i] += outside_sum(x, taps, kern, rows, cols);
    }
  }
}

} // namespace convmex
