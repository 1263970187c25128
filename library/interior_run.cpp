// What the library calls: the kernels of the best level this CPU has, asked
// for on every call.  Kept in a file of its own so that a benchmark can link
// the library with a run of its choosing in place of this one.
#include "interior.h"

namespace mexconv {

void reduce_block_run(const reduce_block &b) {
  block_kernels_by_level[(int)best_level()].reduce(b);
}

void expand_block_run(const expand_block &b) {
  block_kernels_by_level[(int)best_level()].expand(b);
}

} // namespace mexconv
