// Plain models of the four operations for the tests (and the fuzz
// harnesses) to compare against.
//
// internal_reduce and internal_expand, a second, deliberately plain
// implementation: every grid point is
// placed on its own, straight from the band table (no passes, no running
// indices, no interior block), and asks the handler for its own kernel.
// Since handlers are pure, asking once per point gives the same kernels as
// the library's one call per pair of codes.  For expand the points are
// visited in the order of accumulation that the walk defines.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "convolve.h"

namespace convolve_model {

// Positions and indices in 64 bits, so that the model stays exact for grids
// anywhere in the int range (the fuzz harnesses use it there too).
using index_t = std::int64_t;

// Where one grid position's window goes along one axis.
struct axis_place {
  int code;       // edge code given to the handler
  index_t origin; // application origin: first sample under the adjusted kernel
};

// The band table for a position of the larger array.
inline axis_place place(index_t position, int kern_n, int image_n) {
  const index_t window = position - kern_n / 2;
  const index_t low_limit = kern_n == 1 ? 0 : 1;
  const index_t high_limit = kern_n == 1 ? image_n : index_t{image_n} - kern_n;
  if (window < low_limit) return {static_cast<int>(window - 1), 0};
  if (window < high_limit) return {0, window};
  return {static_cast<int>(window - high_limit + 1), high_limit};
}

inline std::vector<index_t> positions(int first, int step, int end) {
  std::vector<index_t> p;
  for (index_t v = first; v < end; v += step) p.push_back(v);
  return p;
}

struct grid {
  int x0, dx, x1, y0, dy, y1;
};

// The kernel with the same zero taps and generic others: distinct values in
// [1, 2) (a hash of the index), which no sum of a handler cancels.
inline std::vector<double> generic_taps(const std::vector<double> &kern) {
  std::vector<double> g(kern.size());
  for (std::size_t i = 0; i < kern.size(); ++i) {
    std::uint64_t h = (i + 1) * 0x9e3779b97f4a7c15ULL;
    h = (h ^ (h >> 31)) * 0xbf58476d1ce4e5b9ULL;
    g[i] = kern[i] == 0.0 ? 0.0 : 1.0 + static_cast<double>(h >> 11) * 0x1p-53;
  }
  return g;
}

// The zero taps of a handler's adjusted kernel that a non-zero tap of the
// kernel reaches (the treatment folds taps that cancel there): those that
// the same handler makes non-zero from the generic taps.
inline std::vector<bool> reached_zeros(edge_handler handler, const std::vector<double> &generic,
                                       int kern_nx, int kern_ny, int x_edge, int y_edge,
                                       const std::vector<double> &adjusted, int direction) {
  std::vector<double> g(generic.size());
  handler(generic.data(), kern_nx, kern_ny, x_edge, y_edge, g.data(), direction);
  std::vector<bool> reached(generic.size());
  for (std::size_t i = 0; i < g.size(); ++i) reached[i] = adjusted[i] == 0.0 && g[i] != 0.0;
  return reached;
}

// What a non-finite sample read under a reached zero tap adds: x - x, a NaN.
inline void poison(double &result, double sample) {
  if (!std::isfinite(sample)) result = result + (sample - sample);
}

// out[j*grid_nx + i] for every grid point, grid_nx = number of x positions.
inline std::vector<double> reduce(edge_handler handler,
                                  const std::vector<double> &in, int in_nx,
                                  int in_ny, const std::vector<double> &kern,
                                  int kern_nx, int kern_ny, const grid &g) {
  const std::vector<index_t> xs = positions(g.x0, g.dx, g.x1);
  const std::vector<index_t> ys = positions(g.y0, g.dy, g.y1);
  std::vector<double> out(xs.size() * ys.size());
  std::vector<double> adjusted(kern.size());
  const std::vector<double> generic = generic_taps(kern);
  for (std::size_t j = 0; j < ys.size(); ++j) {
    const axis_place py = place(ys[j], kern_ny, in_ny);
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const axis_place px = place(xs[i], kern_nx, in_nx);
      handler(kern.data(), kern_nx, kern_ny, px.code, py.code,
              adjusted.data(), EDGE_REDUCE);
      const std::vector<bool> reached = reached_zeros(handler, generic, kern_nx, kern_ny, px.code,
                                                      py.code, adjusted, EDGE_REDUCE);
      double sum = 0.0;
      for (index_t r = 0; r < kern_ny; ++r)
        for (index_t c = 0; c < kern_nx; ++c)
          if (adjusted[r * kern_nx + c] != 0.0) // a zero tap's product is not added
            sum = sum + in[(py.origin + r) * in_nx + px.origin + c] *
                            adjusted[r * kern_nx + c];
      // ... but a non-finite sample under a reached zero tap makes it NaN.
      for (index_t r = 0; r < kern_ny; ++r)
        for (index_t c = 0; c < kern_nx; ++c)
          if (reached[r * kern_nx + c]) poison(sum, in[(py.origin + r) * in_nx + px.origin + c]);
      out[j * xs.size() + i] = sum;
    }
  }
  return out;
}

// Adds into out.  Order: top-band rows row by row, then the middle rows
// column by column, then bottom-band rows row by row; x increasing within
// each row, y increasing within each column.
inline void expand(edge_handler handler, const std::vector<double> &in,
                   const std::vector<double> &kern, int kern_nx, int kern_ny,
                   const grid &g, std::vector<double> &out, int out_nx,
                   int out_ny) {
  const std::vector<index_t> xs = positions(g.x0, g.dx, g.x1);
  const std::vector<index_t> ys = positions(g.y0, g.dy, g.y1);
  std::vector<double> adjusted(kern.size());
  const std::vector<double> generic = generic_taps(kern);
  auto add_point = [&](std::size_t i, std::size_t j) {
    const axis_place px = place(xs[i], kern_nx, out_nx);
    const axis_place py = place(ys[j], kern_ny, out_ny);
    handler(kern.data(), kern_nx, kern_ny, px.code, py.code, adjusted.data(),
            EDGE_EXPAND);
    const std::vector<bool> reached = reached_zeros(handler, generic, kern_nx, kern_ny, px.code,
                                                    py.code, adjusted, EDGE_EXPAND);
    const double v = in[j * xs.size() + i];
    for (index_t r = 0; r < kern_ny; ++r)
      for (index_t c = 0; c < kern_nx; ++c) {
        double &o = out[(py.origin + r) * out_nx + px.origin + c];
        if (adjusted[r * kern_nx + c] != 0.0) o = o + v * adjusted[r * kern_nx + c];
        if (reached[r * kern_nx + c]) poison(o, v);
      }
  };
  auto y_code = [&](std::size_t j) { return place(ys[j], kern_ny, out_ny).code; };

  for (std::size_t j = 0; j < ys.size(); ++j)
    if (y_code(j) < 0)
      for (std::size_t i = 0; i < xs.size(); ++i) add_point(i, j);
  for (std::size_t i = 0; i < xs.size(); ++i)
    for (std::size_t j = 0; j < ys.size(); ++j)
      if (y_code(j) == 0) add_point(i, j);
  for (std::size_t j = 0; j < ys.size(); ++j)
    if (y_code(j) > 0)
      for (std::size_t i = 0; i < xs.size(); ++i) add_point(i, j);
}

// internal_wrap_reduce and internal_wrap_expand by the periodic formulas
// taken literally: every index through the non-negative remainder by the
// extent (one remainder per tap), positions row by row, taps row by row.
inline index_t floor_mod(index_t v, index_t n) {
  const index_t r = v % n;
  return r < 0 ? r + n : r;
}

inline std::vector<double> wrap_reduce(const std::vector<double> &in, int in_nx, int in_ny,
                                       const std::vector<double> &kern, int kern_nx,
                                       int kern_ny, const grid &g) {
  std::vector<double> out;
  for (index_t y : positions(g.y0, g.dy, g.y1))
    for (index_t x : positions(g.x0, g.dx, g.x1)) {
      const index_t ox = x - kern_nx / 2, oy = y - kern_ny / 2;
      double s = 0.0;
      for (index_t r = 0; r < kern_ny; ++r)
        for (index_t c = 0; c < kern_nx; ++c)
          if (kern[r * kern_nx + c] != 0.0) // a zero tap's product is not added
            s = s + in[floor_mod(oy + r, in_ny) * in_nx + floor_mod(ox + c, in_nx)] *
                        kern[r * kern_nx + c];
      out.push_back(s);
    }
  return out;
}

// Adds into out, grid points in increasing y, then increasing x.
inline void wrap_expand(const std::vector<double> &in, const std::vector<double> &kern,
                        int kern_nx, int kern_ny, const grid &g, std::vector<double> &out,
                        int out_nx, int out_ny) {
  std::size_t next = 0;
  for (index_t y : positions(g.y0, g.dy, g.y1))
    for (index_t x : positions(g.x0, g.dx, g.x1)) {
      const double v = in[next++];
      const index_t ox = x - kern_nx / 2, oy = y - kern_ny / 2;
      for (index_t r = 0; r < kern_ny; ++r)
        for (index_t c = 0; c < kern_nx; ++c) {
          double &t = out[floor_mod(oy + r, out_ny) * out_nx + floor_mod(ox + c, out_nx)];
          if (kern[r * kern_nx + c] != 0.0) t = t + v * kern[r * kern_nx + c];
        }
    }
}

// The writing expands: the adding expand's result on an out of +0.0
// (on_zeros) in the footprint, the elements the windows cover (laid where
// the band table puts them, or with `periodic` taken modulo the extents),
// and what out held (before) everywhere else.
inline std::vector<bool> footprint_axis(int first, int step, int end, int kern_n, int n,
                                        bool periodic) {
  std::vector<bool> mark(static_cast<std::size_t>(n), false);
  for (index_t p : positions(first, step, end)) {
    const index_t start = periodic ? p - kern_n / 2 : place(p, kern_n, n).origin;
    for (index_t t = 0; t < kern_n; ++t)
      mark[static_cast<std::size_t>(periodic ? floor_mod(start + t, n) : start + t)] = true;
  }
  return mark;
}

inline std::vector<double> written(const std::vector<double> &before,
                                   const std::vector<double> &on_zeros, const grid &g,
                                   int kern_nx, int kern_ny, int nx, int ny, bool periodic) {
  const std::vector<bool> xs = footprint_axis(g.x0, g.dx, g.x1, kern_nx, nx, periodic);
  const std::vector<bool> ys = footprint_axis(g.y0, g.dy, g.y1, kern_ny, ny, periodic);
  std::vector<double> out = before;
  for (index_t y = 0; y < ny; ++y)
    for (index_t x = 0; x < nx; ++x)
      if (xs[static_cast<std::size_t>(x)] && ys[static_cast<std::size_t>(y)])
        out[static_cast<std::size_t>(y * nx + x)] = on_zeros[static_cast<std::size_t>(y * nx + x)];
  return out;
}

} // namespace convolve_model
