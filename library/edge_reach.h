// Which adjusted taps a non-zero tap of the kernel reaches, for the walks.
//
// A treatment that folds adds the taps reading one sample into one adjusted
// tap; where they cancel to exactly zero, the product of that tap is left
// out like any zero tap's, although the padded window reads the sample
// under non-zero taps.  For finite samples that changes nothing (the
// product would be +-0.0); a NaN or an infinity must still reach the
// result.  So after each edge block's sums, the walks make NaN every result
// whose window holds a non-finite sample under such a tap (x - x of that
// sample, added once).  Results without one keep their bits; interior
// windows fold nothing and are not looked at.
//
// Internal to the library (C++ only); not part of the public interface.
#pragma once

#include "convolve.h"

namespace mexconv {

// For adjusted as `handler` wrote it for these arguments: sets every zero
// tap that a non-zero tap of kern reaches to -0.0 and every other zero tap
// to +0.0 (the sign of a zero tap changes no result), and returns whether
// it set any to -0.0.
using reach_marker = bool (*)(const double *kern, int kern_nx, int kern_ny, int x_edge,
                              int y_edge, double *adjusted, int direction);

// The marker of a handler that folds taps (repeat, reflect1, reflect2,
// qreflect2, Extend, ereflect); null for the others, whose zero taps hold
// no tap of kern but zeros (nocompute, zero, predict, and handlers the
// library does not know).
reach_marker reach_marker_of(edge_handler handler);

// A zero tap that reach_marker marked.
inline bool is_reached_zero(double tap) { return tap == 0.0 && __builtin_signbit(tap); }

// What a non-finite sample adds to a result that reads it under a reached
// zero tap: x - x, a NaN.  Finite samples add nothing (not even +0.0, which
// would turn a -0.0 of an expand's out into +0.0).
inline void poison(double &result, double sample) {
  if (!__builtin_isfinite(sample)) result = result + (sample - sample);
}

} // namespace mexconv
