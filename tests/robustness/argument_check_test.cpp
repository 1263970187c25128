// The argument checks of the four operations.  A rejected call gets null
// arrays: reading or writing any of them would crash, so a pass shows that
// nothing was touched.  Calls exactly at the limits are accepted and give
// the results of the tests' independent models.  The library's entries that
// take the handler instead of the name (handler_calls.h) check alike.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convolve_model.h"
#include "convolve.h"
#include "handler_calls.h"
#include "test_support.h"

namespace {

using mexconv_test::bits_equal;
using mexconv_test::captured_stdout;
using std::vector;

// reduce_by and expand_by: the handler-taking entries, given the handler of
// the call's name.
enum class operation { reduce, expand, wrap_reduce, wrap_expand, reduce_by, expand_by };

// One call's integer arguments and name; large_* are the extents of the
// large array (in_* of a reduce, out_* of an expand).
struct call_args {
  // The defaults describe a call that passes the argument checks: a 3 x 3 kernel, a 5 x 4 large
  // array and a grid of the same 5 x 4 points. A case changes just the fields it is about, so a
  // rejection can be traced to them. NullNameIsAnUnregisteredName sizes its arrays from these
  // numbers (20 and 9 elements); change them together.
  int large_nx = 5, large_ny = 4, kern_nx = 3, kern_ny = 3;
  // First position, step and end along each axis. The end is exclusive, as count() below has it:
  // 0, 1, 5 gives the positions 0 to 4.
  int x0 = 0, dx = 1, x1 = 5, y0 = 0, dy = 1, y1 = 4;
  // The wrap operations take no edge handler, so run() ignores the name for them.
  const char *name = "zero";
};

// Makes the call that op names and returns its result. For a reduce, in is the large array and out
// the grid; for an expand it is the other way round, which is why large_nx and large_ny follow in
// in one argument list and out in the other. The arrays are passed on untouched, so null ones
// reach the library as null.
int run(operation op, const call_args &a, const double *in, const double *kern,
        double *kern_buf, double *out) {
  switch (op) {
  case operation::reduce:
    return internal_reduce(in, a.large_nx, a.large_ny, kern, kern_buf, a.kern_nx, a.kern_ny,
                           a.x0, a.dx, a.x1, a.y0, a.dy, a.y1, out, a.name);
  case operation::expand:
    return internal_expand(in, kern, kern_buf, a.kern_nx, a.kern_ny, a.x0, a.dx, a.x1, a.y0,
                           a.dy, a.y1, out, a.large_nx, a.large_ny, a.name);
  case operation::wrap_reduce:
    // The wrap entries have no parameter for kern_buf or the name; both are dropped here and in
    // wrap_expand.
    return internal_wrap_reduce(in, a.large_nx, a.large_ny, kern, a.kern_nx, a.kern_ny, a.x0,
                                a.dx, a.x1, a.y0, a.dy, a.y1, out);
  case operation::wrap_expand:
    return internal_wrap_expand(in, kern, a.kern_nx, a.kern_ny, a.x0, a.dx, a.x1, a.y0, a.dy,
                                a.y1, out, a.large_nx, a.large_ny);
  case operation::reduce_by:
    return mexconv::reduce_by(edge_function(a.name), in, a.large_nx, a.large_ny, kern, kern_buf,
                              a.kern_nx, a.kern_ny, a.x0, a.dx, a.x1, a.y0, a.dy, a.y1, out);
  case operation::expand_by:
    return mexconv::expand_by(edge_function(a.name), false, in, kern, kern_buf, a.kern_nx,
                              a.kern_ny, a.x0, a.dx, a.x1, a.y0, a.dy, a.y1, out, a.large_nx,
                              a.large_ny);
  }
  // Reached only if op is none of the enumerators. The tests expect 0 or -1, so -2 fails them
  // instead of passing for a library result.
  return -2;
}

// Builds a table entry from the defaults. The parameter is a plain function pointer, so the
// lambdas in the tables must not capture anything.
call_args with(void (*change)(call_args &)) {
  call_args a;
  change(a);
  return a;
}

struct rejected_case {
  const char *label;
  operation op;
  call_args args;
  // The complete expected output with its newline: it is compared whole, so an extra line fails
  // the case too.
  const char *printed;
};

// GoogleTest finds this overload by the argument's type and shows the label in its messages rather
// than the bytes of the struct.
void PrintTo(const rejected_case &c, std::ostream *os) { *os << c.label; }

// Overflow cases sit on or past the int limit: 1048576 x 2048 is 2^31, one more than INT_MAX. The
// expected counts are exact: from INT_MIN to INT_MAX in steps of 2 there are 4294967295 / 2,
// rounded up, or 2147483648 points. ReduceGridCountPastIntAlongOneAxis starts at INT_MIN + 2, the
// lowest x0 accepted with three taps, so that the count is what gets rejected and not x0. With a
// one-tap kernel the last position decides: x1 = 6 makes it 5, which is already the extent.
const rejected_case rejected_cases[] = {
    {"ReduceStepZero", operation::reduce, with([](call_args &a) { a.dx = 0; }),
     "internal_reduce: dx must be at least 1 (got 0)\n"},
    {"ReduceByHandlerStepZero", operation::reduce_by, with([](call_args &a) { a.dx = 0; }),
     "internal_reduce: dx must be at least 1 (got 0)\n"},
    {"ExpandByHandlerNegativeExtent", operation::expand_by,
     with([](call_args &a) { a.large_ny = -4; }),
     "internal_expand: out_ny must be at least 1 (got -4)\n"},
    {"ReduceStepZeroOnEmptyGrid", operation::reduce,
     with([](call_args &a) { a.dx = 0, a.x1 = a.x0; }),
     "internal_reduce: dx must be at least 1 (got 0)\n"},
    {"ExpandNegativeStep", operation::expand, with([](call_args &a) { a.dy = -2; }),
     "internal_expand: dy must be at least 1 (got -2)\n"},
    {"ReduceImageWithoutColumns", operation::reduce, with([](call_args &a) { a.large_nx = 0; }),
     "internal_reduce: in_nx must be at least 1 (got 0)\n"},
    {"ExpandNegativeExtent", operation::expand, with([](call_args &a) { a.large_ny = -4; }),
     "internal_expand: out_ny must be at least 1 (got -4)\n"},
    {"ReduceKernelWithoutTaps", operation::reduce, with([](call_args &a) { a.kern_nx = 0; }),
     "internal_reduce: kern_nx must be at least 1 (got 0)\n"},
    {"ExpandNegativeKernel", operation::expand, with([](call_args &a) { a.kern_ny = -3; }),
     "internal_expand: kern_ny must be at least 1 (got -3)\n"},
    {"ReduceKernelWiderThanImage", operation::reduce, with([](call_args &a) { a.kern_nx = 6; }),
     "internal_reduce: kern_nx must not exceed in_nx (got 6 > 5)\n"},
    {"ExpandKernelTallerThanImage", operation::expand, with([](call_args &a) { a.kern_ny = 5; }),
     "internal_expand: kern_ny must not exceed out_ny (got 5 > 4)\n"},
    {"ReduceImageCountOverflows", operation::reduce,
     with([](call_args &a) { a.large_nx = a.large_ny = 65536; }),
     "internal_reduce: in_nx x in_ny must fit in an int (got 65536 x 65536)\n"},
    {"ExpandGridCountOverflows", operation::expand,
     with([](call_args &a) { a.x0 = a.y0 = -100000, a.x1 = a.y1 = 100000; }),
     "internal_expand: the grid's 200000 x 200000 points must fit in an int\n"},
    {"ReduceGridCountPastIntAlongOneAxis", operation::reduce,
     with([](call_args &a) { a.x0 = INT_MIN + 2, a.x1 = INT_MAX, a.y1 = 1; }),
     "internal_reduce: the grid's 4294967293 x 1 points must fit in an int\n"},
    {"ReduceOneTapColumnAtTheExtent", operation::reduce,
     with([](call_args &a) { a.kern_nx = 1, a.x1 = 6; }),
     "internal_reduce: with kern_nx 1 every grid position must be below in_nx (got 5 >= 5)\n"},
    {"ExpandOneTapRowPastTheExtent", operation::expand,
     with([](call_args &a) { a.kern_ny = 1, a.y0 = 10, a.y1 = 11; }),
     "internal_expand: with kern_ny 1 every grid position must be below out_ny (got 10 >= 4)\n"},
    {"ReduceEdgeCodeBelowIntRange", operation::reduce,
     with([](call_args &a) { a.x0 = INT_MIN, a.x1 = INT_MIN + 1; }),
     "internal_reduce: x0 must be at least -2147483646 with kern_nx 3 (got -2147483648)\n"},
    {"ExpandOneTapEdgeCodeBelowIntRange", operation::expand,
     with([](call_args &a) { a.kern_ny = 1, a.y0 = INT_MIN, a.y1 = INT_MIN + 2; }),
     "internal_expand: y0 must be at least -2147483647 with kern_ny 1 (got -2147483648)\n"},
    {"ArgumentsAreCheckedBeforeTheName", operation::reduce,
     with([](call_args &a) { a.dy = 0, a.name = "bogus"; }),
     "internal_reduce: dy must be at least 1 (got 0)\n"},
    {"WrapReduceStepZero", operation::wrap_reduce, with([](call_args &a) { a.dx = 0; }),
     "internal_wrap_reduce: dx must be at least 1 (got 0)\n"},
    {"WrapReduceStepZeroOnEmptyGrid", operation::wrap_reduce,
     with([](call_args &a) { a.dy = 0, a.y1 = -1; }),
     "internal_wrap_reduce: dy must be at least 1 (got 0)\n"},
    {"WrapReduceArrayWithoutRows", operation::wrap_reduce,
     with([](call_args &a) { a.large_ny = 0; }),
     "internal_wrap_reduce: in_ny must be at least 1 (got 0)\n"},
    {"WrapExpandNegativeExtent", operation::wrap_expand,
     with([](call_args &a) { a.large_nx = -1; }),
     "internal_wrap_expand: out_nx must be at least 1 (got -1)\n"},
    {"WrapExpandKernelWithoutTaps", operation::wrap_expand,
     with([](call_args &a) { a.kern_ny = 0; }),
     "internal_wrap_expand: kern_ny must be at least 1 (got 0)\n"},
    {"WrapReduceArrayCountOverflows", operation::wrap_reduce,
     with([](call_args &a) { a.large_nx = 1 << 20, a.large_ny = 1 << 11; }),
     "internal_wrap_reduce: in_nx x in_ny must fit in an int (got 1048576 x 2048)\n"},
    {"WrapExpandKernelCountOverflows", operation::wrap_expand,
     with([](call_args &a) { a.kern_nx = a.kern_ny = 50000; }),
     "internal_wrap_expand: kern_nx x kern_ny must fit in an int (got 50000 x 50000)\n"},
    {"WrapExpandGridCountOverflows", operation::wrap_expand,
     with([](call_args &a) { a.x0 = INT_MIN, a.x1 = INT_MAX, a.dx = 2; }),
     "internal_wrap_expand: the grid's 2147483648 x 4 points must fit in an int\n"},
    // Both counts near 2^32: their product passes even the 64-bit range.
    {"WrapReduceGridCountsBothNearTwoToThe32", operation::wrap_reduce,
     with([](call_args &a) { a.x0 = a.y0 = INT_MIN, a.x1 = a.y1 = INT_MAX; }),
     "internal_wrap_reduce: the grid's 4294967295 x 4294967295 points must fit in an int\n"},
};

class Rejected : public ::testing::TestWithParam<rejected_case> {};

// The labels become the last part of the test names, so each must be unique within its table and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Limits, Rejected, ::testing::ValuesIn(rejected_cases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_P(Rejected, PrintsOneLineAndTouchesNothing) {
  const rejected_case &c = GetParam();
  // Starts at the value of an accepted call, so the check for -1 below holds only if the call
  // really set it.
  int result = 0;
  EXPECT_EQ(c.printed, captured_stdout([&] {
              result = run(c.op, c.args, nullptr, nullptr, nullptr, nullptr);
            }));
  EXPECT_EQ(-1, result);
}

// A plain test in the suite "Rejected"; the table's cases run as "Limits/Rejected", so a filter of
// "Rejected.*" selects this one alone. Real arrays are passed here, and their contents show
// afterwards that the call wrote nothing.
TEST(Rejected, NullNameIsAnUnregisteredName) {
  // Large array and grid both have 20 elements with the default arguments, so the same arrays fit
  // the reduce and the expand.
  const vector<double> image(20, 1.0), kern(9, 1.0);
  // 7.5 occurs in neither input and marks elements that were not written.
  vector<double> out(20, 7.5), kern_buf(9, 7.5);
  call_args a;
  a.name = nullptr;
  // Just these two entries take a name; the wrap operations have none, and the handler entries
  // take the handler itself.
  for (operation op : {operation::reduce, operation::expand}) {
    int result = 0;
    const std::string printed = captured_stdout(
        [&] { result = run(op, a, image.data(), kern.data(), kern_buf.data(), out.data()); });
    // The output has to begin with this line but may go on after it, unlike the table's cases,
    // where the whole text is compared.
    EXPECT_EQ(0u, printed.find("Error: '(null)' is not the name of a valid edge-handler!\n"))
        << printed;
    EXPECT_EQ(-1, result);
    EXPECT_TRUE(bits_equal(vector<double>(20, 7.5), out));
    EXPECT_TRUE(bits_equal(vector<double>(9, 7.5), kern_buf));
  }
}

// ---------------------------------------------------------------------------
// Calls at the edge of the limits: accepted, nothing printed, the models'
// results bit for bit.

vector<double> ramp(std::size_t n, double scale) {
  vector<double> v(n);
  // Periods of 7 and 3 give a pattern that repeats only after 21 elements, with both signs: at
  // scale 0.375, element 5 is 1.875 - 2.5 = -0.625. With the scales used here each value is a
  // multiple of 1/8 and so exact in a double.
  for (std::size_t i = 0; i < n; ++i) v[i] = scale * (double)(i % 7) - 1.25 * (double)(i % 3);
  return v;
}

// Counts the grid positions along one axis by walking them: count(-6, 3, 4) visits -6, -3, 0 and 3
// and returns 4; an empty range returns 0. The step must be positive, or the loop would not reach
// the end.
std::int64_t count(int first, int step, int end) {
  std::int64_t n = 0;
  // The position is 64 bits wide, so the last step may pass INT_MAX without overflowing.
  for (std::int64_t p = first; p < end; p += step) ++n;
  return n;
}

struct accepted_case {
  const char *label;
  operation op;
  call_args args;
};

void PrintTo(const accepted_case &c, std::ostream *os) { *os << c.label; }

// Many entries are the accepted neighbours of rejected ones: a kernel as large as the image, one
// tap up to the last position inside, a first position of INT_MIN + 2 with three taps or INT_MIN +
// 1 with one. The wrap entries go further, since kernels larger than the array and origins at
// INT_MIN are accepted there. Keep the grids small even at extreme positions: their points are
// counted one by one and held in memory.
const accepted_case accepted_cases[] = {
    {"ReduceKernelAsLargeAsImage", operation::reduce,
     with([](call_args &a) { a.kern_nx = 5, a.kern_ny = 4, a.x0 = -1, a.x1 = 7, a.name = "reflect1"; })},
    {"ExpandKernelAsLargeAsImage", operation::expand,
     with([](call_args &a) { a.kern_nx = 5, a.kern_ny = 4, a.y0 = -2, a.y1 = 6, a.name = "extend"; })},
    {"ReduceByHandlerKernelAsLargeAsImage", operation::reduce_by,
     with([](call_args &a) { a.kern_nx = 5, a.kern_ny = 4, a.x0 = -1, a.x1 = 7, a.name = "reflect1"; })},
    {"ExpandByHandlerKernelAsLargeAsImage", operation::expand_by,
     with([](call_args &a) { a.kern_nx = 5, a.kern_ny = 4, a.y0 = -2, a.y1 = 6, a.name = "extend"; })},
    {"ReduceOneTapUpToTheLastColumn", operation::reduce,
     with([](call_args &a) { a.kern_nx = 1, a.x0 = -3, a.x1 = 5, a.name = "repeat"; })},
    {"ExpandOneTapUpToTheLastRow", operation::expand,
     with([](call_args &a) { a.kern_ny = 1, a.y0 = -6, a.dy = 3, a.y1 = 4, a.name = "reflect2"; })},
    {"ReduceLowestFirstPosition", operation::reduce,
     with([](call_args &a) { a.x0 = INT_MIN + 2, a.x1 = INT_MIN + 4, a.name = "repeat"; })},
    {"ExpandLowestFirstPosition", operation::expand,
     with([](call_args &a) { a.kern_ny = 1, a.y0 = INT_MIN + 1, a.y1 = INT_MIN + 2, a.name = "zero"; })},
    {"ReduceGridFarPastTheImage", operation::reduce,
     with([](call_args &a) { a.x0 = INT_MAX - 3, a.x1 = INT_MAX, a.name = "ereflect"; })},
    {"WrapReduceKernelLargerThanArray", operation::wrap_reduce,
     with([](call_args &a) { a.kern_nx = 9, a.kern_ny = 6; })},
    {"WrapExpandKernelLargerThanArray", operation::wrap_expand,
     with([](call_args &a) { a.kern_nx = 7, a.kern_ny = 10, a.dx = 2; })},
    {"WrapReduceOriginsFarBeforeAndAfter", operation::wrap_reduce,
     with([](call_args &a) { a.x0 = INT_MIN, a.x1 = INT_MIN + 3, a.y0 = INT_MAX - 2, a.y1 = INT_MAX; })},
    {"WrapExpandOriginsFarBefore", operation::wrap_expand,
     with([](call_args &a) { a.y0 = INT_MIN, a.dy = 5, a.y1 = INT_MIN + 12; })},
};

class Accepted : public ::testing::TestWithParam<accepted_case> {};

INSTANTIATE_TEST_SUITE_P(Limits, Accepted, ::testing::ValuesIn(accepted_cases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_P(Accepted, GivesTheModelsResult) {
  const accepted_case &c = GetParam();
  const call_args &a = c.args;
  const std::size_t large = (std::size_t)a.large_nx * a.large_ny;
  // For a step above 1 the count is rounded up: y from INT_MIN to INT_MIN + 12 in steps of 5 has 3
  // positions, which with 5 columns makes 15 points.
  const std::size_t grid = (std::size_t)(count(a.x0, a.dx, a.x1) * count(a.y0, a.dy, a.y1));
  const vector<double> kern = ramp((std::size_t)a.kern_nx * a.kern_ny, 0.375);
  vector<double> kern_buf(kern.size());
  const convolve_model::grid g{a.x0, a.dx, a.x1, a.y0, a.dy, a.y1};
  // Decides which array has which size: a reduce reads the large array and writes the grid, an
  // expand reads the grid and writes the large array. A new reducing operation has to be added
  // here as well as to the switch below.
  const bool reduces = c.op == operation::reduce || c.op == operation::wrap_reduce ||
                       c.op == operation::reduce_by;
  const vector<double> in = ramp(reduces ? large : grid, 1.5);
  // Both outputs start from the same 0.5, because the expand models work on the array they are
  // given: library and model must begin with equal contents for their results to be comparable.
  vector<double> out(reduces ? grid : large, 0.5), expected = out;

  // The named entry and its handler-taking twin share one model call, so both are held to the same
  // bits.
  switch (c.op) {
  case operation::reduce:
  case operation::reduce_by:
    expected = convolve_model::reduce(edge_function(a.name), in, a.large_nx, a.large_ny, kern,
                                      a.kern_nx, a.kern_ny, g);
    break;
  case operation::expand:
  case operation::expand_by:
    convolve_model::expand(edge_function(a.name), in, kern, a.kern_nx, a.kern_ny, g, expected,
                           a.large_nx, a.large_ny);
    break;
  case operation::wrap_reduce:
    expected = convolve_model::wrap_reduce(in, a.large_nx, a.large_ny, kern, a.kern_nx,
                                           a.kern_ny, g);
    break;
  case operation::wrap_expand:
    convolve_model::wrap_expand(in, kern, a.kern_nx, a.kern_ny, g, expected, a.large_nx,
                                a.large_ny);
    break;
  }
  // Neither 0 nor -1, so a call that never ran cannot look like an accepted one.
  int result = -2;
  EXPECT_EQ("", captured_stdout([&] {
              result = run(c.op, a, in.data(), kern.data(), kern_buf.data(), out.data());
            }));
  EXPECT_EQ(0, result);
  EXPECT_TRUE(bits_equal(expected, out));
}

} // namespace
