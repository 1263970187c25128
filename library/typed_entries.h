// The reduce of convolve.h for samples and results of other classes than
// double: the gateways call these with an image's own data, so that no
// image is converted to doubles first.  Each is internal_reduce or
// internal_wrap_reduce with `in` of class In and `out` of class Out, any
// pair of sample_types.h: every sample is converted to double as it is
// read (exactly, see interior.h), the sums are those of convolve.h in its
// order, and a float result is each sum rounded once as it is stored.  So
// the result is bit for bit the double call's on the converted samples,
// rounded once to float where Out is float.  Arguments, checks, messages
// and return values are those of the double functions (a refused call
// names internal_reduce or internal_wrap_reduce).
//
// Internal to the library (C++ only); not part of the public interface.
#pragma once

namespace mexconv {

// A sample of class logical: a byte, any nonzero value of which reads as 1
// (as MATLAB's double() of a logical array gives).
struct logical_sample {
  unsigned char byte;
};

template <class In, class Out>
int typed_reduce(const In *in, int in_nx, int in_ny, const double *kern, double *kern_buf,
                 int kern_nx, int kern_ny, int x0, int dx, int x1, int y0, int dy, int y1,
                 Out *out, const char *edge_name);

template <class In, class Out>
int typed_wrap_reduce(const In *in, int in_nx, int in_ny, const double *kern, int kern_nx,
                      int kern_ny, int x0, int dx, int x1, int y0, int dy, int y1, Out *out);

// The expands of convolve.h on samples of class In, any class of
// MEXCONV_EXPAND_CLASSES (sample_types.h), into doubles: internal_expand
// and internal_wrap_expand, or with `writes` their _write forms.  Every
// sample is converted to double as it is read, so the result is bit for
// bit the double call's on the converted samples; arguments, checks,
// messages and return values are the double functions'.
template <class In>
int typed_expand(const In *in, const double *kern, double *kern_buf, int kern_nx, int kern_ny,
                 int x0, int dx, int x1, int y0, int dy, int y1, double *out, int out_nx,
                 int out_ny, const char *edge_name, bool writes);

template <class In>
int typed_wrap_expand(const In *in, const double *kern, int kern_nx, int kern_ny, int x0, int dx,
                      int x1, int y0, int dy, int y1, double *out, int out_nx, int out_ny,
                      bool writes);

} // namespace mexconv
