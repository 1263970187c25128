// level_entries.h - the entries of one instruction-set level (interior.h:
// reduce_block_LEVEL and expand_block_LEVEL for every class of
// sample_types.h, and the three separable row kernels), defined over the
// level's vector type.
//
// Included once, at the end of the file built for the level
// (interior_LEVEL.cpp), which first defines MEXCONV_LEVEL (sse2, avx2 or
// avx512) and MEXCONV_LEVEL_VECTORS (its vector type): the entries are
// compiled there, with that file's flags.
#include "../sample_types.h"
#include "expand.h"
#include "reduce.h"
#include "separable.h"

#if !defined(MEXCONV_LEVEL) || !defined(MEXCONV_LEVEL_VECTORS)
#error "define MEXCONV_LEVEL and MEXCONV_LEVEL_VECTORS before including level_entries.h"
#endif

// NAME##LEVEL, with LEVEL expanded first.
#define MEXCONV_PASTE_(name, level) name##level
#define MEXCONV_PASTE(name, level) MEXCONV_PASTE_(name, level)
#define MEXCONV_AT_LEVEL(name) MEXCONV_PASTE(name, MEXCONV_LEVEL)

namespace mexconv {

template <class In, class Out>
void MEXCONV_AT_LEVEL(reduce_block_)(const basic_reduce_block<In, Out> &b) {
  reduce_block_fast<MEXCONV_LEVEL_VECTORS>(b);
}
#define MEXCONV_INSTANTIATE(In, Out)                                                               \
  template void MEXCONV_AT_LEVEL(reduce_block_)(const basic_reduce_block<In, Out> &b);
MEXCONV_REDUCE_CLASSES(MEXCONV_INSTANTIATE)
#undef MEXCONV_INSTANTIATE

template <class In> void MEXCONV_AT_LEVEL(expand_block_)(const basic_expand_block<In> &b) {
  expand_block_fast<MEXCONV_LEVEL_VECTORS>(b);
}
#define MEXCONV_INSTANTIATE(In)                                                                    \
  template void MEXCONV_AT_LEVEL(expand_block_)(const basic_expand_block<In> &b);
MEXCONV_EXPAND_CLASSES(MEXCONV_INSTANTIATE)
#undef MEXCONV_INSTANTIATE

void MEXCONV_AT_LEVEL(row_dots_)(const row_dots_block &b) {
  row_dots_fast<MEXCONV_LEVEL_VECTORS>(b);
}
void MEXCONV_AT_LEVEL(weighted_rows_)(const weighted_rows_block &b) {
  weighted_rows_fast<MEXCONV_LEVEL_VECTORS>(b);
}
void MEXCONV_AT_LEVEL(row_adds_)(const row_adds_block &b) {
  row_adds_fast<MEXCONV_LEVEL_VECTORS>(b);
}

} // namespace mexconv

#undef MEXCONV_AT_LEVEL
#undef MEXCONV_PASTE
#undef MEXCONV_PASTE_
