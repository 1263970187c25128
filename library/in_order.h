// in_order.h - a + b and a * b with the operands in the order written, for
// doubles and for the vectors of the instruction set a file is compiled
// for.  Internal to the library (C++ only).
//
// When both operands are NaNs, an x86 add or multiply gives the first one
// (quieted), so the order decides a NaN result's sign and payload.  Both
// compilers take the two operations as commutative and swap their operands
// where that saves a register copy or folds a load into the instruction,
// and they do so differently in each instantiation of a loop (a double
// sample's load folds into the multiply, a converted one cannot) and at
// each level: a NaN's sign would then differ between the classes, the
// levels and the scalar definition.  So they are written here as the
// instructions themselves; a compiler may still schedule them, not reorder
// their operands.
//
// Each form is the instruction of the file's own flags: the three-operand
// AVX encoding where AVX is on (mixing the legacy SSE encoding into AVX
// code costs a state transition), with all 32 vector registers where
// AVX-512 is.  Internal linkage, like everything built once per level: the
// copies compiled for different instruction sets must never be merged by
// the linker.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

// R NAME(R a, R b): the one instruction INSN, a its first source operand,
// operands in registers of the constraint REG.
#if defined(__AVX__)
#define MEXCONV_IN_ORDER(R, NAME, INSN, REG)                                                       \
  inline R NAME(R a, R b) {                                                                        \
    R result;                                                                                      \
    asm("v" INSN " %2, %1, %0" : "=" REG(result) : REG(a), REG(b));                                \
    return result;                                                                                 \
  }
#else
#define MEXCONV_IN_ORDER(R, NAME, INSN, REG)                                                       \
  inline R NAME(R a, R b) {                                                                        \
    asm(INSN " %1, %0" : "+" REG(a) : REG(b));                                                     \
    return a;                                                                                      \
  }
#endif

namespace mexconv {
namespace {
MEXCONV_IN_ORDER(double, add_in_order, "addsd", "x")
MEXCONV_IN_ORDER(double, mul_in_order, "mulsd", "x")
MEXCONV_IN_ORDER(__m128d, add_in_order, "addpd", "x")
MEXCONV_IN_ORDER(__m128d, mul_in_order, "mulpd", "x")
#if defined(__AVX__)
MEXCONV_IN_ORDER(__m256d, add_in_order, "addpd", "x")
MEXCONV_IN_ORDER(__m256d, mul_in_order, "mulpd", "x")
#endif
#if defined(__AVX512F__)
MEXCONV_IN_ORDER(__m512d, add_in_order, "addpd", "v")
MEXCONV_IN_ORDER(__m512d, mul_in_order, "mulpd", "v")
#endif
} // namespace
} // namespace mexconv

#undef MEXCONV_IN_ORDER

#else
namespace mexconv {
namespace {
inline double add_in_order(double a, double b) { return a + b; }
inline double mul_in_order(double a, double b) { return a * b; }
} // namespace
} // namespace mexconv
#endif
