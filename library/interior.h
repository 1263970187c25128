// Interior blocks: the part of each operation where every window lies wholly
// inside the large array and one kernel serves every grid point.  This is
// nearly all of the work on a large image, so it is the part that has fast
// kernels; the walk in convolve.cpp and wrap.cpp hands it over as one block.
//
// Internal to the library (C++ only); not part of the public interface.
#pragma once

#include <cstddef>

namespace mexconv {

// A block of internal_reduce (or of the circular reduce): for every
// i < count_x and j < count_y, with ox = ox0 + i*dx and oy = oy0 + j*dy,
//   out[j*out_stride + i] = sum over r (outer), c (inner), from +0.0, of
//                           in[(oy + r)*in_nx + ox + c] * kern[r*kern_nx + c]
// Every window must lie inside `in`.
struct reduce_block {
  const double *in;
  int in_nx;
  const double *kern;
  int kern_nx, kern_ny;
  int ox0, dx, count_x;
  int oy0, dy, count_y;
  double *out;
  int out_stride;
};

// A block of internal_expand: the grid points are visited column by column
// (i outer, j inner, as the middle rows of the walk are), and each adds, taps
// in row-major order,
//   out[(oy + r)*out_nx + ox + c] = out[...] + in[j*in_stride + i] * kern[r*kern_nx + c]
// with ox = ox0 + i*dx and oy = oy0 + j*dy.  Every window must lie inside
// `out`.  With count_y == 1 the order is simply increasing i, which is what
// one row of the circular expand needs.
struct expand_block {
  const double *in;
  int in_stride;
  const double *kern;
  int kern_nx, kern_ny;
  int ox0, dx, count_x;
  int oy0, dy, count_y;
  double *out;
  int out_nx;
};

// The definitions of the results: plain loops in exactly the order above.
void reduce_block_scalar(const reduce_block &b);
void expand_block_scalar(const expand_block &b);

// What the library calls: the fastest kernel for this CPU, bit-identical to
// the scalar definition.
void reduce_block_run(const reduce_block &b);
void expand_block_run(const expand_block &b);

} // namespace mexconv
