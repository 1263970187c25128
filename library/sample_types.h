// The pairs of sample and result classes that the typed entries
// (typed_entries.h) and the reduce kernels of every level are built for,
// and the sample classes of the expand, in one place: each file that
// instantiates them runs its own X over these lists.  X(In, Out): In the
// class of the samples read, Out that of the results; X(In) for the expand.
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

// The classes of the samples the expand kernels read (into double sums).
#define MEXCONV_EXPAND_CLASSES(X)                                                             \
  X(double)                                                                                   \
  X(float)                                                                                    \
  X(signed char)                                                                              \
  X(unsigned char)                                                                            \
  X(short)                                                                                    \
  X(unsigned short)                                                                           \
  X(int)                                                                                      \
  X(unsigned)                                                                                 \
  X(mexconv::logical_sample)
