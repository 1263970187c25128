// conv_arrays.h - what convReduce and convExpand do with the arrays they are
// handed and return: any numeric or logical class read as doubles, complex
// arrays as two real parts, arrays of more than two dimensions as a run of
// pages, and results of any class created in one place.
//
// The library's reduce and expand read double, single, int8 ... uint32 and
// logical samples where they lie, each converted to double as it is read,
// and the reduce writes a single result directly, each sample rounded once
// (read_directly).  What it does not read directly is converted a page at
// a time into a scratch array of doubles: int64 and uint64 images (beyond
// 2^53 they round to the nearest double, as double() does), images that
// are padded first (convReduce) or expanded into a widened output
// (convExpand), images with a KERNEL {u, v} (the separable functions read
// doubles) and a kernel of another class than double.  A result the library does not write directly (any class
// 'Class' asks for besides double and single, convExpand's single result,
// convReduce's with a KERNEL {u, v}) is computed in double and each sample
// converted once, as MATLAB converts: to the nearest single; to an integer
// rounded half away from zero and saturated at the class's limits (NaN to
// 0).
//
// Like the argument checks, these functions end the call through
// mexErrMsgIdAndTxt and hold nothing that needs a destructor.
#ifndef MEXCONV_CONV_ARRAYS_H
#define MEXCONV_CONV_ARRAYS_H

#include <stddef.h>

#include "conv_args.h"
#include "mex.h"
#include "typed_entries.h"

namespace convmex {

// The real or the imaginary data of an array.
enum part_id { real_part, imag_part };

// Scratch arrays of doubles a call needs besides its result: created
// through the platform after every check (so that a host such as MATLAB
// would also free them on an error) and destroyed before the call returns.
struct scratch {
  mxArray *arrays[6];
  int count;
  size_t failed_bytes; // the request that could not be had, or 0
};

// count doubles of new scratch (count may be 0), or NULL when there is no
// memory for them (noted in s->failed_bytes).
double *scratch_doubles(scratch *s, size_t count);

// How running the library over every page and part of a call ended: done,
// refused for want of memory (scratch that could not be had, or the
// circular row table), or refused by the library, which after the gateway's
// checks is a fault of the gateway.
enum run_result { run_done, run_no_memory, run_refused };

// Ends the call with the error of a run that did not finish: for want of
// memory mexconv:NAME:outOfMemory, naming failed_bytes, the scratch request
// that could not be had (0: the circular row table).
[[noreturn]] void fail_run(run_result r, size_t failed_bytes);

// Destroys every scratch array of s.
void release(scratch *s);

// The given part of page `page` (page_size elements per page) of a, as
// doubles: a's own data for a double array, else the values converted into
// buffer (page_size doubles).  An imaginary part a real array does not have
// reads as zeros.
const double *page_doubles(const mxArray *a, part_id part, long long page, size_t page_size,
                           double *buffer);

// KERNEL as doubles (taps, column-major): its own data when it is double
// and used as stored, else converted into buffer (as many doubles as it has
// taps), turned by 180 degrees when turned is set.
const double *kernel_doubles(const mxArray *kernel, bool turned, double *buffer);

// KERNEL's taps as the library reads them: the matrix's (column-major, so
// x fastest), or, for {u, v}, u as the taps along x and v along y.
struct kernel_taps {
  const double *matrix; // or nullptr for {u, v}
  const double *x, *y;  // u and v, for {u, v}
};

// How many doubles of buffer kernel_taps_of needs for k: 0 when every tap
// is used where it lies (double, not turned), else the number of taps
// (rows + cols for {u, v}).
size_t kernel_buffer_size(const kernel_arg &k, bool turned);

// The taps of k as doubles, turned by 180 degrees when turned is set (for
// {u, v}: u and v each reversed, which turns their outer product), in
// buffer (kernel_buffer_size(k, turned) doubles) where they must be
// converted or turned.
kernel_taps kernel_taps_of(const kernel_arg &k, bool turned, double *buffer);

// Doubles of scratch the library needs for a call of one page: its scratch
// kernel (none for 'circular'), or for {u, v} the work of the two passes,
// for a large array (IMAGE of a reduce, the output of an expand) of extents
// large and the grid gx, gy.
size_t library_scratch_size(const options &o, const kernel_arg &k, extents large,
                            const axis_grid &gx, const axis_grid &gy);

// Whether the library's reduce reads samples of class c where they lie.
inline bool reads_directly(mxClassID c) {
  return c != mxINT64_CLASS && c != mxUINT64_CLASS;
}

// Calls read(samples) with the given part of page `page` (page_size
// elements per page) of a as the library reads it: a pointer to a's own
// data of its class (mexconv::logical_sample for logical), and returns its
// value.  Only for the classes reads_directly accepts; a's part must exist.
template <class Read>
int read_directly(const mxArray *a, part_id part, long long page, size_t page_size, Read &&read) {
  const void *data = part == real_part ? mxGetData(a) : mxGetImagData(a);
  const size_t offset = static_cast<size_t>(page) * page_size;
  switch (mxGetClassID(a)) {
  case mxSINGLE_CLASS: return read(static_cast<const float *>(data) + offset);
  case mxINT8_CLASS: return read(static_cast<const signed char *>(data) + offset);
  case mxUINT8_CLASS: return read(static_cast<const unsigned char *>(data) + offset);
  case mxINT16_CLASS: return read(static_cast<const short *>(data) + offset);
  case mxUINT16_CLASS: return read(static_cast<const unsigned short *>(data) + offset);
  case mxINT32_CLASS: return read(static_cast<const int *>(data) + offset);
  case mxUINT32_CLASS: return read(static_cast<const unsigned *>(data) + offset);
  case mxLOGICAL_CLASS: return read(static_cast<const mexconv::logical_sample *>(data) + offset);
  default: return read(static_cast<const double *>(data) + offset);
  }
}

// Where the samples of a part of a page of a single result lie.
float *single_result_page(mxArray *result, part_id part, long long page, size_t page_size);

// Where the doubles of a part of a page of a double result lie.
double *result_page(mxArray *result, part_id part, long long page, size_t page_size);

// Stores page_size doubles as the given part of a page of a result that is
// not double, each converted once to the result's class.
void store_converted_page(mxArray *result, part_id part, long long page, size_t page_size,
                          const double *values);

// The class of the result for an argument of class c and the option
// 'Class': by default single for single and double for every other class;
// 'same' is c itself, and fails for a logical argument.
mxClassID result_class(mxClassID c, class_choice choice);

// The name MATLAB gives a numeric class: "double", "int8", ...
const char *class_name(mxClassID c);

// The extents of a result whose pages are page and whose further extents
// are those of like past its second (an array of at most max_dimensions
// extents).
constexpr int max_dimensions = 64;
struct result_shape {
  mwSize dims[max_dimensions];
  mwSize count;
};
result_shape shape_of_result(extents page, const mxArray *like);

// Creates the result: class_id (any numeric class), complex or real, of the
// given shape.  Every caller writes each element the platform makes it
// with, except convExpand without 'Into', which adds into zeros: zeroed
// says whether the elements must start at zero (the MEX API's arrays always
// do).  Fails with the error mexconv:NAME:outOfMemory, naming the size and
// the bytes asked for, when there is no memory for it: the memory is tried
// first, so that every host (Octave's MEX layer raises its own error when it
// cannot create an array) gives the same error.
mxArray *create_result(mxClassID class_id, bool complex, const result_shape &shape, bool zeroed);

} // namespace convmex

#endif // MEXCONV_CONV_ARRAYS_H
