// A second, deliberately plain implementation of internal_reduce and
// internal_expand for the tests to compare against: every grid point is
// placed on its own, straight from the band table (no passes, no running
// indices, no interior block), and asks the handler for its own kernel.
// Since handlers are pure, asking once per point gives the same kernels as
// the library's one call per pair of codes.  For expand the points are
// visited in the order of accumulation that the walk defines.
#pragma once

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

// out[j*grid_nx + i] for every grid point, grid_nx = number of x positions.
inline std::vector<double> reduce(edge_handler handler,
                                  const std::vector<double> &in, int in_nx,
                                  int in_ny, const std::vector<double> &kern,
                                  int kern_nx, int kern_ny, const grid &g) {
  const std::vector<index_t> xs = positions(g.x0, g.dx, g.x1);
  const std::vector<index_t> ys = positions(g.y0, g.dy, g.y1);
  std::vector<double> out(xs.size() * ys.size());
  std::vector<double> adjusted(kern.size());
  for (std::size_t j = 0; j < ys.size(); ++j) {
    const axis_place py = place(ys[j], kern_ny, in_ny);
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const axis_place px = place(xs[i], kern_nx, in_nx);
      handler(kern.data(), kern_nx, kern_ny, px.code, py.code,
              adjusted.data(), EDGE_REDUCE);
      double sum = 0.0;
      for (index_t r = 0; r < kern_ny; ++r)
        for (index_t c = 0; c < kern_nx; ++c)
          if (adjusted[r * kern_nx + c] != 0.0) // a zero tap's product is not added
            sum = sum + in[(py.origin + r) * in_nx + px.origin + c] *
                            adjusted[r * kern_nx + c];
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
  auto add_point = [&](std::size_t i, std::size_t j) {
    const axis_place px = place(xs[i], kern_nx, out_nx);
    const axis_place py = place(ys[j], kern_ny, out_ny);
    handler(kern.data(), kern_nx, kern_ny, px.code, py.code, adjusted.data(),
            EDGE_EXPAND);
    const double v = in[j * xs.size() + i];
    for (index_t r = 0; r < kern_ny; ++r)
      for (index_t c = 0; c < kern_nx; ++c) {
        double &o = out[(py.origin + r) * out_nx + px.origin + c];
        if (adjusted[r * kern_nx + c] != 0.0) o = o + v * adjusted[r * kern_nx + c];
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

} // namespace convolve_model
