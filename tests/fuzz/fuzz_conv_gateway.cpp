// The convReduce gateway (or, built with CONV_GATEWAY_EXPAND, convExpand),
// compiled into this program with the platform stand-in and the library,
// fed what a user could type: any number of arguments of every class the
// stand-in makes, option names and values of every kind, in and out of
// order.  Every call must end either with an error raised through the
// platform or with a full result of the class, complexity and size the help
// text states;
// never with a crash, a hang, a memory error or an unbounded allocation
// (the host refuses results of more than 2^16 elements here, so that a huge
// request meets a refusal at once).
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host_api.h"

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

namespace {

using namespace fuzz;

#ifdef CONV_GATEWAY_EXPAND
constexpr bool is_expand = true;
#else
constexpr bool is_expand = false;
#endif

const char *const option_names[] = {"Boundary", "Step", "Start", "Stop", "OutputSize", "Into"};
// Every registered treatment, picked by its index in the registry.
const std::vector<const char *> boundaries = mexconv_test::treatment_names();

// Numbers a user types, and those that test the checks: whole and not,
// signed zeros, NaN, infinities, the coordinate limit 2^29 and past it.
double pick_number(byte_reader &bytes) {
  static const double values[] = {0,    1,    2,     3,    4,        5,       7,
                                  8,    13,   -1,    -2,   -0.0,     0.5,     1.5,
                                  NAN,  HUGE_VAL, -HUGE_VAL, 536870912, 536870913, -536870912,
                                  2147483648.0, 1e300, 4.9e-324, 65536, 100000, 9};
  const std::uint8_t b = bytes.byte();
  if (b < 200) return values[b % (sizeof values / sizeof values[0])];
  if (b < 230) return static_cast<double>(b % 41);
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= std::uint64_t{bytes.byte()} << (8 * i);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Extents: mostly small; some that no int holds, with no elements.
mwSize pick_extent(byte_reader &bytes) {
  const std::uint8_t b = bytes.byte();
  if (b < 200) return b % 7;
  if (b < 240) return b % 41;
  static const unsigned long long large[] = {2147483648ULL, 4294967296ULL, ~0ULL};
  return static_cast<mwSize>(large[b % 3]);
}

// The arrays of one call and the texts of its char arrays.
struct call_arguments {
  std::vector<mxArray *> arrays;
  std::vector<std::string> texts; // "" for arrays that are not text
  ~call_arguments() {
    for (mxArray *a : arrays) mxDestroyArray(a);
  }
  void add(mxArray *a, std::string text = "") {
    FUZZ_CHECK(a != nullptr, "the host could not make a small argument");
    arrays.push_back(a);
    texts.push_back(std::move(text));
  }
};

// The text as a char array of `rows` rows (the characters that fill them).
mxArray *text_array(const std::string &s, mwSize rows = 1) {
  const mwSize cols = s.size() / rows;
  mxArray *a = mexhost_new_array(MEXHOST_CHAR, rows, cols, false);
  auto *codes = static_cast<std::uint16_t *>(mexhost_data(a));
  for (std::size_t i = 0; i < rows * cols; ++i) codes[i] = static_cast<unsigned char>(s[i]);
  return a;
}

// A double matrix of the extents, filled with samples; nullptr when it
// would be too large to fill.
mxArray *double_matrix(byte_reader &bytes, mwSize rows, mwSize cols, bool numbers) {
  if (rows != 0 && cols != 0 && (rows > 4096 || cols > 4096 || rows * cols > 4096))
    return nullptr;
  mxArray *a = mexhost_new_matrix(rows, cols);
  for (mwSize i = 0; i < rows * cols; ++i)
    mxGetPr(a)[i] = numbers ? pick_number(bytes) : bytes.sample();
  return a;
}

// Anything the stand-in makes: every class, complex, sparse, empty.
mxArray *any_array(byte_reader &bytes) {
  const std::uint8_t kind = bytes.byte();
  const mwSize rows = pick_extent(bytes) % 5, cols = pick_extent(bytes) % 5;
  if (kind % 5 == 0) return mexhost_new_sparse(rows, cols, bytes.byte() % 4, kind & 0x80);
  const mexhost_class c = static_cast<mexhost_class>(bytes.byte() % 14);
  return mexhost_new_array(c, rows, cols, c <= MEXHOST_UINT64 && (kind & 0x80));
}

// A kernel given as a cell {u, v}: mostly two short vectors, each a row or
// a column, now and then anything the stand-in makes in their place.
mxArray *vector_cell(byte_reader &bytes) {
  mxArray *cell = mexhost_new_array(MEXHOST_CELL, 1, 2, false);
  for (mwIndex i = 0; i < 2; ++i) {
    const std::uint8_t b = bytes.byte();
    const mwSize taps = 1 + b % 6;
    mxArray *element = b >= 240  ? any_array(bytes)
                       : b & 0x80 ? double_matrix(bytes, taps, 1, false)
                                  : double_matrix(bytes, 1, taps, false);
    FUZZ_CHECK(mexhost_set_cell(cell, i, element), "the host could not fill a cell");
  }
  return cell;
}

// An option name as a user might type it: in any case, cut short, padded,
// or not a name at all.
std::string name_text(byte_reader &bytes) {
  const std::uint8_t b = bytes.byte();
  std::string s = option_names[b % 6];
  switch (bytes.byte() % 8) {
  case 0: for (char &ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch))); break;
  case 1: for (char &ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); break;
  case 2: s.pop_back(); break;
  case 3: s += ' '; break;
  case 4: s = boundaries[b % boundaries.size()]; break;
  case 5: s = std::string(60 + b % 10, 'x'); break;
  default: break;
  }
  return s;
}

std::string boundary_text(byte_reader &bytes) {
  const std::uint8_t b = bytes.byte();
  std::string s = boundaries[b % boundaries.size()];
  if (b & 0x10) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if ((b & 0x60) == 0x60) s.pop_back();
  if (b >= 0xf0) s = "";
  return s;
}

// ------------------------------------------------------- the stated size
//
// What the help texts promise for a call the gateway accepts: convReduce's
// result has one row per grid row and one column per grid column (Start,
// Start + Step, ... up to Stop, default size(IMAGE)); convExpand's result
// is 'OutputSize', else size('Into'), else Step .* size(SMALL).

int option_of(const std::string &text) {
  for (int i = 0; i < 6; ++i) {
    const char *n = option_names[i];
    if (text.size() != std::strlen(n)) continue;
    bool same = true;
    for (std::size_t k = 0; k < text.size(); ++k)
      same = same && std::tolower(static_cast<unsigned char>(text[k])) ==
                         std::tolower(static_cast<unsigned char>(n[k]));
    if (same) return i;
  }
  return -1;
}

// Element i of a real numeric array, as a double.
double element(const mxArray *a, std::size_t i) {
  const void *data = mxGetData(a);
  switch (mxGetClassID(a)) {
  case mxSINGLE_CLASS: return static_cast<const float *>(data)[i];
  case mxINT8_CLASS: return static_cast<const std::int8_t *>(data)[i];
  case mxUINT8_CLASS: return static_cast<const std::uint8_t *>(data)[i];
  case mxINT16_CLASS: return static_cast<const std::int16_t *>(data)[i];
  case mxUINT16_CLASS: return static_cast<const std::uint16_t *>(data)[i];
  case mxINT32_CLASS: return static_cast<const std::int32_t *>(data)[i];
  case mxUINT32_CLASS: return static_cast<const std::uint32_t *>(data)[i];
  case mxINT64_CLASS: return static_cast<double>(static_cast<const std::int64_t *>(data)[i]);
  case mxUINT64_CLASS: return static_cast<double>(static_cast<const std::uint64_t *>(data)[i]);
  default: return static_cast<const double *>(data)[i];
  }
}

// A pair option's [row col], one scalar standing for both, of any real
// numeric class.
void read_pair(const mxArray *a, long long pair[2]) {
  const std::size_t n = mxGetNumberOfElements(a);
  FUZZ_CHECK(mxIsNumeric(a) && !mxIsComplex(a) && !mxIsSparse(a) && (n == 1 || n == 2),
             "a malformed pair was accepted");
  for (int i = 0; i < 2; ++i) {
    const double d = element(a, n == 2 ? i : 0);
    FUZZ_CHECK(d == std::floor(d) && std::fabs(d) <= 536870912.0,
               "a pair that is not whole numbers up to 2^29 was accepted");
    pair[i] = static_cast<long long>(d);
  }
}

void stated_size(const call_arguments &args, long long size[2]) {
  bool given[6] = {};
  long long pairs[6][2] = {};
  const mxArray *into = nullptr;
  for (std::size_t i = 2; i < args.arrays.size(); i += 2) {
    const int id = option_of(args.texts[i]);
    FUZZ_CHECK(id >= 0 && (is_expand || id < 4), "an unknown option name was accepted");
    FUZZ_CHECK(i + 1 < args.arrays.size(), "an option without a value was accepted");
    given[id] = true;
    if (id == 5)
      into = args.arrays[i + 1];
    else if (id != 0)
      read_pair(args.arrays[i + 1], pairs[id]);
  }
  const mxArray *first = args.arrays[0];
  const long long first_size[2] = {static_cast<long long>(mxGetM(first)),
                                   static_cast<long long>(mxGetN(first))};
  for (int a = 0; a < 2; ++a) {
    const long long step = given[1] ? pairs[1][a] : 1;
    if (is_expand) {
      size[a] = given[4] ? pairs[4][a]
                : into   ? static_cast<long long>(a == 0 ? mxGetM(into) : mxGetN(into))
                         : step * first_size[a];
    } else {
      const long long start = given[2] ? pairs[2][a] : 1;
      const long long stop = given[3] ? pairs[3][a] : first_size[a];
      size[a] = stop >= start ? (stop - start) / step + 1 : 0;
    }
  }
}

// The result's class and complexity: single for a single IMAGE (SMALL),
// double otherwise; complex when IMAGE is, or for convExpand an 'Into' that
// is (the last one given counts).
void check_result_kind(const call_arguments &args, const mxArray *result) {
  const mxArray *into = nullptr;
  for (std::size_t i = 2; i + 1 < args.arrays.size(); i += 2)
    if (option_of(args.texts[i]) == 5) into = args.arrays[i + 1];
  const mxArray *first = args.arrays[0];
  FUZZ_CHECK(!mxIsSparse(result), "the result is sparse");
  FUZZ_CHECK(mxIsSingle(result) == mxIsSingle(first) &&
                 (mxIsSingle(result) || mxIsDouble(result)),
             "the result is not of the stated class");
  const bool complex = mxIsComplex(first) || (is_expand && into != nullptr && mxIsComplex(into));
  FUZZ_CHECK(mxIsComplex(result) == complex, "the result's complexity is not the stated one");
}

bool starts_with(const char *text, const char *prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // The host's limit for this harness: the fuzzer would otherwise ask for
  // results of gigabytes, which the host would have to give.
  setenv(MEXHOST_CREATE_LIMIT_VARIABLE, "65536", 1);
  byte_reader bytes(data, size);
  const int nrhs = bytes.byte() % 11;
  const int nlhs = bytes.byte() % 3;
  call_arguments args;
  for (int i = 0; i < nrhs; ++i) {
    const std::uint8_t how = bytes.byte();
    mxArray *a = nullptr;
    std::string text;
    if (how >= 224) {
      a = any_array(bytes); // anything, anywhere
    } else if (i == 1 && how >= 160) {
      a = vector_cell(bytes);
    } else if (i < 2) {
      a = double_matrix(bytes, pick_extent(bytes), pick_extent(bytes), false);
      if (a == nullptr) return 0;
    } else if (i % 2 == 0) {
      text = name_text(bytes);
      a = text_array(text);
    } else {
      const int id = option_of(args.texts[i - 1]);
      if (id == 0) {
        text = boundary_text(bytes);
        a = text_array(text, how % 16 == 0 ? 2 : 1);
        if (how % 16 == 0) text.clear(); // two rows: not a name
      } else if (id == 5) {
        a = double_matrix(bytes, pick_extent(bytes), pick_extent(bytes), false);
        if (a == nullptr) return 0;
      } else {
        a = double_matrix(bytes, 1, how % 8 == 0 ? 3 : 1 + how % 2, true);
      }
    }
    args.add(a, text);
  }

  mxArray *untouched = mexhost_new_matrix(0, 0);
  mxArray *plhs[2] = {untouched, untouched};
  char message[512] = "";
  const int raised = mexhost_call_gateway(
      mexFunction, nlhs, plhs, nrhs,
      nrhs ? const_cast<const mxArray **>(args.arrays.data()) : nullptr, message, sizeof message);

  if (nrhs == 0) {
    FUZZ_CHECK(raised == 0 && plhs[0] == untouched, "no arguments did not print the usage");
  } else if (raised) {
    FUZZ_CHECK(message[0] != '\0', "an error without a message");
    // A refusal of resources (the host's creation limit, a failed
    // allocation) is an answer; the library refusing what the gateway
    // checked and passed is a fault.
    FUZZ_CHECK(!starts_with(message, "the library refused"), "the library failed inside the limits");
  } else {
    FUZZ_CHECK(nrhs >= 2 && nlhs <= 1, "a call with too few arguments or outputs succeeded");
    FUZZ_CHECK(plhs[0] != untouched && plhs[0] != nullptr, "no result was stored");
    check_result_kind(args, plhs[0]);
    long long expected[2];
    stated_size(args, expected);
    FUZZ_CHECK(static_cast<long long>(mxGetM(plhs[0])) == expected[0] &&
                   static_cast<long long>(mxGetN(plhs[0])) == expected[1],
               "the result does not have the stated size");
  }
  if (plhs[0] != untouched) mxDestroyArray(plhs[0]);
  mxDestroyArray(untouched);
  return 0;
}
