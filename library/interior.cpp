#include "interior.h"

namespace mexconv {

void reduce_block_scalar(const reduce_block &b) {
  const std::ptrdiff_t in_nx = b.in_nx;
  for (int j = 0; j < b.count_y; ++j) {
    const double *row = b.in + (std::ptrdiff_t)(b.oy0 + (std::ptrdiff_t)j * b.dy) * in_nx;
    double *out_row = b.out + (std::ptrdiff_t)j * b.out_stride;
    for (int i = 0; i < b.count_x; ++i) {
      const double *window = row + b.ox0 + (std::ptrdiff_t)i * b.dx;
      const double *tap = b.kern;
      double sum = 0.0;
      for (int r = 0; r < b.kern_ny; ++r, window += in_nx)
        for (int c = 0; c < b.kern_nx; ++c)
          sum = sum + window[c] * *tap++;
      out_row[i] = sum;
    }
  }
}

void expand_block_scalar(const expand_block &b) {
  const std::ptrdiff_t out_nx = b.out_nx;
  for (int i = 0; i < b.count_x; ++i) {
    for (int j = 0; j < b.count_y; ++j) {
      const double v = b.in[(std::ptrdiff_t)j * b.in_stride + i];
      double *window = b.out + (std::ptrdiff_t)(b.oy0 + (std::ptrdiff_t)j * b.dy) * out_nx +
                       b.ox0 + (std::ptrdiff_t)i * b.dx;
      const double *tap = b.kern;
      for (int r = 0; r < b.kern_ny; ++r, window += out_nx)
        for (int c = 0; c < b.kern_nx; ++c)
          window[c] = window[c] + v * *tap++;
    }
  }
}

void reduce_block_run(const reduce_block &b) { reduce_block_scalar(b); }
void expand_block_run(const expand_block &b) { expand_block_scalar(b); }

} // namespace mexconv
