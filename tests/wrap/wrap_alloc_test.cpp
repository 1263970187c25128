// The row table of the circular operations: one allocation of one pointer
// per row, freed before a successful return; and what happens when it cannot
// be had.  This executable is linked with --wrap=malloc and --wrap=free, so
// every malloc and free of the code linked into it (the library, and
// GoogleTest too) comes here first.  The watch is armed only around the call
// under test.
#include <cstddef>
#include <string>
#include <vector>

#include "convolve.h"
#include "test_support.h"

extern "C" void *__real_malloc(std::size_t size);
extern "C" void __real_free(void *pointer);

namespace {

struct malloc_watch {
  bool armed;
  bool fail;             // armed: malloc returns NULL
  int allocations;       // armed: malloc calls seen
  std::size_t last_size; // armed: size of the last one
  void *outstanding;     // armed: the last block handed out, until freed
};

malloc_watch watch; // the switch between the test and the wrappers

} // namespace

extern "C" void *__wrap_malloc(std::size_t size) {
  if (!watch.armed) return __real_malloc(size);
  ++watch.allocations;
  watch.last_size = size;
  if (watch.fail) return nullptr;
  watch.outstanding = __real_malloc(size);
  return watch.outstanding;
}

extern "C" void __wrap_free(void *pointer) {
  if (watch.armed && pointer != nullptr && pointer == watch.outstanding)
    watch.outstanding = nullptr;
  __real_free(pointer);
}

namespace {

using mexconv_test::bits_equal;
using mexconv_test::captured_stdout;

// Both operations on a 4 x 3 large array with a 3 x 3 kernel over a grid
// that crosses every edge, with the watch armed around the call only.
struct call {
  const char *name;
  int (*run)(const double *large, const double *small, const double *kern, double *out);
};

int reduce_call(const double *large, const double *, const double *kern, double *out) {
  return internal_wrap_reduce(large, 4, 3, kern, 3, 3, -1, 1, 5, -1, 1, 4, out);
}

int expand_call(const double *, const double *small, const double *kern, double *out) {
  return internal_wrap_expand(small, kern, 3, 3, -1, 1, 5, -1, 1, 4, out, 4, 3);
}

const call calls[] = {{"Reduce", reduce_call}, {"Expand", expand_call}};

constexpr std::size_t rows = 3;
constexpr std::size_t grid_points = 6 * 5;

int watched(bool fail, const call &c, const double *large, const double *small,
            const double *kern, double *out) {
  watch = malloc_watch{true, fail, 0, 0, nullptr};
  const int result = c.run(large, small, kern, out);
  watch.armed = false;
  return result;
}

class WrapRowTable : public ::testing::TestWithParam<call> {};

TEST_P(WrapRowTable, IsOnePointerPerRowAndFreedOnSuccess) {
  const std::vector<double> large(12, 1.0), small(grid_points, 1.0), kern(9, 1.0);
  std::vector<double> out(grid_points, 0.0);
  int result = -2;
  const std::string printed = captured_stdout(
      [&] { result = watched(false, GetParam(), large.data(), small.data(), kern.data(), out.data()); });
  EXPECT_EQ(0, result);
  EXPECT_EQ("", printed);
  EXPECT_EQ(1, watch.allocations);
  EXPECT_EQ(rows * sizeof(double *), watch.last_size);
  EXPECT_EQ(nullptr, watch.outstanding) << "the row table was not freed";
}

// When the table cannot be had: the message exactly, without a line end,
// -1, and neither array touched (in and kern are null: reading either would
// crash).
TEST_P(WrapRowTable, FailureReportsAndTouchesNothing) {
  const std::vector<double> untouched(grid_points, 7.5);
  std::vector<double> out = untouched;
  int result = -2;
  const std::string printed = captured_stdout(
      [&] { result = watched(true, GetParam(), nullptr, nullptr, nullptr, out.data()); });
  EXPECT_EQ(-1, result);
  EXPECT_EQ("INTERNAL_WRAP: Failed to allocate temp array!", printed);
  EXPECT_EQ(1, watch.allocations);
  EXPECT_TRUE(bits_equal(untouched, out));
}

// An empty grid has nothing to do: it returns 0 at once, allocating nothing
// (and so not failing when the table could not be had), however many rows
// the array has.  The arrays are null: nothing may be read or written.
TEST(WrapEmptyGrid, ReturnsZeroWithoutAllocating) {
  const int tall = 100000000;
  struct empty {
    const char *what;
    int x0, x1, y0, y1;
  } grids[] = {{"x1 == x0", 3, 3, 0, tall}, {"x1 < x0", 5, -5, 0, tall},
               {"y1 == y0", 0, 1, 7, 7},    {"y1 < y0", 0, 1, tall, 0}};
  for (const empty &g : grids) {
    int reduced = -2, expanded = -2;
    const std::string printed = captured_stdout([&] {
      watch = malloc_watch{true, true, 0, 0, nullptr};
      reduced = internal_wrap_reduce(nullptr, 1, tall, nullptr, 3, 3, g.x0, 1, g.x1, g.y0, 1, g.y1,
                                     nullptr);
      expanded = internal_wrap_expand(nullptr, nullptr, 3, 3, g.x0, 1, g.x1, g.y0, 1, g.y1, nullptr,
                                      1, tall);
      watch.armed = false;
    });
    EXPECT_EQ(0, reduced) << g.what;
    EXPECT_EQ(0, expanded) << g.what;
    EXPECT_EQ(0, watch.allocations) << g.what;
    EXPECT_EQ("", printed) << g.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Wrap, WrapRowTable, ::testing::ValuesIn(calls),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
