// The library against a second model written from the text alone
// (second_model.h), bit for bit, on randomised cases: every handler over all
// codes and directions, reduce and expand for every treatment over random
// images, kernels, steps and grids, and the circular operations.
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convolve.h"
#include "second_model.h"
#include "test_support.h"
#include "treatment_names.h"

namespace {

using mexconv_test::bits_equal;
using second_model::Grid;
using second_model::Kernel;
using second_model::Taps;

// The treatments with edge handlers, from the library's registry.
const std::vector<std::string> kTreatments = [] {
  const std::vector<const char *> names = mexconv_test::handler_names();
  return std::vector<std::string>(names.begin(), names.end());
}();

// Those and predict, which no name selects.
const std::vector<std::string> kHandlers = [] {
  std::vector<std::string> names = kTreatments;
  names.push_back("predict");
  return names;
}();

// Treatments whose adjusted kernel is defined for every code, so grids may
// reach past the image.
bool defined_for_every_code(const std::string &name) {
  return name == "dont-compute" || name == "zero" || name == "repeat";
}

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  int between(int lo, int hi) {  // inclusive
    return lo + static_cast<int>(engine_() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool chance(int percent) { return between(1, 100) <= percent; }
  // Values of mixed magnitude and sign, so that any change in the order of a
  // sum shows in the last bits; now and then an exact -0.0.
  double sample() {
    if (chance(3)) return -0.0;
    double unit = static_cast<double>(engine_() >> 11) * 0x1p-53;
    return (2 * unit - 1) * static_cast<double>(1 << between(0, 6));
  }
  std::vector<double> samples(std::size_t count) {
    std::vector<double> v(count);
    for (double &x : v) x = sample();
    return v;
  }

 private:
  std::mt19937_64 engine_;
};

// An array with a band of sentinel values on either side, so that a write
// outside the array shows when the whole storage is compared.
class Guarded {
 public:
  static constexpr std::size_t kGuard = 16;
  Guarded(std::vector<double> body)
      : store_(body.size() + 2 * kGuard, -7.25), size_(body.size()) {
    std::copy(body.begin(), body.end(), store_.begin() + kGuard);
  }
  double *data() { return store_.data() + kGuard; }
  const std::vector<double> &storage() const { return store_; }
  bool guards_intact() const {
    for (std::size_t i = 0; i < kGuard; ++i)
      if (!mexconv_test::same_bits(store_[i], -7.25) ||
          !mexconv_test::same_bits(store_[kGuard + size_ + i], -7.25))
        return false;
    return true;
  }

 private:
  std::vector<double> store_;
  std::size_t size_;
};

// --- the handlers ---------------------------------------------------------

struct HandlerCase {
  std::string name;  // registered name, or "predict"
  edge_handler handler() const {
    return name == "predict" ? &predict : edge_function(name.c_str());
  }
};

Taps model_adjusted(const std::string &name, const Kernel &k, int ex, int ey, int dir) {
  if (name == "predict") return second_model::predict(k, ex, ey, dir);
  return second_model::adjusted(name, k, ex, ey, dir);
}

class HandlerModel : public ::testing::TestWithParam<std::string> {};

// Every kernel size 1x1 to 9x9, every pair of codes within the half-width,
// the two directions and two other direction values.
TEST_P(HandlerModel, MatchesModelForEveryCodeInRange) {
  const std::string name = GetParam();
  edge_handler handler = HandlerCase{name}.handler();
  ASSERT_NE(handler, nullptr);
  Random rnd(0x5eed0000 + name.size());
  for (int ny = 1; ny <= 9; ++ny)
    for (int nx = 1; nx <= 9; ++nx) {
      std::vector<double> kern = rnd.samples(nx * ny);
      Kernel k{kern.data(), nx, ny};
      for (int ey = second_model::lowest_code_in_range(ny);
           ey <= second_model::highest_code_in_range(ny); ++ey)
        for (int ex = second_model::lowest_code_in_range(nx);
             ex <= second_model::highest_code_in_range(nx); ++ex)
          for (int dir : {EDGE_REDUCE, EDGE_EXPAND, 2, -1}) {
            Taps expected = model_adjusted(name, k, ex, ey, dir);
            Guarded got(std::vector<double>(nx * ny, 99.0));
            EXPECT_EQ(handler(kern.data(), nx, ny, ex, ey, got.data(), dir), 0);
            ASSERT_TRUE(bits_equal(expected.data(), got.data(), expected.size()))
                << name << " kernel " << nx << "x" << ny << " codes (" << ex << ", " << ey
                << ") direction " << dir;
            ASSERT_TRUE(got.guards_intact());
          }
    }
}

// Every NaN replaced by one quiet NaN.  Compilers keep neither the sign nor
// the payload of a NaN (clang may turn x - v into x + (-v)), so results are
// compared bit for bit with NaNs standing for "not a number" alone.
Taps with_one_nan(Taps taps) {
  for (double &t : taps)
    if (std::isnan(t)) t = std::numeric_limits<double>::quiet_NaN();
  return taps;
}

// Kernels that drive the rescaling treatments into their unguarded
// divisions (zero weight kept, zero or overflowing norms, non-finite taps):
// the library must still do exactly the stated arithmetic.
TEST_P(HandlerModel, MatchesModelOnDegenerateKernels) {
  const std::string name = GetParam();
  edge_handler handler = HandlerCase{name}.handler();
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::vector<double>> kernels = {
      {0, 0, 0},           {1, 0, -1},          {0, 0, 3},
      {0.9e154, 0.9e154, -0.9e154},             {0.9e154, 0, 0.9e154},
      {1e300, -1e300, 1e300},                   {1, inf, 2},
      {nan, 1, 2},         {-0.0, -0.0, -0.0}};
  for (const std::vector<double> &taps : kernels)
    for (bool along_x : {true, false}) {
      const int nx = along_x ? 3 : 1, ny = along_x ? 1 : 3;
      Kernel k{taps.data(), nx, ny};
      for (int code = -2; code <= 2; ++code)
        for (int dir : {EDGE_REDUCE, EDGE_EXPAND}) {
          const int ex = along_x ? code : 0, ey = along_x ? 0 : code;
          Taps expected = model_adjusted(name, k, ex, ey, dir);
          Taps got(3, 99.0);
          handler(taps.data(), nx, ny, ex, ey, got.data(), dir);
          EXPECT_TRUE(bits_equal(with_one_nan(expected), with_one_nan(got)))
              << name << " taps " << taps[0] << " " << taps[1] << " " << taps[2] << " codes ("
              << ex << ", " << ey << ") direction " << dir;
        }
    }
}

// The code of the window centred on the edge sample, on the side of `code`.
int code_at_half_width(int code, int n) {
  if (code < second_model::lowest_code_in_range(n)) return second_model::lowest_code_in_range(n);
  if (code > second_model::highest_code_in_range(n)) return second_model::highest_code_in_range(n);
  return code;
}

// Codes far past the half-width stay inside the kernel's buffers.  The
// treatments defined for every code follow their rules there; the reflecting
// ones, as the header documents, treat a larger overhang as the half-width.
TEST_P(HandlerModel, CodesPastTheHalfWidthStayInsideTheBuffers) {
  const std::string name = GetParam();
  const bool every_code = defined_for_every_code(name) || name == "predict";
  edge_handler handler = HandlerCase{name}.handler();
  Random rnd(0xfa4 + name.size());
  for (int ny = 1; ny <= 9; ++ny)
    for (int nx = 1; nx <= 9; ++nx) {
      std::vector<double> kern = rnd.samples(nx * ny);
      const std::vector<double> kern_before = kern;
      Kernel k{kern.data(), nx, ny};
      for (int ey = -ny - 4; ey <= ny + 4; ++ey)
        for (int ex = -nx - 4; ex <= nx + 4; ++ex)
          for (int dir : {EDGE_REDUCE, EDGE_EXPAND}) {
            Guarded got(std::vector<double>(nx * ny, 99.0));
            handler(kern.data(), nx, ny, ex, ey, got.data(), dir);
            ASSERT_TRUE(got.guards_intact()) << name << " codes (" << ex << ", " << ey << ")";
            Taps expected = every_code ? model_adjusted(name, k, ex, ey, dir)
                                       : model_adjusted(name, k, code_at_half_width(ex, nx),
                                                        code_at_half_width(ey, ny), dir);
            ASSERT_TRUE(bits_equal(expected.data(), got.data(), expected.size()))
                << name << " kernel " << nx << "x" << ny << " codes (" << ex << ", " << ey
                << ") direction " << dir;
          }
      ASSERT_TRUE(bits_equal(kern_before, kern));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryHandler, HandlerModel,
                         ::testing::ValuesIn(kHandlers),
                         [](const auto &info) {
                           std::string n = info.param;
                           for (char &c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

// --- reduce and expand ----------------------------------------------------------

struct CoreCase {
  int image_nx, image_ny, kern_nx, kern_ny;
  Grid grid;
};

// One axis of a random grid: positions inside the image, or (when allowed)
// reaching past it on either side; now and then an empty range.
void random_axis(Random &rnd, int image_n, int kern_n, bool may_leave, int &first, int &step,
                 int &end) {
  step = rnd.between(1, 4);
  if (may_leave && rnd.chance(50)) {
    first = rnd.between(-12, image_n + 6);
    end = rnd.between(first - 1, image_n + 12);
    if (kern_n == 1) {  // a one-tap axis has no place for windows past its end
      first = std::min(first, image_n - 1);
      end = std::min(end, image_n);
    }
  } else {
    first = rnd.between(0, image_n - 1);
    end = rnd.between(first + 1, image_n);
  }
  if (rnd.chance(3)) end = first - rnd.between(0, 2);
}

CoreCase random_core_case(Random &rnd, bool may_leave) {
  CoreCase c;
  // Kernels 1 to 9 taps per axis, now and then a longer one.
  c.kern_nx = rnd.chance(5) ? rnd.between(10, 17) : rnd.between(1, 9);
  c.kern_ny = rnd.chance(5) ? rnd.between(10, 17) : rnd.between(1, 9);
  // Mostly small images, so that grids often start and end in the edge bands;
  // now and then long rows, so that the interior runs through its wide blocks.
  c.image_nx = c.kern_nx + (rnd.chance(10)   ? rnd.between(20, 70)
                            : rnd.chance(25) ? rnd.between(0, 14)
                                             : rnd.between(0, 4));
  c.image_ny = c.kern_ny + (rnd.chance(25) ? rnd.between(0, 14) : rnd.between(0, 4));
  random_axis(rnd, c.image_nx, c.kern_nx, may_leave, c.grid.x0, c.grid.dx, c.grid.x1);
  random_axis(rnd, c.image_ny, c.kern_ny, may_leave, c.grid.y0, c.grid.dy, c.grid.y1);
  return c;
}

std::string describe(const CoreCase &c) {
  return "image " + std::to_string(c.image_nx) + "x" + std::to_string(c.image_ny) + " kernel " +
         std::to_string(c.kern_nx) + "x" + std::to_string(c.kern_ny) + " grid x " +
         std::to_string(c.grid.x0) + ":" + std::to_string(c.grid.dx) + ":" +
         std::to_string(c.grid.x1) + " y " + std::to_string(c.grid.y0) + ":" +
         std::to_string(c.grid.dy) + ":" + std::to_string(c.grid.y1);
}

class CoreModel : public ::testing::TestWithParam<std::string> {};

TEST_P(CoreModel, ReduceMatchesModel) {
  const std::string name = GetParam();
  Random rnd(0xbeef + name.size() * 31 + name[0]);
  for (int n = 0; n < 1500; ++n) {
    CoreCase c = random_core_case(rnd, defined_for_every_code(name));
    std::size_t points = c.grid.xs().size() * c.grid.ys().size();
    std::vector<double> in = rnd.samples(c.image_nx * c.image_ny);
    std::vector<double> kern = rnd.samples(c.kern_nx * c.kern_ny);
    Kernel k{kern.data(), c.kern_nx, c.kern_ny};
    Guarded expected(std::vector<double>(points, 3.5)), got(std::vector<double>(points, 3.5));
    Guarded scratch(std::vector<double>(kern.size(), 0.0));
    second_model::reduce(name, in.data(), c.image_nx, c.image_ny, k, c.grid, expected.data());
    const Grid &g = c.grid;
    ASSERT_EQ(internal_reduce(in.data(), c.image_nx, c.image_ny, kern.data(), scratch.data(),
                              c.kern_nx, c.kern_ny, g.x0, g.dx, g.x1, g.y0, g.dy, g.y1,
                              got.data(), name.c_str()),
              0)
        << describe(c);
    ASSERT_TRUE(bits_equal(expected.storage(), got.storage())) << name << " " << describe(c);
    ASSERT_TRUE(scratch.guards_intact()) << describe(c);
  }
}

TEST_P(CoreModel, ExpandMatchesModelAccumulatingIntoOut) {
  const std::string name = GetParam();
  Random rnd(0xcafe + name.size() * 31 + name[0]);
  for (int n = 0; n < 1500; ++n) {
    CoreCase c = random_core_case(rnd, defined_for_every_code(name));
    std::size_t points = c.grid.xs().size() * c.grid.ys().size();
    std::vector<double> in = rnd.samples(points);
    std::vector<double> kern = rnd.samples(c.kern_nx * c.kern_ny);
    std::vector<double> before = rnd.samples(c.image_nx * c.image_ny);
    Kernel k{kern.data(), c.kern_nx, c.kern_ny};
    Guarded expected(before), got(before);
    Guarded scratch(std::vector<double>(kern.size(), 0.0));
    second_model::expand(name, in.data(), k, c.grid, expected.data(), c.image_nx, c.image_ny);
    const Grid &g = c.grid;
    ASSERT_EQ(internal_expand(in.data(), kern.data(), scratch.data(), c.kern_nx, c.kern_ny,
                              g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, got.data(), c.image_nx,
                              c.image_ny, name.c_str()),
              0)
        << describe(c);
    ASSERT_TRUE(bits_equal(expected.storage(), got.storage())) << name << " " << describe(c);
    ASSERT_TRUE(scratch.guards_intact()) << describe(c);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTreatment, CoreModel, ::testing::ValuesIn(kTreatments),
                         [](const auto &info) {
                           std::string n = info.param;
                           for (char &c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

// --- circular ------------------------------------------------------------------

struct WrapCase {
  int array_nx, array_ny, kern_nx, kern_ny;
  Grid grid;
};

// Kernels up to larger than the array, first origins down to exactly one
// period before it, grids running far past its end.
void random_wrap_axis(Random &rnd, int array_n, int kern_n, int &first, int &step, int &end) {
  step = rnd.between(1, 4);
  int earliest = kern_n / 2 - array_n;  // origin exactly one period before
  first = rnd.chance(25) ? earliest : rnd.between(earliest, array_n + 4);
  end = rnd.chance(3) ? first - rnd.between(0, 2)
                      : rnd.between(first + 1, first + 3 * array_n + 12);
}

WrapCase random_wrap_case(Random &rnd) {
  WrapCase c;
  // Mostly arrays about as small as the kernel, so that most windows wrap;
  // now and then a large one, so that many windows lie wholly inside.
  const bool large = rnd.chance(20);
  c.array_nx = large ? rnd.between(20, 60) : rnd.between(1, 7);
  c.array_ny = large ? rnd.between(8, 20) : rnd.between(1, 7);
  c.kern_nx = rnd.between(1, 9);
  c.kern_ny = rnd.between(1, 9);
  random_wrap_axis(rnd, c.array_nx, c.kern_nx, c.grid.x0, c.grid.dx, c.grid.x1);
  random_wrap_axis(rnd, c.array_ny, c.kern_ny, c.grid.y0, c.grid.dy, c.grid.y1);
  return c;
}

std::string describe(const WrapCase &c) {
  return describe(CoreCase{c.array_nx, c.array_ny, c.kern_nx, c.kern_ny, c.grid});
}

TEST(WrapModel, ReduceMatchesModel) {
  Random rnd(0x3a9);
  for (int n = 0; n < 3000; ++n) {
    WrapCase c = random_wrap_case(rnd);
    std::size_t points = c.grid.xs().size() * c.grid.ys().size();
    std::vector<double> in = rnd.samples(c.array_nx * c.array_ny);
    std::vector<double> kern = rnd.samples(c.kern_nx * c.kern_ny);
    Kernel k{kern.data(), c.kern_nx, c.kern_ny};
    Guarded expected(std::vector<double>(points, 3.5)), got(std::vector<double>(points, 3.5));
    second_model::wrap_reduce(in.data(), c.array_nx, c.array_ny, k, c.grid, expected.data());
    const Grid &g = c.grid;
    ASSERT_EQ(internal_wrap_reduce(in.data(), c.array_nx, c.array_ny, kern.data(), c.kern_nx,
                                   c.kern_ny, g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, got.data()),
              0)
        << describe(c);
    ASSERT_TRUE(bits_equal(expected.storage(), got.storage())) << describe(c);
  }
}

TEST(WrapModel, ExpandMatchesModelAccumulatingIntoOut) {
  Random rnd(0x3aa);
  for (int n = 0; n < 3000; ++n) {
    WrapCase c = random_wrap_case(rnd);
    std::size_t points = c.grid.xs().size() * c.grid.ys().size();
    std::vector<double> in = rnd.samples(points);
    std::vector<double> kern = rnd.samples(c.kern_nx * c.kern_ny);
    std::vector<double> before = rnd.samples(c.array_nx * c.array_ny);
    Kernel k{kern.data(), c.kern_nx, c.kern_ny};
    Guarded expected(before), got(before);
    second_model::wrap_expand(in.data(), k, c.grid, expected.data(), c.array_nx, c.array_ny);
    const Grid &g = c.grid;
    ASSERT_EQ(internal_wrap_expand(in.data(), kern.data(), c.kern_nx, c.kern_ny, g.x0, g.dx,
                                   g.x1, g.y0, g.dy, g.y1, got.data(), c.array_nx, c.array_ny),
              0)
        << describe(c);
    ASSERT_TRUE(bits_equal(expected.storage(), got.storage())) << describe(c);
  }
}

}  // namespace
