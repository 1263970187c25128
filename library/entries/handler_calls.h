// The library's edge operations with the treatment's handler already chosen,
// for callers that resolved the name once themselves (the gateways take the
// handler from edge_treatments): the same arguments as the named entry
// points of convolve.h without the name, the same argument checks and
// messages (naming the public function) and the same results; the named
// entry points are the name lookup followed by these.  writes selects the
// writing expand (internal_expand_write, internal_sep_expand_write).
//
// Internal to the library (C++ only); not part of the public interface.
#pragma once

#include "convolve.h"

namespace mexconv {

int reduce_by(edge_handler handler, const double *in, int in_nx, int in_ny, const double *kern,
              double *kern_buf, int kern_nx, int kern_ny, int x0, int dx, int x1, int y0, int dy,
              int y1, double *out);

int expand_by(edge_handler handler, bool writes, const double *in, const double *kern,
              double *kern_buf, int kern_nx, int kern_ny, int x0, int dx, int x1, int y0, int dy,
              int y1, double *out, int out_nx, int out_ny);

int sep_reduce_by(edge_handler handler, const double *in, int in_nx, int in_ny,
                  const double *kern_x, int kern_nx, const double *kern_y, int kern_ny, int x0,
                  int dx, int x1, int y0, int dy, int y1, double *out, double *work);

int sep_expand_by(edge_handler handler, bool writes, const double *in, const double *kern_x,
                  int kern_nx, const double *kern_y, int kern_ny, int x0, int dx, int x1, int y0,
                  int dy, int y1, double *out, int out_nx, int out_ny, double *work);

} // namespace mexconv
