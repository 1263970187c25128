// The model behind docs/treatments.png: what the picture says of each
// boundary treatment (the table below, whose labels the picture prints), the
// library called on sample planes, plain models of reduce and expand through
// the continuation a treatment claims, and the data the picture and the
// checks use.  Shared by the plot-data tool (treatments.cpp) and the checks
// (tests/docs/treatment_checks.cpp).
//
// Every sample and tap used here is a small dyadic fraction, so every sum the
// library forms and every sum of the models below is exact whatever its
// order: a model may add in its own order and still be compared bit for bit.
// Only "ereflect", whose kernels carry a factor of sqrt(2), is compared
// within a rounding tolerance where its weights come into play.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "convolve.h"

namespace treatment_model {

using Samples = std::vector<double>;

// How reduce continues an image past its edges (what it reads there).
enum class Continuation { not_computed, zeros, repeat, reflect1, reflect2, extend };

// What the picture says of expand near the edges.
enum class ExpandClaim {
  continued,   // expand scatters the upsampled input continued past the
               // edges, and keeps what lands inside
  transposed,  // expand is exactly the transpose of reduce
};

struct Treatment {
  const char *name;
  Continuation reads;
  bool reweighted;  // "ereflect": reads as reflect1, but reweights its kernels
                    // near the edges and keeps their norm
  ExpandClaim expand;
  const char *reads_label;
  const char *expand_label;
};

// The eight treatments with what the picture says of each; the labels are
// printed into the picture as they stand here.  The names, their order,
// what each reads and its transpose claim are checked against the
// library's registry (edge_treatments) by tests/docs/treatment_checks.cpp.
constexpr Treatment treatments[] = {
    {"dont-compute", Continuation::not_computed, false, ExpandClaim::transposed,
     "windows that hang over an edge give 0", "the transpose of reduce"},
    {"zero", Continuation::zeros, false, ExpandClaim::continued,
     "0 0 0 | a b c d | 0 0 0", "what lands outside is dropped"},
    {"repeat", Continuation::repeat, false, ExpandClaim::continued,
     "a a a | a b c d | d d d", "copies of an edge sample add in"},
    {"reflect1", Continuation::reflect1, false, ExpandClaim::continued,
     "d c b | a b c d | c b a", "mirror images add in"},
    {"reflect2", Continuation::reflect2, false, ExpandClaim::continued,
     "c b a | a b c d | d c b", "mirror images add in"},
    {"qreflect2", Continuation::reflect2, false, ExpandClaim::transposed,
     "c b a | a b c d | d c b", "the transpose of reduce"},
    {"extend", Continuation::extend, false, ExpandClaim::continued,
     "2a-d 2a-c 2a-b | a b c d | 2d-c 2d-b 2d-a", "odd mirror images add in"},
    {"ereflect", Continuation::reflect1, true, ExpandClaim::transposed,
     "as reflect1, edge taps x sqrt(2), norm kept", "the transpose of reduce"},
};

// ---------------------------------------------------------------------------
// Sample arrays and the library.  A signal is an image one row high, and its
// kernel a single row of taps.

struct Plane {
  int nx = 0, ny = 0;
  Samples v;  // x varying fastest

  Plane() = default;
  Plane(int nx_, int ny_) : nx(nx_), ny(ny_), v(static_cast<std::size_t>(nx_) * ny_, 0.0) {}
  Plane(int nx_, int ny_, Samples values) : nx(nx_), ny(ny_), v(std::move(values)) {}
  double &at(int x, int y) { return v[static_cast<std::size_t>(y) * nx + x]; }
  double at(int x, int y) const { return v[static_cast<std::size_t>(y) * nx + x]; }
};

struct Grid {
  int x0, dx, y0, dy;
};

inline int grid_count(int extent, int first, int step) { return (extent - first + step - 1) / step; }

// The small array of a grid over a large array nx x ny.
inline Plane small_plane(Grid g, int nx, int ny) {
  return Plane(grid_count(nx, g.x0, g.dx), grid_count(ny, g.y0, g.dy));
}

inline Plane library_reduce(const Plane &in, const Plane &kern, Grid g, const char *name) {
  Plane out = small_plane(g, in.nx, in.ny);
  Samples kern_buf(kern.v.size());
  internal_reduce(in.v.data(), in.nx, in.ny, kern.v.data(), kern_buf.data(), kern.nx,
                  kern.ny, g.x0, g.dx, in.nx, g.y0, g.dy, in.ny, out.v.data(), name);
  return out;
}

// Expand into a cleared nx x ny array.
inline Plane library_expand(const Plane &small, const Plane &kern, Grid g, int nx, int ny,
                     const char *name) {
  Plane out(nx, ny);
  Samples kern_buf(kern.v.size());
  internal_expand(small.v.data(), kern.v.data(), kern_buf.data(), kern.nx, kern.ny, g.x0,
                  g.dx, nx, g.y0, g.dy, ny, out.v.data(), nx, ny, name);
  return out;
}

// ---------------------------------------------------------------------------
// Models of what the picture says.

inline bool inside(int p, int n) { return p >= 0 && p < n; }
inline int clamped(int p, int n) { return std::clamp(p, 0, n - 1); }
// Reflected about the edge sample, which is not repeated.
inline int reflected1(int p, int n) { return p < 0 ? -p : p >= n ? 2 * (n - 1) - p : p; }
// Reflected about the point half a sample past the edge sample.
inline int reflected2(int p, int n) { return p < 0 ? -p - 1 : p >= n ? 2 * n - 1 - p : p; }

// The value the continuation gives at (x, y), inside or outside.  Beyond a
// corner "extend" reflects through the corner sample.
inline double continued(const Plane &in, int x, int y, Continuation rule) {
  const bool out_x = !inside(x, in.nx), out_y = !inside(y, in.ny);
  if (!out_x && !out_y) return in.at(x, y);
  const int ex = clamped(x, in.nx), ey = clamped(y, in.ny);
  const int mx = reflected1(x, in.nx), my = reflected1(y, in.ny);
  switch (rule) {
    case Continuation::not_computed:
    case Continuation::zeros:
      return 0.0;
    case Continuation::repeat:
      return in.at(ex, ey);
    case Continuation::reflect1:
      return in.at(mx, my);
    case Continuation::reflect2:
      return in.at(reflected2(x, in.nx), reflected2(y, in.ny));
    case Continuation::extend:
      return 2.0 * in.at(ex, ey) - in.at(mx, my);
  }
  return 0.0;
}

inline bool hangs_over(int o, int k, int n) { return o < 0 || o + k > n; }

// Correlation of the continued image, kept at the grid points.
inline Plane reduce_model(const Plane &in, const Plane &kern, Grid g, Continuation rule) {
  Plane out = small_plane(g, in.nx, in.ny);
  for (int j = 0; j < out.ny; ++j)
    for (int i = 0; i < out.nx; ++i) {
      const int ox = g.x0 + i * g.dx - kern.nx / 2, oy = g.y0 + j * g.dy - kern.ny / 2;
      if (rule == Continuation::not_computed &&
          (hangs_over(ox, kern.nx, in.nx) || hangs_over(oy, kern.ny, in.ny)))
        continue;
      double sum = 0.0;
      for (int r = 0; r < kern.ny; ++r)
        for (int c = 0; c < kern.nx; ++c)
          sum += kern.at(c, r) * continued(in, ox + c, oy + r, rule);
      out.at(i, j) = sum;
    }
  return out;
}

// Upsampling by insertion: the small samples at their grid positions, zero
// between them.
inline Plane upsampled(const Plane &small, Grid g, int nx, int ny) {
  Plane wide(nx, ny);
  for (int j = 0; j < small.ny; ++j)
    for (int i = 0; i < small.nx; ++i) wide.at(g.x0 + i * g.dx, g.y0 + j * g.dy) = small.at(i, j);
  return wide;
}

// The upsampled input continued past the edges as far as the kernel reaches,
// every sample scattered through the kernel, and what lands inside kept.
inline Plane expand_model(const Plane &small, const Plane &kern, Grid g, int nx, int ny,
                   Continuation rule) {
  const Plane wide = upsampled(small, g, nx, ny);
  Plane out(nx, ny);
  for (int py = -kern.ny; py < ny + kern.ny; ++py)
    for (int px = -kern.nx; px < nx + kern.nx; ++px) {
      const int ox = px - kern.nx / 2, oy = py - kern.ny / 2;
      if (ox + kern.nx <= 0 || ox >= nx || oy + kern.ny <= 0 || oy >= ny) continue;  // out of reach
      const double v = continued(wide, px, py, rule);
      for (int r = 0; r < kern.ny; ++r)
        for (int c = 0; c < kern.nx; ++c)
          if (inside(ox + c, nx) && inside(oy + r, ny)) out.at(ox + c, oy + r) += v * kern.at(c, r);
    }
  return out;
}

// ---------------------------------------------------------------------------
// The data: the picture's signal and image, and smaller ones for the check.

inline Samples scaled(Samples taps, double factor) {
  for (double &t : taps) t *= factor;
  return taps;
}

inline Plane row(Samples taps) {
  const int count = static_cast<int>(taps.size());
  return Plane(count, 1, std::move(taps));
}

inline Plane outer(const Samples &along_x, const Samples &along_y) {
  Plane product(static_cast<int>(along_x.size()), static_cast<int>(along_y.size()));
  for (int r = 0; r < product.ny; ++r)
    for (int c = 0; c < product.nx; ++c) product.at(c, r) = along_x[c] * along_y[r];
  return product;
}

const Samples binomial3 = scaled({1, 2, 1}, 1.0 / 4);
const Samples binomial4 = scaled({1, 3, 3, 1}, 1.0 / 8);
const Samples binomial5 = scaled({1, 4, 6, 4, 1}, 1.0 / 16);
const Samples binomial7 = scaled({1, 6, 15, 20, 15, 6, 1}, 1.0 / 64);
const Samples ramp5 = scaled({1, 2, 3, 4, 5}, 1.0 / 16);  // not symmetric

// A ramp that runs into the left edge, a drop in the middle and a step two
// samples before the right edge: the continuations differ visibly on both
// sides.
inline Plane ramp_and_step() {
  Plane s(20, 1);
  for (int x = 0; x < 20; ++x) s.at(x, 0) = x < 14 ? 0.125 * (x + 2) : 0.25;
  s.at(18, 0) = s.at(19, 0) = 1.5;
  return s;
}

// A gentle ramp along x, a bright square `inset` samples from the top-left
// corner and a thin bar one sample from the right edge that runs into the
// bottom edge.
inline Plane test_image(int side, int inset, int square) {
  Plane image(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      double v = 0.125 + x / 128.0;
      if (x >= inset && x < inset + square && y >= inset && y < inset + square) v = 1.0;
      if (x == side - 2 && y >= side / 3) v = 1.0;
      image.at(x, y) = v;
    }
  return image;
}

// A kernel with one tap of 1: reduce then reads the continuation directly.
inline Plane impulse_row(int taps, int at) {
  Plane k(taps, 1);
  k.at(at, 0) = 1.0;
  return k;
}

}  // namespace treatment_model
