// Classes, complex parts, pages and results of convReduce and convExpand;
// see conv_arrays.h.
#include "conv_arrays.h"

#include "convolve.h"

#include <cstdint>
#include <cstdio>

namespace convmex {

namespace {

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
  default: convert<double>(from, count, to); break;
  }
}

void *part_data(const mxArray *a, part_id part) {
  return part == real_part ? mxGetData(a) : mxGetImagData(a);
}

} // namespace

double *scratch_doubles(scratch *s, size_t count) {
  if (s->count == static_cast<int>(sizeof s->arrays / sizeof s->arrays[0])) return nullptr;
  // At least one element, so that there is a pointer to the data even when
  // count is 0; never more than count otherwise, so that scratch as large as
  // the result meets the same limits as the result.
  mxArray *a = mxCreateDoubleMatrix(count == 0 ? 1 : count, 1, mxREAL);
  if (a == nullptr) return nullptr;
  s->arrays[s->count++] = a;
  return mxGetPr(a);
}

[[noreturn]] void fail_run(run_result r) {
  if (r == run_no_memory) fail("outOfMemory", "out of memory (cannot create the scratch arrays)");
  fail("libraryFailed", "the library refused the call (see the line it printed)");
}

void release(scratch *s) {
  while (s->count > 0) mxDestroyArray(s->arrays[--s->count]);
}

const double *page_doubles(const mxArray *a, part_id part, long long page, size_t page_size,
                           double *buffer) {
  const size_t offset = static_cast<size_t>(page) * page_size;
  const void *data = part_data(a, part);
  if (data == nullptr) {
    for (size_t i = 0; i < page_size; ++i) buffer[i] = 0.0;
    return buffer;
  }
  const mxClassID c = mxGetClassID(a);
  if (c == mxDOUBLE_CLASS) return static_cast<const double *>(data) + offset;
  const char *bytes = static_cast<const char *>(data) + offset * mxGetElementSize(a);
  convert_to_doubles(c, bytes, page_size, buffer);
  return buffer;
}

// KERNEL as doubles: its own data when it is double and used as stored,
// else converted (and turned by 180 degrees for 'convolution') into buffer.
const double *kernel_doubles(const mxArray *kernel, bool turned, double *buffer) {
  const size_t taps = mxGetNumberOfElements(kernel);
  const double *values = page_doubles(kernel, real_part, 0, taps, buffer);
  if (!turned) return values;
  // Column-major, a turn by 180 degrees reverses the order of the taps.
  if (values != buffer)
    for (size_t t = 0; t < taps; ++t) buffer[t] = values[taps - 1 - t];
  else
    for (size_t t = 0; t < taps / 2; ++t) {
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

double *result_page(mxArray *result, part_id part, long long page, size_t page_size) {
  return static_cast<double *>(part_data(result, part)) + static_cast<size_t>(page) * page_size;
}

void store_single_page(mxArray *result, part_id part, long long page, size_t page_size,
                       const double *values) {
  float *to = static_cast<float *>(part_data(result, part)) + static_cast<size_t>(page) * page_size;
  for (size_t i = 0; i < page_size; ++i) to[i] = static_cast<float>(values[i]);
}

mxClassID result_class(mxClassID c) {
  return c == mxSINGLE_CLASS ? mxSINGLE_CLASS : mxDOUBLE_CLASS;
}

result_shape shape_of_result(extents page, const mxArray *like) {
  const mwSize dimensions = mxGetNumberOfDimensions(like);
  if (dimensions > static_cast<mwSize>(max_dimensions))
    fail("badDimensions", "arrays of more than %d dimensions are not supported (got %zu)",
         max_dimensions, static_cast<size_t>(dimensions));
  result_shape shape;
  shape.count = dimensions;
  shape.dims[0] = static_cast<mwSize>(page.rows);
  shape.dims[1] = static_cast<mwSize>(page.cols);
  const mwSize *dims = mxGetDimensions(like);
  for (mwSize i = 2; i < dimensions; ++i) shape.dims[i] = dims[i];
  return shape;
}

mxArray *create_result(mxClassID class_id, bool complex, const result_shape &shape,
                       bool zeroed) {
  // A result that is written whole need not be filled with zeros first.
  const mxComplexity complexity = complex ? mxCOMPLEX : mxREAL;
  mxArray *result = zeroed ? mxCreateNumericArray(shape.count, shape.dims, class_id, complexity)
                           : mxCreateUninitNumericArray(shape.count, shape.dims, class_id,
                                                        complexity);
  if (result == nullptr) {
    char size[96];
    int used = 0;
    for (mwSize i = 0; i < shape.count && used < static_cast<int>(sizeof size); ++i)
      used += std::snprintf(size + used, sizeof size - static_cast<size_t>(used), "%s%zu",
                            i ? "x" : "", static_cast<size_t>(shape.dims[i]));
    fail("outOfMemory", "cannot create the %s result", size);
  }
  return result;
}

} // namespace convmex
