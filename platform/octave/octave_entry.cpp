// The Octave function of a native module: NAME(...) calls the gateway's
// mexFunction through the MEX layer over Octave's arrays.  Compiled once per
// module with MEXCONV_OCTAVE_NAME (the function's name) and, when the
// module has a help block, MEXCONV_OCTAVE_HELP (the header that defines it
// as MEXCONV_OCTAVE_USAGE).
#include <octave/defun-dld.h>

#include "octave_call.h"

#define MEXCONV_TEXT(x) #x
#define MEXCONV_STRING(x) MEXCONV_TEXT(x)
#define MEXCONV_JOIN(a, b) a##b
#define MEXCONV_PREFIXED(a, b) MEXCONV_JOIN(a, b)

#ifdef MEXCONV_OCTAVE_HELP
#include MEXCONV_STRING(MEXCONV_OCTAVE_HELP)
#else
#define MEXCONV_OCTAVE_USAGE ""
#endif

extern "C" void mexFunction(int nlhs, mxArray_tag *plhs[], int nrhs, const mxArray_tag *prhs[]);

DEFUNX_DLD(MEXCONV_STRING(MEXCONV_OCTAVE_NAME), MEXCONV_PREFIXED(F, MEXCONV_OCTAVE_NAME),
           MEXCONV_PREFIXED(G, MEXCONV_OCTAVE_NAME), args, nargout, MEXCONV_OCTAVE_USAGE) {
  return octave_mex::call_gateway(MEXCONV_STRING(MEXCONV_OCTAVE_NAME), mexFunction, args, nargout);
}
