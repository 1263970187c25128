/*
 * Holds the plain-loop definitions of the block operations and the table that maps each
 * instruction-set level to its kernels. A reduce computes one dot product per grid point and
 * stores it. An expand first zeroes the fresh samples, then adds one scaled kernel per grid point,
 * so the clearing has to come before the first add. The block's zero_taps flag picks one of two
 * instantiations once, ahead of the loops. Everything the loops need arrives in the block.
 */
#include "interior.h"
#include "interior_runner.h"
#include "sample_types.h"
#include "window_loops.h"

namespace mexconv {

namespace {

// The plain loops, with (SkipZeros) or without the test for zero taps.
template <bool SkipZeros, class In, class Out>
void reduce_block_loops(const basic_reduce_block<In, Out> &b) {
  // Widened from int, so that a row number times the row length is computed at pointer width and
  // cannot overflow int on a large array.
  const std::ptrdiff_t in_nx = b.in_nx;
  for (int j = 0; j < b.count_y; ++j) {
    const In *row = b.in + (std::ptrdiff_t)(b.oy0 + (std::ptrdiff_t)j * b.dy) * in_nx;
    Out *out_row = b.out + (std::ptrdiff_t)j * b.out_stride;
    for (int i = 0; i < b.count_x; ++i) {
      const In *window = row + b.ox0 + (std::ptrdiff_t)i * b.dx;
      store_sample(out_row + i,
                   window_dot<SkipZeros>(strided_rows<const In>{window, in_nx}, plain_columns,
                                         b.kern, b.kern_nx, b.kern_ny));
    }
  }
}

// Adds the contribution of grid point (i, j): the scaled kernel, taps in
// row-major order, on the columns inside the clip.
template <bool SkipZeros, class In>
void expand_point_scalar(const basic_expand_block<In> &b, int i, int j) {
  const std::ptrdiff_t out_nx = b.out_nx;
  const double v = sample_value(b.in[(std::ptrdiff_t)j * b.in_stride + i]);
  const std::ptrdiff_t ox = b.ox0 + (std::ptrdiff_t)i * b.dx;
  double *window = b.out + (std::ptrdiff_t)(b.oy0 + (std::ptrdiff_t)j * b.dy) * out_nx + ox;
  // The clip turned into tap columns of this window. With ox = 8, kern_nx = 5 and a clip of 10 to
  // 14, c_lo is 2 and c_hi is 5, so x = 10, 11 and 12 are added to. A window wholly outside the
  // clip gives c_lo >= c_hi.
  const std::ptrdiff_t c_lo = b.clip_lo > ox ? b.clip_lo - ox : 0;
  const std::ptrdiff_t c_hi = b.clip_hi - ox < b.kern_nx ? b.clip_hi - ox : b.kern_nx;
  window_add_columns<SkipZeros>(strided_rows<double>{window, out_nx}, 0, v, b.kern, b.kern_nx,
                                b.kern_ny, c_lo, c_hi);
}

// The block's footprint inside the clip and the fresh rows and columns set
// to +0.0: the fresh sums then start there.
template <class In> void clear_fresh_samples(const basic_expand_block<In> &b) {
  if (b.fresh_y_lo >= b.fresh_y_hi) return;
  const std::ptrdiff_t out_nx = b.out_nx;
  const std::ptrdiff_t x_lo = b.clip_lo > b.fresh_x_lo ? b.clip_lo : b.fresh_x_lo;
  // Visits only positions that some window covers, so gaps between windows keep their contents
  // when the step exceeds the kernel. Overlapped samples are zeroed more than once, which is
  // harmless while nothing has been added.
  for (int j = 0; j < b.count_y; ++j)
    for (int r = 0; r < b.kern_ny; ++r) {
      const std::ptrdiff_t y = b.oy0 + (std::ptrdiff_t)j * b.dy + r;
      if (y < b.fresh_y_lo || y >= b.fresh_y_hi) continue;
      for (int i = 0; i < b.count_x; ++i)
        for (int c = 0; c < b.kern_nx; ++c) {
          const std::ptrdiff_t x = b.ox0 + (std::ptrdiff_t)i * b.dx + c;
          if (x >= x_lo && x < b.clip_hi) b.out[y * out_nx + x] = 0.0;
        }
    }
}

template <bool SkipZeros, class In> void expand_block_loops(const basic_expand_block<In> &b) {
  // Done for the whole block at once: windows can overlap, and clearing point by point would erase
  // what earlier points added.
  clear_fresh_samples(b);
  // The order matters where windows overlap, because rounded additions in another order can give
  // other bits.
  if (b.rows_first) {
    for (int j = 0; j < b.count_y; ++j)
      for (int i = 0; i < b.count_x; ++i) expand_point_scalar<SkipZeros>(b, i, j);
  } else {
    for (int i = 0; i < b.count_x; ++i)
      for (int j = 0; j < b.count_y; ++j) expand_point_scalar<SkipZeros>(b, i, j);
  }
}

} // namespace

template <class In, class Out> void reduce_block_scalar(const basic_reduce_block<In, Out> &b) {
  // The type of skip carries the answer as a compile-time constant, so the flag becomes a template
  // argument.
  with_zero_skip(b.zero_taps, [&](auto skip) { reduce_block_loops<decltype(skip)::value>(b); });
}

// The template bodies are visible only in this file, so each pair of classes used elsewhere needs
// an instantiation here.
#define MEXCONV_INSTANTIATE(In, Out)                                                          \
  template void reduce_block_scalar(const basic_reduce_block<In, Out> &b);
MEXCONV_REDUCE_CLASSES(MEXCONV_INSTANTIATE)
#undef MEXCONV_INSTANTIATE

template <class In> void expand_block_scalar(const basic_expand_block<In> &b) {
  with_zero_skip(b.zero_taps, [&](auto skip) { expand_block_loops<decltype(skip)::value>(b); });
}

#define MEXCONV_INSTANTIATE(In) template void expand_block_scalar(const basic_expand_block<In> &b);
MEXCONV_EXPAND_CLASSES(MEXCONV_INSTANTIATE)
#undef MEXCONV_INSTANTIATE

// The one-dimensional passes of the separable operations: the plain loops
// that define them.  Zero taps and weights are tested per tap, outside the
// loop over outputs.
void row_dots_scalar(const row_dots_block &b) {
  for (int i = 0; i < b.count; ++i) {
    const double *window = b.row + b.ox0 + (std::ptrdiff_t)i * b.dx;
    double sum = 0.0;
    for (int c = 0; c < b.kern_n; ++c)
      if (!is_zero_tap(b.kern[c])) sum = add_in_order(sum, mul_in_order(window[c], b.kern[c]));
    b.out[i] = sum;
  }
}

void weighted_rows_scalar(const weighted_rows_block &b) {
  for (int o = 0; o < b.outputs; ++o) {
    // With n = 5 and row_step = 2, output 0 reads rows 0 to 4 and output 1 rows 2 to 6.
    const double *const *rows = b.rows + (std::ptrdiff_t)o * b.row_step;
    double *out = b.out + (std::ptrdiff_t)o * b.out_stride;
    for (int i = 0; i < b.count; ++i) {
      // The old value is the first term of the sum; adding it at the end could round differently.
      double sum = b.accumulate ? out[i] : 0.0;
      for (int k = 0; k < b.n; ++k)
        if (!is_zero_tap(b.weights[k]))
          sum = add_in_order(sum, mul_in_order(rows[k][i], b.weights[k]));
      out[i] = sum;
    }
  }
}

void row_adds_scalar(const row_adds_block &b) {
  // The fresh elements of the windows set to +0.0 first: their sums then
  // start there.
  for (int i = 0; i < b.count; ++i)
    for (int c = 0; c < b.kern_n; ++c) {
      const std::ptrdiff_t x = b.ox0 + (std::ptrdiff_t)i * b.dx + c;
      if (x >= b.fresh_from) b.out[x] = 0.0;
    }
  // A separate pass, since with kern_n = 5 and dx = 2 the element at ox0 + 4 collects products
  // from i = 0, 1 and 2.
  for (int i = 0; i < b.count; ++i) {
    double *window = b.out + b.ox0 + (std::ptrdiff_t)i * b.dx;
    for (int c = 0; c < b.kern_n; ++c)
      if (!is_zero_tap(b.kern[c]))
        window[c] = add_in_order(window[c], mul_in_order(b.in[i], b.kern[c]));
  }
}

// The kernels of every level, in the order of simd_level.
const block_kernels block_kernels_by_level[simd_level_count] = {
    {simd_level_name(simd_level::scalar), simd_level::scalar, reduce_block_scalar,
     expand_block_scalar, row_dots_scalar, weighted_rows_scalar, row_adds_scalar},
    {simd_level_name(simd_level::sse2), simd_level::sse2, reduce_block_sse2, expand_block_sse2,
     row_dots_sse2, weighted_rows_sse2, row_adds_sse2},
    {simd_level_name(simd_level::avx2), simd_level::avx2, reduce_block_avx2, expand_block_avx2,
     row_dots_avx2, weighted_rows_avx2, row_adds_avx2},
    {simd_level_name(simd_level::avx512), simd_level::avx512, reduce_block_avx512,
     expand_block_avx512, row_dots_avx512, weighted_rows_avx512, row_adds_avx512},
};

} // namespace mexconv
