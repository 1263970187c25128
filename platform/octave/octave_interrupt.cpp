// check_interrupt of the Octave-native modules (gateway/interrupt.h): where
// Ctrl-C was pressed since the last look, octave_quit throws Octave's
// interrupt, which unwinds the gateway (whose frames hold nothing that
// needs a destructor) and the layer's call, which frees every array the
// call made; Octave then stops the statement that made the call.
#include <octave/oct.h>

#include "interrupt.h"

void convmex::check_interrupt() { octave_quit(); }
