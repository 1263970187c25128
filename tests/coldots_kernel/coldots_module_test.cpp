// The delivered x86-64 module, loaded by file name and called through the
// platform stand-in, gives the plain loop's bits on shapes that go through
// several blocks, chunks and edge tiles of its kernels.
#include <dlfcn.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "coldots_kernel.h"
#include "host_api.h"
#include "test_support.h"

namespace {

TEST(ColDotsModule, MatchesThePlainLoopThroughTheHost) {
  void *module = dlopen(COLDOTS_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto *gateway = reinterpret_cast<mex_gateway *>(dlsym(module, "mexFunction"));
  ASSERT_NE(gateway, nullptr);

  struct shape {
    long len, width;
  };
  std::mt19937_64 engine(5);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-20, 20);
  // 2 x 1100 makes a result of more than 8 MiB: the host's large-array
  // mapping, which must serve the module like any other array.
  for (const shape s : {shape{700, 130}, shape{131, 61}, shape{3, 50}, shape{2, 1100}}) {
    SCOPED_TRACE(std::to_string(s.len) + " x " + std::to_string(s.width));
    mxArray *input = mexhost_new_matrix(s.len, s.width);
    ASSERT_NE(input, nullptr);
    double *a = mxGetPr(input);
    for (long e = 0; e < s.len * s.width; ++e)
      a[e] = std::ldexp(mantissa(engine), exponent(engine));

    const mxArray *prhs[1] = {input};
    mxArray *plhs[1] = {nullptr};
    char message[128];
    mexconv_test::captured_stdout([&] {
      EXPECT_EQ(0, mexhost_call_gateway(gateway, 1, plhs, 1, prhs, message, sizeof message));
    });
    ASSERT_NE(plhs[0], nullptr);
    std::vector<double> expected(s.width * s.width);
    mexconv::column_dots_reference(a, s.len, s.width, expected.data());
    EXPECT_TRUE(mexconv_test::bits_equal(expected.data(), mxGetPr(plhs[0]), expected.size()));
    mxDestroyArray(plhs[0]);
    mxDestroyArray(input);
  }
  dlclose(module);
}

} // namespace
