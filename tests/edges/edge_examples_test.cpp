// Worked examples of every treatment: the adjusted kernels for the 5-tap and
// 4-tap kernels along one axis, the 3x3 corners, two-tap and one-tap
// kernels, in every direction value.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convolve.h"
#include "edge_test_support.h"

namespace {

using edge_test::adjust;
using edge_test::all_directions;
using edge_test::code_name;
using edge_test::selects_reduce;
using edge_test::Taps;
using edge_test::taps_equal;
using edge_test::taps_near;

// The taps differ from one another and are not symmetric, so a mirrored, shifted or swapped tap
// changes the result. The tables below copy these kernels while the globals are initialised, in
// order of definition, so the kernels must stay above them.
const Taps k5 = {1, 2, 3, 4, 5};
// An even length has no middle tap. The taps lie unevenly about the centre slot, and the low and
// high edges need separate rows.
const Taps k4 = {1, 2, 3, 4};
// Named so that a table entry such as t0 + t1 shows which taps were folded together.
const double t0 = 3, t1 = 4; // the two-tap kernel (t0, t1)
const Taps k2 = {t0, t1};
const Taps k1 = {7};
// Expected where a treatment divides zero by zero. An ordinary == never matches NaN, so rows
// holding it have to go through taps_equal.
const double nan = std::nan("");

// One example along a single axis, the other axis interior.
struct axis_example {
  // Starts the test name and the failure text. It is plain text, so nothing ties it to the handler
  // beside it.
  const char *handler_name;
  edge_handler handler;
  // Its length is also the window's extent along the tested axis.
  Taps kern;
  // The sign picks the edge, negative for the low one, and the magnitude is one more than the
  // number of taps past it. Code -3 on five taps leaves taps 1 and 2 outside, so zero gives {3, 4,
  // 5, 0, 0}; codes -1 and 1 mean flush with the edge, with nothing outside.
  int code;
  Taps reduce; // EDGE_REDUCE
  Taps expand; // EDGE_EXPAND and every other direction value
};

// The index keeps names unique, which gtest requires: predict has two five-tap rows with code -3
// that differ only in their taps. The index counts within one table, so inserting a row renames
// the tests after it. Names may hold only letters, digits and underscores, hence code_name for the
// code, where std::to_string would write a minus sign.
std::string axis_example_name(
    const ::testing::TestParamInfo<axis_example> &info) {
  return std::string(info.param.handler_name) + "_n" +
         std::to_string(info.param.kern.size()) + "_code_" +
         code_name(info.param.code) + "_" + std::to_string(info.index);
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of the struct.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const axis_example &e, std::ostream *os) {
  *os << e.handler_name << ", " << e.kern.size() << " taps, code " << e.code;
}

// Holds no state. The instantiations below share its one test body, and each needs its own prefix.
class AxisExample : public ::testing::TestWithParam<axis_example> {};

// The example must hold along x (a 1 x n kernel) and along y (n x 1).
TEST_P(AxisExample, GivesTheTabulatedKernelAlongEitherAxis) {
  const axis_example &e = GetParam();
  const int n = static_cast<int>(e.kern.size());
  for (int direction : all_directions) {
    // Any direction that does not select reduce must give the expand kernel, so a treatment that
    // ignores the direction lists the same taps in both columns.
    const Taps &expected = selects_reduce(direction) ? e.reduce : e.expand;
    // Names the loop pass in failure messages, which would otherwise not tell which direction
    // failed.
    SCOPED_TRACE("direction " + std::to_string(direction));
    // The window is n wide and one high, and code 0 keeps the y axis interior.
    EXPECT_TRUE(taps_equal(
        expected, adjust(e.handler, e.kern, n, 1, e.code, 0, direction)))
        << "along x";
    // The same taps as a single column. A one-dimensional kernel has the same tap order either
    // way, so one expected list serves both axes.
    EXPECT_TRUE(taps_equal(
        expected, adjust(e.handler, e.kern, 1, n, 0, e.code, direction)))
        << "along y";
  }
}

// The treatments that copy values and ignore the direction, and predict.
const double f5m3 = 15.0 / 12, f5m2 = 15.0 / 14, f5p2 = 15.0 / 10,
             f5p3 = 15.0 / 6, f4m3 = 10.0 / 7, f4m2 = 10.0 / 9,
             f4p2 = 10.0 / 6;
// The predict factors are the sum of all taps over the sum of those still inside: at code -3 taps
// 3, 4 and 5 remain, giving 15/12. Only the reduce column is scaled; the expand column equals that
// of zero. With no tap left inside (code -6), or with all taps zero even at code 0, the quotient
// is 0/0 and every tap becomes NaN. The row {0, 0, 3, 4, 5} loses only zeros, so its factor is 1.
const axis_example copying_examples[] = {
    {"nocompute", nocompute, k5, -6, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"nocompute", nocompute, k5, -3, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"nocompute", nocompute, k5, -2, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"nocompute", nocompute, k5, -1, k5, k5},
    {"nocompute", nocompute, k5, 0, k5, k5},
    {"nocompute", nocompute, k5, 1, k5, k5},
    {"nocompute", nocompute, k5, 2, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"nocompute", nocompute, k5, 3, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"nocompute", nocompute, k4, -3, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"nocompute", nocompute, k4, -2, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"nocompute", nocompute, k4, -1, k4, k4},
    {"nocompute", nocompute, k4, 1, k4, k4},
    {"nocompute", nocompute, k4, 2, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"nocompute", nocompute, k1, -1, k1, k1},
    {"nocompute", nocompute, k1, 1, k1, k1},

    {"zero", zero, k5, -6, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"zero", zero, k5, -3, {3, 4, 5, 0, 0}, {3, 4, 5, 0, 0}},
    {"zero", zero, k5, -2, {2, 3, 4, 5, 0}, {2, 3, 4, 5, 0}},
    {"zero", zero, k5, -1, k5, k5},
    {"zero", zero, k5, 0, k5, k5},
    {"zero", zero, k5, 1, k5, k5},
    {"zero", zero, k5, 2, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
    {"zero", zero, k5, 3, {0, 0, 1, 2, 3}, {0, 0, 1, 2, 3}},
    {"zero", zero, k5, 6, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"zero", zero, k4, -3, {3, 4, 0, 0}, {3, 4, 0, 0}},
    {"zero", zero, k4, -2, {2, 3, 4, 0}, {2, 3, 4, 0}},
    {"zero", zero, k4, -1, k4, k4},
    {"zero", zero, k4, 1, k4, k4},
    {"zero", zero, k4, 2, {0, 1, 2, 3}, {0, 1, 2, 3}},
    {"zero", zero, k1, -1, k1, k1},
    {"zero", zero, k1, 1, k1, k1},

    {"predict", predict, k5, -6, {nan, nan, nan, nan, nan}, {0, 0, 0, 0, 0}},
    {"predict", predict, k5, -3,
     {3 * f5m3, 4 * f5m3, 5 * f5m3, 0, 0}, {3, 4, 5, 0, 0}},
    {"predict", predict, k5, -2,
     {2 * f5m2, 3 * f5m2, 4 * f5m2, 5 * f5m2, 0}, {2, 3, 4, 5, 0}},
    {"predict", predict, k5, -1, k5, k5},
    {"predict", predict, k5, 0, k5, k5},
    {"predict", predict, k5, 1, k5, k5},
    {"predict", predict, k5, 2,
     {0, 1 * f5p2, 2 * f5p2, 3 * f5p2, 4 * f5p2}, {0, 1, 2, 3, 4}},
    {"predict", predict, k5, 3,
     {0, 0, 1 * f5p3, 2 * f5p3, 3 * f5p3}, {0, 0, 1, 2, 3}},
    {"predict", predict, k4, -3, {3 * f4m3, 4 * f4m3, 0, 0}, {3, 4, 0, 0}},
    {"predict", predict, k4, -2,
     {2 * f4m2, 3 * f4m2, 4 * f4m2, 0}, {2, 3, 4, 0}},
    {"predict", predict, k4, 0, k4, k4},
    {"predict", predict, k4, 2,
     {0, 1 * f4p2, 2 * f4p2, 3 * f4p2}, {0, 1, 2, 3}},
    {"predict", predict, {0, 0, 3, 4, 5}, -3, {3, 4, 5, 0, 0}, {3, 4, 5, 0, 0}},
    {"predict", predict, {0, 0, 0, 0}, 0, {nan, nan, nan, nan}, {0, 0, 0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Copying, AxisExample, ::testing::ValuesIn(copying_examples),
                         axis_example_name);

// In reduce, a tap outside moves to the slot mirrored about the edge sample, which is not
// repeated: at code -3 taps 1 and 2 sit at -2 and -1 and land on slots 2 and 1, giving 1 + 5 and 2
// + 4. In expand, the mirror image of the window's centre sample adds its own taps. At code -2 the
// centre is sample 1 and its image at -1 reaches samples 0 and 1 with taps 4 and 5, giving 2 + 4
// and 3 + 5. At code -3 the centre is the edge sample itself, which has no image, so nothing is
// added.
const axis_example reflect1_examples[] = {
    {"reflect1", reflect1, k5, -3, {3, 2 + 4, 1 + 5, 0, 0}, {3, 4, 5, 0, 0}},
    {"reflect1", reflect1, k5, -2, {2, 1 + 3, 4, 5, 0}, {2 + 4, 3 + 5, 4, 5, 0}},
    {"reflect1", reflect1, k5, -1, k5, {1 + 5, 2, 3, 4, 5}},
    {"reflect1", reflect1, k5, 0, k5, k5},
    {"reflect1", reflect1, k5, 1, k5, {1, 2, 3, 4, 5 + 1}},
    {"reflect1", reflect1, k5, 2, {0, 1, 2, 3 + 5, 4}, {0, 1, 2, 3 + 1, 4 + 2}},
    {"reflect1", reflect1, k5, 3, {0, 0, 1 + 5, 2 + 4, 3}, {0, 0, 1, 2, 3}},
    {"reflect1", reflect1, k4, -3, {3, 2 + 4, 1, 0}, {3, 4, 0, 0}},
    {"reflect1", reflect1, k4, -2, {2, 1 + 3, 4, 0}, {2 + 4, 3, 4, 0}},
    {"reflect1", reflect1, k4, -1, k4, k4},
    {"reflect1", reflect1, k4, 0, k4, k4},
    {"reflect1", reflect1, k4, 1, k4, {1, 2, 3 + 1, 4 + 2}},
    {"reflect1", reflect1, k4, 2, {0, 1, 2 + 4, 3}, {0, 1, 2, 3}},
    {"reflect1", reflect1, k2, -2, {t1, t0}, {t1, 0}},
    {"reflect1", reflect1, k1, -1, k1, k1},
    {"reflect1", reflect1, k1, 0, k1, k1},
    {"reflect1", reflect1, k1, 1, k1, k1},
};
INSTANTIATE_TEST_SUITE_P(Reflect1, AxisExample, ::testing::ValuesIn(reflect1_examples),
                         axis_example_name);

// qreflect2 gives reflect2's reduce kernel in every direction.
const axis_example reflect2_examples[] = {
    {"reflect2", reflect2, k5, -3, {2 + 3, 1 + 4, 5, 0, 0}, {3 + 4, 4 + 5, 5, 0, 0}},
    {"reflect2", reflect2, k5, -2, {1 + 2, 3, 4, 5, 0}, {2 + 5, 3, 4, 5, 0}},
    {"reflect2", reflect2, k5, -1, k5, k5},
    {"reflect2", reflect2, k5, 0, k5, k5},
    {"reflect2", reflect2, k5, 1, k5, k5},
    {"reflect2", reflect2, k5, 2, {0, 1, 2, 3, 4 + 5}, {0, 1, 2, 3, 4 + 1}},
    {"reflect2", reflect2, k5, 3, {0, 0, 1, 2 + 5, 3 + 4}, {0, 0, 1, 2 + 1, 3 + 2}},
    {"reflect2", reflect2, k4, -3, {2 + 3, 1 + 4, 0, 0}, {3 + 4, 4, 0, 0}},
    {"reflect2", reflect2, k4, -2, {1 + 2, 3, 4, 0}, {2, 3, 4, 0}},
    {"reflect2", reflect2, k4, -1, k4, k4},
    {"reflect2", reflect2, k4, 0, k4, k4},
    {"reflect2", reflect2, k4, 1, k4, {1, 2, 3, 4 + 1}},
    {"reflect2", reflect2, k4, 2, {0, 1, 2, 3 + 4}, {0, 1, 2 + 1, 3 + 2}},
    {"reflect2", reflect2, k2, -2, {t0 + t1, 0}, {t1, 0}},
    {"reflect2", reflect2, k2, 1, k2, {t0, t1 + t0}},
    {"reflect2", reflect2, k1, -1, k1, k1},
    {"reflect2", reflect2, k1, 1, k1, k1},

    {"qreflect2", qreflect2, k5, -3, {2 + 3, 1 + 4, 5, 0, 0}, {2 + 3, 1 + 4, 5, 0, 0}},
    {"qreflect2", qreflect2, k5, -2, {1 + 2, 3, 4, 5, 0}, {1 + 2, 3, 4, 5, 0}},
    {"qreflect2", qreflect2, k5, 1, k5, k5},
    {"qreflect2", qreflect2, k5, 2, {0, 1, 2, 3, 4 + 5}, {0, 1, 2, 3, 4 + 5}},
    {"qreflect2", qreflect2, k5, 3, {0, 0, 1, 2 + 5, 3 + 4}, {0, 0, 1, 2 + 5, 3 + 4}},
    {"qreflect2", qreflect2, k4, -3, {2 + 3, 1 + 4, 0, 0}, {2 + 3, 1 + 4, 0, 0}},
    {"qreflect2", qreflect2, k4, 1, k4, k4},
    {"qreflect2", qreflect2, k4, 2, {0, 1, 2, 3 + 4}, {0, 1, 2, 3 + 4}},
    {"qreflect2", qreflect2, k2, 1, k2, k2},
    {"qreflect2", qreflect2, k1, -1, k1, k1},
};
// Here the mirror repeats the edge sample, so positions -1 and -2 fold onto 0 and 1: at code -3
// reduce gives 2 + 3 and 1 + 4. For expand at that code the edge sample now has an image at -1,
// whose taps 4 and 5 reach slots 0 and 1, giving 3 + 4 and 4 + 5.
INSTANTIATE_TEST_SUITE_P(Reflect2, AxisExample, ::testing::ValuesIn(reflect2_examples),
                         axis_example_name);

// Reduce piles every tap outside onto the edge slot, so far outside (code -9) the whole sum 15
// lands there. In expand only the edge sample is repeated: at code -3 its copies at -1 and -2 add
// taps 4 + 5 and 5 to slot 0, giving 3 + 4 + 5. At code -2 the centre is one sample further in and
// just the taps inside remain. Once the centre itself lies outside, as at code -4, no copies are
// added either.
const axis_example repeat_examples[] = {
    {"repeat", repeat, k5, -4, {1 + 2 + 3 + 4, 5, 0, 0, 0}, {4, 5, 0, 0, 0}},
    {"repeat", repeat, k5, -3, {1 + 2 + 3, 4, 5, 0, 0}, {3 + 4 + 5, 4 + 5, 5, 0, 0}},
    {"repeat", repeat, k5, -2, {1 + 2, 3, 4, 5, 0}, {2, 3, 4, 5, 0}},
    {"repeat", repeat, k5, -1, k5, k5},
    {"repeat", repeat, k5, 0, k5, k5},
    {"repeat", repeat, k5, 1, k5, k5},
    {"repeat", repeat, k5, 2, {0, 1, 2, 3, 4 + 5}, {0, 1, 2, 3, 4}},
    {"repeat", repeat, k5, 3, {0, 0, 1, 2, 3 + 4 + 5}, {0, 0, 1, 2 + 1, 3 + 2 + 1}},
    {"repeat", repeat, k5, 4, {0, 0, 0, 1, 2 + 3 + 4 + 5}, {0, 0, 0, 1, 2}},
    {"repeat", repeat, k5, -9, {15, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"repeat", repeat, k5, 9, {0, 0, 0, 0, 15}, {0, 0, 0, 0, 0}},
    {"repeat", repeat, k4, -3, {1 + 2 + 3, 4, 0, 0}, {3 + 4, 4, 0, 0}},
    {"repeat", repeat, k4, -2, {1 + 2, 3, 4, 0}, {2, 3, 4, 0}},
    {"repeat", repeat, k4, -1, k4, k4},
    {"repeat", repeat, k4, 0, k4, k4},
    {"repeat", repeat, k4, 1, k4, k4},
    {"repeat", repeat, k4, 2, {0, 1, 2, 3 + 4}, {0, 1, 2 + 1, 3 + 2 + 1}},
    {"repeat", repeat, k2, -2, {t0 + t1, 0}, {t1, 0}},
    {"repeat", repeat, k2, 1, k2, {t0, t1 + t0}},
    {"repeat", repeat, k2, 2, {0, t0 + t1}, {0, t0}},
    {"repeat", repeat, k1, -1, k1, k1},
    {"repeat", repeat, k1, 0, k1, k1},
    {"repeat", repeat, k1, 1, k1, k1},
    {"repeat", repeat, k1, -2, k1, {0}},
    {"repeat", repeat, k1, 5, k1, {0}},
};
INSTANTIATE_TEST_SUITE_P(Repeat, AxisExample, ::testing::ValuesIn(repeat_examples),
                         axis_example_name);

// A sample past the edge reads as twice the edge sample minus its mirror image. In reduce a tap
// outside therefore adds twice its value to the edge slot and subtracts itself from the mirrored
// one: at code -3 slot 0 gets 3 + 2 * 1 + 2 * 2, slot 1 gets 4 - 2 and slot 2 gets 5 - 1. In
// expand the edge sample adds its copies doubled (code -3), while an inner sample subtracts its
// image (code -2).
const axis_example extend_examples[] = {
    {"extend", Extend, k5, -3,
     {2 * 1 + 2 * 2 + 3, -2 + 4, -1 + 5, 0, 0},
     {3 + 2 * 4 + 2 * 5, 4 + 2 * 5, 5, 0, 0}},
    {"extend", Extend, k5, -2, {2 * 1 + 2, -1 + 3, 4, 5, 0}, {2 - 4, 3 - 5, 4, 5, 0}},
    {"extend", Extend, k5, -1, k5, {1 - 5, 2, 3, 4, 5}},
    {"extend", Extend, k5, 0, k5, k5},
    {"extend", Extend, k5, 1, k5, {1, 2, 3, 4, 5 - 1}},
    {"extend", Extend, k5, 2, {0, 1, 2, 3 - 5, 4 + 2 * 5}, {0, 1, 2, 3 - 1, 4 - 2}},
    {"extend", Extend, k5, 3,
     {0, 0, 1 - 5, 2 - 4, 3 + 2 * 4 + 2 * 5},
     {0, 0, 1, 2 + 2 * 1, 3 + 2 * 2 + 2 * 1}},
    {"extend", Extend, k4, -3, {2 * 1 + 2 * 2 + 3, -2 + 4, -1, 0}, {3 + 2 * 4, 4, 0, 0}},
    {"extend", Extend, k4, -2, {2 * 1 + 2, -1 + 3, 4, 0}, {2 - 4, 3, 4, 0}},
    {"extend", Extend, k4, -1, k4, k4},
    {"extend", Extend, k4, 0, k4, k4},
    {"extend", Extend, k4, 1, k4, {1, 2, 3 - 1, 4 - 2}},
    {"extend", Extend, k4, 2, {0, 1, 2 - 4, 3 + 2 * 4}, {0, 1, 2 + 2 * 1, 3 + 2 * 2 + 2 * 1}},
    {"extend", Extend, k2, -2, {2 * t0 + t1, -t0}, {t1, 0}},
    {"extend", Extend, k2, -1, k2, k2},
    {"extend", Extend, k2, 1, k2, {t0, t1 + 2 * t0}},
    {"extend", Extend, k1, -1, k1, k1},
    {"extend", Extend, k1, 0, k1, k1},
    {"extend", Extend, k1, 1, k1, k1},
};
INSTANTIATE_TEST_SUITE_P(Extend, AxisExample, ::testing::ValuesIn(extend_examples),
                         axis_example_name);

// --- corners of the 3x3 kernel with rows (1 2 3), (4 5 6), (7 8 9).

const Taps k3x3 = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// One example with an edge code on both axes at once. Taps are listed row by row, with x running
// fastest.
struct corner_example {
  const char *handler_name;
  edge_handler handler;
  // Coded as in axis_example, one value per axis: (-2, 2) puts the first column and the last row
  // of the kernel outside.
  int x_edge, y_edge;
  Taps reduce;
  Taps expand;
};

// There is no index here, so a second row with the same handler and the same pair of codes would
// repeat a test name, which gtest rejects.
std::string corner_example_name(
    const ::testing::TestParamInfo<corner_example> &info) {
  return std::string(info.param.handler_name) + "_x_" +
         code_name(info.param.x_edge) + "_y_" + code_name(info.param.y_edge);
}

void PrintTo(const corner_example &e, std::ostream *os) {
  *os << e.handler_name << ", codes (" << e.x_edge << ", " << e.y_edge << ")";
}

class CornerExample : public ::testing::TestWithParam<corner_example> {};

// Along two axes one slot can collect taps from both folds. For reflect1 in expand at (-1, 1) the
// corner slot holds its own 7, 9 from the image in x, 1 from the image in y and 3 from the image
// in both.
TEST_P(CornerExample, CombinesBothAxes) {
  const corner_example &e = GetParam();
  for (int direction : all_directions) {
    SCOPED_TRACE("direction " + std::to_string(direction));
    EXPECT_TRUE(taps_equal(selects_reduce(direction) ? e.reduce : e.expand,
                           adjust(e.handler, k3x3, 3, 3, e.x_edge, e.y_edge,
                                  direction)));
  }
}

// The predict factor of a corner comes from the taps inside on both axes together: 2 + 3 + 5 + 6 =
// 16 out of 45. Multiplying a factor for each axis, 45/33 and 45/21, would give about 2.92 in
// place of 2.81.
const double f45_16 = 45.0 / 16;
const corner_example corner_examples[] = {
    {"nocompute", nocompute, -2, 2, Taps(9, 0.0), Taps(9, 0.0)},
    {"nocompute", nocompute, 1, -1, k3x3, k3x3},
    {"zero", zero, -2, 2, {0, 0, 0, 2, 3, 0, 5, 6, 0}, {0, 0, 0, 2, 3, 0, 5, 6, 0}},
    {"predict", predict, -2, 2,
     {0, 0, 0, 2 * f45_16, 3 * f45_16, 0, 5 * f45_16, 6 * f45_16, 0},
     {0, 0, 0, 2, 3, 0, 5, 6, 0}},
    {"reflect1", reflect1, -2, 2,
     {0, 0, 0, 2 + 8, 1 + 3 + 7 + 9, 0, 5, 4 + 6, 0},
     {0, 0, 0, 2, 3, 0, 5, 6, 0}},
    {"reflect1", reflect1, -1, 1, k3x3,
     {1 + 3, 2, 3, 4 + 6, 5, 6, 7 + 9 + 1 + 3, 8 + 2, 9 + 3}},
    {"reflect2", reflect2, -2, 2,
     {0, 0, 0, 1 + 2, 3, 0, 4 + 5 + 7 + 8, 6 + 9, 0},
     {0, 0, 0, 2 + 3, 3, 0, 5 + 6 + 2 + 3, 6 + 3, 0}},
    {"qreflect2", qreflect2, -2, 2,
     {0, 0, 0, 1 + 2, 3, 0, 4 + 5 + 7 + 8, 6 + 9, 0},
     {0, 0, 0, 1 + 2, 3, 0, 4 + 5 + 7 + 8, 6 + 9, 0}},
    {"repeat", repeat, -2, 2,
     {0, 0, 0, 1 + 2, 3, 0, 4 + 5 + 7 + 8, 6 + 9, 0},
     {0, 0, 0, 2 + 3, 3, 0, 5 + 6 + 2 + 3, 6 + 3, 0}},
    {"repeat", repeat, -1, 1, k3x3, k3x3},
    {"extend", Extend, -2, 2,
     {0, 0, 0, 2 * 1 + 2 - 8, -1 + 3 - 7 - 9, 0, 2 * 4 + 5 + 2 * 7 + 2 * 8,
      -4 + 6 + 2 * 9, 0},
     {0, 0, 0, 2 + 2 * 3, 3, 0, 5 + 2 * 6 + 2 * 2 + 2 * 3, 6 + 2 * 3, 0}},
    {"extend", Extend, -1, 1, k3x3,
     {1 - 3, 2, 3, 4 - 6, 5, 6, 7 - 9 - 1 - 3, 8 - 2, 9 - 3}},
};
INSTANTIATE_TEST_SUITE_P(Corners, CornerExample, ::testing::ValuesIn(corner_examples),
                         corner_example_name);

// --- ereflect: tabulated to four decimals.

struct rounded_example {
  // Serves as the whole test name, so it must be unique in the table and hold only letters, digits
  // and underscores. In it m stands for a minus and p for a plus.
  const char *label;
  Taps kern;
  // The taps must number nx * ny.
  int nx, ny, x_edge, y_edge;
  // A single column, since ereflect has to give the same kernel in every direction.
  Taps expected;
};

std::string rounded_example_name(
    const ::testing::TestParamInfo<rounded_example> &info) {
  return info.param.label;
}

void PrintTo(const rounded_example &e, std::ostream *os) { *os << e.label; }

class EreflectExample : public ::testing::TestWithParam<rounded_example> {};

// The same kernel for every direction, and the tabulated one to the four
// decimals given.
TEST_P(EreflectExample, MatchesTheRoundedTable) {
  const rounded_example &e = GetParam();
  // The reduce kernel is the reference twice over: against the rounded table, and as the kernel
  // that each direction must reproduce.
  const Taps reduced =
      adjust(ereflect, e.kern, e.nx, e.ny, e.x_edge, e.y_edge, EDGE_REDUCE);
  // Four decimals are off by up to 0.00005, so this tolerance admits the rounding of the table and
  // little more.
  EXPECT_TRUE(taps_near(e.expected, reduced, 1e-4));
  for (int direction : all_directions)
    EXPECT_TRUE(taps_equal(reduced, adjust(ereflect, e.kern, e.nx, e.ny,
                                           e.x_edge, e.y_edge, direction)))
        << "direction " << direction;
}

// Each row is the reflect1 fold, with the edge slot multiplied by sqrt(2) and the whole rescaled
// to the kernel's norm. Code -2 folds to (2, 4, 4, 5, 0), weighting makes the first 2.8284, the
// squares sum to 65, and sqrt(55/65) = 0.9199 gives 2.6018, 3.6795, 3.6795, 4.5993. Codes -1 and 1
// fold nothing but still weight the edge slot. In a corner both weights meet: at (-1, 1) tap 7
// counts as 14 before rescaling.
const rounded_example ereflect_examples[] = {
    {"n5_code_m3", k5, 5, 1, -3, 0, {3.3166, 4.6904, 4.6904, 0, 0}},
    {"n5_code_m2", k5, 5, 1, -2, 0, {2.6018, 3.6795, 3.6795, 4.5993, 0}},
    {"n5_code_m1", k5, 5, 1, -1, 0, {1.4015, 1.9821, 2.9731, 3.9641, 4.9552}},
    {"n5_code_0", k5, 5, 1, 0, 0, {1, 2, 3, 4, 5}},
    {"n5_code_p1", k5, 5, 1, 1, 0, {0.8292, 1.6583, 2.4875, 3.3166, 5.8630}},
    {"n5_code_p2", k5, 5, 1, 2, 0, {0, 0.7379, 1.4759, 5.9035, 4.1744}},
    {"n5_code_p3", k5, 5, 1, 3, 0, {0, 0, 4.6904, 4.6904, 3.3166}},
    {"n5_along_y_code_m2", k5, 1, 5, 0, -2, {2.6018, 3.6795, 3.6795, 4.5993, 0}},
    {"n4_code_m3", k4, 4, 1, -3, 0, {3.1334, 4.4313, 0.7385, 0}},
    {"n4_code_m2", k4, 4, 1, -2, 0, {2.4495, 3.4641, 3.4641, 0}},
    {"n4_code_m1", k4, 4, 1, -1, 0, {1.3912, 1.9675, 2.9512, 3.9350}},
    {"n4_code_p1", k4, 4, 1, 1, 0, {0.8076, 1.6151, 2.4227, 4.5683}},
    {"n4_code_p2", k4, 4, 1, 2, 0, {0, 0.7385, 4.4313, 3.1334}},
    {"n4_along_y_code_p1", k4, 1, 4, 0, 1, {0.8076, 1.6151, 2.4227, 4.5683}},
    {"n2_code_m2", k2, 2, 1, -2, 0, {4.4173, 2.3426}},
    {"n2_code_m1", k2, 2, 1, -1, 0, {3.6380, 3.4300}},
    {"n2_code_p1", k2, 2, 1, 1, 0, {2.3426, 4.4173}},
    {"n1_code_m1", k1, 1, 1, -1, 0, k1},
    {"n1_code_p1", k1, 1, 1, 0, 1, k1},
    {"corner_x_m2_y_p2", k3x3, 3, 3, -2, 2,
     {0, 0, 0, 7.9582, 11.2546, 0, 5.6273, 7.9582, 0}},
    {"corner_x_m1_y_p1", k3x3, 3, 3, -1, 1,
     {0.9796, 1.3853, 2.0780, 3.9184, 3.4634, 4.1560, 9.6974, 7.8367, 8.8163}},
};
INSTANTIATE_TEST_SUITE_P(Ereflect, EreflectExample,
                         ::testing::ValuesIn(ereflect_examples),
                         rounded_example_name);

TEST(Ereflect, FoldsWeightsAndRescalesInTheStatedSteps) {
  // Code -3 on taps 1..5: fold (3, 6, 6, 0, 0), weight (3*sqrt2, 6, 6, 0, 0),
  // then divide by (norm after weighting) / (norm of the kernel).
  const double sqrt2 = 1.4142135623730951;
  const double weighted = 3 * sqrt2;
  // The squares after weighting are 18, 36 and 36, so this is sqrt(90) / sqrt(55).
  const double ratio = std::sqrt(weighted * weighted + 36.0 + 36.0) /
                       std::sqrt(55.0);
  // Divides by the ratio as the steps above state. Multiplying by its rounded reciprocal could
  // change the last bit.
  const Taps exact = {weighted / ratio, 6 / ratio, 6 / ratio, 0, 0};
  const Taps adjusted = adjust(ereflect, k5, 5, 1, -3, 0, EDGE_REDUCE);
  EXPECT_TRUE(taps_equal(exact, adjusted));
  // ... which is (sqrt 11, sqrt 22, sqrt 22, 0, 0) up to rounding.
  EXPECT_TRUE(taps_near({std::sqrt(11.0), std::sqrt(22.0), std::sqrt(22.0), 0, 0},
                        adjusted, 1e-14));

  // Interior on both axes: the kernel itself, to the last bit.
  EXPECT_TRUE(taps_equal(k3x3, adjust(ereflect, k3x3, 3, 3, 0, 0, EDGE_EXPAND)));
  // A single tap is its own norm, so rescaling must not disturb it.
  EXPECT_TRUE(taps_equal(k1, adjust(ereflect, k1, 1, 1, 0, 0, EDGE_REDUCE)));
}

// Rescaling has no guard for a vanishing norm, and this fixes NaN in every slot as the result,
// including slots that the fold left empty.
TEST(Ereflect, ZeroNormAfterTheFoldGivesNaNEverywhere) {
  for (int direction : all_directions) {
    // Tap 1 falls outside and folds onto the slot holding -1. They cancel, the other slots are
    // zero, and the division becomes 0/0 although the kernel's own norm is sqrt(2).
    EXPECT_TRUE(taps_equal({nan, nan, nan},
                           adjust(ereflect, {1, 0, -1}, 3, 1, -2, 0, direction)));
    // An interior window is rescaled too, so an all-zero kernel gives NaN even with both codes 0.
    EXPECT_TRUE(taps_equal(Taps(4, nan),
                           adjust(ereflect, Taps(4, 0.0), 2, 2, 0, 0, direction)));
  }
}

// Copying treatments keep a tap of -0.0; the others sum from +0.0, so a lone
// -0.0 arrives as +0.0.
TEST(SignedZero, CopiedByZeroAndDontComputeSummedToPlusZeroByTheRest) {
  // The negative zero comes first, so at code 0 it stays in slot 0, and at code 2 it moves to slot
  // 1 behind a filled-in +0.0.
  const Taps kern = {-0.0, 1, 2};
  // The cases count only if taps_equal tells -0.0 from +0.0, which == does not. In IEEE arithmetic
  // +0.0 + -0.0 is +0.0, so a handler that accumulates into a cleared slot loses the sign, while
  // one that assigns the tap keeps it.
  const struct {
    const char *name;
    edge_handler handler;
    int code;
    Taps expected;
  } cases[] = {
      {"nocompute", nocompute, -1, {-0.0, 1, 2}},
      {"zero", zero, 0, {-0.0, 1, 2}},
      {"zero", zero, 2, {0.0, -0.0, 1}},
      {"repeat", repeat, 0, {0.0, 1, 2}},
      {"reflect1", reflect1, 0, {0.0, 1, 2}},
      {"reflect2", reflect2, 0, {0.0, 1, 2}},
      {"qreflect2", qreflect2, 0, {0.0, 1, 2}},
      {"extend", Extend, 0, {0.0, 1, 2}},
      {"ereflect", ereflect, 0, {0.0, 1, 2}},
  };
  // A plain loop covers all cases in one test, so the message has to name the treatment and the
  // direction.
  for (const auto &c : cases)
    for (int direction : all_directions)
      EXPECT_TRUE(taps_equal(c.expected,
                             adjust(c.handler, kern, 3, 1, c.code, 0, direction)))
          << c.name << ", direction " << direction;
}

} // namespace
