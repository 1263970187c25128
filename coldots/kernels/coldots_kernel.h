// Column inner products G = A' * A for the x86-64 colDots module.
//
// A holds `len` rows and `width` columns in column-major order (column c at
// A + c*len). R receives the width x width result, also column-major, and
// every element of it is written; its contents on entry do not matter.
//
// DETERMINISM. Every element is the sequential sum
//     s = +0.0;  for l = 0 .. len-1:  s = s + A[i*len + l] * A[k*len + l]
// with each product and each partial sum rounded to double. All paths give
// the same bits as that loop: the vector kernels spread many (i, k) pairs
// across their lanes, never one sum, and keep multiplies and adds as separate
// instructions (the kernel sources are built with -ffp-contract=off, also
// where the target has fused multiply-add). A long sum is split into chunks
// whose partial sums wait in R between chunks; a stored double is exactly
// the running sum, so resuming from it changes no bit. The result is exactly
// symmetric: each pair (i, k) is computed once and copied to its mirror.
//
// NaN payloads. When several different NaNs meet in one sum, which payload
// survives depends on the operand order the compiler picked for a
// commutative multiply or add; this holds for the plain loop too, so it is
// not part of the result. With inputs whose NaNs are the processor's default
// NaN, every path gives identical bits.
//
// The code allocates nothing on the heap and calls no library function:
// packing scratch lives in bounded stack buffers (under 200 KiB) and copies
// are plain loops, so the module that carries it imports nothing new.
#pragma once

#include "../../cpu/simd_level.h"

namespace mexconv {

using column_dots_fn = void (*)(const double *A, long len, long width, double *R);

// The straightforward loop: the definition of the result.
void column_dots_reference(const double *A, long len, long width, double *R);

// Packed, register- and cache-blocked kernels, one per instruction-set level.
// Each may be called only where its level is available (level_available,
// cpu/cpu_features.h).
void column_dots_sse2(const double *A, long len, long width, double *R);
void column_dots_avx2(const double *A, long len, long width, double *R);
void column_dots_avx512(const double *A, long len, long width, double *R);

// The kernel of each level, in the order of simd_level (cpu/simd_level.h):
// the plain loop for the scalar level.  Which level a processor runs is
// level_for() (cpu/cpu_features.h), the library's choice too.
extern const column_dots_fn column_dots_by_level[simd_level_count];

// The multiply-adds of a call: one inner product of len terms for each of
// the width * (width + 1) / 2 pairs of columns.
double column_dots_multiply_adds(long len, long width);

// The kernel of a call of len x width: the plain loop for a small call
// (is_small_call, cpu/cpu_features.h), which does not ask the processor;
// else the kernel of the processor's level, asked for once.
column_dots_fn column_dots_kernel_for(long len, long width);

// Fills R with the kernel of the call.
void column_dots(const double *A, long len, long width, double *R);

} // namespace mexconv
