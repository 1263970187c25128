// The colDots gateway, compiled into this program with the platform
// stand-in, fed malformed and odd inputs: no input or several, every class,
// sparse, complex, empty, extents past an int, results the host refuses to
// create.  Every call must end either with the result (for a full double
// input, its real part: the plain loop's bits) or with an error raised
// through the platform; never with a memory error.
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host_api.h"

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

namespace {

using namespace fuzz;

// Extents: mostly small; some past what an int holds, kept to inputs with
// no elements so that the host can make them.
mwSize pick_extent(byte_reader &bytes) {
  static const unsigned long long large[] = {46341, 100000, 2147483647ULL, 2147483648ULL,
                                             4294967295ULL, 4294967296ULL, ~0ULL};
  const std::uint8_t b = bytes.byte();
  if (b % 8 != 7) return b % 13;
  const unsigned long long v = large[bytes.byte() % (sizeof large / sizeof large[0])];
  return v > (mwSize)-1 ? (mwSize)-1 : (mwSize)v;
}

std::vector<double> plain_column_dots(const double *A, std::int64_t len, std::int64_t width) {
  std::vector<double> g(static_cast<std::size_t>(width * width));
  for (std::int64_t i = 0; i < width; ++i)
    for (std::int64_t k = i; k < width; ++k) {
      double s = 0.0;
      for (std::int64_t l = 0; l < len; ++l) s = s + A[i * len + l] * A[k * len + l];
      g[i * width + k] = g[k * width + i] = s;
    }
  return g;
}

bool starts_with(const char *text, const char *prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  byte_reader bytes(data, size);
  const int nrhs = bytes.byte() % 4;
  const std::uint8_t kind = bytes.byte();
  const mexhost_class cls = (kind & 1) ? MEXHOST_DOUBLE : mexhost_class((kind >> 1) % 14);
  const bool sparse = (kind & 0x60) == 0x60, is_complex = (kind & 0x80) != 0;
  const mwSize rows = pick_extent(bytes), columns = pick_extent(bytes);
  const bool has_elements = rows != 0 && columns != 0;
  if (has_elements && (rows > 4096 || columns > 4096 || rows * columns > 4096)) return 0;
  const std::uint64_t result_elements = std::uint64_t{columns} * columns;
  // Results the host creates must stay small; larger ones must be refused.
  if (columns <= INT_MAX && result_elements > (1u << 16) && result_elements <= MEXHOST_CREATE_LIMIT)
    return 0;

  const bool full_double = cls == MEXHOST_DOUBLE && !sparse;
  mxArray *input = nullptr;
  if (sparse && cls == MEXHOST_DOUBLE)
    input = mexhost_new_sparse(rows, columns, bytes.byte() % 5, is_complex);
  else
    input = mexhost_new_array(cls, rows, columns, is_complex && cls == MEXHOST_DOUBLE);
  FUZZ_CHECK(input != nullptr, "the host could not make a small input");
  if (full_double)
    for (mwSize i = 0; i < rows * columns; ++i) mxGetPr(input)[i] = bytes.sample();

  mxArray *second = mexhost_new_matrix(1, 1);
  const mxArray *prhs[3] = {input, second, input};
  mxArray *untouched = mexhost_new_matrix(0, 0);
  mxArray *plhs[1] = {untouched};
  char message[512];
  const int raised = mexhost_call_gateway(mexFunction, bytes.byte() % 2, plhs, nrhs,
                                          nrhs ? prhs : nullptr, message, sizeof message);

  const bool fits = rows <= INT_MAX && columns <= INT_MAX;
  if (nrhs == 0 || !full_double || !fits) {
    FUZZ_CHECK(raised == 1, "a bad input was not rejected");
    FUZZ_CHECK(starts_with(message, "expects ") || starts_with(message, "takes at most "),
               "the error does not say what colDots expects");
    FUZZ_CHECK(plhs[0] == untouched, "a result was created for a bad input");
  } else if (result_elements > MEXHOST_CREATE_LIMIT) {
    FUZZ_CHECK(raised == 1 && starts_with(message, "Error allocating "),
               "a refused result did not raise the allocation error");
    FUZZ_CHECK(plhs[0] == nullptr, "the null handle was not stored");
  } else {
    FUZZ_CHECK(raised == 0, "a full double input was rejected");
    FUZZ_CHECK(mxGetM(plhs[0]) == columns && mxGetN(plhs[0]) == columns, "wrong result shape");
    const std::vector<double> expected = plain_column_dots(mxGetPr(input), rows, columns);
    FUZZ_CHECK(same_bits(expected, std::vector<double>(mxGetPr(plhs[0]),
                                                       mxGetPr(plhs[0]) + expected.size())),
               "the result differs from the plain loop");
  }
  if (plhs[0] != untouched) mxDestroyArray(plhs[0]);
  mxDestroyArray(untouched);
  mxDestroyArray(second);
  mxDestroyArray(input);
  return 0;
}
