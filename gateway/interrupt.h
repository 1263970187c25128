// interrupt.h - where a long call of convReduce or convExpand lets its user
// stop it.
//
// The gateways do their work in pieces (bands of output rows, pages, parts)
// and call check_interrupt before each one.  Where the host lets a module
// see that the user asked to stop (Ctrl-C), the call ends there with the
// host's interrupt: no result, and every array of the call freed by the
// host as on an error.  Elsewhere it returns at once.  Two definitions, one
// linked into each build:
//   interrupt_none.cpp               the MEX modules (the MEX API has no
//                                    such call), the tests and harnesses
//   platform/octave/octave_interrupt.cpp   the Octave-native modules
#ifndef MEXCONV_INTERRUPT_H
#define MEXCONV_INTERRUPT_H

namespace convmex {

void check_interrupt();

} // namespace convmex

#endif // MEXCONV_INTERRUPT_H
