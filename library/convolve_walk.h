// The grid walk of internal_reduce and internal_expand, run over a given
// edge handler.  internal_reduce / internal_expand look the handler up by
// name and call these; tests call them directly with a handler of their own
// to watch which codes the walk asks for and where each kernel is laid.
//
// Internal to the library (C++ only); not part of the public interface.
#pragma once

#include "convolve.h"

namespace mexconv {

// internal_reduce after the lookup: walks the grid in three passes (top-band
// rows, middle rows column by column, bottom-band rows), asks `handler` for
// each adjusted kernel with EDGE_REDUCE, and writes every grid point of out
// exactly once.  An empty grid calls no handler and writes nothing.
// In and Out are any pair of sample_types.h.
template <class In, class Out>
void reduce_with(edge_handler handler, const In *in, int in_nx, int in_ny, const double *kern,
                 double *kern_buf, int kern_nx, int kern_ny, int x0, int dx, int x1, int y0,
                 int dy, int y1, Out *out);

// internal_expand after the lookup: the same walk and the same handler calls
// (with EDGE_EXPAND); each grid point adds its sample times the adjusted
// kernel into out, in the walk's order.  With `writes` (internal_expand_write)
// the footprint's samples receive the same sums started from +0.0 instead of
// from what out held.  An empty grid calls no handler and leaves out as it is.
// In is any class of MEXCONV_EXPAND_CLASSES (sample_types.h).
template <class In>
void expand_with(edge_handler handler, const In *in, const double *kern, double *kern_buf,
                 int kern_nx, int kern_ny, int x0, int dx, int x1, int y0, int dy, int y1,
                 double *out, int out_nx, int out_ny, bool writes = false);

} // namespace mexconv
