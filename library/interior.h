// Interior blocks: the part of each operation where every window lies wholly
// inside the large array and one kernel serves every grid point.  This is
// nearly all of the work on a large image, so it is the part that has fast
// kernels; the walk in convolve.cpp and wrap.cpp hands it over as one block.
//
// Internal to the library (C++ only); not part of the public interface.
//
// The kernels (kernels/, one header per family, compiled once per
// instruction-set level in interior_sse2.cpp, interior_avx2.cpp,
// interior_avx512.cpp):
//   reduce, step 1   a vector holds consecutive outputs; each tap is one
//                    broadcast, one unaligned load, one multiply, one add.
//                    Several output rows go together, so that one loaded
//                    input vector serves every row whose window covers it.
//                    With a five-row kernel (AVX-512, AVX2), strips of
//                    outputs walk down bands of rows instead, all five
//                    output rows an input row feeds open in registers; a
//                    large output (stream_out) goes from them straight to
//                    memory in whole lines, with non-temporal stores.
//   reduce, step 2   the same, reading the input rows directly: two loads
//                    and one permute give the samples c, c + 2, ... of tap
//                    c for a vector of consecutive outputs.  In both, each
//                    group of output rows prefetches the input rows that
//                    the next group adds, as one sequential stream.
//   reduce, step 3+  each input row is split once into its dx phases (a
//   (and step 2 of   ring of split rows in bounded stack scratch), after
//   one-column       which consecutive outputs again read consecutive
//   kernels)         samples.
//   expand           the scatter becomes a gather: each out sample adds its
//                    contributions in exactly the order the scatter makes
//                    them, and a vector holds consecutive out samples (per
//                    phase of the step; for step 2 both phases in registers).
//                    The fringes of the block, where a window's grid points
//                    are missing, are done sample by sample.
//   separable        (kernels/separable.h) the rows of the separable passes:
//                    a row of dot products (step 2: the even samples of two
//                    loads per tap), weighted sums of rows
//                    (four output rows at once, each row loaded once), a row
//                    of scaled kernels as a gather (steps 1 and 2).
// No heap, no state, no threads; multiply and add are never fused.
#pragma once

#include "../cpu/simd_level.h"

#include <climits>
#include <cstddef>

namespace mexconv {

// A block of internal_reduce (or of the circular reduce): for every
// i < count_x and j < count_y, with ox = ox0 + i*dx and oy = oy0 + j*dy,
//   out[j*out_stride + i] = sum over r (outer), c (inner), from +0.0, of
//                           in[(oy + r)*in_nx + ox + c] * kern[r*kern_nx + c]
// Every window must lie inside `in`.
struct reduce_block {
  const double *in;
  int in_nx;
  const double *kern;
  int kern_nx, kern_ny;
  int ox0, dx, count_x;
  int oy0, dy, count_y;
  double *out;
  int out_stride;
  // Whether out is written past the caches, with non-temporal stores, where
  // the kernel has them (the runner decides, interior_runner.h).
  bool stream_out = false;
};

// A block of internal_expand: the grid points are visited column by column
// (i outer, j inner, as the middle rows of the walk are; row by row when
// rows_first is set), and each adds, taps in row-major order,
//   out[(oy + r)*out_nx + ox + c] = out[...] + in[j*in_stride + i] * kern[r*kern_nx + c]
// with ox = ox0 + i*dx and oy = oy0 + j*dy.  Every window must lie inside
// `out`.  With count_y == 1 the order is simply increasing i, which is what
// one row of the circular expand needs.
struct expand_block {
  const double *in;
  int in_stride;
  const double *kern;
  int kern_nx, kern_ny;
  int ox0, dx, count_x;
  int oy0, dy, count_y;
  double *out;
  int out_nx;
  // false: the column-by-column order above (i outer, j inner); true: row
  // by row (j outer, i inner), the order of the circular expand.
  bool rows_first = false;
  // Only the columns clip_lo <= x < clip_hi of `out` are added to; the
  // contributions elsewhere are left out.  This lets a caller add one part
  // of the columns now and the rest in another order.
  int clip_lo = 0;
  int clip_hi = INT_MAX;
  // Fresh sums: the samples of out in the rows fresh_y_lo <= y < fresh_y_hi
  // and the columns x >= fresh_x_lo receive the block's contributions added
  // to +0.0 instead of to what they hold, and are never read (the writing
  // expand, whose walk knows that no earlier contribution reached them).
  // The default range is empty: every sum starts from out.
  int fresh_x_lo = 0;
  int fresh_y_lo = 0, fresh_y_hi = 0;
};

// Zero taps.  A product with a tap that is exactly zero (+0.0 or -0.0) is
// never added, in any of the four operations, on every path: a NaN or an
// infinity under such a tap then reaches no result (0 * NaN and 0 * Inf
// would be NaN), and a -0.0 in an expand's out that receives only such
// products stays -0.0.  For every other sum nothing changes: adding +-0.0
// leaves it as it is, and a sum that starts at +0.0 is never -0.0.  Loops
// test a kernel for zero taps once (per block, per adjusted kernel) and run
// in a form without any test per tap when it has none (window_loops.h for
// the plain loops, zero_skipping in kernels/vector.h for the vector ones).
// Internal linkage: the files built for each instruction set keep their own
// copies, so no caller of the plain level can be linked to one built for
// AVX-512.
namespace {
inline bool is_zero_tap(double tap) { return tap == 0.0; } // -0.0 as well
inline bool has_zero_tap(const double *taps, std::ptrdiff_t count) {
  for (std::ptrdiff_t n = 0; n < count; ++n)
    if (is_zero_tap(taps[n])) return true;
  return false;
}
} // namespace

// The definitions of the results: plain loops in exactly the order above,
// each product with a zero tap left out.
void reduce_block_scalar(const reduce_block &b);
void expand_block_scalar(const expand_block &b);

// Doubles per 64-byte cache line, the unit in which the caches and memory
// move data.
constexpr int cache_line_doubles = 8;

// The one-dimensional passes of the separable operations (separable.cpp).
//
// A row of dot products (the x pass of a reduce): for i < count,
//   out[i] = sum over c increasing, from +0.0, of row[ox0 + i*dx + c] * kern[c]
// (zero taps left out).  Every sample read lies below row_n.
struct row_dots_block {
  const double *row;
  int row_n;
  int ox0, dx, count;
  const double *kern;
  int kern_n;
  double *out;
  // A row summed later (or null): the kernels fetch the samples of it that
  // lie where this row's outputs read into the second-level cache, a hint
  // that never changes a result.
  const double *ahead = nullptr;
};

// Weighted sums of rows (the y pass of a reduce, of an expand): for
// o < outputs and i < count, with out_o = out + o*out_stride,
//   out_o[i] = (accumulate ? out_o[i] : +0.0) + rows[o*row_step][i] * weights[0]
//              + rows[o*row_step + 1][i] * weights[1] + ...   (left to right,
//              n terms, those with a zero weight left out)
// so rows holds n + (outputs - 1)*row_step rows.  outputs is 1 or
// sum_outputs: several outputs side by side load each shared row once.
// n is at most weighted_rows_max_n.
constexpr int sum_outputs = 4;
constexpr int weighted_rows_max_n = 64;
struct weighted_rows_block {
  const double *const *rows;
  const double *weights;
  int n;
  int count;
  double *out;
  bool accumulate;
  int outputs = 1;
  int row_step = 0;
  int out_stride = 0;
  // Whether out is written past the caches (the runner decides).
  bool stream_out = false;
};

// A row of scaled kernels added in (the x pass of an expand): for i
// increasing and c < kern_n,
//   out[ox0 + i*dx + c] = out[ox0 + i*dx + c] + in[i] * kern[c]
// (none for a zero tap); each element of out receives its products in
// increasing i.  The elements at fresh_from and beyond receive them added
// to +0.0 instead of to what they hold, and are never read (the x pass of a
// writing expand, where no earlier product reached them).
struct row_adds_block {
  const double *in;
  int ox0, dx, count;
  const double *kern;
  int kern_n;
  double *out;
  int fresh_from = INT_MAX;
};

void row_dots_scalar(const row_dots_block &b);
void weighted_rows_scalar(const weighted_rows_block &b);
void row_adds_scalar(const row_adds_block &b);

// The kernels of one level (cpu/simd_level.h; which level a processor
// runs is level_for() in cpu/cpu_features.h).  Every level gives results
// bit-identical to the scalar definitions: the fast kernels work across
// outputs (each vector lane is one output sample) and repeat, lane by lane,
// the scalar order of its own sum.  block_kernels_by_level[int(level)] is
// constant.
struct block_kernels {
  const char *name;
  void (*reduce)(const reduce_block &b);
  void (*expand)(const expand_block &b);
  void (*row_dots)(const row_dots_block &b);
  void (*weighted_rows)(const weighted_rows_block &b);
  void (*row_adds)(const row_adds_block &b);
};
extern const block_kernels block_kernels_by_level[simd_level_count];

void reduce_block_sse2(const reduce_block &b);
void expand_block_sse2(const expand_block &b);
void reduce_block_avx2(const reduce_block &b);
void expand_block_avx2(const expand_block &b);
void reduce_block_avx512(const reduce_block &b);
void expand_block_avx512(const expand_block &b);

#define MEXCONV_SEPARABLE_LEVEL(level)                                                             \
  void row_dots_##level(const row_dots_block &b);                                                  \
  void weighted_rows_##level(const weighted_rows_block &b);                                        \
  void row_adds_##level(const row_adds_block &b);
MEXCONV_SEPARABLE_LEVEL(sse2)
MEXCONV_SEPARABLE_LEVEL(avx2)
MEXCONV_SEPARABLE_LEVEL(avx512)
#undef MEXCONV_SEPARABLE_LEVEL

} // namespace mexconv
