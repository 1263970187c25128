// The Octave side of the MEX layer: arguments described over Octave's
// values, results created as Octave arrays, errors and output through
// Octave.  See octave_arrays.h and octave_call.h.
#include "octave_call.h"

#include "large_arrays.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <octave/oct.h>
#include <octave/ov-flt-re-mat.h>
#include <octave/ov-int16.h>
#include <octave/ov-int32.h>
#include <octave/ov-int64.h>
#include <octave/ov-int8.h>
#include <octave/ov-re-mat.h>
#include <octave/ov-uint16.h>
#include <octave/ov-uint32.h>
#include <octave/ov-uint64.h>
#include <octave/ov-uint8.h>

namespace octave_mex {

struct holding {
  mxArray_tag tag{};
  // The Octave value the description is of: an argument as Octave passed
  // it, or a new result (the real part of a complex one).
  octave_value value;
  // The imaginary part of a complex result, an array of the same class.
  octave_value imag_value;
  std::vector<std::size_t> dims;
  // Elements in the MEX layout that Octave keeps otherwise: the two parts of
  // a complex argument one after the other, or the 16-bit codes of a text.
  std::vector<unsigned char> converted;
  std::string class_name;
  // The descriptions of a cell's elements, made as the gateway asks for them.
  std::vector<mxArray_tag *> elements;
};

namespace {

// The gateway call now running.  mexErrMsgTxt and mxCreateNumericArray
// receive no context, yet an error must name the function and every array
// the call made must be freed however it ends: this pointer, set for the
// duration of a call (call_scope), is the one piece of state the layer needs.
struct running_call {
  const char *name;
  std::vector<holding *> arrays;
  running_call *outer;
};
running_call *current_call = nullptr;

// Frees every array of the call on the way out, by return or by error.
class call_scope {
public:
  explicit call_scope(const char *name) : call_{name, {}, current_call} { current_call = &call_; }
  ~call_scope() {
    for (holding *h : call_.arrays) delete h;
    current_call = call_.outer;
  }
  call_scope(const call_scope &) = delete;
  call_scope &operator=(const call_scope &) = delete;

private:
  running_call call_;
};

holding *new_holding() {
  auto *h = new holding;
  h->tag.held = h;
  if (current_call != nullptr) current_call->arrays.push_back(h);
  return h;
}

void set_dims(holding *h, const dim_vector &dv) {
  h->dims.assign(static_cast<std::size_t>(dv.ndims()), 0);
  std::size_t elements = 1;
  for (int i = 0; i < dv.ndims(); ++i) {
    h->dims[static_cast<std::size_t>(i)] = static_cast<std::size_t>(dv(i));
    elements *= static_cast<std::size_t>(dv(i));
  }
  h->tag.ndims = h->dims.size();
  h->tag.dims = h->dims.data();
  h->tag.elements = elements;
}

std::size_t element_size_of(int class_id) {
  switch (class_id) {
  case double_class: case int64_class: case uint64_class: return 8;
  case single_class: case int32_class: case uint32_class: return 4;
  case int16_class: case uint16_class: case char_class: return 2;
  case int8_class: case uint8_class: case logical_class: return 1;
  default: return 0;
  }
}

int class_of(const octave_value &v) {
  if (v.is_double_type()) return double_class;
  if (v.is_single_type()) return single_class;
  if (v.is_int8_type()) return int8_class;
  if (v.is_uint8_type()) return uint8_class;
  if (v.is_int16_type()) return int16_class;
  if (v.is_uint16_type()) return uint16_class;
  if (v.is_int32_type()) return int32_class;
  if (v.is_uint32_type()) return uint32_class;
  if (v.is_int64_type()) return int64_class;
  if (v.is_uint64_type()) return uint64_class;
  if (v.is_string() || v.is_char_matrix()) return char_class;
  if (v.islogical()) return logical_class;
  if (v.iscell()) return cell_class;
  if (v.isstruct()) return struct_class;
  if (v.is_function_handle()) return function_class;
  return unknown_class;
}

// The value as a plain full array of its class, for values Octave keeps in
// another form (ranges, diagonal and permutation matrices).
octave_value as_full_array(const octave_value &v, int class_id) {
  switch (class_id) {
  case double_class: return octave_value(v.array_value());
  case single_class: return octave_value(v.float_array_value());
  case int8_class: return octave_value(v.int8_array_value());
  case uint8_class: return octave_value(v.uint8_array_value());
  case int16_class: return octave_value(v.int16_array_value());
  case uint16_class: return octave_value(v.uint16_array_value());
  case int32_class: return octave_value(v.int32_array_value());
  case uint32_class: return octave_value(v.uint32_array_value());
  case int64_class: return octave_value(v.int64_array_value());
  case uint64_class: return octave_value(v.uint64_array_value());
  case logical_class: return octave_value(v.bool_array_value());
  default: return v;
  }
}

// Copies the parts of complex elements into one buffer, real parts first.
template <typename C>
void split_complex(const C *from, std::size_t count, holding *h) {
  using part = typename C::value_type;
  h->converted.assign((2 * count + 1) * sizeof(part), 0);
  auto *re = reinterpret_cast<part *>(h->converted.data());
  part *im = re + count;
  for (std::size_t i = 0; i < count; ++i) {
    re[i] = from[i].real();
    im[i] = from[i].imag();
  }
  h->tag.real = re;
  h->tag.imag = im;
}

void describe_text(const octave_value &v, holding *h) {
  const charNDArray text = v.char_array_value();
  h->converted.assign((h->tag.elements + 1) * sizeof(std::uint16_t), 0);
  auto *codes = reinterpret_cast<std::uint16_t *>(h->converted.data());
  for (std::size_t i = 0; i < h->tag.elements; ++i)
    codes[i] = static_cast<unsigned char>(text(static_cast<octave_idx_type>(i)));
  h->tag.real = codes;
}

// The element data of a full real numeric or logical argument, in place.
void describe_real_elements(const octave_value &v, holding *h) {
  const void *data = h->value.mex_get_data();
  if (data == nullptr) {
    h->value = as_full_array(v, h->tag.class_id);
    data = h->value.mex_get_data();
  }
  // The MEX API hands out writable pointers; gateways only read arguments.
  h->tag.real = const_cast<void *>(data);
}

mxArray_tag *describe_argument(const octave_value &v) {
  holding *h = new_holding();
  h->value = v;
  h->class_name = v.class_name();
  h->tag.class_name = h->class_name.c_str();
  h->tag.class_id = class_of(v);
  h->tag.is_complex = v.iscomplex();
  h->tag.is_sparse = v.issparse();
  h->tag.element_size = element_size_of(h->tag.class_id);
  set_dims(h, v.dims());
  if (h->tag.is_sparse || h->tag.element_size == 0) return &h->tag;
  if (h->tag.class_id == char_class) {
    describe_text(v, h);
  } else if (!h->tag.is_complex) {
    describe_real_elements(v, h);
  } else if (h->tag.class_id == single_class) {
    const FloatComplexNDArray c = v.float_complex_array_value();
    split_complex(c.data(), h->tag.elements, h);
  } else {
    const ComplexNDArray c = v.complex_array_value();
    split_complex(c.data(), h->tag.elements, h);
  }
  return &h->tag;
}

// A new Octave array of element type T (Array A, value class V) with count
// elements, left unset unless zeroed.  The elements are allocated as the
// Array would allocate them, but without the value-initialisation its own
// constructors do: a result that the gateway writes whole is written once.
template <typename A, typename V>
octave_value new_array(const dim_vector &dv, std::size_t count, bool zeroed, void **data) {
  using T = typename A::element_type;
  std::allocator<T> allocator;
  T *elements = allocator.allocate(count);
  prepare_large_array(elements, count * sizeof(T)); // large_arrays.h
  if (zeroed) std::memset(static_cast<void *>(elements), 0, count * sizeof(T));
  *data = elements;
  // The Array owns the elements from here on and frees them as it would
  // its own (they come from the same allocator).
  return octave_value(new V(A(Array<T>(elements, dv))));
}

octave_value new_array_of_class(int class_id, const dim_vector &dv, std::size_t count,
                                bool zeroed, void **data) {
  switch (class_id) {
  case double_class: return new_array<NDArray, octave_matrix>(dv, count, zeroed, data);
  case single_class: return new_array<FloatNDArray, octave_float_matrix>(dv, count, zeroed, data);
  case int8_class: return new_array<int8NDArray, octave_int8_matrix>(dv, count, zeroed, data);
  case uint8_class: return new_array<uint8NDArray, octave_uint8_matrix>(dv, count, zeroed, data);
  case int16_class: return new_array<int16NDArray, octave_int16_matrix>(dv, count, zeroed, data);
  case uint16_class:
    return new_array<uint16NDArray, octave_uint16_matrix>(dv, count, zeroed, data);
  case int32_class: return new_array<int32NDArray, octave_int32_matrix>(dv, count, zeroed, data);
  case uint32_class:
    return new_array<uint32NDArray, octave_uint32_matrix>(dv, count, zeroed, data);
  case int64_class: return new_array<int64NDArray, octave_int64_matrix>(dv, count, zeroed, data);
  default: return new_array<uint64NDArray, octave_uint64_matrix>(dv, count, zeroed, data);
  }
}

bool is_numeric_class(int class_id) {
  return class_id >= double_class && class_id <= uint64_class;
}

// A complex Octave array from the two parts of a complex result.
template <typename CA, typename RA>
octave_value joined_complex(const RA &re, const RA &im) {
  using C = typename CA::element_type;
  const octave_idx_type count = re.numel();
  std::allocator<C> allocator;
  C *elements = allocator.allocate(static_cast<std::size_t>(count));
  const auto *r = re.data();
  const auto *i = im.data();
  for (octave_idx_type k = 0; k < count; ++k) elements[k] = C(r[k], i[k]);
  return octave_value(CA(Array<C>(elements, re.dims())));
}

// The Octave value a returned array stands for, taken out of its holding.
octave_value take_result(mxArray_tag *a) {
  holding *h = a->held;
  octave_value result;
  if (h->imag_value.is_defined()) {
    if (h->tag.class_id == double_class)
      result = joined_complex<ComplexNDArray>(h->value.array_value(), h->imag_value.array_value());
    else if (h->tag.class_id == single_class)
      result = joined_complex<FloatComplexNDArray>(h->value.float_array_value(),
                                                   h->imag_value.float_array_value());
    else
      error("%s: Octave has no complex %s arrays", current_call->name, h->tag.class_name);
  } else {
    result = h->value;
    // As any value Octave makes: a 1x1 array becomes a scalar, and so on.
    result.maybe_mutate();
  }
  h->value = octave_value();
  h->imag_value = octave_value();
  return result;
}

const char *const class_names[] = {"unknown", "cell",  "struct", "logical", "char",   "void",
                                   "double",  "single", "int8",  "uint8",   "int16",  "uint16",
                                   "int32",   "uint32", "int64", "uint64",  "function_handle"};

} // namespace

mxArray_tag *create_numeric(std::size_t ndim, const std::size_t *dims, int class_id,
                            bool is_complex, bool zeroed) {
  if (!is_numeric_class(class_id) || ndim > static_cast<std::size_t>(INT_MAX)) return nullptr;
  // At least two extents; trailing extents of 1 past the second dropped.
  std::size_t kept = ndim;
  while (kept > 2 && dims[kept - 1] == 1) --kept;
  dim_vector dv = dim_vector::alloc(kept < 2 ? 2 : static_cast<int>(kept));
  std::size_t count = 1;
  const std::size_t limit = static_cast<std::size_t>(std::numeric_limits<octave_idx_type>::max()) /
                            element_size_of(class_id);
  for (std::size_t i = 0; i < static_cast<std::size_t>(dv.ndims()); ++i) {
    const std::size_t extent = i < kept ? dims[i] : 1;
    if (extent != 0 && count > limit / extent) return nullptr;
    count *= extent;
    dv(static_cast<int>(i)) = static_cast<octave_idx_type>(extent);
  }
  holding *h = new_holding();
  h->tag.class_id = class_id;
  h->tag.class_name = class_names[class_id];
  h->tag.is_complex = is_complex;
  h->tag.element_size = element_size_of(class_id);
  set_dims(h, dv);
  try {
    h->value = new_array_of_class(class_id, dv, count, zeroed, &h->tag.real);
    if (is_complex) h->imag_value = new_array_of_class(class_id, dv, count, zeroed, &h->tag.imag);
  } catch (const std::bad_alloc &) {
    destroy(&h->tag);
    return nullptr;
  }
  return &h->tag;
}

mxArray_tag *cell_element(const mxArray_tag *a, std::size_t index) {
  holding *h = a->held;
  if (a->class_id != cell_class || index >= a->elements) return nullptr;
  if (h->elements.empty()) h->elements.assign(a->elements, nullptr);
  if (h->elements[index] == nullptr) {
    const Cell cell = h->value.cell_value();
    h->elements[index] = describe_argument(cell(static_cast<octave_idx_type>(index)));
  }
  return h->elements[index];
}

void destroy(mxArray_tag *a) {
  if (a == nullptr) return;
  holding *h = a->held;
  if (current_call != nullptr) {
    std::vector<holding *> &arrays = current_call->arrays;
    for (std::size_t i = arrays.size(); i-- > 0;) {
      if (arrays[i] == h) {
        arrays.erase(arrays.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }
  delete h;
}

void raise(const char *identifier, const char *message) {
  const char *name = current_call != nullptr ? current_call->name : "mex";
  if (identifier != nullptr && identifier[0] != '\0')
    error_with_id(identifier, "%s: %s", name, message);
  error("%s: %s", name, message);
}

void print(const char *text) { octave_stdout << text; }

octave_value_list call_gateway(const char *name, gateway *entry, const octave_value_list &args,
                               int nargout) {
  call_scope scope(name);
  const int nrhs = args.length();
  std::vector<const mxArray_tag *> prhs(static_cast<std::size_t>(nrhs));
  for (int i = 0; i < nrhs; ++i) prhs[static_cast<std::size_t>(i)] = describe_argument(args(i));
  // Room for one output even when none is asked for: it becomes ans.
  std::vector<mxArray_tag *> plhs(static_cast<std::size_t>(nargout < 1 ? 1 : nargout), nullptr);
  entry(nargout, plhs.data(), nrhs, prhs.data());

  octave_value_list results;
  for (std::size_t i = 0; i < plhs.size() && plhs[i] != nullptr; ++i)
    results(static_cast<octave_idx_type>(i)) = take_result(plhs[i]);
  return results;
}

} // namespace octave_mex
