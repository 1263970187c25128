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
#include "in_order.h"
#include "index.h"

#include <climits>
#include <cstddef>

#include "typed_entries.h"

namespace mexconv {

// The classes a sample array of the typed entries (typed_entries.h) may
// hold, besides double: every sample is converted to double exactly as it
// is read (each of these classes converts without rounding), and a result
// of class float is each sum rounded once as it is stored.  So a call on
// any of these classes gives the bits of the same call on the converted
// doubles.  A logical sample (typed_entries.h) is 1 for any nonzero byte.
inline double sample_value(double v) { return v; }
inline double sample_value(float v) { return v; }
inline double sample_value(signed char v) { return v; }
inline double sample_value(unsigned char v) { return v; }
inline double sample_value(short v) { return v; }
inline double sample_value(unsigned short v) { return v; }
inline double sample_value(int v) { return v; }
inline double sample_value(unsigned v) { return v; }
inline double sample_value(logical_sample v) { return v.byte != 0 ? 1.0 : 0.0; }

// add_in_order and mul_in_order, in the operand order written, are those of
// in_order.h.

inline void store_sample(double *p, double v) { *p = v; }
inline void store_sample(float *p, double v) { *p = static_cast<float>(v); }

// A block of internal_reduce (or of the circular reduce): for every
// i < count_x and j < count_y, with ox = ox0 + i*dx and oy = oy0 + j*dy,
//   out[j*out_stride + i] = sum over r (outer), c (inner), from +0.0, of
//                           in[(oy + r)*in_nx + ox + c] * kern[r*kern_nx + c]
// Every window must lie inside `in`.  In is the class of the samples
// (double or one of the classes above), Out that of the results (double or
// float).
template <class In, class Out> struct basic_reduce_block {
  using in_type = In;
  using out_type = Out;
  const In *in;
  int in_nx;
  const double *kern;
  int kern_nx, kern_ny;
  int ox0, dx, count_x;
  int oy0, dy, count_y;
  Out *out;
  int out_stride;
  // Whether out is written past the caches, with non-temporal stores, where
  // the kernel has them (the runner decides, interior_runner.h).
  bool stream_out = false;
  // Whether kern has a tap that is exactly zero, as the maker of the block
  // found when it made the kernel: the kernels then leave those products
  // out (ZERO TAPS below); false lets them run the form without a test per
  // tap.  true is right for any kernel, only slower.
  bool zero_taps = true;
};
using reduce_block = basic_reduce_block<double, double>;

// A block of internal_expand: the grid points are visited column by column
// (i outer, j inner, as the middle rows of the walk are; row by row when
// rows_first is set), and each adds, taps in row-major order,
//   out[(oy + r)*out_nx + ox + c] = out[...] + in[j*in_stride + i] * kern[r*kern_nx + c]
// with ox = ox0 + i*dx and oy = oy0 + j*dy.  Every window must lie inside
// `out`.  With count_y == 1 the order is simply increasing i, which is what
// one row of the circular expand needs.  In is the class of the samples
// (double or one of the classes above); out is always double.
template <class In> struct basic_expand_block {
  using in_type = In;
  const In *in;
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
  // Whether kern has a tap that is exactly zero, as the maker of the block
  // found when it made the kernel: the kernels then leave those products
  // out (ZERO TAPS below); false lets them run the form without a test per
  // tap.  true is right for any kernel, only slower.
  bool zero_taps = true;
};
using expand_block = basic_expand_block<double>;

// Zero taps.  A product with a tap that is exactly zero (+0.0 or -0.0) is
// never added, in any of the four operations, on every path: a NaN or an
// infinity under such a tap then reaches no result (0 * NaN and 0 * Inf
// would be NaN), and a -0.0 in an expand's out that receives only such
// products stays -0.0.  For every other sum nothing changes: adding +-0.0
// leaves it as it is, and a sum that starts at +0.0 is never -0.0.  Loops
// test a kernel for zero taps once (per block, per adjusted kernel) and run
// in a form without any test per tap when it has none (window_loops.h for
// the plain loops, zero_skipping in kernels/vector.h for the vector ones).
// The walk tests each kernel it makes, and each block carries the answer
// (zero_taps), so no kernel tests its taps again.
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
template <class In, class Out> void reduce_block_scalar(const basic_reduce_block<In, Out> &b);
template <class In> void expand_block_scalar(const basic_expand_block<In> &b);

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
  // Whether kern has a zero tap (as in reduce_block).
  bool zero_taps = true;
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
  // Whether a weight is zero (as zero_taps in reduce_block).
  bool zero_taps = true;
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
  // Whether kern has a zero tap (as in reduce_block).
  bool zero_taps = true;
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
  simd_level level;
  void (*reduce)(const reduce_block &b);
  void (*expand)(const expand_block &b);
  void (*row_dots)(const row_dots_block &b);
  void (*weighted_rows)(const weighted_rows_block &b);
  void (*row_adds)(const row_adds_block &b);
};
extern const block_kernels block_kernels_by_level[simd_level_count];

// The reduce of each level for every pair of classes the typed entries
// take, and the expand for every class of samples (instantiated for those
// of sample_types.h).
template <class In, class Out> void reduce_block_sse2(const basic_reduce_block<In, Out> &b);
template <class In, class Out> void reduce_block_avx2(const basic_reduce_block<In, Out> &b);
template <class In, class Out> void reduce_block_avx512(const basic_reduce_block<In, Out> &b);
template <class In> void expand_block_sse2(const basic_expand_block<In> &b);
template <class In> void expand_block_avx2(const basic_expand_block<In> &b);
template <class In> void expand_block_avx512(const basic_expand_block<In> &b);

#define MEXCONV_SEPARABLE_LEVEL(level)                                                             \
  void row_dots_##level(const row_dots_block &b);                                                  \
  void weighted_rows_##level(const weighted_rows_block &b);                                        \
  void row_adds_##level(const row_adds_block &b);
MEXCONV_SEPARABLE_LEVEL(sse2)
MEXCONV_SEPARABLE_LEVEL(avx2)
MEXCONV_SEPARABLE_LEVEL(avx512)
#undef MEXCONV_SEPARABLE_LEVEL

// The expand of a block of samples of any class at the given level.
template <class In> void expand_block_at(simd_level level, const basic_expand_block<In> &b) {
  switch (level) {
  case simd_level::scalar: return expand_block_scalar(b);
  case simd_level::sse2: return expand_block_sse2(b);
  case simd_level::avx2: return expand_block_avx2(b);
  case simd_level::avx512: return expand_block_avx512(b);
  }
}

// The reduce of a block of any pair of classes at the given level.
template <class In, class Out>
void reduce_block_at(simd_level level, const basic_reduce_block<In, Out> &b) {
  switch (level) {
  case simd_level::scalar: return reduce_block_scalar(b);
  case simd_level::sse2: return reduce_block_sse2(b);
  case simd_level::avx2: return reduce_block_avx2(b);
  case simd_level::avx512: return reduce_block_avx512(b);
  }
}

} // namespace mexconv
