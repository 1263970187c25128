// The gateway tests' check_interrupt (counted_interrupt.cpp, linked in
// place of gateway/interrupt_none.cpp) counts its calls: one per piece of
// work a gateway ran.
#pragma once

namespace conv_gateway_test {
extern int interrupt_checks;
} // namespace conv_gateway_test
