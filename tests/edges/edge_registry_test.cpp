// The treatment registry: exact names select their handlers; every other
// name is reported on standard output with the list of valid names.
#include <string>

#include <gtest/gtest.h>

#include "convolve.h"
#include "test_support.h"

namespace {

using mexconv_test::captured_stdout;

// Handlers are compared by address, so two names swapped in the registry fail here even if both
// handlers would give the same kernel.
TEST(EdgeFunction, EachRegisteredNameSelectsItsHandlerSilently) {
  const struct {
    const char *name;
    edge_handler handler;
  } registry[] = {
      {"dont-compute", nocompute}, {"zero", zero},         {"repeat", repeat},
      {"reflect1", reflect1},      {"reflect2", reflect2}, {"qreflect2", qreflect2},
      {"extend", Extend},          {"ereflect", ereflect},
  };
  for (const auto &row : registry) {
    // Starts null, which no row expects, so the comparison below passes only on a handler the
    // lookup returned.
    edge_handler found = nullptr;
    EXPECT_EQ("", captured_stdout([&] { found = edge_function(row.name); }))
        << row.name;
    EXPECT_EQ(row.handler, found) << row.name;
  }
}

// The names include near misses in case, trailing space and length; predict is a handler too, but
// has no registered name.
TEST(EdgeFunction, UnregisteredNamesPrintTheTwoLinesAndGiveNull) {
  // Compared verbatim, so adding, renaming or reordering a registered name means changing this
  // text too.
  const std::string options =
      "  Options are: dont-compute, zero, repeat, reflect1, reflect2, "
      "qreflect2, extend, ereflect\n";
  const struct {
    const char *name;
    // Kept apart from name because the null row must print as (null).
    const char *quoted; // what stands between the quotes
  } names[] = {
      {"Extend", "Extend"},   {"ZERO", "ZERO"},       {"zero ", "zero "},
      {"predict", "predict"}, {"", ""},               {"bogus", "bogus"},
      {"reflect", "reflect"}, {nullptr, "(null)"},
  };
  for (const auto &n : names) {
    // Starts at a real handler, so the null expected below must come from the lookup.
    edge_handler found = zero;
    const std::string printed =
        captured_stdout([&] { found = edge_function(n.name); });
    EXPECT_EQ(std::string("Error: '") + n.quoted +
                  "' is not the name of a valid edge-handler!\n" + options,
              printed);
    EXPECT_EQ(nullptr, found) << n.quoted;
  }
}

} // namespace
