// The MEX API of mex.h for the Octave-native modules: each call reads the
// description the Octave side made of the array (octave_arrays.h), or asks
// that side to create, free, raise or print.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "mex.h"
#include "octave_arrays.h"

namespace {

// The same numbers on both sides of the layer.
constexpr bool same_class(mxClassID mex, octave_mex::class_number octave) {
  // Both numbers go through int because the two enumerations are separate types.
  return static_cast<int>(mex) == static_cast<int>(octave);
}
// mxGetClassID casts the stored number without a lookup, and the mxIs... tests compare it directly
// with mx constants. A change of numbering on either side therefore has to stop the build here.
static_assert(same_class(mxCELL_CLASS, octave_mex::cell_class) &&
              same_class(mxLOGICAL_CLASS, octave_mex::logical_class) &&
              same_class(mxCHAR_CLASS, octave_mex::char_class) &&
              same_class(mxDOUBLE_CLASS, octave_mex::double_class) &&
              same_class(mxSINGLE_CLASS, octave_mex::single_class) &&
              same_class(mxUINT64_CLASS, octave_mex::uint64_class) &&
              same_class(mxFUNCTION_CLASS, octave_mex::function_class),
              "the class numbers of both sides agree");

// printf-style text of any length.
std::vector<char> formatted(const char *format, va_list args) {
  va_list again;
  // The first vsnprintf uses up args, so the second pass needs a copy made before it runs.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  // The first pass only measures. "%d" with 42 gives length 2 and a buffer of 3 with the
  // terminator. An empty text (0) or a formatting error (negative) leaves a single '\0', so size()
  // - 1 is the text length in each case.
  std::vector<char> text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  return text;
}

// T must be the stored element type, and the caller must have ruled out a null or empty array
// first. 64-bit integers beyond 2^53 are rounded by the conversion.
template <typename T> double first_as_double(const mxArray *a) {
  return static_cast<double>(*static_cast<const T *>(a->real));
}

} // namespace

extern "C" {

// The class is not checked here, unlike in mxGetPi, so a caller must know that the array is double
// before it reads through the pointer.
double *mxGetPr(const mxArray *a) { return static_cast<double *>(a->real); }

double *mxGetPi(const mxArray *a) {
  return a->class_id == mxDOUBLE_CLASS ? static_cast<double *>(a->imag) : nullptr;
}

void *mxGetData(const mxArray *a) { return a->real; }

void *mxGetImagData(const mxArray *a) { return a->imag; }

double mxGetScalar(const mxArray *a) {
  // These cases have to be answered before the switch, since every typed case there reads the
  // first element.
  if (a->real == nullptr || a->elements == 0 || a->is_sparse) return 0.0;
  switch (a->class_id) {
  case mxDOUBLE_CLASS: return first_as_double<double>(a);
  case mxSINGLE_CLASS: return first_as_double<float>(a);
  case mxINT8_CLASS: return first_as_double<std::int8_t>(a);
  case mxUINT8_CLASS: return first_as_double<std::uint8_t>(a);
  case mxINT16_CLASS: return first_as_double<std::int16_t>(a);
  // Characters are held as 16-bit codes, as in mxGetString, so a text starting with 'A' gives
  // 65.0.
  case mxUINT16_CLASS: case mxCHAR_CLASS: return first_as_double<std::uint16_t>(a);
  case mxINT32_CLASS: return first_as_double<std::int32_t>(a);
  case mxUINT32_CLASS: return first_as_double<std::uint32_t>(a);
  case mxINT64_CLASS: return first_as_double<std::int64_t>(a);
  case mxUINT64_CLASS: return first_as_double<std::uint64_t>(a);
  case mxLOGICAL_CLASS: return first_as_double<mxLogical>(a);
  // Classes without a numeric first element, such as cells, end here.
  default: return 0.0;
  }
}

mwSize mxGetM(const mxArray *a) { return a->dims[0]; }

// All dimensions after the first are folded into the column count, so a 3 x 4 x 2 array has 8
// columns and mxGetM times mxGetN is still the number of elements.
mwSize mxGetN(const mxArray *a) {
  mwSize columns = 1;
  for (std::size_t i = 1; i < a->ndims; ++i) columns *= a->dims[i];
  return columns;
}

const mwSize *mxGetDimensions(const mxArray *a) { return a->dims; }

mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
  const mwSize dims[2] = {m, n};
  return octave_mex::create_numeric(2, dims, mxDOUBLE_CLASS, complexity == mxCOMPLEX, true);
}

mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID class_id,
                              mxComplexity complexity) {
  return octave_mex::create_numeric(ndim, dims, class_id, complexity == mxCOMPLEX, true);
}

// The final false is the one difference from mxCreateNumericArray: the elements are not set to
// zero, so the caller has to write them all before reading any.
mxArray *mxCreateUninitNumericArray(mwSize ndim, const mwSize *dims, mxClassID class_id,
                                    mxComplexity complexity) {
  return octave_mex::create_numeric(ndim, dims, class_id, complexity == mxCOMPLEX, false);
}

void mxDestroyArray(mxArray *a) { octave_mex::destroy(a); }

mxClassID mxGetClassID(const mxArray *a) { return static_cast<mxClassID>(a->class_id); }

bool mxIsDouble(const mxArray *a) { return a->class_id == mxDOUBLE_CLASS; }

bool mxIsSingle(const mxArray *a) { return a->class_id == mxSINGLE_CLASS; }

// This range test depends on the numeric classes being numbered without a gap from double to
// uint64. Logical and char fall outside it and have tests of their own.
bool mxIsNumeric(const mxArray *a) {
  return a->class_id >= mxDOUBLE_CLASS && a->class_id <= mxUINT64_CLASS;
}

bool mxIsLogical(const mxArray *a) { return a->class_id == mxLOGICAL_CLASS; }

bool mxIsComplex(const mxArray *a) { return a->is_complex; }

bool mxIsSparse(const mxArray *a) { return a->is_sparse; }

bool mxIsChar(const mxArray *a) { return a->class_id == mxCHAR_CLASS; }

bool mxIsCell(const mxArray *a) { return a->class_id == mxCELL_CLASS; }

mxArray *mxGetCell(const mxArray *a, mwIndex index) { return octave_mex::cell_element(a, index); }

const char *mxGetClassName(const mxArray *a) { return a->class_name; }

size_t mxGetElementSize(const mxArray *a) { return a->element_size; }

size_t mxGetNumberOfElements(const mxArray *a) { return a->elements; }

mwSize mxGetNumberOfDimensions(const mxArray *a) { return a->ndims; }

// The characters in column-major order, each the low byte of its code; a
// text that does not fit is cut to size - 1 characters.
int mxGetString(const mxArray *a, char *buffer, mwSize size) {
  // With no room even for the terminator, the buffer must not be touched.
  if (size == 0) return 1;
  if (a->class_id != mxCHAR_CLASS) {
    // A caller that ignores the return value still finds a terminated, empty string.
    buffer[0] = '\0';
    return 1;
  }
  const auto *codes = static_cast<const std::uint16_t *>(a->real);
  std::size_t i = 0;
  // Writing i + 1 < size keeps one byte for the terminator. With size 4, "hello" is copied as
  // "hel" and the call returns 1; with size 6 all five characters fit and it returns 0.
  for (; i < a->elements && i + 1 < size; ++i) buffer[i] = static_cast<char>(codes[i] & 0xff);
  buffer[i] = '\0';
  return i == a->elements ? 0 : 1;
}

int mexPrintf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const std::vector<char> text = formatted(format, args);
  va_end(args);
  octave_mex::print(text.data());
  // The terminator is not counted, so this is the number of characters handed to print.
  return static_cast<int>(text.size() - 1);
}

void mexErrMsgTxt(const char *message) { octave_mex::raise(nullptr, message ? message : ""); }

void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const std::vector<char> text = formatted(format ? format : "", args);
  // va_end has to come before raise, which does not return to this function.
  va_end(args);
  // The text is copied into Octave's error before this frame is left.
  octave_mex::raise(identifier, text.data());
}

} // extern "C"
