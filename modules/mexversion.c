/* mexversion - the version entry point every MEX module carries: the text
 * naming the platform interface the module was built for.  i386 modules
 * (.mexglx) are built for R13, x86-64 modules (.mexa64) for R14. */
#include "mex.h"

#if defined(__i386__)
static const char *const version = "MATLAB R13 native";
#else
static const char *const version = "MATLAB R14 native";
#endif

const char *mexVersion(void) { return version; }
