// Random cases for the walk tests: images, kernels and grids from a seeded
// generator, the same on every machine.
#pragma once

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "convolve_model.h"

namespace mexconv_test {

struct maker {
  std::mt19937_64 rng;
  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  // Values in [-1, 1]; `special` also mixes in NaNs and zeros of both signs.
  std::vector<double> samples(std::size_t n, bool special) {
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> v(n);
    for (double &x : v) {
      const int k = special ? between(0, 99) : 99;
      x = k < 1 ? std::numeric_limits<double>::quiet_NaN() : k < 4 ? 0.0 : k < 7 ? -0.0 : value(rng);
    }
    return v;
  }
};

struct shape {
  int nx, ny, kern_nx, kern_ny;
  convolve_model::grid g;
  int grid_nx() const { return (g.x1 - g.x0 + g.dx - 1) / g.dx; }
  int grid_ny() const { return (g.y1 - g.y0 + g.dy - 1) / g.dy; }
  std::string describe() const {
    return "image " + std::to_string(nx) + "x" + std::to_string(ny) + ", kernel " +
           std::to_string(kern_nx) + "x" + std::to_string(kern_ny) + ", x " +
           std::to_string(g.x0) + ":" + std::to_string(g.dx) + ":" + std::to_string(g.x1) +
           ", y " + std::to_string(g.y0) + ":" + std::to_string(g.dy) + ":" +
           std::to_string(g.y1);
  }
};

// Kernels 1x1 to 11x11, steps 1 to 4, images from the kernel's size up to
// two hundred samples wider (small blocks go to the scalar kernel, larger
// ones to the vectors), grid positions inside the image from any first to
// any last one.
inline shape random_shape(maker &m) {
  shape s;
  s.kern_nx = m.between(1, 11);
  s.kern_ny = m.between(1, 11);
  s.nx = s.kern_nx + m.between(0, 200);
  s.ny = s.kern_ny + m.between(0, 60);
  auto axis = [&](int n, int &first, int &step, int &end) {
    step = m.between(1, 4);
    first = m.between(0, n - 1);
    end = m.between(first + 1, n);
  };
  axis(s.nx, s.g.x0, s.g.dx, s.g.x1);
  axis(s.ny, s.g.y0, s.g.dy, s.g.y1);
  return s;
}

// A tall image whose grid covers every row: the reduce's middle rows go in
// many bands, each band with its own edge columns.
inline shape tall_shape(maker &m) {
  shape s = random_shape(m);
  s.ny = 600 + m.between(0, 200);
  s.g.y0 = 0;
  s.g.dy = 1;
  s.g.y1 = s.ny;
  return s;
}

} // namespace mexconv_test
