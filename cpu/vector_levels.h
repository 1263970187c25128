// The vector types of the instruction-set levels: the one vocabulary in
// which the convolution library's interior kernels and colDots' kernels are
// written.  Each type is defined where the file that includes this header
// is compiled with its level's instructions (simd::sse2 always on x86-64,
// simd::avx2 with -mavx2, simd::avx512 with -mavx512f -mavx512vl), so
// include it from the files of one level each, compiled with that level's
// flags.  Everything here has internal linkage: the copies compiled for
// different levels must never be merged by the linker.  Header only and
// free of library calls: colDots' module imports a fixed list of functions.
//
// A vector type V provides:
//   reg, width                 the register type and its lanes of doubles
//   zero(), load(p), store(p, v)
//                              +0.0 in every lane, unaligned load and store
//   load_aligned(p)            load from p aligned to the vector's size
//   bcast(x)                   x in every lane
//   add(a, b), mul(a, b)       lane-wise, each rounded once
//   mul_bcast(a, p)            each lane of a times *p
//   store_from(p, v, skip)     stores lanes skip ... width - 1 only
//                              (0 < skip < width)
//   deinterleave(lo, hi, e, o) e/o = even/odd lanes of the 2*width values
//                              lo, hi
//   interleave(e, o, lo, hi)   the inverse
// and, at the AVX levels:
//   clear_upper()              vzeroupper
//   stream(p, v), fence()      a store past the caches (p aligned to the
//                              vector's size), and the fence that orders
//                              such stores after the earlier ones
//   store_lanes(p, v, f, e)    stores lanes f ... e - 1 (0 <= f < e <= width)
//   unpack_lo(a, b), unpack_hi(a, b), in_order(v), pair_offset
//                              unpack_lo(load(p), load(p + pair_offset))
//                              holds the even samples of p[0 ... 2*width-1]
//                              in an order that in_order puts right
// and at AVX-512:
//   transpose_store(rows, out, stride)
//                              stores lane l of rows[0 ... width-1] as the
//                              vector at out + l*stride
//
// Every operation is one rounded multiply or add per lane, or a move: the
// kernels built over these types repeat, lane by lane, the order of the
// plain loops they match, so their results are the plain loops' bits.
#pragma once

#include <immintrin.h>

namespace mexconv {
namespace {
namespace simd {

// Two doubles, in every x86-64 processor.
struct sse2 {
  using reg = __m128d;
  static constexpr int width = 2;
  static reg zero() { return _mm_setzero_pd(); }
  static reg load(const double *p) { return _mm_loadu_pd(p); }
  static reg load_aligned(const double *p) { return _mm_load_pd(p); }
  static void store(double *p, reg v) { _mm_storeu_pd(p, v); }
  static reg bcast(double v) { return _mm_set1_pd(v); }
  static reg add(reg a, reg b) { return _mm_add_pd(a, b); }
  static reg mul(reg a, reg b) { return _mm_mul_pd(a, b); }
  static reg mul_bcast(reg a, const double *p) { return _mm_mul_pd(a, _mm_load1_pd(p)); }
  static void store_from(double *p, reg v, int) { _mm_storeh_pd(p + 1, v); } // skip == 1
  static void deinterleave(reg lo, reg hi, reg &even, reg &odd) {
    even = _mm_unpacklo_pd(lo, hi);
    odd = _mm_unpackhi_pd(lo, hi);
  }
  static void interleave(reg even, reg odd, reg &lo, reg &hi) {
    lo = _mm_unpacklo_pd(even, odd);
    hi = _mm_unpackhi_pd(even, odd);
  }
};

#if defined(__AVX2__)
// Four doubles.  Built with -mavx2 but without -mfma, so no fused
// multiply-add can appear.
struct avx2 {
  using reg = __m256d;
  static constexpr int width = 4;
  static reg zero() { return _mm256_setzero_pd(); }
  static reg load(const double *p) { return _mm256_loadu_pd(p); }
  static reg load_aligned(const double *p) { return _mm256_load_pd(p); }
  static void store(double *p, reg v) { _mm256_storeu_pd(p, v); }
  static void stream(double *p, reg v) { _mm256_stream_pd(p, v); }
  static void fence() { _mm_sfence(); }
  static void clear_upper() { _mm256_zeroupper(); }
  static void store_lanes(double *p, reg v, int first, int end) {
    alignas(32) static const long long ones[12] = {0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0};
    // Lane l is stored when both masks have it: l >= first and l < end.
    const __m256i from = _mm256_loadu_si256((const __m256i *)(ones + 4 - first));
    const __m256i below = _mm256_loadu_si256((const __m256i *)(ones + 8 - end));
    _mm256_maskstore_pd(p, _mm256_and_si256(from, below), v);
  }
  // unpack_lo(load(p), load(p + 4)) is (p0 p4 p2 p6), the even samples of
  // p[0 ... 7] in the lane order 0 2 1 3, which in_order undoes.
  static constexpr int pair_offset = 4;
  static reg unpack_lo(reg a, reg b) { return _mm256_unpacklo_pd(a, b); }
  static reg unpack_hi(reg a, reg b) { return _mm256_unpackhi_pd(a, b); }
  static reg in_order(reg v) { return _mm256_permute4x64_pd(v, 0xd8); }
  static reg bcast(double v) { return _mm256_set1_pd(v); }
  static reg add(reg a, reg b) { return _mm256_add_pd(a, b); }
  static reg mul(reg a, reg b) { return _mm256_mul_pd(a, b); }
  static reg mul_bcast(reg a, const double *p) {
    return _mm256_mul_pd(a, _mm256_broadcast_sd(p));
  }
  static void store_from(double *p, reg v, int skip) {
    // Lane l is stored when mask lane l is all ones: l >= skip.
    alignas(32) static const long long ones_from[8] = {0, 0, 0, 0, -1, -1, -1, -1};
    _mm256_maskstore_pd(p, _mm256_loadu_si256((const __m256i *)(ones_from + 4 - skip)), v);
  }
  // (a0 a1 a2 a3), (a4 a5 a6 a7) -> (a0 a2 a4 a6), (a1 a3 a5 a7)
  static void deinterleave(reg lo, reg hi, reg &even, reg &odd) {
    even = _mm256_permute4x64_pd(_mm256_unpacklo_pd(lo, hi), 0xd8);
    odd = _mm256_permute4x64_pd(_mm256_unpackhi_pd(lo, hi), 0xd8);
  }
  static void interleave(reg even, reg odd, reg &lo, reg &hi) {
    const reg a = _mm256_unpacklo_pd(even, odd); // e0 o0 e2 o2
    const reg b = _mm256_unpackhi_pd(even, odd); // e1 o1 e3 o3
    lo = _mm256_permute2f128_pd(a, b, 0x20);
    hi = _mm256_permute2f128_pd(a, b, 0x31);
  }
};
#endif

#if defined(__AVX512F__) && defined(__AVX512VL__)
// Eight doubles.  Built with -mavx512f -mavx512vl, which imply fused
// multiply-add: -ffp-contract=off keeps every multiply and add separate.
struct avx512 {
  using reg = __m512d;
  static constexpr int width = 8;
  static reg zero() { return _mm512_setzero_pd(); }
  static reg load(const double *p) { return _mm512_loadu_pd(p); }
  static reg load_aligned(const double *p) { return _mm512_load_pd(p); }
  static void store(double *p, reg v) { _mm512_storeu_pd(p, v); }
  static void stream(double *p, reg v) { _mm512_stream_pd(p, v); }
  static void fence() { _mm_sfence(); }
  static void clear_upper() { _mm256_zeroupper(); }
  static void store_lanes(double *p, reg v, int first, int end) {
    _mm512_mask_storeu_pd(p, (__mmask8)((0xffu << first) & (0xffu >> (8 - end))), v);
  }
  // unpack_lo(load(p), load(p + 8)) is (p0 p8 p2 p10 p4 p12 p6 p14), the
  // even samples of p[0 ... 15] in the lane order 0 4 1 5 2 6 3 7, which
  // in_order undoes.
  static constexpr int pair_offset = 8;
  // The zero-masking forms with every lane kept compile to the plain
  // instructions; the plain intrinsics start from an undefined vector,
  // which GCC 12 warns of as uninitialised.
  static constexpr __mmask8 all_lanes = 0xff;
  static reg unpack_lo(reg a, reg b) { return _mm512_maskz_unpacklo_pd(all_lanes, a, b); }
  static reg unpack_hi(reg a, reg b) { return _mm512_maskz_unpackhi_pd(all_lanes, a, b); }
  static reg in_order(reg v) {
    return _mm512_maskz_permutexvar_pd(all_lanes, _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), v);
  }
  static reg bcast(double v) { return _mm512_set1_pd(v); }
  static reg add(reg a, reg b) { return _mm512_add_pd(a, b); }
  static reg mul(reg a, reg b) { return _mm512_mul_pd(a, b); }
  // vmulpd with an embedded broadcast of the memory operand: the load unit
  // spreads *p over the lanes, while a separate broadcast instruction would
  // take a slot on the vector pipes that the multiplies and adds need.
  static reg mul_bcast(reg a, const double *p) {
    reg product;
    __asm__("vmulpd %1%{1to8%}, %2, %0" : "=v"(product) : "m"(*p), "v"(a));
    return product;
  }
  static void store_from(double *p, reg v, int skip) {
    _mm512_mask_storeu_pd(p, (__mmask8)(0xff << skip), v);
  }
  static void deinterleave(reg lo, reg hi, reg &even, reg &odd) {
    even = _mm512_permutex2var_pd(lo, _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), hi);
    odd = _mm512_permutex2var_pd(lo, _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15), hi);
  }
  static void interleave(reg even, reg odd, reg &lo, reg &hi) {
    lo = _mm512_permutex2var_pd(even, _mm512_setr_epi64(0, 8, 1, 9, 2, 10, 3, 11), odd);
    hi = _mm512_permutex2var_pd(even, _mm512_setr_epi64(4, 12, 5, 13, 6, 14, 7, 15), odd);
  }
  // An 8 x 8 transpose in three rounds of shuffles: pairs, then 128-bit
  // lanes, then 256-bit halves.
  static void transpose_store(const reg (&rows)[8], double *out, long stride) {
    reg pairs[8], quads[8];
    for (int r = 0; r < 8; r += 2) {
      pairs[r] = unpack_lo(rows[r], rows[r + 1]);     // lanes 0 2 4 6
      pairs[r + 1] = unpack_hi(rows[r], rows[r + 1]); // lanes 1 3 5 7
    }
    for (int r = 0; r < 8; r += 4) {
      for (int odd = 0; odd < 2; ++odd) {
        quads[r + odd] = even_quarters(pairs[r + odd], pairs[r + odd + 2]);
        quads[r + odd + 2] = odd_quarters(pairs[r + odd], pairs[r + odd + 2]);
      }
    }
    // quads[0..3] hold rows 0-3 of lanes (0,4), (1,5), (2,6), (3,7); quads[4..7]
    // the same of rows 4-7.
    for (int lane = 0; lane < 4; ++lane) {
      _mm512_storeu_pd(out + lane * stride, even_quarters(quads[lane], quads[lane + 4]));
      _mm512_storeu_pd(out + (lane + 4) * stride, odd_quarters(quads[lane], quads[lane + 4]));
    }
  }

private:
  // The even and the odd 128-bit quarters of a, then those of b.
  static reg even_quarters(reg a, reg b) {
    return _mm512_maskz_shuffle_f64x2(all_lanes, a, b, 0x88);
  }
  static reg odd_quarters(reg a, reg b) {
    return _mm512_maskz_shuffle_f64x2(all_lanes, a, b, 0xdd);
  }
};
#endif

} // namespace simd
} // namespace
} // namespace mexconv
