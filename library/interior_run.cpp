// What the library calls: the kernels of the best level this CPU has, asked
// for on every call.  Kept in a file of its own so that a benchmark can link
// the library with a run of its choosing in place of this one.
#include "interior.h"

namespace mexconv {

const block_kernels &best_kernels() { return block_kernels_by_level[(int)best_level()]; }

void reduce_block_run(const reduce_block &b) { best_kernels().reduce(b); }

void expand_block_run(const expand_block &b) { best_kernels().expand(b); }

} // namespace mexconv
