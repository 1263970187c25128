// Calling a convReduce or convExpand gateway compiled into the test, through
// the platform stand-in: arguments built as the host language would hand
// them over, and what the call gave back.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converted_values.h"
#include "host_api.h"

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

namespace conv_gateway_test {

// The arguments of one call; owns its arrays.
class arguments {
public:
  arguments() = default;
  arguments(const arguments &) = delete;
  arguments &operator=(const arguments &) = delete;
  ~arguments() {
    for (mxArray *a : arrays_) mxDestroyArray(a);
  }

  // A rows x cols double matrix, values in column-major order (zeros when
  // fewer are given).
  arguments &matrix(mwSize rows, mwSize cols, std::initializer_list<double> values = {}) {
    mxArray *a = mexhost_new_matrix(rows, cols);
    std::size_t i = 0;
    for (double v : values) mxGetPr(a)[i++] = v;
    return add(a);
  }
  arguments &matrix(mwSize rows, mwSize cols, const std::vector<double> &values) {
    mxArray *a = mexhost_new_matrix(rows, cols);
    for (std::size_t i = 0; i < values.size(); ++i) mxGetPr(a)[i] = values[i];
    return add(a);
  }
  arguments &scalar(double v) { return matrix(1, 1, {v}); }
  arguments &pair(double row, double col) { return matrix(1, 2, {row, col}); }
  // A char row vector.
  arguments &text(const std::string &s) {
    mxArray *a = mexhost_new_array(MEXHOST_CHAR, 1, s.size(), false);
    auto *codes = static_cast<std::uint16_t *>(mexhost_data(a));
    for (std::size_t i = 0; i < s.size(); ++i) codes[i] = static_cast<unsigned char>(s[i]);
    return add(a);
  }
  // Any array the stand-in makes, left as it comes (zeros).
  arguments &array(mexhost_class c, mwSize rows, mwSize cols, bool is_complex = false) {
    return add(mexhost_new_array(c, rows, cols, is_complex));
  }
  // An array of any number of extents, zeros.
  arguments &nd_array(mexhost_class c, mwSize ndims, const mwSize *dims, bool is_complex = false) {
    return add(mexhost_new_nd_array(c, ndims, dims, is_complex));
  }
  // An array of class c and extents dims holding the values re (and im for
  // a complex one), column-major, each converted as the mexhost program
  // converts its inputs (values the class holds exactly stay as they are).
  arguments &typed(mexhost_class c, const std::vector<mwSize> &dims, const std::vector<double> &re,
                   const std::vector<double> &im = {}) {
    mxArray *a = mexhost_new_nd_array(c, dims.size(), dims.data(), !im.empty());
    mexhost_values::store_converted(c, mexhost_data(a), re);
    if (!im.empty()) mexhost_values::store_converted(c, mexhost_imag_data(a), im);
    return add(a);
  }
  arguments &sparse(mwSize rows, mwSize cols, mwSize stored) {
    return add(mexhost_new_sparse(rows, cols, stored, false));
  }

  // A 1 x n cell holding the arrays of elements, which it takes over.
  arguments &cell(arguments &elements) {
    mxArray *c = mexhost_new_array(MEXHOST_CELL, 1, elements.arrays_.size(), false);
    for (std::size_t i = 0; i < elements.arrays_.size(); ++i)
      mexhost_set_cell(c, i, elements.arrays_[i]);
    elements.arrays_.clear();
    return add(c);
  }
  // The separable kernel {u, v}: u a column, v a row.
  arguments &vectors(const std::vector<double> &u, const std::vector<double> &v) {
    arguments pair;
    pair.matrix(u.size(), 1, u).matrix(1, v.size(), v);
    return cell(pair);
  }

  int count() const { return static_cast<int>(arrays_.size()); }
  const mxArray *const *data() const { return arrays_.data(); }

private:
  arguments &add(mxArray *a) {
    arrays_.push_back(a);
    return *this;
  }
  std::vector<mxArray *> arrays_;
};

// What one call gave back: its error message, or its result.
struct outcome {
  bool raised = false;
  std::string message;
  std::string identifier; // of an error raised with one
  bool result_stored = false; // plhs[0] no longer holds what the host put there
  mwSize rows = 0, cols = 0;   // cols: all extents past the first
  std::vector<mwSize> dims;
  mxClassID class_id = mxUNKNOWN_CLASS;
  std::vector<double> values, imag_values; // of a single result: converted exactly
};

// The elements of a double or single part, as doubles.
inline std::vector<double> part_values(const void *data, mxClassID c, std::size_t count) {
  std::vector<double> v(count);
  for (std::size_t i = 0; i < count; ++i)
    v[i] = c == mxSINGLE_CLASS ? static_cast<const float *>(data)[i]
                               : static_cast<const double *>(data)[i];
  return v;
}

inline outcome call(const arguments &args, int nlhs = 1) {
  mxArray *untouched = mexhost_new_matrix(0, 0);
  mxArray *plhs[2] = {untouched, untouched};
  char message[1024], identifier[128];
  outcome o;
  o.raised = mexhost_call_gateway_with_id(mexFunction, nlhs, plhs, args.count(),
                                          const_cast<const mxArray **>(args.data()), message,
                                          sizeof message, identifier, sizeof identifier) != 0;
  if (o.raised) {
    o.message = message;
    o.identifier = identifier;
  }
  o.result_stored = plhs[0] != untouched;
  if (o.result_stored && plhs[0] != nullptr) {
    const mxArray *r = plhs[0];
    o.rows = mxGetM(r);
    o.cols = mxGetN(r);
    o.dims.assign(mxGetDimensions(r), mxGetDimensions(r) + mxGetNumberOfDimensions(r));
    o.class_id = mxGetClassID(r);
    o.values = part_values(mxGetData(r), o.class_id, o.rows * o.cols);
    if (mxIsComplex(r)) o.imag_values = part_values(mxGetImagData(r), o.class_id, o.rows * o.cols);
    mxDestroyArray(plhs[0]);
  }
  mxDestroyArray(untouched);
  return o;
}

// The host's creation limit lowered to `elements` while it lives.
class creation_limit {
public:
  explicit creation_limit(unsigned long elements) {
    setenv(MEXHOST_CREATE_LIMIT_VARIABLE, std::to_string(elements).c_str(), 1);
  }
  creation_limit(const creation_limit &) = delete;
  creation_limit &operator=(const creation_limit &) = delete;
  ~creation_limit() { unsetenv(MEXHOST_CREATE_LIMIT_VARIABLE); }
};

// A sampling grid as the options give it: a boundary name and, per axis
// (row, column), a 1-based start, a step and an inclusive stop.
struct grid_case {
  const char *boundary;
  int start[2], step[2], stop[2];
};

// The number of grid positions start, start + step, ... up to stop.
inline int positions(int start, int step, int stop) {
  return stop >= start ? (stop - start) / step + 1 : 0;
}

// A test name for a grid case: its boundary name, '-' written as '_'.
inline std::string grid_case_name(const ::testing::TestParamInfo<grid_case> &info) {
  std::string name = info.param.boundary;
  for (char &c : name)
    if (c == '-') c = '_';
  return name;
}

// An input a gateway rejects: what it is, how its arguments are built, and
// the message of the error it raises before creating anything.
struct rejected_case {
  const char *what;
  void (*build)(arguments &);
  const char *message;
};

// A test name for a rejected case: its description, with ' ', ',' and '-'
// written as '_'.
inline std::string rejected_case_name(const ::testing::TestParamInfo<rejected_case> &info) {
  std::string name = info.param.what;
  for (char &c : name)
    if (c == ' ' || c == ',' || c == '-') c = '_';
  return name;
}

// The case's call raises its message and leaves the result slot as it was.
inline void expect_rejected(const rejected_case &c) {
  arguments args;
  c.build(args);
  const outcome o = call(args);
  EXPECT_TRUE(o.raised);
  EXPECT_EQ(o.message, c.message);
  EXPECT_FALSE(o.result_stored);
}

// One of the arrays a page-and-class test hands over: its class, extents
// and whether it is complex.
struct array_case {
  const char *name;
  mexhost_class c;
  std::vector<mwSize> dims;
  bool is_complex;
};

inline std::string array_case_name(const ::testing::TestParamInfo<array_case> &info) {
  return info.param.name;
}

// Values an array_case holds exactly: whole numbers 0 to 9, or, for single,
// real samples rounded to single.
inline std::vector<double> values_for(mexhost_class c, std::size_t count, unsigned seed);

// The elements of page `page` (page_size per page) of values.
inline std::vector<double> page_of(const std::vector<double> &values, std::size_t page,
                                   std::size_t page_size) {
  return std::vector<double>(values.begin() + static_cast<std::ptrdiff_t>(page * page_size),
                             values.begin() + static_cast<std::ptrdiff_t>((page + 1) * page_size));
}

// Deterministic samples in (-1, 1), with a fixed bit pattern per index.
inline std::vector<double> samples(std::size_t count, unsigned seed) {
  std::vector<double> v(count);
  std::uint32_t state = 2463534242u ^ seed;
  for (double &x : v) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    x = static_cast<double>(state) / 2147483648.0 - 1.0;
  }
  return v;
}

inline std::vector<double> values_for(mexhost_class c, std::size_t count, unsigned seed) {
  std::vector<double> v = samples(count, seed);
  for (double &x : v) x = c == MEXHOST_SINGLE ? static_cast<float>(x) : std::floor((x + 1) * 5);
  return v;
}

// values rounded to single and back.
inline std::vector<double> rounded_to_single(std::vector<double> values) {
  for (double &x : values) x = static_cast<float>(x);
  return values;
}

} // namespace conv_gateway_test
