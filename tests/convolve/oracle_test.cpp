// Results checked against definitions that know nothing of adjusted
// kernels: a plain correlation of the image padded explicitly by each
// treatment's rule, and the adjoint identity between reduce and expand.
// Samples and taps are small integers, so every sum is exact whatever its
// order and the comparisons can be exact too.
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convolve.h"
#include "test_support.h"

namespace {

using mexconv_test::bits_equal;

struct geometry {
  const char *name;
  int in_nx, in_ny, kern_nx, kern_ny;
  int x0, dx, x1, y0, dy, y1;
  int grid_nx() const { return (x1 - x0 + dx - 1) / dx; }
  int grid_ny() const { return (y1 - y0 + dy - 1) / dy; }
};

void PrintTo(const geometry &g, std::ostream *os) { *os << g.name; }

// Grids inside the image, so every window stays within what every
// treatment supports.
const geometry geometries[] = {
    {"odd_kernel_full_grid", 7, 6, 3, 3, 0, 1, 7, 0, 1, 6},
    {"even_and_odd_kernel", 9, 8, 4, 5, 0, 1, 9, 0, 1, 8},
    {"steps_2_and_3", 8, 7, 5, 2, 1, 2, 8, 0, 3, 7},
    {"kernel_as_wide_as_image", 5, 6, 5, 3, 0, 1, 5, 1, 2, 6},
    {"inner_part_of_grid", 10, 9, 3, 4, 2, 3, 9, 3, 1, 5},
};

std::vector<double> small_integers(std::size_t count, int magnitude,
                                   unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> pick(-magnitude, magnitude);
  std::vector<double> v(count);
  for (double &x : v) x = pick(gen);
  return v;
}

// How each treatment continues the image past its edges.
enum class padding { zero, repeat, reflect1, reflect2, extend };

struct padded_image {
  const std::vector<double> &samples;
  int nx, ny;
  padding rule;

  double at(int x, int y) const {
    if (rule == padding::extend) return extended(x, y);
    const bool outside = x < 0 || x >= nx || y < 0 || y >= ny;
    if (rule == padding::zero && outside) return 0.0;
    return samples[index_of(y, ny) * nx + index_of(x, nx)];
  }

  // Where the sample read for position p along an axis of n samples lies.
  int index_of(int p, int n) const {
    if (p >= 0 && p < n) return p;
    switch (rule) {
    case padding::repeat: return p < 0 ? 0 : n - 1;
    case padding::reflect1: return p < 0 ? -p : 2 * (n - 1) - p;
    case padding::reflect2: return p < 0 ? -p - 1 : 2 * n - 1 - p;
    default: return p; // not reached for the other rules
    }
  }

  // Odd reflection about the edge sample: 2*edge - mirror, and beyond a
  // corner 2*corner - (the sample mirrored through the corner).
  double extended(int x, int y) const {
    const bool x_out = x < 0 || x >= nx, y_out = y < 0 || y >= ny;
    const int ex = x < 0 ? 0 : nx - 1, ey = y < 0 ? 0 : ny - 1;
    const int mx = x < 0 ? -x : 2 * (nx - 1) - x;
    const int my = y < 0 ? -y : 2 * (ny - 1) - y;
    auto s = [&](int sx, int sy) { return samples[sy * nx + sx]; };
    if (x_out && y_out) return 2 * s(ex, ey) - s(mx, my);
    if (x_out) return 2 * s(ex, y) - s(mx, y);
    if (y_out) return 2 * s(x, ey) - s(x, my);
    return s(x, y);
  }
};

std::vector<double> correlate_padded(const padded_image &image,
                                     const std::vector<double> &kern,
                                     const geometry &g) {
  std::vector<double> out;
  for (int y = g.y0; y < g.y1; y += g.dy)
    for (int x = g.x0; x < g.x1; x += g.dx) {
      const int ox = x - g.kern_nx / 2, oy = y - g.kern_ny / 2;
      double sum = 0.0;
      for (int r = 0; r < g.kern_ny; ++r)
        for (int c = 0; c < g.kern_nx; ++c)
          if (kern[r * g.kern_nx + c] != 0.0) // a zero tap's product is not added
            sum += image.at(ox + c, oy + r) * kern[r * g.kern_nx + c];
      out.push_back(sum);
    }
  return out;
}

struct padding_case {
  const char *name;
  padding rule;
};

void PrintTo(const padding_case &c, std::ostream *os) { *os << c.name; }

const padding_case padding_cases[] = {
    {"zero", padding::zero},         {"repeat", padding::repeat},
    {"reflect1", padding::reflect1}, {"reflect2", padding::reflect2},
    {"extend", padding::extend},
};

class padded_reduce : public ::testing::TestWithParam<
                          std::tuple<padding_case, geometry>> {};

TEST_P(padded_reduce, equals_correlation_of_padded_image) {
  const auto &[treatment, g] = GetParam();
  const std::vector<double> in = small_integers(g.in_nx * g.in_ny, 4, 11);
  const std::vector<double> kern = small_integers(g.kern_nx * g.kern_ny, 3, 12);
  std::vector<double> kern_buf(kern.size());
  std::vector<double> out(g.grid_nx() * g.grid_ny(), -1.0);

  ASSERT_EQ(0, internal_reduce(in.data(), g.in_nx, g.in_ny, kern.data(),
                               kern_buf.data(), g.kern_nx, g.kern_ny, g.x0,
                               g.dx, g.x1, g.y0, g.dy, g.y1, out.data(),
                               treatment.name));
  const padded_image image{in, g.in_nx, g.in_ny, treatment.rule};
  EXPECT_TRUE(bits_equal(correlate_padded(image, kern, g), out));
}

INSTANTIATE_TEST_SUITE_P(
    oracle, padded_reduce,
    ::testing::Combine(::testing::ValuesIn(padding_cases),
                       ::testing::ValuesIn(geometries)),
    [](const auto &info) {
      return std::string(std::get<0>(info.param).name) + "_" +
             std::get<1>(info.param).name;
    });

// sum over the grid of reduce(a)*b, and sum over the large array of
// a*expand(b) with expand accumulated into a cleared array.
struct pairing {
  double small_side, large_side, scale;
};

pairing pair_up(const char *reduce_name, const char *expand_name,
                const geometry &g, const std::vector<double> &kern) {
  const std::vector<double> a = small_integers(g.in_nx * g.in_ny, 4, 21);
  const std::vector<double> b =
      small_integers(g.grid_nx() * g.grid_ny(), 4, 22);
  std::vector<double> kern_buf(kern.size());
  std::vector<double> reduced(b.size()), expanded(a.size(), 0.0);
  EXPECT_EQ(0, internal_reduce(a.data(), g.in_nx, g.in_ny, kern.data(),
                               kern_buf.data(), g.kern_nx, g.kern_ny, g.x0,
                               g.dx, g.x1, g.y0, g.dy, g.y1, reduced.data(),
                               reduce_name));
  EXPECT_EQ(0, internal_expand(b.data(), kern.data(), kern_buf.data(),
                               g.kern_nx, g.kern_ny, g.x0, g.dx, g.x1, g.y0,
                               g.dy, g.y1, expanded.data(), g.in_nx, g.in_ny,
                               expand_name));
  pairing p{0.0, 0.0, 0.0};
  for (std::size_t t = 0; t < b.size(); ++t) {
    p.small_side += reduced[t] * b[t];
    p.scale += std::fabs(reduced[t] * b[t]);
  }
  for (std::size_t t = 0; t < a.size(); ++t) p.large_side += a[t] * expanded[t];
  return p;
}

struct adjoint_case {
  const char *reduce_name, *expand_name;
  bool integer_taps; // false: the treatment rescales, the sums round
};

void PrintTo(const adjoint_case &c, std::ostream *os) {
  *os << c.reduce_name << " / " << c.expand_name;
}

const adjoint_case adjoint_cases[] = {
    {"zero", "zero", true},
    {"dont-compute", "dont-compute", true},
    {"reflect2", "qreflect2", true},
    {"qreflect2", "qreflect2", true},
    {"ereflect", "ereflect", false},
};

class adjoint : public ::testing::TestWithParam<
                    std::tuple<adjoint_case, geometry>> {};

TEST_P(adjoint, expand_is_the_transpose_of_reduce) {
  const auto &[names, g] = GetParam();
  const std::vector<double> kern = small_integers(g.kern_nx * g.kern_ny, 3, 23);
  const pairing p = pair_up(names.reduce_name, names.expand_name, g, kern);
  if (names.integer_taps)
    EXPECT_EQ(p.small_side, p.large_side);
  else
    EXPECT_NEAR(p.small_side, p.large_side, 1e-13 * p.scale);
}

INSTANTIATE_TEST_SUITE_P(
    oracle, adjoint,
    ::testing::Combine(::testing::ValuesIn(adjoint_cases),
                       ::testing::ValuesIn(geometries)),
    [](const auto &info) {
      std::string name = std::string(std::get<0>(info.param).reduce_name) +
                         "_" + std::get<0>(info.param).expand_name + "_" +
                         std::get<1>(info.param).name;
      for (char &ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

// Each treatment's expand is the transpose of its reduce exactly where the
// library's registry says so; the others have their own expand kernels,
// which break the pairing near the edges.
TEST(adjoint_registry, transposes_where_the_registry_says) {
  const geometry &g = geometries[0];
  const std::vector<double> kern = small_integers(g.kern_nx * g.kern_ny, 3, 23);
  for (const edge_treatment &t : edge_treatments) {
    if (t.handler == nullptr) continue; // "circular": the wrap pair
    const pairing p = pair_up(t.name, t.name, g, kern);
    if (!t.transposes)
      EXPECT_NE(p.small_side, p.large_side) << t.name;
    else
      EXPECT_NEAR(p.small_side, p.large_side, 1e-13 * p.scale) << t.name;
  }
}

} // namespace
