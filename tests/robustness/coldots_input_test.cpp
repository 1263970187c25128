// colDots with whatever a caller has at hand: no input, every class but
// double, sparse, extents past an int, a result too large for the host, and
// complex input (accepted: its real part is used).  Each bad input ends the
// call with an error that says what colDots expects, before the result is
// created and before anything is printed.  Both builds, through mexhost.
#include <dlfcn.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../modules/host_run.h"
#include "host_api.h"
#include "test_support.h"

namespace {

using mexconv_test::host_report;

struct build {
  const char *name;
  const char *host;
  const char *module;
  bool wide_mwsize; // mwSize holds more than 32 bits
};

const build builds[] = {{"mexa64", MEXHOST64, COLDOTS_MEXA64, true},
                        {"mexglx", MEXHOST32, COLDOTS_MEXGLX, false}};

void PrintTo(const build &b, std::ostream *os) { *os << b.name; }

host_report call(const build &b, const std::string &input) {
  return mexconv_test::parse_host_output(
      mexconv_test::run_command(std::string(b.host) + " " + b.module + " '" + input + "'"));
}

class ColDotsInput : public ::testing::TestWithParam<build> {};

INSTANTIATE_TEST_SUITE_P(Builds, ColDotsInput, ::testing::ValuesIn(builds),
                         [](const auto &info) { return std::string(info.param.name); });

#define EXPECTS "colDots: expects a full double matrix (real or complex)"

TEST_P(ColDotsInput, BadInputsEndTheCallWithAClearError) {
  struct bad_input {
    const char *input;
    const char *error;
    bool needs_wide_mwsize = false;
  } cases[] = {
      {"none", EXPECTS " as its input; it got none"},
      {"char:abc", EXPECTS "; the input is of class char"},
      {"char:", EXPECTS "; the input is of class char"},
      {"logical:[1 0; 1 1]", EXPECTS "; the input is of class logical"},
      {"int8:[1 2]", EXPECTS "; the input is of class int8"},
      {"uint8:[1 2]", EXPECTS "; the input is of class uint8"},
      {"int16:[1; 2]", EXPECTS "; the input is of class int16"},
      {"uint16:[1 2]", EXPECTS "; the input is of class uint16"},
      {"int32:[1 2; 3 4]", EXPECTS "; the input is of class int32"},
      {"uint32:[]", EXPECTS "; the input is of class uint32"},
      {"int64:[1 2; 3 4]", EXPECTS "; the input is of class int64"},
      {"uint64:[7]", EXPECTS "; the input is of class uint64"},
      {"single:[1 2; 3 4]", EXPECTS "; the input is of class single"},
      {"cell:2x3", EXPECTS "; the input is of class cell"},
      {"struct:1x1", EXPECTS "; the input is of class struct"},
      {"sparse:[1 0; 0 2]", EXPECTS "; the input is sparse"},
      {"sparse:zeros(0,3)", EXPECTS "; the input is sparse"},
      {"zeros(2,2,2)", EXPECTS "; the input has 3 dimensions"},
      {"zeros(2147483648,0)", "colDots: takes at most 2147483647 rows; the input has 2147483648"},
      {"zeros(0,2147483648)", "colDots: takes at most 2147483647 columns; the input has 2147483648"},
      {"zeros(4294967296,0)", "colDots: takes at most 2147483647 rows; the input has 4294967296", true},
      {"zeros(0,18446744073709551615)", "colDots: takes at most 2147483647 columns; the input has 18446744073709551615", true},
  };
  for (const auto &c : cases) {
    if (c.needs_wide_mwsize && !GetParam().wide_mwsize) continue;
    SCOPED_TRACE(c.input);
    const host_report run = call(GetParam(), c.input);
    EXPECT_EQ(run.status, 1) << run.raw;
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.plhs0, "set") << "the result was created before the input was checked";
    EXPECT_EQ(run.module_output, "") << "printed before the input was checked";
  }
}

TEST_P(ColDotsInput, ComplexInputContributesItsRealPart) {
  const host_report run = call(GetParam(), "complex:[1 2; 3 4]:[5 -6; 7 8e300]");
  EXPECT_EQ(run.status, 0) << run.raw;
  ASSERT_TRUE(run.has_result) << run.raw;
  EXPECT_TRUE(mexconv_test::bits_equal(std::vector<double>{10, 14, 14, 20}, run.result));
}

TEST_P(ColDotsInput, AResultTheHostCannotCreateIsTheAllocationError) {
  const host_report run = call(GetParam(), "zeros(0,100000)");
  EXPECT_EQ(run.status, 1) << run.raw;
  EXPECT_EQ(run.module_output, "colDots: Warning: width 100000 is greater than length 0.\n");
  EXPECT_EQ(run.error, "colDots: Error allocating 100000x100000 result matrix");
  EXPECT_EQ(run.plhs0, "null");
}

// Inputs the host will not build: past the platform's creation limit (its
// own, or a lower one from the environment), or larger than the address
// space left to the process.  Each is refused with one line and status 2,
// before the gateway is called; none ends in an abort.
TEST_P(ColDotsInput, InputsTheHostCannotBuildAreRefusedWithoutAnAbort) {
  struct refused_input {
    const char *setting; // shell commands run before the host
    const char *input;
    const char *message;
  } cases[] = {
      {"", "zeros(30000,30000)",
       "mexhost: the input has 900000000 elements, more than the 536870912 the platform "
       "creates"},
      {"export MEXCONV_MX_CREATE_LIMIT=100;", "zeros(20,20)",
       "mexhost: the input has 400 elements, more than the 100 the platform creates"},
      {"export MEXCONV_MX_CREATE_LIMIT=100;", "complex:zeros(20,20):zeros(20,20)",
       "mexhost: the input has 400 elements, more than the 100 the platform creates"},
      {"ulimit -v 1000000;", "zeros(15000,15000)", "mexhost: out of memory building the input"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " " + c.input);
    const auto run = mexconv_test::run_command(std::string(c.setting) + " " + GetParam().host +
                                               " " + GetParam().module + " '" + c.input +
                                               "' 2>&1");
    EXPECT_EQ(run.status, 2) << run.text;
    EXPECT_NE(run.text.find(std::string(c.message) + "\n"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find("result:"), std::string::npos) << run.text;
  }
}

// An input of 2^31 + 2 elements in two columns: the last element of the
// second column lies past every 32-bit offset.  The input is reserved, not
// filled (untouched pages cost no memory); four elements are set.
TEST(ColDotsOffsets, ElementsPastTwoToThe31AreAddressedIn64Bits) {
  mxArray *a = mexhost_new_matrix((mwSize{1} << 30) + 1, 2);
  if (a == nullptr) GTEST_SKIP() << "this machine does not reserve 16 GiB of address space";
  // The length is read back from the host rather than kept as a constant:
  // clang 14 merges the four stores below into two vector stores, wrongly
  // placed, when it sees their offsets as constants past 2^32 bytes.
  const mwSize len = mxGetM(a);
  double *A = mxGetPr(a);
  A[0] = 2, A[len - 1] = 3;       // first column
  A[len] = 7, A[2 * len - 1] = 5; // second column, its last element at 2^31 + 1

  void *module = dlopen(COLDOTS_MEXA64, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto *gateway = reinterpret_cast<mex_gateway *>(dlsym(module, "mexFunction"));
  ASSERT_NE(gateway, nullptr);
  const mxArray *prhs[1] = {a};
  mxArray *plhs[1] = {nullptr};
  char message[256];
  ASSERT_EQ(0, mexhost_call_gateway(gateway, 1, plhs, 1, prhs, message, sizeof message))
      << message;
  ASSERT_NE(plhs[0], nullptr);
  ASSERT_EQ(mxGetM(plhs[0]), 2u);
  const double *G = mxGetPr(plhs[0]);
  EXPECT_TRUE(mexconv_test::bits_equal(std::vector<double>{4 + 9, 14 + 15, 14 + 15, 49 + 25},
                                       std::vector<double>(G, G + 4)));
  mxDestroyArray(plhs[0]);
  mxDestroyArray(a);
  dlclose(module);
}

} // namespace
