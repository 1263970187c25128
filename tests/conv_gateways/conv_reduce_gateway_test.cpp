// The convReduce gateway through the platform stand-in: the options reach
// the library as the grid they describe (1-based inclusive [row col] to
// 0-based x, y with an exclusive end), bad arguments end in an error before
// anything is created, and refused results raise one.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convolve.h"
#include "counted_interrupt.h"
#include "gateway_call.h"
#include "random_calls.h"
#include "test_support.h"

namespace {

using conv_gateway_test::arguments;
using conv_gateway_test::call;
using conv_gateway_test::expect_rejected;
using conv_gateway_test::grid_case;
using conv_gateway_test::grid_case_name;
using conv_gateway_test::outcome;
using conv_gateway_test::positions;
using conv_gateway_test::rejected_case;
using conv_gateway_test::rejected_case_name;
using conv_gateway_test::samples;

// x is the row index and y the column index throughout, because MATLAB stores a matrix column by
// column. The sample at (x, y) is element y * in_nx + x, and nx always comes before ny in the
// library's arguments.
constexpr int in_nx = 9, in_ny = 7; // IMAGE is 9 rows x 7 columns
constexpr int kern_nx = 4, kern_ny = 3;

// Grids inside the image for every treatment, and outside it where allowed.
const grid_case grids[] = {
    {"dont-compute", {1, 1}, {1, 1}, {9, 7}}, {"zero", {-1, 0}, {2, 3}, {11, 9}},
    {"repeat", {-2, 2}, {3, 1}, {12, 7}},     {"reflect1", {1, 2}, {2, 2}, {9, 6}},
    {"reflect2", {2, 1}, {1, 3}, {8, 7}},     {"qreflect2", {1, 1}, {4, 2}, {9, 7}},
    {"extend", {3, 3}, {1, 1}, {9, 7}},       {"ereflect", {1, 1}, {2, 1}, {9, 7}},
    {"circular", {-9, -3}, {2, 3}, {20, 12}},
};

// The reference result: the same grid computed by calling the library directly, with no gateway in
// between. It is tied to the 9 x 7 image and the 4 x 3 kernel of the constants above, so callers
// with other sizes cannot use it.
std::vector<double> library_reduce(const grid_case &g, const std::vector<double> &image,
                                   const std::vector<double> &kern) {
  // For the "zero" case the rows are -1, 1, 3, 5, 7, 9, 11 and the columns 0, 3, 6, 9, so the
  // result is 7 x 4.
  const int nx = positions(g.start[0], g.step[0], g.stop[0]);
  const int ny = positions(g.start[1], g.step[1], g.stop[1]);
  // The cast comes before the multiplication, so the product is formed in size_t rather than in
  // int.
  std::vector<double> out(static_cast<std::size_t>(nx) * ny);
  std::vector<double> scratch(kern.size());
  // Start loses one and stop is passed unchanged: a 1-based inclusive stop is the same number as a
  // 0-based exclusive end. Start -1, step 2, stop 11 becomes x = -2, 0, ..., 10 with end 11, still
  // seven positions.
  const int x0 = g.start[0] - 1, y0 = g.start[1] - 1;
  // Circular has an entry point of its own that takes neither a scratch buffer nor a treatment
  // name. The other eight treatments share internal_reduce and are told apart by the name passed
  // last.
  const int status =
      std::string(g.boundary) == "circular"
          ? internal_wrap_reduce(image.data(), in_nx, in_ny, kern.data(), kern_nx, kern_ny, x0,
                                 g.step[0], g.stop[0], y0, g.step[1], g.stop[1], out.data())
          : internal_reduce(image.data(), in_nx, in_ny, kern.data(), scratch.data(), kern_nx,
                            kern_ny, x0, g.step[0], g.stop[0], y0, g.step[1], g.stop[1],
                            out.data(), g.boundary);
  // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. On a failed
  // call the failure is recorded and the caller still gets a vector of the right size.
  EXPECT_EQ(status, 0);
  return out;
}

// An empty fixture that ties the two grid tests below to one table: with nine treatments they make
// eighteen tests.
class ConvReduceGrid : public ::testing::TestWithParam<grid_case> {};

// gtest takes only letters, digits and underscores in a parameter name, so a treatment such as
// "dont-compute" needs the naming function, and the names must stay distinct.
INSTANTIATE_TEST_SUITE_P(Treatments, ConvReduceGrid, ::testing::ValuesIn(grids), grid_case_name);

// Builds the call from the 1-based options, then compares it with library_reduce, which does the
// index conversion on its own. A slip of one in either start or stop changes the size or the
// samples.
TEST_P(ConvReduceGrid, GivesTheLibrarysResultForTheGridTheOptionsDescribe) {
  const grid_case &g = GetParam();
  const std::vector<double> image = samples(in_nx * in_ny, 1), kern = samples(kern_nx * kern_ny, 2);
  arguments args;
  args.matrix(in_nx, in_ny, image).matrix(kern_nx, kern_ny, kern);
  args.text("Boundary").text(g.boundary);
  // The option names are spelled start, STEP and Stop on purpose: the test passes only if names
  // match without regard to case.
  args.text("start").pair(g.start[0], g.start[1]);
  args.text("STEP").pair(g.step[0], g.step[1]);
  args.text("Stop").pair(g.stop[0], g.stop[1]);
  const outcome o = call(args);
  // Fatal, because after an error there is no result whose size and values could be compared.
  ASSERT_FALSE(o.raised) << o.message;
  // Positions along x are counted as rows and those along y as columns; swapping the two would
  // show in the cases whose grid is not square.
  EXPECT_EQ(o.rows, (mwSize)positions(g.start[0], g.step[0], g.stop[0]));
  EXPECT_EQ(o.cols, (mwSize)positions(g.start[1], g.step[1], g.stop[1]));
  // No tolerance is allowed: both sides are meant to run the same library code on the same
  // doubles, so even a difference in the last bit is a failure.
  EXPECT_TRUE(mexconv_test::bits_equal(library_reduce(g, image, kern), o.values));
}

// The counterpart of library_reduce for a kernel given as two vectors. The caller must pass
// kern_nx values in u and kern_ny in v, since the lengths come from the constants and not from the
// vectors.
std::vector<double> library_sep_reduce(const grid_case &g, const std::vector<double> &image,
                                       const std::vector<double> &u,
                                       const std::vector<double> &v) {
  const int nx = positions(g.start[0], g.step[0], g.stop[0]);
  const int ny = positions(g.start[1], g.step[1], g.stop[1]);
  std::vector<double> out(static_cast<std::size_t>(nx) * ny);
  const int x0 = g.start[0] - 1, y0 = g.start[1] - 1;
  // Worked out once because it picks both the size function and the reducer. The two must belong
  // together, or the work buffer would be sized for the other algorithm.
  const bool circular = std::string(g.boundary) == "circular";
  // The library says how much work space the two passes need, and the answer depends on the grid.
  // The geometry passed here must therefore be the same as in the reduce call that follows.
  std::vector<double> work(static_cast<std::size_t>(
      circular ? internal_sep_wrap_work_size(in_nx, in_ny, kern_nx, kern_ny, x0, g.step[0],
                                             g.stop[0], y0, g.step[1], g.stop[1])
               : internal_sep_work_size(in_nx, in_ny, kern_nx, kern_ny, x0, g.step[0], g.stop[0],
                                        y0, g.step[1], g.stop[1])));
  const int status =
      circular ? internal_sep_wrap_reduce(image.data(), in_nx, in_ny, u.data(), kern_nx, v.data(),
                                          kern_ny, x0, g.step[0], g.stop[0], y0, g.step[1],
                                          g.stop[1], out.data(), work.data())
               : internal_sep_reduce(image.data(), in_nx, in_ny, u.data(), kern_nx, v.data(),
                                     kern_ny, x0, g.step[0], g.stop[0], y0, g.step[1], g.stop[1],
                                     out.data(), g.boundary, work.data());
  EXPECT_EQ(status, 0);
  return out;
}

// A cell {u, v} is the library's two passes, u along x (down the columns)
// and v along y.
TEST_P(ConvReduceGrid, KernelCellGivesTheLibrarysTwoPasses) {
  const grid_case &g = GetParam();
  const std::vector<double> image = samples(in_nx * in_ny, 1);
  // Four taps along x and three along y, so the cell stands for a 4 x 3 kernel, the same size as
  // the matrix in the test before.
  const std::vector<double> u = samples(kern_nx, 2), v = samples(kern_ny, 3);
  arguments args;
  args.matrix(in_nx, in_ny, image).vectors(u, v);
  args.text("Boundary").text(g.boundary);
  args.text("Start").pair(g.start[0], g.start[1]);
  args.text("Step").pair(g.step[0], g.step[1]);
  args.text("Stop").pair(g.stop[0], g.stop[1]);
  const outcome o = call(args);
  ASSERT_FALSE(o.raised) << o.message;
  EXPECT_EQ(o.rows, (mwSize)positions(g.start[0], g.step[0], g.stop[0]));
  EXPECT_EQ(o.cols, (mwSize)positions(g.start[1], g.step[1], g.stop[1]));
  // The reference is the two-pass call and not the outer-product matrix: on general doubles the
  // two add in different orders and may round differently. Their agreement is tested further down
  // on whole numbers, where it is exact.
  EXPECT_TRUE(mexconv_test::bits_equal(library_sep_reduce(g, image, u, v), o.values));
}

// Long calls run in pieces between looks at the interrupt: bands of output
// rows (the library's y), pieces of one row where a row is more work than a
// piece.  Band edges fall inside the edge bands of the grid, pieces inside
// a row; the result has the bits of one library call over the whole grid.
struct long_case {
  // The name becomes part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char *name, *boundary;
  // These members share their names with the constants at the top. In the test they must be
  // written with c. in front, since a bare in_nx still compiles and means 9.
  int in_nx, in_ny, kern_nx, kern_ny;
  // Row first, then column, 1-based and with stop included, as the options take them.
  int start[2], step[2], stop[2];
  // The default lets the matrix cases leave the last field out.
  bool separable = false; // the kernel as {u, v}
};
// The sizes are chosen by cost. A Bands row is 3000 * 45 * 47 = 6,345,000 products, so 21 rows
// make 133,245,000. A RowPiecesCircular row is 4000 * 40,000 = 160,000,000, more than such a band,
// and is split itself. BandsSeparable comes to 1000 * 300 * 600 = 180,000,000. Making a case
// cheaper can leave it in one piece, which the test reports as a failure.
const long_case long_cases[] = {
    // Rows of 3000 outputs of 45 x 47 taps: bands of 21 rows, the first two
    // edges inside the 23 rows of each edge band.
    {"Bands", "reflect1", 3000, 60, 45, 47, {1, 1}, {1, 1}, {3000, 60}},
    {"BandsStepped", "zero", 3000, 61, 45, 47, {-5, 0}, {1, 2}, {3005, 61}},
    {"BandsCircular", "circular", 3000, 40, 45, 47, {-3, 7}, {1, 1}, {2998, 66}},
    // Rows of 4000 outputs of 200 x 200 taps: two pieces each.
    {"RowPieces", "zero", 250, 250, 200, 200, {-1900, 1}, {1, 1}, {2100, 2}},
    {"RowPiecesCircular", "circular", 10, 10, 200, 200, {1, 1}, {1, 1}, {4000, 2}},
    // {u, v} of 300 taps each: 600 products per output, 1000 x 300 outputs.
    {"BandsSeparable", "zero", 300, 300, 300, 300, {-349, 1}, {1, 1}, {650, 300}, true},
    {"BandsSeparableCircular", "circular", 300, 300, 300, 300, {1, 1}, {1, 1}, {1000, 300}, true},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of long_case.
// Without it a failure would print the struct as raw bytes, pointers included.
void PrintTo(const long_case &c, std::ostream *os) { *os << c.name; }

// A separate fixture keeps these expensive cases away from the grid tests.
class ConvReduceLong : public ::testing::TestWithParam<long_case> {};

INSTANTIATE_TEST_SUITE_P(Pieces, ConvReduceLong, ::testing::ValuesIn(long_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The expected values come from one library call over the whole grid and the actual ones from the
// gateway, which has to cut the work up. A piece that starts at the wrong row, or treats its own
// edge as the image's edge, breaks the equality.
TEST_P(ConvReduceLong, RunsInPiecesWithTheBitsOfOneLibraryCall) {
  const long_case &c = GetParam();
  // Both forms of the kernel are made for every case; separable decides which one is used, in the
  // reference and in the gateway call alike.
  const std::vector<double> image = samples(c.in_nx * c.in_ny, 5),
                            kern = samples(c.kern_nx * c.kern_ny, 6);
  const std::vector<double> u = samples(c.kern_nx, 7), v = samples(c.kern_ny, 8);
  const int nx = positions(c.start[0], c.step[0], c.stop[0]);
  const int ny = positions(c.start[1], c.step[1], c.stop[1]);
  // The scratch buffer has one element per kernel tap and is used by the matrix call that is not
  // circular.
  std::vector<double> expected(static_cast<std::size_t>(nx) * ny), scratch(kern.size());
  const int x0 = c.start[0] - 1, y0 = c.start[1] - 1;
  // Wrapped in a std::string so that == compares the characters; on two plain pointers it would
  // compare addresses.
  const bool circular = std::string(c.boundary) == "circular";
  int status;
  // Four ways to the reference, from circular or not and separable or not. The calls are written
  // out here because the helpers above are fixed to the small image and kernel.
  if (c.separable) {
    std::vector<double> work(static_cast<std::size_t>(
        circular ? internal_sep_wrap_work_size(c.in_nx, c.in_ny, c.kern_nx, c.kern_ny, x0,
                                               c.step[0], c.stop[0], y0, c.step[1], c.stop[1])
                 : internal_sep_work_size(c.in_nx, c.in_ny, c.kern_nx, c.kern_ny, x0, c.step[0],
                                          c.stop[0], y0, c.step[1], c.stop[1])));
    status = circular ? internal_sep_wrap_reduce(image.data(), c.in_nx, c.in_ny, u.data(),
                                                 c.kern_nx, v.data(), c.kern_ny, x0, c.step[0],
                                                 c.stop[0], y0, c.step[1], c.stop[1],
                                                 expected.data(), work.data())
                      : internal_sep_reduce(image.data(), c.in_nx, c.in_ny, u.data(), c.kern_nx,
                                            v.data(), c.kern_ny, x0, c.step[0], c.stop[0], y0,
                                            c.step[1], c.stop[1], expected.data(), c.boundary,
                                            work.data());
  } else {
    status = circular ? internal_wrap_reduce(image.data(), c.in_nx, c.in_ny, kern.data(),
                                             c.kern_nx, c.kern_ny, x0, c.step[0], c.stop[0], y0,
                                             c.step[1], c.stop[1], expected.data())
                      : internal_reduce(image.data(), c.in_nx, c.in_ny, kern.data(),
                                        scratch.data(), c.kern_nx, c.kern_ny, x0, c.step[0],
                                        c.stop[0], y0, c.step[1], c.stop[1], expected.data(),
                                        c.boundary);
  }
  // A failed reference call ends the test here, before the long gateway call is made for nothing.
  ASSERT_EQ(status, 0);
  arguments args;
  args.matrix(c.in_nx, c.in_ny, image);
  if (c.separable)
    args.vectors(u, v);
  else
    args.matrix(c.kern_nx, c.kern_ny, kern);
  args.text("Boundary").text(c.boundary);
  args.text("Start").pair(c.start[0], c.start[1]);
  args.text("Step").pair(c.step[0], c.step[1]);
  args.text("Stop").pair(c.stop[0], c.stop[1]);
  // The counter is shared by all calls in the program, so it is cleared immediately before the
  // call that is measured. Otherwise looks counted in earlier tests would satisfy the check below.
  conv_gateway_test::interrupt_checks = 0;
  const outcome o = call(args);
  ASSERT_FALSE(o.raised) << o.message;
  // Guards the test itself: a call done in one piece would also give the right bits, and the
  // comparison would then say nothing about the piece boundaries.
  EXPECT_GT(conv_gateway_test::interrupt_checks, 1) << "the call ran in one piece";
  EXPECT_EQ(o.rows, (mwSize)nx);
  EXPECT_EQ(o.cols, (mwSize)ny);
  EXPECT_TRUE(mexconv_test::bits_equal(expected, o.values));
}

// The call has no options at all, so the result depends on every default at once: a wrong
// treatment, step, start or stop would show against the explicit grid.
TEST(ConvReduceGateway, DefaultsAreReflect1StepOneAndTheWholeImage) {
  const std::vector<double> image = samples(in_nx * in_ny, 3), kern = samples(kern_nx * kern_ny, 4);
  arguments args;
  args.matrix(in_nx, in_ny, image).matrix(kern_nx, kern_ny, kern);
  const outcome o = call(args);
  ASSERT_FALSE(o.raised) << o.message;
  // Stop is inclusive, so the image's own size, 9 and 7, names its last row and column.
  const grid_case whole = {"reflect1", {1, 1}, {1, 1}, {in_nx, in_ny}};
  EXPECT_TRUE(mexconv_test::bits_equal(library_reduce(whole, image, kern), o.values));
}

// Images of every class, complex ones and pages: each page and part gives
// what the double call gives on its values, rounded to single for a single
// image.
const conv_gateway_test::array_case image_cases[] = {
    {"single", MEXHOST_SINGLE, {in_nx, in_ny}, false},
    {"int8", MEXHOST_INT8, {in_nx, in_ny}, false},
    {"int16", MEXHOST_INT16, {in_nx, in_ny}, false},
    {"uint16", MEXHOST_UINT16, {in_nx, in_ny}, false},
    {"uint32", MEXHOST_UINT32, {in_nx, in_ny}, false},
    {"uint8_pages", MEXHOST_UINT8, {in_nx, in_ny, 3}, false},
    {"logical", MEXHOST_LOGICAL, {in_nx, in_ny}, false},
    {"uint64", MEXHOST_UINT64, {in_nx, in_ny}, false},
    {"complex_double_pages", MEXHOST_DOUBLE, {in_nx, in_ny, 2, 2}, true},
    {"complex_single_pages", MEXHOST_SINGLE, {in_nx, in_ny, 2}, true},
    {"complex_int32", MEXHOST_INT32, {in_nx, in_ny}, true},
};

// Runs once per entry of image_cases, and the test works out from the entry how many pages and
// parts to check.
class ConvReduceArrays : public ::testing::TestWithParam<conv_gateway_test::array_case> {};

INSTANTIATE_TEST_SUITE_P(Classes, ConvReduceArrays, ::testing::ValuesIn(image_cases),
                         conv_gateway_test::array_case_name);

// The value a double call sees for an element of class c.
std::vector<double> as_stored(mexhost_class c, std::vector<double> v) {
  // A logical element holds just true or false, so 0, 3, -2 are seen as 0, 1, 1. The vector is a
  // copy, so the caller's values stay as they were. Other classes pass through unchanged, so their
  // values must already be ones the class can hold.
  if (c == MEXHOST_LOGICAL)
    for (double &x : v) x = x != 0.0;
  return v;
}

// Gives the typed call and the plain double call the same options. It appends them to args, so an
// arguments object may go through here once; a second time would add the options again.
outcome reduce_call(arguments &args) {
  // A step of 2 along the rows alone makes an output page smaller than an input page, 5 x 7 = 35
  // against 63 elements. A gateway that used one offset for both would mix up the pages.
  args.text("Boundary").text("reflect2").text("Step").pair(2, 1);
  return call(args);
}

// Makes one call on the whole array, then one plain double call for each page and part, and
// compares them piece by piece. Filtering is thus shown to treat pages, and real and imaginary
// parts, independently.
TEST_P(ConvReduceArrays, EachPageAndPartIsTheDoubleCallInTheResultsClass) {
  const conv_gateway_test::array_case &a = GetParam();
  const std::size_t page_size = in_nx * in_ny;
  std::size_t pages = 1;
  // Every dimension past the second multiplies the page count: {9, 7, 2, 2} has 4 pages, and a
  // plain matrix skips the loop and keeps 1.
  for (std::size_t i = 2; i < a.dims.size(); ++i) pages *= a.dims[i];
  const std::vector<double> re = conv_gateway_test::values_for(a.c, page_size * pages, 1);
  // An empty imaginary vector marks a real image, both for the call and for the loop over the
  // parts below.
  const std::vector<double> im =
      a.is_complex ? conv_gateway_test::values_for(a.c, page_size * pages, 2)
                   : std::vector<double>{};
  const std::vector<double> kern = samples(kern_nx * kern_ny, 3);
  arguments args;
  args.typed(a.c, a.dims, re, im).matrix(kern_nx, kern_ny, kern);
  const outcome o = reduce_call(args);
  ASSERT_FALSE(o.raised) << o.message;
  const bool single = a.c == MEXHOST_SINGLE;
  // Only single images give a single result; integer and logical images give double, so fractions
  // from the kernel are kept.
  EXPECT_EQ(o.class_id, single ? mxSINGLE_CLASS : mxDOUBLE_CLASS);
  std::vector<mwSize> dims = a.dims;
  // Rows 1, 3, 5, 7, 9 are kept, (9 + 1) / 2 = 5. The remaining dimensions must come back as they
  // were, so {9, 7, 2, 2} becomes {5, 7, 2, 2}.
  dims[0] = (in_nx + 1) / 2;
  EXPECT_EQ(o.dims, dims);
  // The result has an imaginary part exactly when the image has one.
  EXPECT_EQ(o.imag_values.empty(), !a.is_complex);
  const std::size_t out_size = dims[0] * in_ny;
  for (std::size_t page = 0; page < pages; ++page) {
    // Pointers rather than copies, so that comparing the address with &re tells which part of the
    // result to look at.
    for (const auto *part : {&re, &im}) {
      if (part->empty()) continue;
      // Built afresh in each round, since reduce_call adds its options to the object it is given.
      arguments plain;
      plain.matrix(in_nx, in_ny,
                   as_stored(a.c, conv_gateway_test::page_of(*part, page, page_size)));
      plain.matrix(kern_nx, kern_ny, kern);
      const outcome expected = reduce_call(plain);
      ASSERT_FALSE(expected.raised) << expected.message;
      const std::vector<double> &got = part == &re ? o.values : o.imag_values;
      // For a single image the expected values are computed in double and rounded once at the end.
      // A gateway that summed in single precision would round at each step and could differ in the
      // last bit.
      EXPECT_TRUE(mexconv_test::bits_equal(
          single ? conv_gateway_test::rounded_to_single(expected.values) : expected.values,
          conv_gateway_test::page_of(got, page, out_size)))
          << "page " << page << (part == &re ? ", real part" : ", imaginary part");
    }
  }
}

// The two calls differ in the kernel's class alone: the same whole numbers are stored as int8 in
// one and as double in the other.
TEST(ConvReduceGateway, KernelsOfAnyClassActAsTheirDoubles) {
  const std::vector<double> image = samples(in_nx * in_ny, 4);
  const std::vector<double> kern =
      conv_gateway_test::values_for(MEXHOST_INT8, kern_nx * kern_ny, 5);
  arguments typed, plain;
  typed.matrix(in_nx, in_ny, image).typed(MEXHOST_INT8, {kern_nx, kern_ny}, kern);
  plain.matrix(in_nx, in_ny, image).matrix(kern_nx, kern_ny, kern);
  const outcome o = call(typed), expected = call(plain);
  ASSERT_FALSE(o.raised) << o.message;
  EXPECT_TRUE(mexconv_test::bits_equal(expected.values, o.values));
}

// {u, v} as rows or columns of any class, and turned for 'convolution'
// (each vector reversed): on whole numbers, the outer-product matrix to
// the bit, whatever the order of the sums.
TEST(ConvReduceGateway, KernelCellIsTheOuterProductOfItsVectors) {
  // Whole numbers make every sum exact. The taps' magnitudes add up to 8 * 3 = 24, so an int16
  // image stays within 24 * 32768 = 786,432, far below the 2^53 up to which doubles hold all
  // integers. Hence the order of the additions cannot matter.
  const std::vector<double> image = conv_gateway_test::values_for(MEXHOST_INT16, in_nx * in_ny, 8);
  // The lengths must stay 4 and 3, because the outer product is passed below as a kern_nx x
  // kern_ny matrix.
  const std::vector<double> u = {1, -2, 3, 2}, v = {2, 0, -1};
  // Filled column by column: row x = 1, column y = 2 is element 2 * 4 + 1 = 9 and holds -2 * -1 =
  // 2.
  std::vector<double> outer(u.size() * v.size());
  for (std::size_t y = 0; y < v.size(); ++y)
    for (std::size_t x = 0; x < u.size(); ++x) outer[y * u.size() + x] = u[x] * v[y];
  for (const char *mode : {"correlation", "convolution"}) {
    SCOPED_TRACE(mode);
    arguments pair, matrix, rows_first;
    // Here u is a 1 x 4 row and v a 3 x 1 column, yet u still runs down the image's columns. The
    // place in the cell chooses the axis, not the orientation of the vector.
    rows_first.matrix(1, u.size(), u).typed(MEXHOST_INT8, {v.size(), 1}, v);
    pair.matrix(in_nx, in_ny, image).cell(rows_first);
    matrix.matrix(in_nx, in_ny, image).matrix(kern_nx, kern_ny, outer);
    // Both calls get identical options. 'full' makes the grid 12 x 9, so outputs at the rim, where
    // just part of the kernel meets the image, are compared too.
    for (arguments *a : {&pair, &matrix})
      a->text("Mode").text(mode).text("Boundary").text("zero").text("Shape").text("full");
    const outcome o = call(pair), expected = call(matrix);
    ASSERT_FALSE(o.raised) << o.message;
    ASSERT_FALSE(expected.raised) << expected.message;
    EXPECT_EQ(o.dims, expected.dims);
    EXPECT_TRUE(mexconv_test::bits_equal(expected.values, o.values));
  }
}

// 'Shape' as the grid it stands for (IMAGE 9 x 7, KERNEL 4 x 3: the even
// axis's 'same' grid starts one later), and 'Mode' 'convolution' as the
// kernel turned by 180 degrees.
TEST(ConvReduceGateway, ShapeIsItsGridAndConvolutionTheTurnedKernel) {
  // The output at row p reads rows p-2 to p+1 with four taps, and at column p columns p-1 to p+1
  // with three. 'valid' must stay inside 1..9 and 1..7, giving rows 3..8 and columns 2..6. 'full'
  // runs while one sample is still touched, giving rows 0..11 and columns 0..8.
  struct shape_case {
    const char *shape;
    int start[2], stop[2];
  } cases[] = {{"same", {2, 1}, {10, 7}}, {"valid", {3, 2}, {8, 6}}, {"full", {0, 0}, {11, 8}}};
  const std::vector<double> image = samples(in_nx * in_ny, 6), kern = samples(kern_nx * kern_ny, 7);
  // Reversing the column-major list turns both axes at once: element y * 4 + x moves to 11 - (y *
  // 4 + x), which is row 3 - x, column 2 - y.
  const std::vector<double> turned(kern.rbegin(), kern.rend());
  for (const shape_case &c : cases) {
    SCOPED_TRACE(c.shape);
    arguments shaped, gridded, convolution, turned_kernel;
    shaped.matrix(in_nx, in_ny, image).matrix(kern_nx, kern_ny, kern);
    // The padding is the number 0 here and the word "zero" in the gridded call, so the equality
    // also shows that the two mean the same. The step combines with 'Shape': 'same' keeps rows 2,
    // 4, 6, 8, 10 and columns 1, 4, 7.
    shaped.text("Boundary").scalar(0).text("Shape").text(c.shape).text("Step").pair(2, 3);
    gridded.matrix(in_nx, in_ny, image).matrix(kern_nx, kern_ny, kern);
    gridded.text("Boundary").text("zero");
    // Spells the grid out in numbers, which 'Shape' has to reproduce. The two ways are kept in
    // separate calls because 'Shape' together with 'Stop' is an error.
    gridded.text("Start").pair(c.start[0], c.start[1]).text("Stop").pair(c.stop[0], c.stop[1]);
    gridded.text("Step").pair(2, 3);
    const outcome o = call(shaped), expected = call(gridded);
    ASSERT_FALSE(o.raised) << o.message;
    ASSERT_FALSE(expected.raised) << expected.message;
    EXPECT_EQ(o.dims, expected.dims);
    EXPECT_TRUE(mexconv_test::bits_equal(expected.values, o.values));

    convolution.matrix(in_nx, in_ny, image).matrix(kern_nx, kern_ny, kern);
    convolution.text("Shape").text(c.shape).text("Mode").text("Convolution");
    // One call says "replicate" and the other "repeat", so the values agree only if both words
    // name the same treatment.
    convolution.text("Boundary").text("replicate");
    turned_kernel.matrix(in_nx, in_ny, image).matrix(kern_nx, kern_ny, turned);
    // No 'Mode' is given, so this call correlates, and the kernel turned by hand has to do what
    // 'convolution' does by itself.
    turned_kernel.text("Shape").text(c.shape).text("Boundary").text("repeat");
    const outcome conv = call(convolution), by_hand = call(turned_kernel);
    ASSERT_FALSE(conv.raised) << conv.message;
    EXPECT_TRUE(mexconv_test::bits_equal(by_hand.values, conv.values));
  }
}

// A number as 'Boundary' and the padded image of a call past the library's
// limits, worked out by hand on whole numbers (every sum exact).
struct padded_case {
  const char *name;
  // A plain function pointer, so the lambdas in the table must not capture anything.
  void (*build)(arguments &);
  std::vector<double> expected; // column-major
};
const padded_case padded_cases[] = {
    // 1 2 / 3 4 continued by 7, [1 1 1] along the rows: 7+1+2, 1+2+7; 7+3+4, 3+4+7.
    {"number_pads_the_image",
     [](arguments &a) {
       // Values are listed column by column: {1, 3, 2, 4} is the matrix 1 2 / 3 4, and the
       // expected {10, 14, 10, 14} reads 10 10 / 14 14.
       a.matrix(2, 2, {1, 3, 2, 4}).matrix(1, 3, {1, 1, 1}).text("Boundary").scalar(7);
       a.text("Shape").text("same");
     },
     {10, 14, 10, 14}},
    // One sample under reflect1 is that sample everywhere: 9 * 5.
    {"kernel_larger_than_the_image",
     [](arguments &a) {
       a.matrix(1, 1, {5}).matrix(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
       a.text("Boundary").text("reflect1").text("Shape").text("same");
     },
     {45}},
    // 1 2 under extend, folded again past its length: 1 0 | 1 2 | 3 2.
    {"extend_folded_again",
     [](arguments &a) {
       // The five taps centred on the first sample add 1 + 0 + 1 + 2 + 3 = 7, and centred on the
       // second 0 + 1 + 2 + 3 + 2 = 8. The outermost sample on either side lies further out than a
       // two-sample image reaches in one fold.
       a.matrix(1, 2, {1, 2}).matrix(1, 5, {1, 1, 1, 1, 1}).text("Boundary").text("extend");
       a.text("Shape").text("same");
     },
     {7, 8}},
    // An even kernel with 'same' under symmetric reads each sample and the
    // next (imfilter's centre), 1 2 3 | 3: 1 + 20, 2 + 30, 3 + 30.
    {"even_kernel_same_symmetric",
     [](arguments &a) {
       a.matrix(1, 3, {1, 2, 3}).matrix(1, 2, {1, 10}).text("Boundary").text("symmetric");
       a.text("Shape").text("same");
     },
     {21, 32, 33}},
};

class ConvReducePadded : public ::testing::TestWithParam<padded_case> {};
INSTANTIATE_TEST_SUITE_P(Calls, ConvReducePadded, ::testing::ValuesIn(padded_cases),
                         [](const ::testing::TestParamInfo<padded_case> &info) {
                           return std::string(info.param.name);
                         });

// The expected numbers are written by hand, so unlike the grid tests this one does not lean on the
// library being right.
TEST_P(ConvReducePadded, GivesThePaddedImagesFilter) {
  arguments args;
  GetParam().build(args);
  const outcome o = call(args);
  ASSERT_FALSE(o.raised) << o.message;
  EXPECT_TRUE(mexconv_test::bits_equal(GetParam().expected, o.values));
}

// Callers can catch an error by its identifier, so these strings are checked apart from the
// messages, which serve here as extra output on failure.
TEST(ConvReduceGateway, ErrorsCarryTheirIdentifiers) {
  struct identified {
    void (*build)(arguments &);
    const char *identifier;
  } cases[] = {
      {[](arguments &a) { a.matrix(5, 6).matrix(3, 3).text("Step").scalar(0); },
       "mexconv:convReduce:badStep"},
      {[](arguments &a) { a.matrix(5, 6).array(MEXHOST_SINGLE, 3, 3, true); },
       "mexconv:convReduce:complexKernel"},
      {[](arguments &a) {
         // 'Shape' already fixes where the grid ends, so giving 'Stop' as well is a contradiction
         // and is refused.
         a.matrix(5, 6).matrix(3, 3).text("Shape").text("same").text("Stop").scalar(3);
       },
       "mexconv:convReduce:badShape"},
      {[](arguments &a) {
         // Four taps shift the 'same' grid to rows 2..6, one past the five rows of the image, and
         // qreflect2 allows no position outside.
         a.matrix(5, 6).matrix(4, 3).text("Shape").text("same");
         a.text("Boundary").text("qreflect2");
       },
       "mexconv:convReduce:gridOutside"},
  };
  for (const identified &c : cases) {
    arguments args;
    c.build(args);
    const outcome o = call(args);
    // Not fatal, so the remaining cases still run when one of them fails.
    EXPECT_TRUE(o.raised);
    EXPECT_EQ(o.identifier, c.identifier) << o.message;
  }
}

// A valid start for the cases that spoil one option. The expected texts quote its size, such as
// 1..6 for the columns and 240 bytes for the result, so changing it means changing them too.
void image_and_kernel(arguments &a) { a.matrix(5, 6).matrix(3, 3); }

// Inputs that no check may read as doubles: arrays of other classes and
// sparse matrices hold fewer bytes than rows x cols doubles, which the
// memory checkers see if they are read.
const rejected_case rejected[] = {
    {"no kernel", [](arguments &a) { a.matrix(5, 6); },
     "needs IMAGE and KERNEL (convReduce() prints the usage)"},
    {"char image", [](arguments &a) { a.array(MEXHOST_CHAR, 40, 40).matrix(3, 3); },
     "IMAGE must be numeric or logical (got char)"},
    {"sparse image", [](arguments &a) { a.sparse(40, 40, 2).matrix(3, 3); },
     "IMAGE must be a full matrix, not sparse"},
    {"complex kernel", [](arguments &a) { a.matrix(5, 6).array(MEXHOST_DOUBLE, 3, 3, true); },
     "KERNEL must be real, not complex (filter with its real and imaginary parts in two calls and "
     "combine the results)"},
    {"cell kernel of nine", [](arguments &a) { a.matrix(5, 6).array(MEXHOST_CELL, 3, 3); },
     "a KERNEL given as a cell must hold two vectors, {u, v} (got 9 elements)"},
    {"cell kernel with an unset element",
     [](arguments &a) { a.matrix(5, 6).array(MEXHOST_CELL, 1, 2); }, "KERNEL{1} is not set"},
    {"cell kernel of a matrix",
     [](arguments &a) {
       // This list holds the elements of the cell, not the arguments of a call. The first element
       // is valid, which shows that the check reaches the second and names it as KERNEL{2}.
       arguments pair;
       pair.matrix(1, 3).matrix(2, 2);
       a.matrix(5, 6).cell(pair);
     },
     "KERNEL{2} must be a vector (got 2x2)"},
    {"cell kernel of an empty vector",
     [](arguments &a) {
       arguments pair;
       pair.matrix(0, 1).matrix(1, 2);
       a.matrix(5, 6).cell(pair);
     },
     "KERNEL{1} must not be empty"},
    {"cell kernel of a complex vector",
     [](arguments &a) {
       arguments pair;
       pair.matrix(3, 1).array(MEXHOST_SINGLE, 1, 2, true);
       a.matrix(5, 6).cell(pair);
     },
     "KERNEL{2} must be real, not complex (filter with its real and imaginary parts in two calls "
     "and combine the results)"},
    {"cell kernel of text",
     [](arguments &a) {
       arguments pair;
       pair.text("ab").matrix(1, 2);
       a.matrix(5, 6).cell(pair);
     },
     "KERNEL{1} must be numeric or logical (got char)"},
    {"cell kernel longer than the image",
     [](arguments &a) {
       // The vectors' lengths are reported as a kernel size: 1 tap down the rows and 7 along the
       // columns, and 7 exceeds the image's 6 columns.
       arguments pair;
       pair.matrix(1, 1).matrix(1, 7);
       a.matrix(5, 6).cell(pair).text("Boundary").text("dont-compute");
     },
     "KERNEL (1x7) must not be larger than IMAGE (5x6) with 'Boundary' 'dont-compute'; zero, "
     "repeat, reflect1, reflect2, extend, circular and a number allow it"},
    {"3-d kernel",
     [](arguments &a) {
       const mwSize dims[3] = {3, 3, 2};
       a.matrix(5, 6).nd_array(MEXHOST_DOUBLE, 3, dims);
     },
     "KERNEL must be a matrix, not an array of 3 dimensions"},
    {"int8 step of zeros",
     [](arguments &a) {
       // The array is made without values and read as zeros, hence "got 0". Its two int8 elements
       // take 2 bytes, where two doubles would take 16.
       image_and_kernel(a);
       a.text("Step").array(MEXHOST_INT8, 1, 2);
     },
     "'Step' must be at least 1 (got 0)"},
    {"sparse start",
     [](arguments &a) {
       image_and_kernel(a);
       a.text("Start").sparse(1, 2, 0);
     },
     "'Start' must be real numeric (got sparse double)"},
    {"cell as option name",
     [](arguments &a) {
       // Options start at the third argument. The scalar after the cell completes the pair, so the
       // complaint is about the name and not about a missing value.
       image_and_kernel(a);
       a.array(MEXHOST_CELL, 1, 1).scalar(1);
     },
     "argument 3 (an option name) must be a character row vector"},
    {"numeric boundary of two elements",
     [](arguments &a) {
       image_and_kernel(a);
       a.text("Boundary").matrix(1, 2);
     },
     "a number as 'Boundary' must be a real scalar (the padding value)"},
    {"kernel larger than the image, ereflect",
     [](arguments &a) { a.matrix(5, 6).matrix(3, 7).text("Boundary").text("ereflect"); },
     "KERNEL (3x7) must not be larger than IMAGE (5x6) with 'Boundary' 'ereflect'; zero, repeat, "
     "reflect1, reflect2, extend, circular and a number allow it"},
    {"empty image, circular, full",
     [](arguments &a) {
       // 'full' still has points on an empty image, 0 + 3 - 1 = 2 rows by 6 + 3 - 1 = 8 columns,
       // but there is no sample for circular to wrap around to.
       a.matrix(0, 6).matrix(3, 3).text("Boundary").text("circular").text("Shape").text("full");
     },
     "IMAGE is 0x6, empty, but the grid has 2x8 points to compute"},
    {"start before the image, qreflect2",
     [](arguments &a) {
       // The row start is fine and the column start is not, so the message must speak of the
       // columns. Their end, 6, comes from the default 'Stop'.
       image_and_kernel(a);
       a.text("Boundary").text("qreflect2").text("Start").pair(1, -1);
     },
     "with 'Boundary' 'qreflect2' the grid's columns must lie in 1..6, inside IMAGE (they run "
     "from -1 to 6); only dont-compute, zero, repeat, reflect1, reflect2, extend, circular and a "
     "number allow positions outside"},
    {"one-tap axis past the end, dont-compute",
     [](arguments &a) {
       // With one tap along the columns a position reads just its own column, so column 7 of a
       // six-column image has nothing to read.
       a.matrix(5, 6).matrix(3, 1).text("Boundary").text("dont-compute").text("Stop").pair(5, 7);
     },
     "with a one-column KERNEL the grid's columns must be at most 6, the columns of IMAGE (the "
     "last is 7)"},
    {"option of convExpand",
     [](arguments &a) {
       // The name is refused whatever its value, and the message lists the options that are valid
       // here.
       image_and_kernel(a);
       a.text("Into").matrix(5, 6);
     },
     "unknown option 'Into'; valid options are Boundary, Step, Start, Stop, Shape, Mode, Class"},
};

class ConvReduceRejects : public ::testing::TestWithParam<rejected_case> {};

INSTANTIATE_TEST_SUITE_P(Inputs, ConvReduceRejects, ::testing::ValuesIn(rejected),
                         rejected_case_name);

// The checks themselves live in expect_rejected, so a new bad input needs just a new entry in the
// table.
TEST_P(ConvReduceRejects, WithItsMessageBeforeCreatingAnything) { expect_rejected(GetParam()); }

// Covers two ways to run out of memory: a small result whose creation is made to fail, and one
// that is truly too large.
TEST(ConvReduceGateway, RaisesAnErrorWhenTheResultCannotBeCreated) {
  arguments args;
  image_and_kernel(args);
  // The environment belongs to the whole process, so the variable is removed straight after the
  // call. If it stayed set, the second half of this test and later tests would fail to create
  // their results as well.
  setenv(MEXHOST_CREATE_FAILS_VARIABLE, "1", 1);
  const outcome refused = call(args);
  unsetenv(MEXHOST_CREATE_FAILS_VARIABLE);
  EXPECT_TRUE(refused.raised);
  // 5 * 6 doubles of 8 bytes are 240 bytes.
  EXPECT_EQ(refused.message, "out of memory for the 5x6 result (240 bytes)");
  EXPECT_EQ(refused.identifier, "mexconv:convReduce:outOfMemory");

  // Far more grid points than the host gives memory for.
  arguments huge;
  huge.matrix(5, 6).matrix(3, 3).text("Boundary").text("zero");
  // The single number is the start of both axes. Rows -16383..16385 are 32769 and columns
  // -16383..16384 are 32768, so the result needs 32769 * 32768 * 8 = 8,590,196,736 bytes. That is
  // more than 32 bits hold, so the message also checks the width of the arithmetic. Boundary
  // "zero" is needed because it lets the grid leave the image.
  huge.text("Start").scalar(-16383).text("Stop").pair(16385, 16384);
  const outcome too_large = call(huge);
  EXPECT_TRUE(too_large.raised);
  EXPECT_EQ(too_large.message, "out of memory for the 32769x32768 result (8590196736 bytes)");
}

// A single image as large as the host's creation limit: its scratch of
// doubles (the converted image, the sums before rounding) needs no more
// elements than the image and the result, so the call is answered.
TEST(ConvReduceGateway, SingleImageAtTheCreationLimitIsAnswered) {
  // 4096 * 16 = 65,536 elements, and the one-tap kernel leaves the result with as many as the
  // image.
  constexpr mwSize rows = 4096, cols = 16;
  arguments args;
  args.typed(MEXHOST_SINGLE, {rows, cols}, std::vector<double>(rows * cols, 0.5)).scalar(-1);
  // A named object, so that it lives until the end of the test; an unnamed temporary would be gone
  // before the call.
  const conv_gateway_test::creation_limit limit(rows * cols);
  const outcome o = call(args);
  ASSERT_FALSE(o.raised) << o.message;
  EXPECT_EQ(o.class_id, mxSINGLE_CLASS);
  // 0.5 and -0.5 are exact in single and in double, so plain equality is enough.
  EXPECT_EQ(o.values, std::vector<double>(rows * cols, -0.5));
}

TEST(ConvReduceGateway, WithoutArgumentsPrintsItsUsage) {
  arguments none;
  outcome o;
  // The captured text is what the helper returns, so the outcome is handed out through the
  // reference capture.
  const std::string printed = mexconv_test::captured_stdout([&] { o = call(none, 0); });
  EXPECT_FALSE(o.raised);
  // Searching backwards from position 0 can match at the very start alone, so a result of 0 means
  // that the output begins with this line.
  EXPECT_EQ(printed.rfind("convReduce  Correlate an image with a kernel and keep the samples of "
                          "a grid\n",
                          0),
            0u);
  EXPECT_NE(printed.find("'Boundary'"), std::string::npos);
}

// The arguments are valid, so the request for two outputs is the one thing that can raise the
// error.
TEST(ConvReduceGateway, ReturnsOneOutputOnly) {
  arguments args;
  image_and_kernel(args);
  const outcome o = call(args, 2);
  EXPECT_TRUE(o.raised);
  EXPECT_EQ(o.message, "returns one output, not 2");
}

} // namespace

namespace {

// Nothing is compared here: the test hands over to make_random_calls, and a crash during the calls
// would end the whole test program.
TEST(ConvReduceGateway, SurvivesRandomCallsOfEveryKind) {
  conv_gateway_test::make_random_calls(4000, 11);
}

} // namespace
