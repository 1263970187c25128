// edge_registry.cpp - the registry of the named boundary treatments: a
// constant table from each name to its handler (edges.cpp), and the lookup
// that prints the valid names when a name is not in it.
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

struct edge_entry {
  const char *name;
  edge_handler handler;
};

// The registered treatments, in the order in which they are listed.
constexpr int edge_count = 8;
constexpr edge_entry edge_foos[edge_count] = {
    {"dont-compute", nocompute}, {"zero", zero},
    {"repeat", repeat},          {"reflect1", reflect1},
    {"reflect2", reflect2},      {"qreflect2", qreflect2},
    {"extend", Extend},          {"ereflect", ereflect},
};

void print_unregistered(const char *edge_name) {
  printf("Error: '%s' is not the name of a valid edge-handler!\n",
         edge_name ? edge_name : "(null)");
  printf("  Options are: ");
  for (int row = 0; row < edge_count; ++row) {
    if (row > 0) printf(", ");
    printf("%s", edge_foos[row].name);
  }
  putchar('\n');
}

} // namespace

extern "C" edge_handler edge_function(const char *edge_name) {
  if (edge_name)
    for (int row = 0; row < edge_count; ++row)
      if (strcmp(edge_name, edge_foos[row].name) == 0)
        return edge_foos[row].handler;
  print_unregistered(edge_name);
  return nullptr;
}
