// The library against the per-point model of model.h, bit for bit, on
// random images, kernels and grids for every treatment.  Random doubles make
// every sum round, so a different order of accumulation shows.
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convolve.h"
#include "convolve_model.h"
#include "test_support.h"

namespace {

using convolve_model::grid;
using mexconv_test::bits_equal;

struct treatment {
  const char *name;
  bool any_position; // defined for windows hanging over by any amount
};

void PrintTo(const treatment &t, std::ostream *os) { *os << t.name; }

// The library's treatments with edge handlers, from its registry.
std::vector<treatment> registered_treatments() {
  std::vector<treatment> list;
  for (const edge_treatment &t : edge_treatments)
    if (t.handler != nullptr) list.push_back({t.name, t.overhang != 0});
  return list;
}

struct random_case {
  int in_nx, in_ny, kern_nx, kern_ny;
  grid g;
  std::string describe() const {
    std::ostringstream s;
    s << "image " << in_nx << "x" << in_ny << ", kernel " << kern_nx << "x"
      << kern_ny << ", x " << g.x0 << ":" << g.dx << ":" << g.x1 << ", y "
      << g.y0 << ":" << g.dy << ":" << g.y1;
    return s.str();
  }
};

class case_maker {
public:
  explicit case_maker(unsigned seed) : gen_(seed) {}

  int between(int lo, int hi) { // inclusive
    return std::uniform_int_distribution<int>(lo, hi)(gen_);
  }
  std::vector<double> samples(std::size_t count) {
    std::uniform_real_distribution<double> pick(-1.0, 1.0);
    std::vector<double> v(count);
    for (double &x : v) x = pick(gen_);
    return v;
  }

  // Positions first, first+step, ... below end along one axis.  Inside the
  // image they may start and end in any band; outside it they reach as far
  // as a window can still be laid (one-tap kernels: before the image only).
  void axis(int kern_n, int image_n, bool outside, int &first, int &step,
            int &end) {
    const int lo = outside ? -kern_n - 1 : 0;
    const int hi = outside && kern_n > 1 ? image_n + kern_n : image_n - 1;
    step = between(1, 4);
    first = between(lo, hi);
    end = between(first + 1, hi + 1);
  }

  random_case make(bool outside) {
    random_case c;
    c.kern_nx = between(1, 9);
    c.kern_ny = between(1, 9);
    c.in_nx = c.kern_nx + between(0, 24);
    c.in_ny = c.kern_ny + between(0, 16);
    axis(c.kern_nx, c.in_nx, outside, c.g.x0, c.g.dx, c.g.x1);
    axis(c.kern_ny, c.in_ny, outside, c.g.y0, c.g.dy, c.g.y1);
    return c;
  }

private:
  std::mt19937 gen_;
};

// A seed per treatment that is the same on every platform.
unsigned seed_of(const char *name) {
  unsigned h = 2166136261u;
  for (; *name; ++name) h = (h ^ static_cast<unsigned char>(*name)) * 16777619u;
  return h;
}

int count_of(int first, int step, int end) {
  return (end - first + step - 1) / step;
}

class against_model : public ::testing::TestWithParam<treatment> {};

TEST_P(against_model, reduce_and_expand_agree_bit_for_bit) {
  const treatment &t = GetParam();
  const edge_handler handler = edge_function(t.name);
  ASSERT_NE(nullptr, handler);
  case_maker make(seed_of(t.name));

  for (int trial = 0; trial < 400; ++trial) {
    const random_case c = make.make(t.any_position && trial % 2 == 1);
    SCOPED_TRACE(c.describe());
    const grid &g = c.g;
    const int grid_n = count_of(g.x0, g.dx, g.x1) * count_of(g.y0, g.dy, g.y1);
    const std::vector<double> kern = make.samples(c.kern_nx * c.kern_ny);
    std::vector<double> kern_buf(kern.size());

    const std::vector<double> image = make.samples(c.in_nx * c.in_ny);
    std::vector<double> reduced(grid_n);
    ASSERT_EQ(0, internal_reduce(image.data(), c.in_nx, c.in_ny, kern.data(),
                                 kern_buf.data(), c.kern_nx, c.kern_ny, g.x0,
                                 g.dx, g.x1, g.y0, g.dy, g.y1, reduced.data(),
                                 t.name));
    ASSERT_TRUE(bits_equal(convolve_model::reduce(handler, image, c.in_nx,
                                                  c.in_ny, kern, c.kern_nx,
                                                  c.kern_ny, g),
                           reduced));

    // Expand from the grid into an image that already holds something.
    const std::vector<double> small = make.samples(grid_n);
    std::vector<double> expanded = make.samples(c.in_nx * c.in_ny);
    std::vector<double> expected = expanded;
    ASSERT_EQ(0, internal_expand(small.data(), kern.data(), kern_buf.data(),
                                 c.kern_nx, c.kern_ny, g.x0, g.dx, g.x1, g.y0,
                                 g.dy, g.y1, expanded.data(), c.in_nx,
                                 c.in_ny, t.name));
    convolve_model::expand(handler, small, kern, c.kern_nx, c.kern_ny, g,
                           expected, c.in_nx, c.in_ny);
    ASSERT_TRUE(bits_equal(expected, expanded));
  }
}

INSTANTIATE_TEST_SUITE_P(model, against_model, ::testing::ValuesIn(registered_treatments()),
                         [](const auto &info) {
                           std::string name = info.param.name;
                           for (char &ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

} // namespace
