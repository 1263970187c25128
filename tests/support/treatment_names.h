// treatment_names.h - the library's treatments by name, in the order of its
// registry (edge_treatments), for tests that run a case per treatment and
// harnesses that decode one from bytes by index.
#pragma once

#include <vector>

#include "convolve.h"

namespace mexconv_test {

// Every registered name, "circular" (the circular pair) included.
inline std::vector<const char *> treatment_names() {
  std::vector<const char *> names;
  for (const edge_treatment &t : edge_treatments) names.push_back(t.name);
  return names;
}

// The names with an edge handler: those edge_function selects.
inline std::vector<const char *> handler_names() {
  std::vector<const char *> names;
  for (const edge_treatment &t : edge_treatments)
    if (t.handler != nullptr) names.push_back(t.name);
  return names;
}

// The other names a gateway accepts (the aliases), in the registry's order.
inline std::vector<const char *> alias_names() {
  std::vector<const char *> names;
  for (const edge_treatment &t : edge_treatments)
    for (const char *const *a = t.aliases; *a != nullptr; ++a) names.push_back(*a);
  return names;
}

} // namespace mexconv_test
