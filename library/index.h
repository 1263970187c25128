// The library's one type for positions, extents, counts and offsets into
// arrays.  Signed, since the difference of two positions is one too (an
// overhang, a step back along a row), and as wide as a pointer, so the
// product of two extents of an array that fits in memory never overflows.
#pragma once

#include <cstddef>

namespace mexconv {

using index_t = std::ptrdiff_t;

// The edge rules add and double any int without overflow (edge_folds.h).
static_assert(sizeof(index_t) >= 8, "the library is built for 64-bit targets");

} // namespace mexconv
