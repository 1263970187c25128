// colDots through both module hosts (mexhost of the platform stand-in, and
// the independent host with its own platform definitions), for both builds
// of the module: results bit for bit, the warning and error texts, the order
// of the platform calls, and the version texts.
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_run.h"
#include "test_support.h"

namespace {

using mexconv_test::bits_equal;
using mexconv_test::host_report;

// Works out the expected matrix in the test process, has a host executable load a module and run
// it on the same input, and compares the two. A matrix becomes a shell command in command_for, the
// child's printed output becomes a host_report, and column_dots, warning_for and host_error supply
// what that report must hold. The parameterised tests take their host, module build and summing
// format from all_hosts, while the lookup test at the end names its modules itself. Each call
// starts a new child process, so no module state passes from one check to the next.
struct matrix {
  std::size_t rows = 0, columns = 0;
  std::vector<double> data; // column-major
};

// Rows as written in the host language: {{1, 2}, {3, 4}} is [1 2; 3 4].
matrix from_rows(std::vector<std::vector<double>> rows) {
  // The first row fixes the column count, so every other row must be just as long. An empty list
  // gives a 0 by 0 matrix.
  matrix m{rows.size(), rows.empty() ? 0 : rows[0].size(), {}};
  m.data.resize(m.rows * m.columns);
  // {{1, 2}, {3, 4}} is stored as 1, 3, 2, 4.
  for (std::size_t r = 0; r < m.rows; ++r)
    for (std::size_t c = 0; c < m.columns; ++c) m.data[c * m.rows + r] = rows[r][c];
  return m;
}

// Keeps a shape that holds no elements: zeros(0, 2) has empty data but still two columns, which
// from_rows cannot express because it counts columns in the first row.
matrix zeros(std::size_t rows, std::size_t columns) {
  return {rows, columns, std::vector<double>(rows * columns, 0.0)};
}

enum class sums { double_precision, x87_extended };

// The definition of the result: sequential sums from +0.0, each product and
// each partial sum kept in Sum, rounded to double once when stored.
template <class Sum> std::vector<double> column_dots_in(const matrix &a) {
  // The input indices below are computed in int, which is ample for the small shapes used here.
  const int len = (int)a.rows, width = (int)a.columns;
  std::vector<double> g((std::size_t)width * width);
  // Only pairs with k >= i are summed. The mirrored element gets the same stored double, so the
  // expected matrix is symmetric to the bit.
  for (int i = 0; i < width; ++i)
    for (int k = i; k < width; ++k) {
      // With no rows the inner loop never runs and this +0.0 is what gets stored, as the "zero
      // rows" case expects.
      Sum s = 0.0;
      // Both factors are converted before multiplying. Without the casts a long double sum would
      // receive products already rounded to double.
      for (int l = 0; l < len; ++l) s = s + (Sum)a.data[i * len + l] * (Sum)a.data[k * len + l];
      g[i * width + k] = g[k * width + i] = (double)s;
    }
  return g;
}

// On x86-64, long double is the x87 80-bit format with a 64-bit significand,
// the format the i386 module keeps its sums in.
static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64);

std::vector<double> column_dots(const matrix &a, sums precision) {
  return precision == sums::double_precision ? column_dots_in<double>(a)
                                             : column_dots_in<long double>(a);
}

// The text is compared with everything the module printed, so the empty string also demands that
// nothing else was written. Equal length and width give no warning; 2 by 3 gives "width 3 is
// greater than length 2." The newline is part of the text because the parser puts one back after
// each line.
std::string warning_for(std::size_t len, std::size_t width) {
  if (len >= width) return "";
  char text[128];
  std::snprintf(text, sizeof text, "colDots: Warning: width %zu is greater than length %zu.\n",
                width, len);
  return text;
}

// Decides the command line, the notation for the matrix and the form of the error text.
enum class host_kind { mexhost, independent };

// One test parameter: a host executable paired with a module build it can load. The precision
// selects the expected sums, so it must match the build named in module.
struct module_host {
  const char *name;
  host_kind kind;
  const char *host;
  const char *platform_dir; // the independent host's empty platform libraries
  const char *module;
  sums precision;
  const char *version;
};

// ColDotsCalls picks entries 2 and 3 by index, so the independent hosts must stay at those
// positions.
const module_host all_hosts[] = {
    {"mexhost_mexa64", host_kind::mexhost, MEXHOST64, "", COLDOTS_MEXA64,
     sums::double_precision, "MATLAB R14 native"},
    {"mexhost_mexglx", host_kind::mexhost, MEXHOST32, "", COLDOTS_MEXGLX,
     sums::x87_extended, "MATLAB R13 native"},
    {"independent_mexa64", host_kind::independent, INDEPENDENT_HOST64, EMPTY_PLATFORM64,
     COLDOTS_MEXA64, sums::double_precision, "MATLAB R14 native"},
    {"independent_mexglx", host_kind::independent, INDEPENDENT_HOST32, EMPTY_PLATFORM32,
     COLDOTS_MEXGLX, sums::x87_extended, "MATLAB R13 native"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// module_host.
void PrintTo(const module_host &h, std::ostream *os) { *os << h.name; }

std::string mexhost_matrix_text(const matrix &a) {
  // A bracketed list cannot show the shape of an empty matrix, so that shape is spelled out as in
  // zeros(0,2).
  if (a.rows == 0 || a.columns == 0)
    return "zeros(" + std::to_string(a.rows) + "," + std::to_string(a.columns) + ")";
  std::string text = "[";
  char value[40];
  for (std::size_t r = 0; r < a.rows; ++r) {
    if (r) text += "; ";
    for (std::size_t c = 0; c < a.columns; ++c) {
      // Seventeen significant digits are enough to bring any finite double back unchanged. Each
      // value but the first in a row gets a leading space, giving text such as [1 2; 3 4].
      std::snprintf(value, sizeof value, c ? " %.17g" : "%.17g", a.data[c * a.rows + r]);
      text += value;
    }
  }
  return text + "]";
}

// An error as the host reports it: mexhost puts the function's name in
// front, as the real hosts do; the independent host shows the text the
// module passed.
std::string host_error(const module_host &h, const std::string &message) {
  return h.kind == host_kind::mexhost ? "colDots: " + message : message;
}

// Failed creation is requested through an environment variable for mexhost and through a flag for
// the independent host.
struct call_options {
  bool fail_create = false;
  bool extra_inputs = false; // independent host only
};

std::string command_for(const module_host &h, const matrix &a, call_options options) {
  // The command goes through a shell: the assignment in front sets the variable for this child
  // only, and the single quotes keep the spaces, semicolons and brackets of the matrix in one
  // argument.
  if (h.kind == host_kind::mexhost)
    return std::string(options.fail_create ? "MEXCONV_MX_CREATE_FAILS=1 " : "") + h.host + " " +
           h.module + " '" + mexhost_matrix_text(a) + "'";
  std::string command = std::string(h.host) + " " + h.platform_dir + " " + h.module + " call";
  // The flags must come before the dimensions, because the host stops looking for them at the
  // first argument without a leading dash. Negative matrix values further on are therefore read as
  // numbers.
  if (options.fail_create) command += " --fail-create";
  if (options.extra_inputs) command += " --extra-inputs";
  command.append(" ").append(std::to_string(a.rows)).append(" ").append(std::to_string(a.columns));
  char value[40];
  // Hexadecimal floating point carries the exact bits. The values go out in storage order, and the
  // host refuses a count other than rows times columns.
  for (double v : a.data) {
    std::snprintf(value, sizeof value, " %a", v);
    command += value;
  }
  return command;
}

host_report call_col_dots(const module_host &h, const matrix &a, call_options options = {}) {
  return mexconv_test::parse_host_output(mexconv_test::run_command(command_for(h, a, options)));
}

// Checks a successful run against the expected result and warning.
void expect_result(const host_report &run, const matrix &a, const std::vector<double> &expected) {
  EXPECT_EQ(run.status, 0) << run.raw;
  EXPECT_EQ(run.module_output, warning_for(a.rows, a.columns)) << run.raw;
  // A failed assertion leaves only this helper, so the calling test carries on and must not assume
  // that a result exists.
  ASSERT_TRUE(run.has_result) << run.raw;
  // The result is square with the input's width on both sides, whatever the number of rows.
  EXPECT_EQ(run.rows, a.columns);
  EXPECT_EQ(run.columns, a.columns);
  EXPECT_TRUE(bits_equal(expected, run.result)) << run.raw;
}

std::string host_name(const ::testing::TestParamInfo<module_host> &info) {
  return info.param.name;
}

class ColDots : public ::testing::TestWithParam<module_host> {};

INSTANTIATE_TEST_SUITE_P(Hosts, ColDots, ::testing::ValuesIn(all_hosts), host_name);

TEST_P(ColDots, EdgeCasesGiveTheExactResultAndWarning) {
  struct edge_case {
    const char *name;
    matrix input;
    std::vector<double> expected; // column-major
  } cases[] = {
      {"two by two", from_rows({{1, 2}, {3, 4}}), {10, 14, 14, 20}},
      {"one by one", from_rows({{1.5}}), {2.25}},
      {"column vector", from_rows({{1}, {-2}, {3}}), {14}},
      {"row vector", from_rows({{1, -2, 3}}), {1, -2, 3, -2, 4, -6, 3, -6, 9}},
      {"two by three", from_rows({{1, 2, 3}, {4, 5, 6}}), {17, 22, 27, 22, 29, 36, 27, 36, 45}},
      {"zero rows", zeros(0, 2), {0.0, 0.0, 0.0, 0.0}},
      {"zero columns", zeros(3, 0), {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    expect_result(call_col_dots(GetParam(), c.input), c.input, c.expected);
  }
}

matrix random_matrix(std::size_t rows, std::size_t columns, std::mt19937_64 &rng) {
  // Mixed signs and magnitudes, so that sums round at every step.
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  // Factors reach at most 2^30 in magnitude and products 2^60, far from overflow.
  std::uniform_int_distribution<int> exponent(-30, 30);
  matrix m{rows, columns, std::vector<double>(rows * columns)};
  for (double &v : m.data) v = std::ldexp(mantissa(rng), exponent(rng));
  return m;
}

TEST_P(ColDots, RandomMatricesMatchTheSequentialSumsBitForBit) {
  const module_host &h = GetParam();
  // A fixed seed keeps the inputs the same from run to run.
  std::mt19937_64 rng(20240611);
  // Of these shapes only 4 by 9 is wider than long, so it alone must produce the warning.
  const std::pair<std::size_t, std::size_t> shapes[] = {{1, 1}, {9, 1}, {7, 3}, {16, 5},
                                                        {4, 9}, {33, 12}, {100, 4}};
  std::size_t differing_in_the_other_format = 0;
  for (auto [rows, columns] : shapes) {
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns));
    const matrix a = random_matrix(rows, columns, rng);
    const host_report run = call_col_dots(h, a);
    const auto expected = column_dots(a, h.precision);
    expect_result(run, a, expected);
    // The same sums in the format this build must not use, to prove that the inputs can show the
    // difference.
    const auto other = column_dots(a, h.precision == sums::double_precision ? sums::x87_extended
                                                                            : sums::double_precision);
    for (std::size_t i = 0; i < expected.size(); ++i)
      differing_in_the_other_format += !mexconv_test::same_bits(expected[i], other[i]);
    // expect_result does not stop this loop when it fails, so a result of the wrong size is
    // skipped before it is indexed.
    if (run.result.size() != columns * columns) continue;
    for (std::size_t r = 0; r < columns; ++r)
      for (std::size_t c = 0; c < r; ++c)
        EXPECT_TRUE(mexconv_test::same_bits(run.result[c * columns + r], run.result[r * columns + c]))
            << "not symmetric at (" << r << ", " << c << ")";
  }
  // The inputs tell the two builds apart, so a build summing in the wrong
  // format fails here.
  EXPECT_GT(differing_in_the_other_format, 0u);
}

TEST_P(ColDots, SumsAreKeptInTheFormatOfTheBuild) {
  // Columns (1, 2^-60, -1) and (1, 1, 1): in double the middle product is
  // lost against 1, in the x87 extended format it survives until the store.
  const matrix a = from_rows({{1, 1}, {0x1p-60, 1}, {-1, 1}});
  // Element 1 is the product of the two columns. In double, 1 + 2^-60 rounds to 1 and adding -1
  // leaves 0. A 64-bit significand holds 1 + 2^-60 exactly, so 2^-60 remains and is itself
  // representable as a double.
  const auto in_double = column_dots(a, sums::double_precision);
  const auto in_extended = column_dots(a, sums::x87_extended);
  ASSERT_FALSE(bits_equal(in_double, in_extended)) << "the input does not tell the formats apart";
  EXPECT_EQ(in_double[1], 0.0);
  EXPECT_EQ(in_extended[1], 0x1p-60);
  expect_result(call_col_dots(GetParam(), a), a, GetParam().precision == sums::double_precision
                                                     ? in_double
                                                     : in_extended);
}

TEST_P(ColDots, FailedAllocationRaisesTheErrorWithTheNullHandleStored) {
  const matrix a = from_rows({{1, 2, 3}, {4, 5, 6}});
  const host_report run = call_col_dots(GetParam(), a, {.fail_create = true});
  // The independent host exits with 1 when the gateway leaves through the error call, and with 2
  // for bad arguments or a result that was never stored.
  EXPECT_EQ(run.status, 1) << run.raw;
  EXPECT_EQ(run.module_output, warning_for(2, 3)) << run.raw;
  EXPECT_EQ(run.error, host_error(GetParam(), "Error allocating 3x3 result matrix"));
  // The independent host fills plhs[0] with a non-null handle beforehand, so "null" proves that
  // the gateway stored the failed handle before raising the error.
  EXPECT_EQ(run.plhs0, "null");
  EXPECT_FALSE(run.has_result);
}

TEST_P(ColDots, VersionText) {
  const module_host &h = GetParam();
  // Given no matrix, mexhost is expected just to report the version; the independent host needs
  // the word "version" as its command.
  const std::string command = h.kind == host_kind::mexhost
                                  ? std::string(h.host) + " " + h.module
                                  : std::string(h.host) + " " + h.platform_dir + " " + h.module + " version";
  const host_report run = mexconv_test::parse_host_output(mexconv_test::run_command(command));
  EXPECT_EQ(run.status, 0) << run.raw;
  EXPECT_EQ(run.version, h.version);
}

// The independent host records every platform call the gateway makes.
class ColDotsCalls : public ::testing::TestWithParam<module_host> {};

// Limited to the independent hosts, since the recorded calls are compared.
INSTANTIATE_TEST_SUITE_P(Hosts, ColDotsCalls,
                         ::testing::Values(all_hosts[2], all_hosts[3]), host_name);

TEST_P(ColDotsCalls, PlatformCallsComeInOrderWithTheWarningBeforeTheCreation) {
  // Wider than long, so that the warning appears and its place among the calls can be checked.
  const matrix a = from_rows({{1, 2, 3}, {4, 5, 6}});
  const host_report run = call_col_dots(GetParam(), a);
  const std::vector<std::string> expected = {"mxIsDouble(prhs[0])", "mxIsSparse(prhs[0])",
                                             "mxGetPr(prhs[0])",
                                             "mxGetNumberOfDimensions(prhs[0])",
                                             "mxGetM(prhs[0])",
                                             "mxGetN(prhs[0])",     "mxCreateDoubleMatrix(3, 3, 0)",
                                             "mxGetPr(created)"};
  EXPECT_EQ(run.calls, expected);
  // Module and host write to the same standard output, so positions in the raw text give the order
  // of events. A missing warning yields npos, which the second comparison rejects.
  const auto warning = run.raw.find("colDots: Warning");
  EXPECT_LT(run.raw.find("call: mxGetN"), warning);
  EXPECT_LT(warning, run.raw.find("call: mxCreateDoubleMatrix"));
}

TEST_P(ColDotsCalls, NothingIsCalledAfterTheError) {
  const matrix a = from_rows({{1, 2}, {3, 4}});
  const host_report run = call_col_dots(GetParam(), a, {.fail_create = true});
  // The list ends at the error call: no mxGetPr(created) may follow a failed creation.
  const std::vector<std::string> expected = {"mxIsDouble(prhs[0])", "mxIsSparse(prhs[0])",
                                             "mxGetPr(prhs[0])",
                                             "mxGetNumberOfDimensions(prhs[0])",
                                             "mxGetM(prhs[0])",
                                             "mxGetN(prhs[0])",     "mxCreateDoubleMatrix(2, 2, 0)",
                                             "mexErrMsgTxt"};
  EXPECT_EQ(run.calls, expected);
  EXPECT_EQ(run.error, host_error(GetParam(), "Error allocating 2x2 result matrix"));
  EXPECT_EQ(run.plhs0, "null");
}

TEST_P(ColDotsCalls, FurtherInputsAndRequestedOutputsChangeNothing) {
  std::mt19937_64 rng(7);
  const matrix a = random_matrix(6, 4, rng);
  const host_report plain = call_col_dots(GetParam(), a);
  const host_report extra = call_col_dots(GetParam(), a, {.extra_inputs = true});
  // Equal traces show that the gateway makes no platform call on prhs[1] or prhs[2], and that it
  // still creates its result when nlhs is 0.
  EXPECT_EQ(extra.calls, plain.calls);
  expect_result(extra, a, plain.result);
}

TEST(ModuleLookup, OnlyTheEntryPointsCanBeFoundByName) {
  struct lookup_case {
    const char *module;
    std::vector<std::string> expected;
  } cases[] = {
      {EDGES_MEXA64,
       {"mexVersion: defined", "mexFunction: undefined", "internal_reduce: undefined",
        "internal_wrap_expand: undefined", "edge_function: undefined", "edge_foos: undefined",
        "version: undefined"}},
      {COLDOTS_MEXA64,
       {"mexVersion: defined", "mexFunction: defined", "internal_reduce: undefined",
        "internal_wrap_expand: undefined", "edge_function: undefined", "edge_foos: undefined",
        "version: undefined"}},
  };
  // The names on the command line must stay in the order of the expected lists, because the
  // lookups are compared as a sequence.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.module);
    const host_report run = mexconv_test::parse_host_output(mexconv_test::run_command(
        std::string(INDEPENDENT_HOST64) + " " + EMPTY_PLATFORM64 + " " + c.module +
        " lookup mexVersion mexFunction internal_reduce internal_wrap_expand edge_function "
        "edge_foos version"));
    EXPECT_EQ(run.status, 0) << run.raw;
    EXPECT_EQ(run.version, "MATLAB R14 native");
    EXPECT_EQ(run.lookups, c.expected);
  }
  // The edges module has no mexFunction, yet mexhost must still load it and report its version.
  const host_report edges = mexconv_test::parse_host_output(
      mexconv_test::run_command(std::string(MEXHOST64) + " " + EDGES_MEXA64));
  EXPECT_EQ(edges.status, 0) << edges.raw;
  EXPECT_EQ(edges.version, "MATLAB R14 native");
}

} // namespace
