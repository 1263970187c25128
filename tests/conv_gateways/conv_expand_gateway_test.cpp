// The convExpand gateway through the platform stand-in: the options reach
// the library as the grid and output they describe, 'Into' is added into
// (and left as it was by the caller), and sizes that do not agree end in an
// error before anything is created.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convolve.h"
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

// Rows and columns differ in both the output and the kernel, so an exchange of the two axes would
// show in the results.
constexpr int out_nx = 8, out_ny = 7; // the output is 8 rows x 7 columns
constexpr int kern_nx = 3, kern_ny = 4;

// Each entry is the treatment, then Start, Step and Stop as 1-based [row col] with Stop included.
// The zero, repeat and circular entries reach outside the 8 x 7 output; the others stay inside it.
// The circular one runs from row -8 to 17, so it wraps on both sides.
const grid_case grids[] = {
    {"dont-compute", {1, 1}, {2, 2}, {8, 7}}, {"zero", {0, -1}, {3, 2}, {10, 9}},
    {"repeat", {-1, 1}, {2, 3}, {9, 7}},      {"reflect1", {2, 1}, {2, 2}, {8, 7}},
    {"reflect2", {1, 2}, {3, 1}, {8, 6}},     {"qreflect2", {1, 1}, {1, 1}, {8, 7}},
    {"extend", {1, 3}, {2, 1}, {7, 7}},       {"ereflect", {1, 1}, {2, 3}, {8, 7}},
    {"circular", {-8, -2}, {3, 2}, {17, 15}},
};

// The expected result comes from calling the library directly. out is taken by value: it holds
// what the library adds into, and the caller's array stays as it was for the later comparison with
// 'Into'.
std::vector<double> library_expand(const grid_case &g, const std::vector<double> &small,
                                   const std::vector<double> &kern, std::vector<double> out) {
  std::vector<double> scratch(kern.size());
  // Start loses one to become 0-based, while Stop goes in unchanged, because a 1-based inclusive
  // end equals a 0-based exclusive one. For the zero entry, rows 0, 3, 6 and 9 up to Stop 10
  // become -1, 2, 5 and 8, all below 10.
  const int x0 = g.start[0] - 1, y0 = g.start[1] - 1;
  // The circular treatment has its own entry point, which takes neither a scratch buffer nor a
  // treatment name.
  const int status =
      std::string(g.boundary) == "circular"
          ? internal_wrap_expand(small.data(), kern.data(), kern_nx, kern_ny, x0, g.step[0],
                                 g.stop[0], y0, g.step[1], g.stop[1], out.data(), out_nx, out_ny)
          : internal_expand(small.data(), kern.data(), scratch.data(), kern_nx, kern_ny, x0,
                            g.step[0], g.stop[0], y0, g.step[1], g.stop[1], out.data(), out_nx,
                            out_ny, g.boundary);
  // ASSERT_EQ cannot be used in a function that returns a value, so a failing status is recorded
  // and the comparison still runs.
  EXPECT_EQ(status, 0);
  return out;
}

class ConvExpandGrid : public ::testing::TestWithParam<grid_case> {};

INSTANTIATE_TEST_SUITE_P(Treatments, ConvExpandGrid, ::testing::ValuesIn(grids), grid_case_name);

TEST_P(ConvExpandGrid, AddsTheLibrarysResultIntoTheGivenArray) {
  const grid_case &g = GetParam();
  // SMALL needs exactly one sample per grid point, otherwise the gateway refuses the call, so its
  // size is derived from the grid.
  const int nx = positions(g.start[0], g.step[0], g.stop[0]);
  const int ny = positions(g.start[1], g.step[1], g.stop[1]);
  const std::vector<double> small = samples(nx * ny, 5), kern = samples(kern_nx * kern_ny, 6);
  const std::vector<double> into = samples(out_nx * out_ny, 7);
  arguments args;
  args.matrix(nx, ny, small).matrix(kern_nx, kern_ny, kern);
  // The name is in lower case here and capitalised in other tests, so matching without regard to
  // case is covered too.
  args.text("boundary").text(g.boundary);
  args.text("Start").pair(g.start[0], g.start[1]);
  args.text("Step").pair(g.step[0], g.step[1]);
  args.text("Stop").pair(g.stop[0], g.stop[1]);
  // 'Into' has to stay the last argument: the check at the end finds it at index count() - 1.
  args.text("Into").matrix(out_nx, out_ny, into);
  const outcome o = call(args);
  ASSERT_FALSE(o.raised) << o.message;
  EXPECT_EQ(o.rows, (mwSize)out_nx);
  EXPECT_EQ(o.cols, (mwSize)out_ny);
  // The library call starts from the same contents as 'Into', so a gateway that overwrote instead
  // of adding would differ here.
  EXPECT_TRUE(mexconv_test::bits_equal(library_expand(g, small, kern, into), o.values));
  // The caller's 'Into' is not written.
  const double *given = mxGetPr(args.data()[args.count() - 1]);
  EXPECT_TRUE(mexconv_test::bits_equal(into, std::vector<double>(given, given + into.size())));
}

std::vector<double> library_sep_expand(const grid_case &g, const std::vector<double> &small,
                                       const std::vector<double> &u, const std::vector<double> &v,
                                       std::vector<double> out) {
  const int x0 = g.start[0] - 1, y0 = g.start[1] - 1;
  const bool circular = std::string(g.boundary) == "circular";
  std::vector<double> work(static_cast<std::size_t>(
      circular ? internal_sep_wrap_work_size(out_nx, out_ny, kern_nx, kern_ny, x0, g.step[0],
                                             g.stop[0], y0, g.step[1], g.stop[1])
               : internal_sep_work_size(out_nx, out_ny, kern_nx, kern_ny, x0, g.step[0],
                                        g.stop[0], y0, g.step[1], g.stop[1])));
  const int status =
      circular ? internal_sep_wrap_expand(small.data(), u.data(), kern_nx, v.data(), kern_ny, x0,
                                          g.step[0], g.stop[0], y0, g.step[1], g.stop[1],
                                          out.data(), out_nx, out_ny, work.data())
               : internal_sep_expand(small.data(), u.data(), kern_nx, v.data(), kern_ny, x0,
                                     g.step[0], g.stop[0], y0, g.step[1], g.stop[1], out.data(),
                                     out_nx, out_ny, g.boundary, work.data());
  EXPECT_EQ(status, 0);
  return out;
}

// A cell {u, v} is the library's two passes, u along x (down the columns)
// and v along y, added into 'Into'.
TEST_P(ConvExpandGrid, KernelCellAddsTheLibrarysTwoPasses) {
  const grid_case &g = GetParam();
  const int nx = positions(g.start[0], g.step[0], g.stop[0]);
  const int ny = positions(g.start[1], g.step[1], g.stop[1]);
  const std::vector<double> small = samples(nx * ny, 5);
  const std::vector<double> u = samples(kern_nx, 6), v = samples(kern_ny, 7);
  const std::vector<double> into = samples(out_nx * out_ny, 8);
  arguments args;
  args.matrix(nx, ny, small).vectors(u, v);
  args.text("Boundary").text(g.boundary);
  args.text("Start").pair(g.start[0], g.start[1]);
  args.text("Step").pair(g.step[0], g.step[1]);
  args.text("Stop").pair(g.stop[0], g.stop[1]);
  args.text("Into").matrix(out_nx, out_ny, into);
  const outcome o = call(args);
  ASSERT_FALSE(o.raised) << o.message;
  EXPECT_EQ(o.rows, (mwSize)out_nx);
  EXPECT_EQ(o.cols, (mwSize)out_ny);
  EXPECT_TRUE(mexconv_test::bits_equal(library_sep_expand(g, small, u, v, into), o.values));
}

// {u, v} of any class, a row and a column, on whole numbers: the
// outer-product matrix to the bit, whatever the order of the sums.
TEST(ConvExpandGateway, KernelCellIsTheOuterProductOfItsVectors) {
  const std::vector<double> small = conv_gateway_test::values_for(MEXHOST_INT16, 4 * 3, 9);
  const std::vector<double> u = {2, 1, 3}, v = {1, 0, 2, -2};
  std::vector<double> outer(u.size() * v.size());
  for (std::size_t y = 0; y < v.size(); ++y)
    for (std::size_t x = 0; x < u.size(); ++x) outer[y * u.size() + x] = u[x] * v[y];
  arguments pair, matrix, vectors;
  vectors.typed(MEXHOST_UINT8, {1, u.size()}, u).matrix(v.size(), 1, v);
  pair.matrix(4, 3, small).cell(vectors);
  matrix.matrix(4, 3, small).matrix(kern_nx, kern_ny, outer);
  for (arguments *a : {&pair, &matrix})
    a->text("Boundary").text("zero").text("Shape").text("full").text("Step").pair(2, 3);
  const outcome o = call(pair), expected = call(matrix);
  ASSERT_FALSE(o.raised) << o.message;
  ASSERT_FALSE(expected.raised) << expected.message;
  EXPECT_EQ(o.dims, expected.dims);
  EXPECT_TRUE(mexconv_test::bits_equal(expected.values, o.values));
}

// Without 'Into' the result is the library's on zeros: written whole where
// the windows cover the output, zeros where they leave gaps (Step 5 with a
// 3 x 4 KERNEL, in the second test).
TEST_P(ConvExpandGrid, WithoutIntoIsTheLibrarysResultOnZeros) {
  const grid_case &g = GetParam();
  const int nx = positions(g.start[0], g.step[0], g.stop[0]);
  const int ny = positions(g.start[1], g.step[1], g.stop[1]);
  const std::vector<double> small = samples(nx * ny, 10), kern = samples(kern_nx * kern_ny, 11);
  arguments args;
  args.matrix(nx, ny, small).matrix(kern_nx, kern_ny, kern);
  args.text("Boundary").text(g.boundary);
  args.text("Start").pair(g.start[0], g.start[1]);
  args.text("Step").pair(g.step[0], g.step[1]);
  args.text("Stop").pair(g.stop[0], g.stop[1]);
  args.text("OutputSize").pair(out_nx, out_ny);
  const outcome o = call(args);
  ASSERT_FALSE(o.raised) << o.message;
  const std::vector<double> zeros(out_nx * out_ny, 0.0);
  EXPECT_TRUE(mexconv_test::bits_equal(library_expand(g, small, kern, zeros), o.values));

  // The same with a kernel cell {u, v}: the library's two passes.
  const std::vector<double> u = samples(kern_nx, 14), v = samples(kern_ny, 15);
  arguments cell;
  cell.matrix(nx, ny, small).vectors(u, v);
  cell.text("Boundary").text(g.boundary);
  cell.text("Start").pair(g.start[0], g.start[1]);
  cell.text("Step").pair(g.step[0], g.step[1]);
  cell.text("Stop").pair(g.stop[0], g.stop[1]);
  cell.text("OutputSize").pair(out_nx, out_ny);
  const outcome c = call(cell);
  ASSERT_FALSE(c.raised) << c.message;
  EXPECT_TRUE(mexconv_test::bits_equal(library_sep_expand(g, small, u, v, zeros), c.values));
}

TEST(ConvExpandGateway, WithoutIntoLeavesZerosBetweenWindows) {
  const grid_case g = {"reflect1", {2, 2}, {5, 5}, {8, 7}};
  const std::vector<double> small = samples(2 * 2, 12), kern = samples(kern_nx * kern_ny, 13);
  arguments args;
  args.matrix(2, 2, small).matrix(kern_nx, kern_ny, kern).text("Step").scalar(5);
  args.text("Start").pair(2, 2).text("OutputSize").pair(out_nx, out_ny);
  const outcome o = call(args);
  ASSERT_FALSE(o.raised) << o.message;
  const std::vector<double> expected =
      library_expand(g, small, kern, std::vector<double>(out_nx * out_ny, 0.0));
  EXPECT_EQ(expected[4], 0.0); // row 5 lies between the windows
  EXPECT_TRUE(mexconv_test::bits_equal(expected, o.values));
}

// Without 'Into' or 'OutputSize' the result is Step times SMALL: 3 * 3 = 9 rows and 4 * 2 = 8
// columns.
TEST(ConvExpandGateway, OutputIsStepTimesSmallUnlessGiven) {
  const std::vector<double> small = samples(3 * 2, 8), kern = samples(kern_nx * kern_ny, 9);
  arguments args;
  args.matrix(3, 2, small).matrix(kern_nx, kern_ny, kern).text("Step").pair(3, 4);
  const outcome o = call(args);
  ASSERT_FALSE(o.raised) << o.message;
  EXPECT_EQ(o.rows, 9u);
  EXPECT_EQ(o.cols, 8u);
  // The vector starts at zero, which is what the gateway must add into when no 'Into' is given.
  std::vector<double> expected(9 * 8), scratch(kern.size());
  // The grid has 0-based rows 0, 3 and 6 below the end 9, and columns 0 and 4 below 8, which are
  // the 3 x 2 points of SMALL.
  ASSERT_EQ(internal_expand(small.data(), kern.data(), scratch.data(), kern_nx, kern_ny, 0, 3, 9,
                            0, 4, 8, expected.data(), 9, 8, "reflect1"),
            0);
  EXPECT_TRUE(mexconv_test::bits_equal(expected, o.values));
}

// SMALL of every class, complex ones and pages, with and without 'Into' of
// the result's class (real or complex): each page and part is the double
// call adding that part of SMALL into that part of 'Into', rounded to single
// for a single SMALL.
struct expand_array_case {
  conv_gateway_test::array_case small;
  int into; // 0: none, 1: real, 2: complex
};

const expand_array_case small_cases[] = {
    {{"single_into_single", MEXHOST_SINGLE, {3, 2}, false}, 1},
    {{"int16_pages_into_pages", MEXHOST_INT16, {3, 2, 3}, false}, 1},
    {{"complex_double_real_into", MEXHOST_DOUBLE, {3, 2}, true}, 1},
    {{"real_pages_complex_into", MEXHOST_DOUBLE, {3, 2, 2}, false}, 2},
    {{"complex_single_pages", MEXHOST_SINGLE, {3, 2, 2, 2}, true}, 0},
    {{"logical", MEXHOST_LOGICAL, {3, 2}, false}, 0},
    {{"int8", MEXHOST_INT8, {3, 2}, false}, 0},
    {{"uint8_pages_into_pages", MEXHOST_UINT8, {3, 2, 2}, false}, 1},
    {{"uint16", MEXHOST_UINT16, {3, 2}, false}, 0},
    {{"int32", MEXHOST_INT32, {3, 2}, false}, 0},
    {{"uint32", MEXHOST_UINT32, {3, 2}, false}, 0},
    {{"uint64", MEXHOST_UINT64, {3, 2}, false}, 0},
};

class ConvExpandArrays : public ::testing::TestWithParam<expand_array_case> {};

// The name sits inside the nested small member, so this suite needs a name function of its own.
INSTANTIATE_TEST_SUITE_P(Classes, ConvExpandArrays, ::testing::ValuesIn(small_cases),
                         [](const auto &info) { return std::string(info.param.small.name); });

// Step 3 on an output of 8 x 6: SMALL is 3 x 2.
constexpr int paged_nx = 8, paged_ny = 6;
// Step 3 puts points on rows 1, 4 and 7 and columns 1 and 4, matching the 3 x 2 SMALL.
// 'OutputSize' has to be given because the default would be 9 x 6. The typed call and the plain
// calls both take their options from here, so they cannot drift apart.
void add_grid(arguments &args) {
  args.text("Boundary").text("reflect1").text("Step").scalar(3);
  args.text("OutputSize").pair(paged_nx, paged_ny);
}

TEST_P(ConvExpandArrays, EachPageAndPartIsTheDoubleCallInTheResultsClass) {
  const conv_gateway_test::array_case &a = GetParam().small;
  const int into = GetParam().into;
  const bool single = a.c == MEXHOST_SINGLE;
  // A single SMALL gives a single result and every other class a double one; 'Into' is built in
  // that same class.
  const mexhost_class out_class = single ? MEXHOST_SINGLE : MEXHOST_DOUBLE;
  const std::size_t small_size = 3 * 2, out_size = paged_nx * paged_ny;
  std::size_t pages = 1;
  // Dimensions from the third on count pages, so {3, 2, 2, 2} has 4 and a plain matrix has 1.
  for (std::size_t i = 2; i < a.dims.size(); ++i) pages *= a.dims[i];
  std::vector<mwSize> out_dims = a.dims;
  // Only the first two dimensions change: {3, 2, 3} becomes {8, 6, 3}.
  out_dims[0] = paged_nx;
  out_dims[1] = paged_ny;
  const std::vector<double> re = conv_gateway_test::values_for(a.c, small_size * pages, 1);
  const std::vector<double> im =
      a.is_complex ? conv_gateway_test::values_for(a.c, small_size * pages, 2)
                   : std::vector<double>{};
  const std::vector<double> into_re = conv_gateway_test::values_for(out_class, out_size * pages, 3);
  const std::vector<double> into_im =
      into == 2 ? conv_gateway_test::values_for(out_class, out_size * pages, 4)
                : std::vector<double>{};
  const std::vector<double> kern = samples(kern_nx * kern_ny, 5);
  arguments args;
  args.typed(a.c, a.dims, re, im).matrix(kern_nx, kern_ny, kern);
  add_grid(args);
  if (into != 0) args.text("Into").typed(out_class, out_dims, into_re, into_im);
  const outcome o = call(args);
  ASSERT_FALSE(o.raised) << o.message;
  EXPECT_EQ(o.class_id, single ? mxSINGLE_CLASS : mxDOUBLE_CLASS);
  EXPECT_EQ(o.dims, out_dims);
  // The result has an imaginary part as soon as either SMALL or 'Into' has one.
  EXPECT_EQ(o.imag_values.empty(), !a.is_complex && into != 2);
  for (std::size_t page = 0; page < pages; ++page) {
    for (int part = 0; part < 2; ++part) {
      const std::vector<double> &small = part == 0 ? re : im;
      const std::vector<double> &start = part == 0 ? into_re : into_im;
      // When neither input has this part, the result has none either and there is nothing to
      // compare.
      if (small.empty() && start.empty()) continue;
      // Zeros take the place of a part that one side lacks. For a real SMALL with a complex
      // 'Into', the imaginary result is that of a zero SMALL added into the imaginary part of
      // 'Into'.
      std::vector<double> small_page(small_size, 0.0), into_page(out_size, 0.0);
      if (!small.empty()) small_page = conv_gateway_test::page_of(small, page, small_size);
      // A logical element counts as 0 or 1, so the double call has to get those values and not the
      // raw ones.
      if (a.c == MEXHOST_LOGICAL)
        for (double &x : small_page) x = x != 0.0;
      // into_re is filled even in cases without 'Into', so testing start alone would add values
      // the gateway never got.
      if (into != 0 && !start.empty())
        into_page = conv_gateway_test::page_of(start, page, out_size);
      arguments plain;
      plain.matrix(3, 2, small_page).matrix(kern_nx, kern_ny, kern);
      add_grid(plain);
      plain.text("Into").matrix(paged_nx, paged_ny, into_page);
      const outcome expected = call(plain);
      ASSERT_FALSE(expected.raised) << expected.message;
      const std::vector<double> &got = part == 0 ? o.values : o.imag_values;
      // For single the expected value is the finished double sum rounded once at the end, so
      // accumulating in single could give other bits.
      EXPECT_TRUE(mexconv_test::bits_equal(
          single ? conv_gateway_test::rounded_to_single(expected.values) : expected.values,
          conv_gateway_test::page_of(got, page, out_size)))
          << "page " << page << (part == 0 ? ", real part" : ", imaginary part");
    }
  }
}

// 'Shape' as the grid and output it stands for: conv2 of SMALL (3 x 2)
// upsampled by Step [2 4], with a 3 x 4 KERNEL.
TEST(ConvExpandGateway, ShapeIsItsGridAndOutputSize) {
  // Upsampling 3 x 2 by [2 4] gives 6 x 8, the 'same' size. With the 3 x 4 kernel, 'valid' is 6 -
  // 3 + 1 = 4 by 8 - 4 + 1 = 5, and 'full' is 6 + 3 - 1 = 8 by 8 + 4 - 1 = 11. start is where the
  // first sample of SMALL lands in that output.
  struct shape_case {
    const char *shape;
    int start[2], output[2];
  } cases[] = {{"same", {1, 1}, {6, 8}}, {"valid", {0, 0}, {4, 5}}, {"full", {2, 3}, {8, 11}}};
  const std::vector<double> small = samples(3 * 2, 8), kern = samples(kern_nx * kern_ny, 9);
  for (const shape_case &c : cases) {
    SCOPED_TRACE(c.shape);
    arguments shaped, gridded;
    shaped.matrix(3, 2, small).matrix(kern_nx, kern_ny, kern).text("Step").pair(2, 4);
    // The number 0 is used here and the name 'zero' in the other call, so the test also requires
    // both spellings to mean the same.
    shaped.text("Shape").text(c.shape).text("Boundary").scalar(0);
    gridded.matrix(3, 2, small).matrix(kern_nx, kern_ny, kern).text("Step").pair(2, 4);
    gridded.text("Boundary").text("zero").text("Start").pair(c.start[0], c.start[1]);
    // Adding 4 on both axes spans three rows at step 2 and two columns at step 4, the 3 x 2 points
    // of SMALL.
    gridded.text("Stop").pair(c.start[0] + 4, c.start[1] + 4);
    // The default output of 6 x 8 would be right for 'same' alone, so the size is given for all
    // three shapes.
    gridded.text("OutputSize").pair(c.output[0], c.output[1]);
    const outcome o = call(shaped), expected = call(gridded);
    ASSERT_FALSE(o.raised) << o.message;
    ASSERT_FALSE(expected.raised) << expected.message;
    EXPECT_EQ(o.dims, expected.dims);
    EXPECT_TRUE(mexconv_test::bits_equal(expected.values, o.values));
  }
}

const rejected_case rejected[] = {
    {"small larger than the grid",
     [](arguments &a) {
       // Step 2 on a 6 x 6 output visits positions 1, 3 and 5 on both axes, so the fourth row of
       // SMALL has no grid point.
       a.matrix(4, 3).matrix(3, 3).text("OutputSize").pair(6, 6).text("Step").scalar(2);
     },
     "SMALL is 4x3 but the grid (Start, Step, Stop) has 3x3 points"},
    {"into of another size",
     [](arguments &a) { a.matrix(3, 3).matrix(3, 3).text("Into").matrix(3, 4); },
     "SMALL is 3x3 but the grid (Start, Step, Stop) has 3x4 points"},
    {"into and output size disagree",
     [](arguments &a) {
       // SMALL and 'Into' agree with each other here, which leaves 'OutputSize' as the one value
       // in conflict.
       a.matrix(3, 3).matrix(3, 3).text("Into").matrix(3, 3).text("OutputSize").pair(3, 4);
     },
     "'Into' is 3x3 but the result is 3x4"},
    {"sparse into",
     [](arguments &a) { a.matrix(3, 3).matrix(3, 3).text("Into").sparse(3, 3, 1); },
     "'Into' must be a full matrix, not sparse"},
    {"char small", [](arguments &a) { a.array(MEXHOST_CHAR, 30, 30).matrix(3, 3); },
     "SMALL must be numeric or logical (got char)"},
    {"kernel larger than the output",
     [](arguments &a) { a.matrix(2, 2).matrix(3, 3); },
     "KERNEL (3x3) must not be larger than the output (2x2) with 'Boundary' 'reflect1'; zero, "
     "circular and a number allow it"},
    {"grid past the output",
     [](arguments &a) {
       a.matrix(3, 3).matrix(3, 3).text("OutputSize").pair(4, 4).text("Boundary").text("extend");
       a.text("Start").pair(2, 3).text("Stop").pair(4, 5);
     },
     "with 'Boundary' 'extend' the grid's columns must lie in 1..4, inside the output (they run "
     "from 3 to 5); only dont-compute, zero, repeat, circular and a number allow positions "
     "outside"},
};

class ConvExpandRejects : public ::testing::TestWithParam<rejected_case> {};

INSTANTIATE_TEST_SUITE_P(Inputs, ConvExpandRejects, ::testing::ValuesIn(rejected),
                         rejected_case_name);

TEST_P(ConvExpandRejects, WithItsMessageBeforeCreatingAnything) { expect_rejected(GetParam()); }

// A single result as large as the host's creation limit: the sums kept in
// double before rounding need no more elements than the result, so the
// call is answered.  (convExpand(single(x), -1, 'Step', [65536 1]) under a
// limit of 65536 elements once failed for want of one element of scratch.)
TEST(ConvExpandGateway, SingleResultAtTheCreationLimitIsAnswered) {
  constexpr mwSize rows = 65536;
  arguments args;
  args.typed(MEXHOST_SINGLE, {1, 1}, {0.25}).scalar(-1).text("Step").pair(rows, 1);
  const conv_gateway_test::creation_limit limit(rows);
  const outcome o = call(args);
  ASSERT_FALSE(o.raised) << o.message;
  EXPECT_EQ(o.class_id, mxSINGLE_CLASS);
  ASSERT_EQ(o.rows, rows);
  ASSERT_EQ(o.cols, 1u);
  std::vector<double> expected(rows, 0.0);
  expected[0] = -0.25; // the grid's only point is row 1
  EXPECT_EQ(o.values, expected);
}

// A number as 'Boundary' continues SMALL past its grid: 3 with [1 2 4]
// convolved, 2 on both sides: 2*3 + (1*2 + 4*2).  'Mode' 'correlation'
// turns the kernel: 2*3 + (4*2 + 1*2).  A kernel larger than the output
// under zero drops what lands past it: [1 2 4 8 16] centred on 3 keeps
// 4*3 alone.
TEST(ConvExpandGateway, PadValueModeAndKernelsLargerThanTheOutput) {
  struct expand_case {
    const char *name;
    void (*build)(arguments &);
    double expected;
  } cases[] = {
      {"number",
       [](arguments &a) {
         a.matrix(1, 1, {3}).matrix(1, 3, {1, 2, 4}).text("Boundary").scalar(2);
       },
       16},
      {"number, correlation",
       [](arguments &a) {
         a.matrix(1, 1, {3}).matrix(1, 3, {1, 2, 4}).text("Boundary").scalar(2);
         a.text("Mode").text("correlation");
       },
       16},
      {"kernel larger than the output",
       [](arguments &a) {
         a.matrix(1, 1, {3}).matrix(1, 5, {1, 2, 4, 8, 16}).text("Boundary").text("zero");
       },
       12},
  };
  for (const expand_case &c : cases) {
    SCOPED_TRACE(c.name);
    arguments args;
    c.build(args);
    const outcome o = call(args);
    ASSERT_FALSE(o.raised) << o.message;
    EXPECT_TRUE(mexconv_test::bits_equal(std::vector<double>{c.expected}, o.values));
  }
}

TEST(ConvExpandGateway, WithoutArgumentsPrintsItsUsage) {
  arguments none;
  outcome o;
  const std::string printed = mexconv_test::captured_stdout([&] { o = call(none, 0); });
  EXPECT_FALSE(o.raised);
  // rfind with position 0 can match at the start only, so this checks the first line and leaves
  // the rest of the usage free to change.
  EXPECT_EQ(printed.rfind("convExpand  Place the samples of an array on a grid and add a kernel "
                          "around each\n",
                          0),
            0u);
}

} // namespace

namespace {

TEST(ConvExpandGateway, SurvivesRandomCallsOfEveryKind) {
  // The body states no expectation of its own; a crash in one of the calls ends the test program.
  conv_gateway_test::make_random_calls(4000, 12);
}

} // namespace
