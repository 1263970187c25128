// Plain models of the four separable operations, written from their
// definitions in convolve.h (SEPARABLE KERNELS): t for every row of the
// larger array at once, each grid point's one-dimensional kernels asked of
// the handler on their own, no bands, no ring, no vectors.
#pragma once

#include <vector>

#include "convolve.h"
#include "convolve_model.h"

namespace separable_model {

using convolve_model::grid;
using convolve_model::index_t;
using convolve_model::place;
using convolve_model::poison;
using convolve_model::positions;
using std::vector;

struct axis_kernels {
  vector<index_t> laid;          // where each position's kernel is laid
  vector<vector<double>> kernel; // each position's kernel
  vector<vector<bool>> reached;  // its reached zero taps (convolve_model::reached_zeros)
};

// along_x: kern as one row with codes (code, 0); otherwise as one column
// with codes (0, code).
inline axis_kernels adjusted(edge_handler h, const vector<double> &kern, int first, int step,
                             int end, int large_n, bool along_x, int direction) {
  axis_kernels a;
  const int n = static_cast<int>(kern.size());
  const vector<double> generic = convolve_model::generic_taps(kern);
  for (index_t p : positions(first, step, end)) {
    const convolve_model::axis_place pl = place(p, n, large_n);
    vector<double> k(kern.size());
    const int nx = along_x ? n : 1, ny = along_x ? 1 : n;
    const int x_edge = along_x ? pl.code : 0, y_edge = along_x ? 0 : pl.code;
    h(kern.data(), nx, ny, x_edge, y_edge, k.data(), direction);
    a.laid.push_back(pl.origin);
    a.kernel.push_back(k);
    a.reached.push_back(
        convolve_model::reached_zeros(h, generic, nx, ny, x_edge, y_edge, k, direction));
  }
  return a;
}

// The circular pair: the kernels as given, laid at the window origins.
inline axis_kernels unadjusted(const vector<double> &kern, int first, int step, int end) {
  axis_kernels a;
  for (index_t p : positions(first, step, end)) {
    a.laid.push_back(p - static_cast<index_t>(kern.size()) / 2);
    a.kernel.push_back(kern);
    a.reached.push_back(vector<bool>(kern.size(), false));
  }
  return a;
}

// Index k of an axis of extent n: direct, or modulo n (non-negative).
inline index_t at(index_t k, index_t n, bool wraps) {
  return wraps ? convolve_model::floor_mod(k, n) : k;
}

inline vector<double> reduce_axes(const vector<double> &in, int nx, int ny, const axis_kernels &ax,
                                  const axis_kernels &ay, bool wraps) {
  const std::size_t gnx = ax.laid.size(), gny = ay.laid.size();
  vector<double> t(static_cast<std::size_t>(ny) * gnx);
  for (index_t y = 0; y < ny; ++y)
    for (std::size_t i = 0; i < gnx; ++i) {
      double s = 0.0;
      const vector<double> &k = ax.kernel[i];
      for (std::size_t c = 0; c < k.size(); ++c)
        if (k[c] != 0.0) s = s + in[y * nx + at(ax.laid[i] + c, nx, wraps)] * k[c];
      for (std::size_t c = 0; c < k.size(); ++c)
        if (ax.reached[i][c]) poison(s, in[y * nx + at(ax.laid[i] + c, nx, wraps)]);
      t[y * gnx + i] = s;
    }
  vector<double> out(gnx * gny);
  for (std::size_t j = 0; j < gny; ++j)
    for (std::size_t i = 0; i < gnx; ++i) {
      double s = 0.0;
      const vector<double> &k = ay.kernel[j];
      for (std::size_t r = 0; r < k.size(); ++r)
        if (k[r] != 0.0) s = s + t[at(ay.laid[j] + r, ny, wraps) * gnx + i] * k[r];
      for (std::size_t r = 0; r < k.size(); ++r)
        if (ay.reached[j][r]) poison(s, t[at(ay.laid[j] + r, ny, wraps) * gnx + i]);
      out[j * gnx + i] = s;
    }
  return out;
}

inline void expand_axes(const vector<double> &in, const axis_kernels &ax, const axis_kernels &ay,
                        bool wraps, vector<double> &out, int nx, int ny) {
  const std::size_t gnx = ax.laid.size(), gny = ay.laid.size();
  vector<double> t(static_cast<std::size_t>(ny) * gnx, 0.0);
  vector<bool> reached(ny, false);
  // The non-finite samples that reach row y only through reached zero taps
  // of their y kernels (x - x of each, NaN), and +0.0 for the others.
  vector<double> poisoned(static_cast<std::size_t>(ny) * gnx, 0.0);
  for (std::size_t j = 0; j < gny; ++j)
    for (std::size_t r = 0; r < ay.kernel[j].size(); ++r) {
      const index_t y = at(ay.laid[j] + r, ny, wraps);
      if (ay.reached[j][r])
        for (std::size_t i = 0; i < gnx; ++i) poison(poisoned[y * gnx + i], in[j * gnx + i]);
      const double w = ay.kernel[j][r];
      if (w == 0.0) continue;
      reached[y] = true;
      for (std::size_t i = 0; i < gnx; ++i) t[y * gnx + i] = t[y * gnx + i] + in[j * gnx + i] * w;
    }
  for (index_t y = 0; y < ny; ++y) {
    for (std::size_t i = 0; i < gnx; ++i) {
      const vector<double> &k = ax.kernel[i];
      const double p = poisoned[y * gnx + i];
      if (!reached[y]) {
        // No product reaches the row: only what the reached taps bring, under
        // every tap that reads t.
        if (std::isfinite(p)) continue;
        for (std::size_t c = 0; c < k.size(); ++c)
          if (k[c] != 0.0 || ax.reached[i][c]) poison(out[y * nx + at(ax.laid[i] + c, nx, wraps)], p);
        continue;
      }
      const double v = t[y * gnx + i] + p;
      for (std::size_t c = 0; c < k.size(); ++c) {
        double &o = out[y * nx + at(ax.laid[i] + c, nx, wraps)];
        if (k[c] != 0.0) o = o + v * k[c];
        if (ax.reached[i][c]) poison(o, v);
      }
    }
  }
}

inline vector<double> reduce(edge_handler h, const vector<double> &in, int nx, int ny,
                             const vector<double> &kx, const vector<double> &ky, const grid &g) {
  return reduce_axes(in, nx, ny, adjusted(h, kx, g.x0, g.dx, g.x1, nx, true, EDGE_REDUCE),
                     adjusted(h, ky, g.y0, g.dy, g.y1, ny, false, EDGE_REDUCE), false);
}

inline void expand(edge_handler h, const vector<double> &in, const vector<double> &kx,
                   const vector<double> &ky, const grid &g, vector<double> &out, int nx, int ny) {
  expand_axes(in, adjusted(h, kx, g.x0, g.dx, g.x1, nx, true, EDGE_EXPAND),
              adjusted(h, ky, g.y0, g.dy, g.y1, ny, false, EDGE_EXPAND), false, out, nx, ny);
}

inline vector<double> wrap_reduce(const vector<double> &in, int nx, int ny,
                                  const vector<double> &kx, const vector<double> &ky,
                                  const grid &g) {
  return reduce_axes(in, nx, ny, unadjusted(kx, g.x0, g.dx, g.x1), unadjusted(ky, g.y0, g.dy, g.y1),
                     true);
}

inline void wrap_expand(const vector<double> &in, const vector<double> &kx,
                        const vector<double> &ky, const grid &g, vector<double> &out, int nx,
                        int ny) {
  expand_axes(in, unadjusted(kx, g.x0, g.dx, g.x1), unadjusted(ky, g.y0, g.dy, g.y1), true, out, nx,
              ny);
}

} // namespace separable_model
