// octave_call.h - the gateway call of an Octave-native module: what its
// DEFUN entry (octave_entry.cpp) does with the arguments Octave passes.
#ifndef MEXCONV_OCTAVE_CALL_H
#define MEXCONV_OCTAVE_CALL_H

#include <octave/oct.h>

#include "octave_arrays.h"

namespace octave_mex {

// The gateway's entry point, mexFunction, with the MEX API's array handles.
using gateway = void(int nlhs, mxArray_tag *plhs[], int nrhs, const mxArray_tag *prhs[]);

// Calls entry as a MEX host would: the arguments described over Octave's
// values, nargout outputs asked for (room for one when none is), and the
// outputs the gateway stored returned as the Octave values they are.  An
// error the gateway raises ends the call as an Octave error; every array of
// the call is freed however it ends.
octave_value_list call_gateway(const char *name, gateway *entry, const octave_value_list &args,
                               int nargout);

} // namespace octave_mex

#endif // MEXCONV_OCTAVE_CALL_H
