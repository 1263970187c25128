// check_interrupt for hosts that let no module see an interrupt: the MEX
// modules (MATLAB and Octave hold Ctrl-C until the call returns) and the
// stand-in host.  See interrupt.h.
#include "interrupt.h"

void convmex::check_interrupt() {}
