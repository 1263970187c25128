// mexhost - loads a MEX module by its path and calls it, as the host
// language would.  A MODULE named without a folder is the file of that name
// in the current folder, never one found along the loader's search path.
//
//   mexhost MODULE             prints what the module's mexVersion returns
//   mexhost MODULE INPUT       also calls mexFunction with INPUT as its one
//                              input and one requested output
//
// INPUT is a MATRIX, written as in the host language: "[1 2; 3 4]" (elements
// separated by blanks or commas, rows by ';' or line ends), "[]" for 0 x 0,
// or "zeros(M,N)" for an M x N matrix of zeros (any extent may be 0, and
// with 0 elements the other may be anything an mwSize holds), or
// "zeros(M,N,P)" for an array of P such pages.  A prefix
// makes an input of another kind:
//   none                   no input at all (nrhs 0)
//   CLASS:MATRIX           the values converted to CLASS: single, int8,
//                          uint8, int16, uint16, int32, uint32, int64,
//                          uint64 or logical (integers saturate)
//   char:TEXT              a 1 x N char row holding TEXT
//   cell:MxN, struct:MxN   an M x N cell or struct array
//   complex:MATRIX:MATRIX  a complex double matrix, real and imaginary parts
//   sparse:MATRIX          a sparse double matrix storing MATRIX's nonzeros
//
// Prints
//   mexVersion: TEXT
//   result: MxN               followed by M lines of N values, 17 digits
// or, when the gateway raises an error through the platform,
//   error: NAME: MESSAGE      NAME is the module's file name without its
//                             extension, put in front as the real hosts do
//   identifier: ID            only for an error raised with an identifier
//   plhs[0]: null | set       what the gateway had stored in its output slot
// Exit status: 0 result, 1 error raised by the module, 2 usage or load error,
// or an input the host does not build: a full array of more elements than
// the platform's creation limit (host_api.h; what mxCreateNumericArray
// would refuse), or one the memory is not there for.  Whatever the module
// prints itself comes out on standard output in between.
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "converted_values.h"
#include "host_api.h"

namespace {

struct matrix_text {
  std::size_t rows = 0, columns = 0;
  std::size_t pages = 1; // a third extent, from zeros(M,N,P)
  // The elements, or none for zeros(...): the platform's arrays start at
  // zero.
  std::vector<double> column_major;
};

std::size_t element_count(const matrix_text &m) { return m.rows * m.columns * m.pages; }

std::optional<matrix_text> parse_zeros(const std::string &text) {
  unsigned long long rows, columns, pages = 1;
  char tail;
  // "%llu )" also matches the start of "zeros(M,N,P)": the longer form first.
  if (std::sscanf(text.c_str(), " zeros ( %llu , %llu , %llu ) %c", &rows, &columns, &pages,
                  &tail) != 3 &&
      (pages = 1, std::sscanf(text.c_str(), " zeros ( %llu , %llu ) %c", &rows, &columns,
                              &tail) != 2))
    return std::nullopt;
  // Extents and element count must be what an mwSize of this host holds.
  const unsigned long long most = std::numeric_limits<std::size_t>::max();
  if (rows > most || columns > most || (columns != 0 && rows > most / columns))
    return std::nullopt;
  if (pages != 1 && (pages > most || (pages != 0 && rows * columns > most / pages)))
    return std::nullopt;
  matrix_text m;
  m.rows = rows;
  m.columns = columns;
  m.pages = pages;
  return m;
}

// A named function, not a lambda: clang 14 writes one of a lambda's names
// into the debug information with the source's full path, past
// -ffile-prefix-map.
bool is_empty_row(const std::vector<double> &row) { return row.empty(); }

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
  std::erase_if(rows, is_empty_row);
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

// One input of the call, as the command line describes it.
struct input_text {
  bool present = true;
  std::string kind = "double"; // a class name, or "sparse" or "complex"
  matrix_text values, imaginary;
  std::string text;            // char
};

struct class_name {
  const char *name;
  mexhost_class id;
};

const class_name numeric_classes[] = {
    {"single", MEXHOST_SINGLE}, {"int8", MEXHOST_INT8},     {"uint8", MEXHOST_UINT8},
    {"int16", MEXHOST_INT16},   {"uint16", MEXHOST_UINT16}, {"int32", MEXHOST_INT32},
    {"uint32", MEXHOST_UINT32}, {"int64", MEXHOST_INT64},   {"uint64", MEXHOST_UINT64},
    {"logical", MEXHOST_LOGICAL}};

std::optional<input_text> parse_input(const std::string &text) {
  input_text in;
  if (text == "none") {
    in.present = false;
    return in;
  }
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    auto m = parse_matrix(text);
    if (!m) return std::nullopt;
    in.values = *m;
    return in;
  }
  in.kind = text.substr(0, colon);
  const std::string rest = text.substr(colon + 1);
  if (in.kind == "char") {
    in.text = rest;
    return in;
  }
  if (in.kind == "cell" || in.kind == "struct") {
    unsigned long long rows, columns;
    char tail;
    if (std::sscanf(rest.c_str(), " %llu x %llu %c", &rows, &columns, &tail) != 2)
      return std::nullopt;
    in.values.rows = rows;
    in.values.columns = columns;
    return in;
  }
  if (in.kind == "complex") {
    const std::size_t second = rest.find(':');
    if (second == std::string::npos) return std::nullopt;
    auto re = parse_matrix(rest.substr(0, second)), im = parse_matrix(rest.substr(second + 1));
    if (!re || !im || re->rows != im->rows || re->columns != im->columns) return std::nullopt;
    in.values = *re;
    in.imaginary = *im;
    return in;
  }
  const bool known = in.kind == "sparse" ||
                     std::any_of(std::begin(numeric_classes), std::end(numeric_classes),
                                 [&](const class_name &c) { return in.kind == c.name; });
  auto m = parse_matrix(rest);
  if (!known || !m) return std::nullopt;
  in.values = *m;
  return in;
}

// Whether the input is a full array with elements of a class (not a text,
// a cell or struct array, or a sparse matrix, which stores its nonzeros).
bool is_full_numeric(const input_text &in) {
  return in.kind != "char" && in.kind != "cell" && in.kind != "struct" && in.kind != "sparse";
}

// The platform array an input describes, or nullptr when out of memory.
mxArray *new_input(const input_text &in) {
  const matrix_text &m = in.values;
  if (in.kind == "double" || in.kind == "complex") {
    const mwSize dims[3] = {m.rows, m.columns, m.pages};
    mxArray *a = mexhost_new_nd_array(MEXHOST_DOUBLE, 3, dims, in.kind == "complex");
    if (a == nullptr) return nullptr;
    std::copy(m.column_major.begin(), m.column_major.end(), mxGetPr(a));
    if (in.kind == "complex")
      std::copy(in.imaginary.column_major.begin(), in.imaginary.column_major.end(),
                mexhost_imag(a));
    return a;
  }
  if (in.kind == "sparse") {
    std::vector<double> stored;
    for (double v : m.column_major)
      if (v != 0.0) stored.push_back(v);
    mxArray *a = mexhost_new_sparse(m.rows, m.columns, stored.size(), false);
    if (a != nullptr) std::copy(stored.begin(), stored.end(), mxGetPr(a));
    return a;
  }
  if (in.kind == "char") {
    mxArray *a = mexhost_new_array(MEXHOST_CHAR, 1, in.text.size(), false);
    if (a == nullptr) return nullptr;
    std::uint16_t *codes = static_cast<std::uint16_t *>(mexhost_data(a));
    for (unsigned char ch : in.text) *codes++ = ch;
    return a;
  }
  if (in.kind == "cell") return mexhost_new_array(MEXHOST_CELL, m.rows, m.columns, false);
  if (in.kind == "struct") return mexhost_new_array(MEXHOST_STRUCT, m.rows, m.columns, false);
  for (const class_name &c : numeric_classes) {
    if (in.kind != c.name) continue;
    mxArray *a = mexhost_new_array(c.id, m.rows, m.columns, false);
    if (a != nullptr) mexhost_values::store_converted(c.id, mexhost_data(a), m.column_major);
    return a;
  }
  return nullptr;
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

// The function name a host gives a module: its file name without folder and
// extension ("colDots" for out/modules/colDots.mexa64).
std::string function_name(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

int call_gateway(mex_gateway *gateway, const std::string &name, const input_text &input) {
  mxArray *in = input.present ? new_input(input) : nullptr;
  if (input.present && in == nullptr) {
    std::fprintf(stderr, "mexhost: out of memory building the input\n");
    return 2;
  }
  // With no input the gateway gets no element at all to read.
  std::vector<const mxArray *> prhs;
  if (in != nullptr) prhs.push_back(in);
  // A value no gateway would store, so that "untouched" shows as "set".
  mxArray *untouched = mexhost_new_matrix(0, 0);
  mxArray *plhs[1] = {untouched};
  char message[1024], identifier[256];
  std::fflush(stdout);
  const int raised =
      mexhost_call_gateway_with_id(gateway, 1, plhs, (int)prhs.size(), prhs.data(), message,
                                   sizeof message, identifier, sizeof identifier);
  std::fflush(stdout);
  int status = 0;
  if (raised) {
    std::printf("error: %s: %s\n", name.c_str(), message);
    if (identifier[0] != '\0') std::printf("identifier: %s\n", identifier);
    std::printf("plhs[0]: %s\n", plhs[0] ? "set" : "null");
    status = 1;
  } else if (plhs[0] == nullptr || plhs[0] == untouched) {
    std::printf("mexhost: the gateway returned no result\n");
    status = 2;
  } else {
    print_matrix(plhs[0]);
  }
  if (plhs[0] != untouched) mxDestroyArray(plhs[0]);
  mxDestroyArray(untouched);
  mxDestroyArray(in);
  return status;
}

// Whether the input stays within the creation limit; says why not if not.
bool within_limit(const input_text &in) {
  if (!in.present || !is_full_numeric(in)) return true;
  const std::size_t count = element_count(in.values), limit = mexhost_create_limit();
  if (count <= limit) return true;
  std::fprintf(stderr,
               "mexhost: the input has %zu elements, more than the %zu the platform creates\n",
               count, limit);
  return false;
}

int run(int argc, char **argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: mexhost MODULE [INPUT]\n");
    return 2;
  }
  std::optional<input_text> input;
  if (argc == 3 && !(input = parse_input(argv[2]))) {
    std::fprintf(stderr, "mexhost: cannot read the input '%s'\n", argv[2]);
    return 2;
  }
  if (input && !within_limit(*input)) return 2;
  // dlopen would look a name without a slash up along the library search
  // path (where "libc.so.6" is the C library); a module is a file.
  const std::string path = std::strchr(argv[1], '/') ? argv[1] : std::string("./") + argv[1];
  void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
      status = call_gateway(gateway, function_name(argv[1]), *input);
    }
  }
  std::fflush(stdout);
  dlclose(module);
  return status;
}

} // namespace

int main(int argc, char **argv) {
  // The host's own containers (the text of a large bracketed input) may
  // find no memory either: that is an error of the host, not an abort.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc &) {
    std::fflush(stdout);
    std::fprintf(stderr, "mexhost: out of memory\n");
    return 2;
  }
}
