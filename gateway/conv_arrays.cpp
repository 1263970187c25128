// Classes, complex parts, pages and results of convReduce and convExpand;
// see conv_arrays.h.
#include "conv_arrays.h"

#include "convolve.h"

#include <cstdint>
#include <limits>
#include <cstdio>
#include <cstdlib>

namespace convmex {

namespace {

// T has to match the storage of the class exactly, because the untyped pointer is simply read as
// an array of T; from already points at the first element wanted.
template <class T> void convert(const void *from, size_t count, double *to) {
  const T *values = static_cast<const T *>(from);
  for (size_t i = 0; i < count; ++i) to[i] = static_cast<double>(values[i]);
}

// count elements of class c at from, as doubles into to.
void convert_to_doubles(mxClassID c, const void *from, size_t count, double *to) {
  switch (c) {
  case mxSINGLE_CLASS: convert<float>(from, count, to); break;
  case mxINT8_CLASS: convert<std::int8_t>(from, count, to); break;
  case mxUINT8_CLASS: convert<std::uint8_t>(from, count, to); break;
  case mxINT16_CLASS: convert<std::int16_t>(from, count, to); break;
  case mxUINT16_CLASS: convert<std::uint16_t>(from, count, to); break;
  case mxINT32_CLASS: convert<std::int32_t>(from, count, to); break;
  case mxUINT32_CLASS: convert<std::uint32_t>(from, count, to); break;
  case mxINT64_CLASS: convert<std::int64_t>(from, count, to); break;
  case mxUINT64_CLASS: convert<std::uint64_t>(from, count, to); break;
  case mxLOGICAL_CLASS: {
    // Any nonzero byte is true.
    const mxLogical *values = static_cast<const mxLogical *>(from);
    for (size_t i = 0; i < count; ++i) to[i] = values[i] != 0 ? 1.0 : 0.0;
    break;
  }
  // Any class without a case above is read as 8-byte doubles, so a further class needs a case of
  // its own.
  default: convert<double>(from, count, to); break;
  }
}

// The pointer is to the start of the whole array, not to a page, and is null for the imaginary
// part of a real array, which page_doubles relies on.
void *part_data(const mxArray *a, part_id part) {
  return part == real_part ? mxGetData(a) : mxGetImagData(a);
}

// Whether bytes of memory can be had now.  The MEX modules are built for
// hosts that raise their own error when they cannot create an array
// (MATLAB, Octave's MEX layer), so there the memory is tried and given back
// at once first (the empty asm takes the pointer, so that the compiler
// cannot drop the pair of calls as an allocation nothing uses, as clang
// does).  The other hosts (Octave's native layer, the test stand-in) return
// no array instead, which the caller reports the same way.
bool memory_for(size_t bytes) {
  if (bytes == SIZE_MAX) return false;
#if MEXCONV_HOST_RAISES_ON_CREATE
  void *p = std::malloc(bytes);
  if (p == nullptr) return false;
  __asm__ __volatile__("" : : "r"(p) : "memory");
  std::free(p);
#endif
  return true;
}

// The bytes of an array of count elements of size each, in parts parts;
// SIZE_MAX when they do not fit in a size_t.
size_t bytes_of(size_t count, size_t size, size_t parts) {
  if (count != 0 && size * parts > SIZE_MAX / count) return SIZE_MAX;
  return count * size * parts;
}

size_t element_size(mxClassID c) {
  switch (c) {
  case mxINT8_CLASS: case mxUINT8_CLASS: return 1;
  case mxINT16_CLASS: case mxUINT16_CLASS: return 2;
  case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
  default: return 8;
  }
}

} // namespace

double *scratch_doubles(scratch *s, size_t count) {
  if (s->count == static_cast<int>(sizeof s->arrays / sizeof s->arrays[0])) return nullptr;
  // At least one element, so that there is a pointer to the data even when
  // count is 0; never more than count otherwise, so that scratch as large as
  // the result meets the same limits as the result.
  const size_t elements = count == 0 ? 1 : count;
  const size_t bytes = bytes_of(elements, sizeof(double), 1);
  mxArray *a = memory_for(bytes) ? mxCreateDoubleMatrix(elements, 1, mxREAL) : nullptr;
  if (a == nullptr) {
    s->failed_bytes = bytes;
    return nullptr;
  }
  s->arrays[s->count++] = a;
  return mxGetPr(a);
}

void fail_run(run_result r, size_t failed_bytes) {
  if (r == run_refused)
    fail("libraryFailed", "the library refused the call (see the line it printed)");
  if (failed_bytes == SIZE_MAX)
    fail("outOfMemory", "out of memory for working space of more bytes than can be counted");
  if (failed_bytes != 0)
    fail("outOfMemory", "out of memory for working space of %zu bytes", failed_bytes);
  fail("outOfMemory", "out of memory for the circular variant's table of rows");
}

// Destroys from the last to the first and leaves the count at 0, so a second call does nothing and
// the scratch can be filled again.
void release(scratch *s) {
  while (s->count > 0) mxDestroyArray(s->arrays[--s->count]);
}

const double *page_doubles(const mxArray *a, part_id part, long long page, size_t page_size,
                           double *buffer) {
  // Counted in elements, not bytes: page 2 of 6-element pages starts at element 12, which for
  // int16 is byte 24.
  const size_t offset = static_cast<size_t>(page) * page_size;
  const void *data = part_data(a, part);
  if (data == nullptr) {
    for (size_t i = 0; i < page_size; ++i) buffer[i] = 0.0;
    return buffer;
  }
  const mxClassID c = mxGetClassID(a);
  // buffer stays untouched here, so callers must read through the returned pointer and must not
  // write through it.
  if (c == mxDOUBLE_CLASS) return static_cast<const double *>(data) + offset;
  const char *bytes = static_cast<const char *>(data) + offset * mxGetElementSize(a);
  convert_to_doubles(c, bytes, page_size, buffer);
  return buffer;
}

// KERNEL as doubles: its own data when it is double and used as stored,
// else converted (and turned by 180 degrees for 'convolution') into buffer.
const double *kernel_doubles(const mxArray *kernel, bool turned, double *buffer) {
  const size_t taps = mxGetNumberOfElements(kernel);
  // The whole kernel is read as page 0 of a one-page array. Whether the result equals buffer then
  // tells if the taps are still the caller's own data, which must not be reversed in place.
  const double *values = page_doubles(kernel, real_part, 0, taps, buffer);
  if (!turned) return values;
  // Column-major, a turn by 180 degrees reverses the order of the taps.
  if (values != buffer)
    for (size_t t = 0; t < taps; ++t) buffer[t] = values[taps - 1 - t];
  else
    for (size_t t = 0; t < taps / 2; ++t) {
      // Swaps from both ends inwards: with 5 taps, 0 and 4, then 1 and 3, while the middle one
      // stays.
      const double first = buffer[t];
      buffer[t] = buffer[taps - 1 - t];
      buffer[taps - 1 - t] = first;
    }
  return buffer;
}

size_t kernel_buffer_size(const kernel_arg &k, bool turned) {
  const bool in_place = k.matrix != nullptr ? mxIsDouble(k.matrix)
                                            : mxIsDouble(k.u) && mxIsDouble(k.v);
  if (in_place && !turned) return 0;
  return k.matrix != nullptr ? static_cast<size_t>(k.size.rows) * k.size.cols
                             : static_cast<size_t>(k.size.rows) + k.size.cols;
}

kernel_taps kernel_taps_of(const kernel_arg &k, bool turned, double *buffer) {
  kernel_taps t = {};
  if (k.matrix != nullptr) {
    t.matrix = kernel_doubles(k.matrix, turned, buffer);
  } else {
    t.x = kernel_doubles(k.u, turned, buffer);
    t.y = kernel_doubles(k.v, turned, buffer == nullptr ? nullptr : buffer + k.size.rows);
  }
  return t;
}

size_t library_scratch_size(const options &o, const kernel_arg &k, extents large,
                            const axis_grid &gx, const axis_grid &gy) {
  if (k.matrix != nullptr)
    return o.circular ? 0 : static_cast<size_t>(k.size.rows) * k.size.cols;
  const long long work =
      o.circular ? internal_sep_wrap_work_size(large.rows, large.cols, k.size.rows, k.size.cols,
                                               gx.first, gx.step, gx.end, gy.first, gy.step,
                                               gy.end)
                 : internal_sep_work_size(large.rows, large.cols, k.size.rows, k.size.cols,
                                          gx.first, gx.step, gx.end, gy.first, gy.step, gy.end);
  return work > 0 ? static_cast<size_t>(work) : 0;
}

// The result must be of class double and must have the part asked for, since the offset is taken
// in doubles from its data pointer.
double *result_page(mxArray *result, part_id part, long long page, size_t page_size) {
  return static_cast<double *>(part_data(result, part)) + static_cast<size_t>(page) * page_size;
}

float *single_result_page(mxArray *result, part_id part, long long page, size_t page_size) {
  return static_cast<float *>(part_data(result, part)) + static_cast<size_t>(page) * page_size;
}

namespace {

// d rounded to a whole number, halves away from zero.  d - trunc(d) is
// exact; from 2^52 on every double is whole.
double half_away(double d) {
  constexpr double whole = 4503599627370496.0; // 2^52
  if (!(d > -whole && d < whole)) return d;
  const double t = static_cast<double>(static_cast<long long>(d));
  if (d - t >= 0.5) return t + 1.0;
  if (d - t <= -0.5) return t - 1.0;
  return t;
}

// d as the integer type T: rounded half away from zero, saturated at T's
// limits, NaN as 0.  The limits are compared in double: T's lowest is a
// power of two and exact, and any d at or above 2^(bits) - 1 as a double
// (which may round up to 2^bits) saturates.
template <class T> T saturated(double d) {
  constexpr double lowest = static_cast<double>(std::numeric_limits<T>::lowest());
  constexpr double highest = static_cast<double>(std::numeric_limits<T>::max());
  if (d != d) return 0;
  if (d <= lowest) return std::numeric_limits<T>::lowest();
  if (d >= highest) return std::numeric_limits<T>::max();
  return static_cast<T>(half_away(d));
}

template <class T> void store_integers(void *to, size_t count, const double *values) {
  T *samples = static_cast<T *>(to);
  for (size_t i = 0; i < count; ++i) samples[i] = saturated<T>(values[i]);
}

} // namespace

void store_converted_page(mxArray *result, part_id part, long long page, size_t page_size,
                          const double *values) {
  const size_t offset = static_cast<size_t>(page) * page_size;
  void *to = static_cast<char *>(part_data(result, part)) + offset * mxGetElementSize(result);
  switch (mxGetClassID(result)) {
  case mxINT8_CLASS: store_integers<std::int8_t>(to, page_size, values); break;
  case mxUINT8_CLASS: store_integers<std::uint8_t>(to, page_size, values); break;
  case mxINT16_CLASS: store_integers<std::int16_t>(to, page_size, values); break;
  case mxUINT16_CLASS: store_integers<std::uint16_t>(to, page_size, values); break;
  case mxINT32_CLASS: store_integers<std::int32_t>(to, page_size, values); break;
  case mxUINT32_CLASS: store_integers<std::uint32_t>(to, page_size, values); break;
  case mxINT64_CLASS: store_integers<std::int64_t>(to, page_size, values); break;
  case mxUINT64_CLASS: store_integers<std::uint64_t>(to, page_size, values); break;
  default: {
    float *samples = static_cast<float *>(to);
    for (size_t i = 0; i < page_size; ++i) samples[i] = static_cast<float>(values[i]);
    break;
  }
  }
}

mxClassID result_class(mxClassID c, class_choice choice) {
  switch (choice) {
  case class_double: return mxDOUBLE_CLASS;
  case class_single: return mxSINGLE_CLASS;
  case class_same:
    if (c == mxLOGICAL_CLASS)
      fail("badClass", "'Class' 'same' needs a numeric argument, not logical (use 'double')");
    return c;
  case class_default: break;
  }
  return c == mxSINGLE_CLASS ? mxSINGLE_CLASS : mxDOUBLE_CLASS;
}

const char *class_name(mxClassID c) {
  switch (c) {
  case mxSINGLE_CLASS: return "single";
  case mxINT8_CLASS: return "int8";
  case mxUINT8_CLASS: return "uint8";
  case mxINT16_CLASS: return "int16";
  case mxUINT16_CLASS: return "uint16";
  case mxINT32_CLASS: return "int32";
  case mxUINT32_CLASS: return "uint32";
  case mxINT64_CLASS: return "int64";
  case mxUINT64_CLASS: return "uint64";
  default: return "double";
  }
}

result_shape shape_of_result(extents page, const mxArray *like) {
  const mwSize dimensions = mxGetNumberOfDimensions(like);
  // Must come before the loop below, which would otherwise write past the fixed dims array.
  if (dimensions > static_cast<mwSize>(max_dimensions))
    fail("badDimensions", "arrays of more than %d dimensions are not supported (got %zu)",
         max_dimensions, static_cast<size_t>(dimensions));
  result_shape shape;
  shape.count = dimensions;
  shape.dims[0] = static_cast<mwSize>(page.rows);
  shape.dims[1] = static_cast<mwSize>(page.cols);
  const mwSize *dims = mxGetDimensions(like);
  // A 5 x 4 page with a like of 10 x 8 x 3 x 2 gives 5 x 4 x 3 x 2; for a matrix the loop does not
  // run.
  for (mwSize i = 2; i < dimensions; ++i) shape.dims[i] = dims[i];
  return shape;
}

mxArray *create_result(mxClassID class_id, bool complex, const result_shape &shape,
                       bool zeroed) {
  // A result that is written whole need not be filled with zeros first.
  const mxComplexity complexity = complex ? mxCOMPLEX : mxREAL;
  size_t count = 1;
  for (mwSize i = 0; i < shape.count; ++i) count = bytes_of(count, shape.dims[i], 1);
  const size_t bytes = bytes_of(count, element_size(class_id), complex ? 2 : 1);
  mxArray *result = nullptr;
  if (memory_for(bytes))
    result = zeroed ? mxCreateNumericArray(shape.count, shape.dims, class_id, complexity)
                    : mxCreateUninitNumericArray(shape.count, shape.dims, class_id, complexity);
  if (result == nullptr) {
    char size[96];
    int used = 0;
    for (mwSize i = 0; i < shape.count && used < static_cast<int>(sizeof size); ++i)
      used += std::snprintf(size + used, sizeof size - static_cast<size_t>(used), "%s%zu",
                            i ? "x" : "", static_cast<size_t>(shape.dims[i]));
    if (bytes == SIZE_MAX)
      fail("outOfMemory", "out of memory for the %s result (more bytes than can be counted)",
           size);
    fail("outOfMemory", "out of memory for the %s result (%zu bytes)", size, bytes);
  }
  return result;
}

} // namespace convmex
