// Values given as doubles stored into the data of an array of any numeric or
// logical class: single rounds to nearest, an integer class keeps the whole
// part and saturates at its range (NaN gives 0), logical is true for any
// nonzero value.  Shared by the hosts of the platform stand-in (C++ only).
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "host_api.h"

namespace mexhost_values {

// v converted to the integer type T, saturating at its range (NaN gives 0).
template <class T> T saturated(double v) {
  if (!(v == v)) return 0;
  if (v <= (double)std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
  if (v >= (double)std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
  return (T)v;
}

template <class T> void store_saturated(void *data, const std::vector<double> &values) {
  T *out = static_cast<T *>(data);
  for (double v : values) *out++ = saturated<T>(v);
}

// values, converted to class c, into data (room for values.size()
// elements).  Classes that hold no numbers (char, cell, struct) store
// nothing.
inline void store_converted(mexhost_class c, void *data, const std::vector<double> &values) {
  switch (c) {
  case MEXHOST_DOUBLE: {
    double *out = static_cast<double *>(data);
    for (double v : values) *out++ = v;
    break;
  }
  case MEXHOST_SINGLE: {
    float *out = static_cast<float *>(data);
    for (double v : values) *out++ = (float)v;
    break;
  }
  case MEXHOST_INT8: store_saturated<std::int8_t>(data, values); break;
  case MEXHOST_UINT8: store_saturated<std::uint8_t>(data, values); break;
  case MEXHOST_INT16: store_saturated<std::int16_t>(data, values); break;
  case MEXHOST_UINT16: store_saturated<std::uint16_t>(data, values); break;
  case MEXHOST_INT32: store_saturated<std::int32_t>(data, values); break;
  case MEXHOST_UINT32: store_saturated<std::uint32_t>(data, values); break;
  case MEXHOST_INT64: store_saturated<std::int64_t>(data, values); break;
  case MEXHOST_UINT64: store_saturated<std::uint64_t>(data, values); break;
  case MEXHOST_LOGICAL: {
    std::uint8_t *out = static_cast<std::uint8_t *>(data);
    for (double v : values) *out++ = v != 0.0;
    break;
  }
  default: break;
  }
}

} // namespace mexhost_values
