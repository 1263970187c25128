// The pairs of sample and result classes that the typed entries
// (typed_entries.h) and the reduce kernels of every level are built for, in
// one place: each file that instantiates them runs its own X over this list.
// X(In, Out): In the class of the samples read, Out that of the results.
//
// Internal to the library (C++ only); not part of the public interface.
#pragma once

#include "interior.h"

#define MEXCONV_REDUCE_CLASSES(X)                                                             \
  X(double, double)                                                                           \
  X(float, double)                                                                            \
  X(float, float)                                                                             \
  X(signed char, double)                                                                      \
  X(unsigned char, double)                                                                    \
  X(short, double)                                                                            \
  X(unsigned short, double)                                                                   \
  X(int, double)                                                                              \
  X(unsigned, double)                                                                         \
  X(mexconv::logical_sample, double)
