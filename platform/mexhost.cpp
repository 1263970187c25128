// mexhost - loads a MEX module by its path and calls it, as the host
// language would.
//
//   mexhost MODULE             prints what the module's mexVersion returns
//   mexhost MODULE MATRIX      also calls mexFunction with MATRIX as its one
//                              input and one requested output
//
// MATRIX is written as in the host language: "[1 2; 3 4]" (elements
// separated by blanks or commas, rows by ';' or line ends), "[]" for 0 x 0,
// or "zeros(M,N)" for an M x N matrix of zeros (any extent may be 0).
//
// Prints
//   mexVersion: TEXT
//   result: MxN               followed by M lines of N values, 17 digits
// or, when the gateway raises an error through the platform,
//   error: MESSAGE
//   plhs[0]: null | set       what the gateway had stored in its output slot
// Exit status: 0 result, 1 error raised by the module, 2 usage or load error.
// Whatever the module prints itself comes out on standard output in between.
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host_api.h"

namespace {

struct matrix_text {
  std::size_t rows = 0, columns = 0;
  std::vector<double> column_major;
};

std::optional<matrix_text> parse_zeros(const std::string &text) {
  unsigned long rows, columns;
  char tail;
  if (std::sscanf(text.c_str(), " zeros ( %lu , %lu ) %c", &rows, &columns, &tail) != 2)
    return std::nullopt;
  matrix_text m;
  m.rows = rows;
  m.columns = columns;
  m.column_major.assign(rows * columns, 0.0);
  return m;
}

// Rows of numbers between brackets; every row must have the same length.
std::optional<matrix_text> parse_brackets(const std::string &text) {
  std::size_t open = text.find('['), close = text.rfind(']');
  if (open == std::string::npos || close == std::string::npos || close < open)
    return std::nullopt;
  std::vector<std::vector<double>> rows(1);
  const char *p = text.c_str() + open + 1, *end = text.c_str() + close;
  while (p < end) {
    if (*p == ';' || *p == '\n') {
      rows.emplace_back();
      ++p;
    } else if (std::isspace(static_cast<unsigned char>(*p)) || *p == ',') {
      ++p;
    } else {
      char *after;
      double value = std::strtod(p, &after);
      if (after == p || after > end) return std::nullopt;
      rows.back().push_back(value);
      p = after;
    }
  }
  std::erase_if(rows, [](const std::vector<double> &row) { return row.empty(); });
  matrix_text m;
  m.rows = rows.size();
  m.columns = rows.empty() ? 0 : rows[0].size();
  for (const auto &row : rows)
    if (row.size() != m.columns) return std::nullopt;
  m.column_major.resize(m.rows * m.columns);
  for (std::size_t r = 0; r < m.rows; ++r)
    for (std::size_t c = 0; c < m.columns; ++c)
      m.column_major[c * m.rows + r] = rows[r][c];
  return m;
}

std::optional<matrix_text> parse_matrix(const std::string &text) {
  if (auto m = parse_zeros(text)) return m;
  return parse_brackets(text);
}

void print_matrix(const mxArray *a) {
  const std::size_t rows = mxGetM(a), columns = mxGetN(a);
  const double *data = mxGetPr(a);
  std::printf("result: %zux%zu\n", rows, columns);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c)
      std::printf(c ? " %.17g" : "%.17g", data[c * rows + r]);
    std::printf("\n");
  }
}

int call_gateway(mex_gateway *gateway, const matrix_text &input) {
  mxArray *in = mexhost_new_matrix(input.rows, input.columns);
  if (in == nullptr) {
    std::fprintf(stderr, "mexhost: out of memory\n");
    return 2;
  }
  std::copy(input.column_major.begin(), input.column_major.end(), mxGetPr(in));
  const mxArray *prhs[1] = {in};
  // A value no gateway would store, so that "untouched" shows as "set".
  mxArray *plhs[1] = {in};
  char message[1024];
  std::fflush(stdout);
  const int raised = mexhost_call_gateway(gateway, 1, plhs, 1, prhs, message, sizeof message);
  std::fflush(stdout);
  int status = 0;
  if (raised) {
    std::printf("error: %s\nplhs[0]: %s\n", message, plhs[0] ? "set" : "null");
    status = 1;
  } else if (plhs[0] == nullptr || plhs[0] == in) {
    std::printf("mexhost: the gateway returned no result\n");
    status = 2;
  } else {
    print_matrix(plhs[0]);
  }
  if (plhs[0] != in) mxDestroyArray(plhs[0]);
  mxDestroyArray(in);
  return status;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: mexhost MODULE [MATRIX]\n");
    return 2;
  }
  std::optional<matrix_text> input;
  if (argc == 3 && !(input = parse_matrix(argv[2]))) {
    std::fprintf(stderr, "mexhost: cannot read the matrix '%s'\n", argv[2]);
    return 2;
  }
  void *module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "mexhost: %s\n", dlerror());
    return 2;
  }
  using version_function = const char *(void);
  auto *version = reinterpret_cast<version_function *>(dlsym(module, "mexVersion"));
  std::printf("mexVersion: %s\n", version ? version() : "(none)");
  int status = 0;
  if (input) {
    auto *gateway = reinterpret_cast<mex_gateway *>(dlsym(module, "mexFunction"));
    if (gateway == nullptr) {
      std::fprintf(stderr, "mexhost: %s has no mexFunction\n", argv[1]);
      status = 2;
    } else {
      status = call_gateway(gateway, *input);
    }
  }
  std::fflush(stdout);
  dlclose(module);
  return status;
}
