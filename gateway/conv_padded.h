// conv_padded.h - calls past the library's own limits under a treatment
// that continues the signal: a kernel larger than the image, grid points
// outside it where the treatment's kernels need them inside, a one-tap axis
// past its end.  The image is padded, page by page, far enough for every
// window of the grid, with the values the treatment continues it by (as
// padarray pads: repeated folding for reflections longer than the image),
// and the library filters the padded image under "zero" with no window
// reaching past it.  The result is then filter2's on the padded image to
// rounding (the library folds no taps here, so it is filter2's own sum
// order up to the order of the taps), and exact on whole numbers.
//
// Continuations of an extent n, at a position p past it (0-based):
//   zero, a number X   0 or X
//   repeat             the nearest edge sample
//   reflect1           mirrored about the edge samples, again and again
//                      (period 2n - 2; n = 1 repeats its sample)
//   reflect2           mirrored half a sample past the edges, again and
//                      again (period 2n)
//   extend             2 * edge - the reflect1 value; past a corner
//                      2 * corner - the sample reflect1 maps there on both
//                      axes
#ifndef MEXCONV_CONV_PADDED_H
#define MEXCONV_CONV_PADDED_H

#include "conv_args.h"

namespace convmex {

// Where a grid lies on the padded image: the padded extents and the padding
// before the first row and column.
struct padded_layout {
  extents size;
  int before_rows, before_cols;
};

// The padding every window of the grid (gx, gy) needs around an image of
// extents image for a kernel of extents kern; fails with tooLarge when the
// padded image would have more elements than an int counts.
padded_layout padded_grid(const axis_grid &gx, const axis_grid &gy, extents kern,
                          extents image);

// The grid along one axis moved onto the padded image.
axis_grid moved_grid(const axis_grid &g, int before);

// Fills to (layout.size, column-major) with the image page (image extents)
// continued by the treatment of o; pad is the value a number as 'Boundary'
// pads with (0 for the imaginary part).
void fill_padded(const options &o, double pad, const double *page, extents image,
                 const padded_layout &layout, double *to);

} // namespace convmex

#endif // MEXCONV_CONV_PADDED_H
