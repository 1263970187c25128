// edge_registry.cpp - the registry of the named boundary treatments: a
// constant table of each name, its handler (edges.cpp) and its properties
// (convolve.h), and the lookup that prints the valid names when a name is
// not in it.
//
// This file is carried by a MEX module that may import only malloc, free,
// printf, putchar, strcmp and sqrt: the table is constant (no static
// constructors) and the lookup calls nothing else.

#include "convolve.h"

#include <string.h>

// Declared here rather than taken from <stdio.h>: with optimisation the C
// library's header turns putchar into an inline call of putc on stdout,
// which would add two imports the module may not have.
extern "C" int printf(const char *format, ...);
extern "C" int putchar(int c);

namespace {

constexpr const char *no_aliases[] = {nullptr};
constexpr const char *repeat_aliases[] = {"replicate", nullptr};
constexpr const char *reflect2_aliases[] = {"symmetric", nullptr};

} // namespace

// The pictures are those of convolve.h's BOUNDARY TREATMENTS.
extern "C" const edge_treatment edge_treatments[EDGE_TREATMENT_COUNT] = {
    {"dont-compute", no_aliases, nocompute, 0, 1, 1,
     "windows that hang over an edge get an all-zero kernel"},
    {"zero", no_aliases, zero, 1, 1, 1, "0 0 0 | a b c d | 0 0 0"},
    {"repeat", repeat_aliases, repeat, 1, 0, 1, "a a a | a b c d | d d d"},
    {"reflect1", no_aliases, reflect1, 1, 0, 0, "d c b | a b c d | c b a"},
    {"reflect2", reflect2_aliases, reflect2, 1, 0, 0, "c b a | a b c d | d c b"},
    {"qreflect2", no_aliases, qreflect2, 1, 1, 0,
     "as reflect2, but the reduce kernel in both directions"},
    {"extend", no_aliases, Extend, 1, 0, 0, "2a-d 2a-c 2a-b | a b c d | 2d-c 2d-b 2d-a"},
    {"ereflect", no_aliases, ereflect, 0, 1, 0,
     "as reflect1, edge taps weighted by sqrt(2), kernel rescaled to its own Euclidean norm"},
    {"circular", no_aliases, nullptr, 1, 1, 1, "b c d | a b c d | a b c"},
};

namespace {

void print_unregistered(const char *edge_name) {
  printf("Error: '%s' is not the name of a valid edge-handler!\n",
         edge_name ? edge_name : "(null)");
  printf("  Options are: ");
  bool first = true;
  for (const edge_treatment &t : edge_treatments) {
    if (t.handler == nullptr) continue;
    if (!first) printf(", ");
    printf("%s", t.name);
    first = false;
  }
  putchar('\n');
}

} // namespace

extern "C" edge_handler edge_function(const char *edge_name) {
  if (edge_name)
    for (const edge_treatment &t : edge_treatments)
      if (t.handler != nullptr && strcmp(edge_name, t.name) == 0) return t.handler;
  print_unregistered(edge_name);
  return nullptr;
}
