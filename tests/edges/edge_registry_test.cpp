// The treatment registry: exact names select their handlers; every other
// name is reported on standard output with the list of valid names.
#include <fstream>
#include <iterator>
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

// The registry lists the same handlers under the same names, in the order
// edge_function prints them, then "circular" without one; the two aliases
// belong to the continuations imfilter and padarray name them after.
TEST(EdgeTreatments, NameTheHandlersAndTheirAliases) {
  const struct {
    const char *name;
    edge_handler handler;
    const char *alias;
  } expected[] = {
      {"dont-compute", nocompute, nullptr}, {"zero", zero, nullptr},
      {"repeat", repeat, "replicate"},      {"reflect1", reflect1, nullptr},
      {"reflect2", reflect2, "symmetric"},  {"qreflect2", qreflect2, nullptr},
      {"extend", Extend, nullptr},          {"ereflect", ereflect, nullptr},
      {"circular", nullptr, nullptr},
  };
  ASSERT_EQ(std::size(expected), std::size(edge_treatments));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const edge_treatment &t = edge_treatments[i];
    EXPECT_STREQ(expected[i].name, t.name);
    EXPECT_EQ(expected[i].handler, t.handler) << t.name;
    EXPECT_STREQ(expected[i].alias, t.aliases[0]) << t.name;
    if (t.aliases[0] != nullptr) {
      EXPECT_EQ(nullptr, t.aliases[1]) << t.name;
    }
    EXPECT_NE(nullptr, t.picture) << t.name;
  }
}

// The Octave tests' list of the treatments (tests/octave_conv) is the
// registry's.
TEST(EdgeTreatments, TheOctaveTestsListThemAll) {
  std::ifstream file(BOUNDARY_NAMES_M);
  ASSERT_TRUE(file) << BOUNDARY_NAMES_M;
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string listed, registered;
  const std::size_t open = text.find('{'), close = text.find('}', open);
  ASSERT_NE(std::string::npos, close);
  for (std::size_t at = text.find('\'', open); at < close; at = text.find('\'', at + 1)) {
    const std::size_t end = text.find('\'', at + 1);
    listed += text.substr(at + 1, end - at - 1) + " ";
    at = end;
  }
  for (const edge_treatment &t : edge_treatments) registered += std::string(t.name) + " ";
  EXPECT_EQ(registered, listed);
}

} // namespace
