// conv_pad.h - 'Boundary' as a number X: the signal continued past its edges
// by X, as imfilter(I, K, X) and padarray(I, n, X) pad it.
//
// The library computes the call under "zero", which leaves out every tap
// that reads past the signal; each output whose kernel reaches past it then
// gains the sum of X times each of those taps (in column-major order).  That
// is the padded image's filter to rounding, and exact where the sums are
// (whole numbers).  A NaN or an Inf X reaches every output with a tap
// outside, whatever that tap holds, as it does in the padded image's sum:
// NaN where a zero tap or taps of both signs meet an Inf.
//
// For convReduce the signal is IMAGE.  For convExpand it is SMALL upsampled
// by Step as conv2 sees it: the rectangle from the first grid point, Step
// times the grid's extent long, a sample of SMALL at each grid point and 0
// between them; X lies outside that rectangle.
#ifndef MEXCONV_CONV_PAD_H
#define MEXCONV_CONV_PAD_H

#include "conv_args.h"
#include "conv_arrays.h"

namespace convmex {

// Along one axis, output i has the taps lo + i * delta ... hi + i * delta
// (those of 0 .. taps - 1) inside the signal and reads X under the others.
struct pad_axis {
  long long lo, hi, delta;
  int taps;
};

// convReduce: output i is grid point i on an image of extent image_n.
pad_axis reduce_pad_axis(const axis_grid &g, int image_n, int kern_n);

// convExpand: output i is sample i of the output; the signal is the grid's
// rectangle (g.count points, Step apart, from g.first).
pad_axis expand_pad_axis(const axis_grid &g, int kern_n);

// Adds the sum of x times each tap of the kernel (kern; a matrix,
// column-major, or for {u, v} the taps u(a) * v(b)) that reads past the
// signal to each output of page (out, column-major) that has one.
void add_padding(double x, const kernel_taps &taps, extents kern, const pad_axis &along_rows,
                 const pad_axis &along_cols, extents out, double *page);

} // namespace convmex

#endif // MEXCONV_CONV_PAD_H
