// check_interrupt of the gateway tests: counts the pieces a call ran in.
#include "counted_interrupt.h"

#include "interrupt.h"

namespace conv_gateway_test {
int interrupt_checks = 0;
} // namespace conv_gateway_test

void convmex::check_interrupt() { ++conv_gateway_test::interrupt_checks; }
