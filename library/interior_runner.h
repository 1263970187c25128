// Which kernels run an interior block: the one place in the library that
// decides it.  The walks hand every interior block to a runner and know
// nothing of levels, thresholds or caches.  Three rules apply here:
//   level      the kernels of the highest level the processor and its
//              operating system support (level_for, cpu/cpu_features.h)
//   small      a small call (is_small_call, the rule of when to ask the
//              processor, cpu/cpu_features.h) runs wholly on the scalar
//              kernel and never asks; in a larger call, a block of fewer
//              than small_block_taps runs on the scalar kernel too: the
//              vectors would not repay their setup
//   streaming  a reduce whose whole output has stream_output_bytes or more
//              writes its blocks past the caches
//   expand in  the passes of a separable expand whose output has
//   memory     stream_output_bytes or more run, where the level is
//              AVX-512, on the AVX2 kernels (expand_rows_in_memory)
// A public entry point makes one runner for its call and passes it down.
// The runner of a call that is not small asks the processor at the first
// block that is not small, and keeps the answer for the rest of the call (a
// local object: nothing is kept between calls).
//
// Internal to the library (C++ only); not part of the public interface.
#pragma once

#include "interior.h"

#include "../cpu/cpu_features.h"

#include <cstddef>
#include <type_traits>

namespace mexconv {

// A small call is done by the scalar kernel alone; in a larger call, so is
// a block below small_block_taps (the edge bands and corners of a small
// image are such blocks).  The result is the same either way.
constexpr double small_block_taps = 2048;

constexpr bool runs_scalar(double block_taps, double call_taps) {
  return is_small_call(call_taps) || block_taps < small_block_taps;
}

// The multiply-adds of a call: every grid point with the whole kernel (an
// upper bound on an expand's, whose edges clip).
constexpr double call_taps(double grid_nx, double grid_ny, int kern_nx, int kern_ny) {
  return grid_nx * grid_ny * kern_nx * kern_ny;
}

// The multiply-adds of a block (of an expand: those inside its clip).
template <class In, class Out> double block_taps(const basic_reduce_block<In, Out> &b) {
  return (double)b.count_x * b.count_y * b.kern_nx * b.kern_ny;
}
template <class In> double block_taps(const basic_expand_block<In> &b) {
  const double clip = (double)b.clip_hi - b.clip_lo;
  const double columns = clip < b.kern_nx ? clip : b.kern_nx;
  return (double)b.count_x * b.count_y * columns * b.kern_ny;
}

// Outputs of at least this many bytes are best written past the caches:
// they don't fit in them, so caching each line would only cost reading it
// from memory first and push out the input rows still to be read.
constexpr std::size_t stream_output_bytes = std::size_t{8} << 20;
constexpr bool streams_output(std::size_t samples) {
  return samples >= stream_output_bytes / sizeof(double);
}

// The kernels for a block of `taps` multiply-adds in a call of `call_taps`.
// `asked` is the runner's memory of the processor's answer (null until it
// is asked).  Defined in interior_run.cpp; a test or a benchmark that
// chooses the level itself links its own definition in its place.
const block_kernels &kernels_for_block(double taps, double call_taps,
                                       const block_kernels *&asked);

class interior_runner {
public:
  // call_taps: the multiply-adds of the whole operation, for the small
  // rule; output_samples: its whole output, for the streaming rule (0 for
  // an expand, which does not stream).
  explicit interior_runner(double call_taps, std::size_t output_samples = 0)
      : call_taps_(call_taps), stream_out_(streams_output(output_samples)) {}

  // The runner of a separable expand whose out has out_samples.  In
  // memory, the AVX2 kernels of its passes run faster than the AVX-512
  // ones on the processors measured (Zen 4: a pyramid level at 2048 x 2048
  // and 4096 x 4096, writing and adding, took a tenth less), and they give
  // the same bits.
  static interior_runner for_sep_expand(double call_taps, std::size_t out_samples) {
    interior_runner run(call_taps);
    run.expand_rows_in_memory_ = streams_output(out_samples);
    return run;
  }

  // A block of doubles runs on the level's own function; one of other
  // classes on that level's reduce for them.
  template <class In, class Out> void reduce(basic_reduce_block<In, Out> b) {
    b.stream_out = stream_out_;
    const block_kernels &k = kernels_for_block(block_taps(b), call_taps_, asked_);
    if constexpr (std::is_same_v<In, double> && std::is_same_v<Out, double>)
      k.reduce(b);
    else
      reduce_block_at(k.level, b);
  }
  template <class In> void expand(const basic_expand_block<In> &b) {
    const block_kernels &k = kernels_for_block(block_taps(b), call_taps_, asked_);
    if constexpr (std::is_same_v<In, double>)
      k.expand(b);
    else
      expand_block_at(k.level, b);
  }
  // The passes of the separable operations.  Their rows are one block
  // for the small rule, the whole call's: a row costs the vectors no setup
  // to repay, so a call that is not small runs every row on them.  The
  // output rows of a reduce's y pass stream as a reduce's blocks do.
  void row_dots(const row_dots_block &b) { row_kernels().row_dots(b); }
  void weighted_rows(weighted_rows_block b, bool is_output) {
    b.stream_out = is_output && stream_out_;
    row_kernels().weighted_rows(b);
  }
  void row_adds(const row_adds_block &b) { row_kernels().row_adds(b); }

private:
  const block_kernels &row_kernels() {
    const block_kernels &k = kernels_for_block(call_taps_, call_taps_, asked_);
    if (expand_rows_in_memory_ && k.level == simd_level::avx512)
      return block_kernels_by_level[static_cast<int>(simd_level::avx2)];
    return k;
  }

  const block_kernels *asked_ = nullptr;
  double call_taps_;
  bool stream_out_;
  bool expand_rows_in_memory_ = false;
};

} // namespace mexconv
