// What the library calls: the kernels of the best level this CPU has, asked
// for on every call.  Kept in a file of its own so that a benchmark can link
// the library with a run of its choosing in place of this one.
#include "interior.h"

namespace mexconv {
namespace {

// Below this many multiply-adds a block is done by the scalar kernel: asking
// the CPU (two cpuid instructions, microseconds under a hypervisor) would
// cost more than the vectors save.  The result is the same either way.
constexpr double small_block_taps = 8192;

bool is_small(int count_x, int count_y, int kern_nx, int kern_ny) {
  return (double)count_x * count_y * kern_nx * kern_ny < small_block_taps;
}

} // namespace

const block_kernels &best_kernels() { return block_kernels_by_level[(int)best_level()]; }

void reduce_block_run(const reduce_block &b) {
  if (is_small(b.count_x, b.count_y, b.kern_nx, b.kern_ny))
    reduce_block_scalar(b);
  else
    best_kernels().reduce(b);
}

void expand_block_run(const expand_block &b) {
  if (is_small(b.count_x, b.count_y, b.kern_nx, b.kern_ny))
    expand_block_scalar(b);
  else
    best_kernels().expand(b);
}

} // namespace mexconv
