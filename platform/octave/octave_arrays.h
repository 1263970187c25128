// octave_arrays.h - the MEX API's arrays laid directly over GNU Octave's own.
//
// The Octave-native build of a gateway (NAME.oct) links the gateway's
// sources unchanged with this layer instead of a MEX host.  An mxArray is a
// small description of one Octave value: its class, extents and the address
// of its elements, read by the MEX calls (octave_mex.cpp) without asking
// Octave each time.  The Octave side (octave_arrays.cpp) makes these
// descriptions: for the arguments, over the values Octave passed (their own
// elements, no copy, except that complex values and text are split into the
// layout the MEX API gives them); for a result, over a new Octave array,
// which is handed back to Octave as it is when the gateway returns.
//
// This header includes neither Octave's headers nor mex.h: the two declare
// different types under the same names (mxArray, mxClassID), so each of the
// two sides sees only its own.
#ifndef MEXCONV_OCTAVE_ARRAYS_H
#define MEXCONV_OCTAVE_ARRAYS_H

#include <cstddef>

namespace octave_mex {

// What the Octave side keeps per array (the value, any split copies).
struct holding;

// The class numbers every MEX host gives the classes (mex.h's mxClassID,
// checked against it where both are seen).
enum class_number : int {
  unknown_class = 0,
  cell_class,
  struct_class,
  logical_class,
  char_class,
  void_class,
  double_class,
  single_class,
  int8_class,
  uint8_class,
  int16_class,
  uint16_class,
  int32_class,
  uint32_class,
  int64_class,
  uint64_class,
  function_class
};

} // namespace octave_mex

// The MEX API's array handle.  class_id uses the MEX class numbers (mex.h's
// mxClassID); dims has ndims >= 2 extents.
struct mxArray_tag {
  int class_id;
  const char *class_name;
  bool is_complex, is_sparse;
  std::size_t ndims;
  const std::size_t *dims;
  std::size_t elements;     // product of the extents
  std::size_t element_size; // bytes per element (0 for cells, structs, ...)
  void *real;               // element data, or nullptr
  void *imag;               // imaginary parts of a complex array, or nullptr
  octave_mex::holding *held;
};

namespace octave_mex {

// A new numeric array (mex.h's class numbers) of ndim extents, its elements
// zero when zeroed is set and unset otherwise, or nullptr for a class that is
// not numeric.  When Octave cannot give the memory, the call ends with an
// error.  The array belongs to the running call until it is destroyed or
// returned.
mxArray_tag *create_numeric(std::size_t ndim, const std::size_t *dims, int class_id,
                            bool is_complex, bool zeroed);

// Element `index` (column-major) of a cell argument, described over the
// Octave value it holds when first asked for and kept with the call from
// then on; nullptr for an index past the end or an array that is no cell.
mxArray_tag *cell_element(const mxArray_tag *a, std::size_t index);

// Frees an array of the running call; nullptr is ignored.
void destroy(mxArray_tag *a);

// Ends the gateway call with an Octave error: "NAME: message", with the
// identifier when it is not null or empty.
[[noreturn]] void raise(const char *identifier, const char *message);

// Writes text on Octave's standard output.
void print(const char *text);

} // namespace octave_mex

#endif // MEXCONV_OCTAVE_ARRAYS_H
