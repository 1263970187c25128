// The reduce and the expand of convolve.h on samples of other classes than
// double: the gateways call these with an image's own data, so that no
// image is converted to doubles first.  Every sample is converted to double
// as it is read (exactly, see interior.h) and the sums are those of
// convolve.h in its order, so a result is bit for bit the double call's on
// the converted samples.  Arguments, checks, messages and return values are
// those of the double functions.
//
// Internal to the library (C++ only); not part of the public interface.
#pragma once

#include "convolve.h"

namespace mexconv {

// A sample of class logical: a byte, any nonzero value of which reads as 1
// (as MATLAB's double() of a logical array gives).
struct logical_sample {
  unsigned char byte;
};

// internal_reduce with the handler already chosen (reduce_by of
// handler_calls.h), and internal_wrap_reduce, with `in` of class In and
// `out` of class Out, any pair of MEXCONV_REDUCE_CLASSES (sample_types.h):
// a float result is each sum rounded once as it is stored.
template <class In, class Out>
int typed_reduce(edge_handler handler, const In *in, int in_nx, int in_ny, const double *kern,
                 double *kern_buf, int kern_nx, int kern_ny, int x0, int dx, int x1, int y0,
                 int dy, int y1, Out *out);

template <class In, class Out>
int typed_wrap_reduce(const In *in, int in_nx, int in_ny, const double *kern, int kern_nx,
                      int kern_ny, int x0, int dx, int x1, int y0, int dy, int y1, Out *out);

// internal_expand with the handler already chosen (expand_by), and
// internal_wrap_expand, or with `writes` their _write forms, on samples of
// class In, any class of MEXCONV_EXPAND_CLASSES (sample_types.h), into
// doubles.
template <class In>
int typed_expand(edge_handler handler, bool writes, const In *in, const double *kern,
                 double *kern_buf, int kern_nx, int kern_ny, int x0, int dx, int x1, int y0,
                 int dy, int y1, double *out, int out_nx, int out_ny);

template <class In>
int typed_wrap_expand(const In *in, const double *kern, int kern_nx, int kern_ny, int x0, int dx,
                      int x1, int y0, int dy, int y1, double *out, int out_nx, int out_ny,
                      bool writes);

} // namespace mexconv
