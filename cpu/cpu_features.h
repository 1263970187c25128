// What the processor and its operating system let the vector kernels use,
// and which level of kernels that makes: the one reader of cpuid and xgetbv
// and the one choice of level, shared by the convolution library and the
// colDots kernels.  The decision can be tested on any machine:
// read_cpu_words() asks the processor for the raw words, features_of() is a
// pure function of those words and level_for() a pure function of the
// features.
//
// Header only, and free of any library call: it is compiled into modules
// that import a fixed list of functions.  Include it only from files built
// without instruction-set options, so that every copy of these inline
// functions is the same code.
#pragma once

#include <cpuid.h>

#include "simd_level.h"

namespace mexconv {

// The words the decision reads.
struct cpu_words {
  unsigned max_leaf;       // highest standard cpuid leaf known to be there
                           // (read_cpu_words: 1, or 13 where OSXSAVE is set)
  unsigned leaf1_ecx;      // leaf 1, ecx: OSXSAVE (bit 27), AVX (bit 28)
  unsigned leaf7_ebx;      // leaf 7 subleaf 0, ebx: AVX2 (bit 5), AVX-512F
                           // (bit 16), AVX-512VL (bit 31); 0 when the leaf
                           // is not read
  unsigned long long xcr0; // the register states the operating system saves
                           // on a context switch; 0 without OSXSAVE
};

// SSE2 is part of x86-64 and needs no flag.
struct cpu_features {
  bool avx2;   // AVX2 instructions, and the YMM state saved
  bool avx512; // AVX-512F and AVX-512VL instructions (with AVX2, which code
               // built with -mavx512f may also use), and the opmask and ZMM
               // states saved.  VL lets the compiler move xmm16-31 with
               // 128-bit instructions; without it each such move is a full
               // zmm move, which leaves the upper state dirty behind the
               // compiler's back (no vzeroupper follows).
};

// XCR0 bits: XMM and YMM state; the same plus opmask, ZMM_Hi256, Hi16_ZMM.
constexpr unsigned long long xcr0_ymm_state = 0x6;
constexpr unsigned long long xcr0_zmm_state = 0xe6;

constexpr bool bit_set(unsigned long long word, int bit) { return (word >> bit & 1u) != 0; }

constexpr cpu_features features_of(const cpu_words &w) {
  const bool osxsave = bit_set(w.leaf1_ecx, 27), avx = bit_set(w.leaf1_ecx, 28);
  if (!osxsave || !avx || w.max_leaf < 7) return {false, false};
  const bool ymm_saved = (w.xcr0 & xcr0_ymm_state) == xcr0_ymm_state;
  const bool zmm_saved = (w.xcr0 & xcr0_zmm_state) == xcr0_zmm_state;
  const bool avx2 = ymm_saved && bit_set(w.leaf7_ebx, 5);
  const bool avx512 = avx2 && zmm_saved && bit_set(w.leaf7_ebx, 16) && bit_set(w.leaf7_ebx, 31);
  return {avx2, avx512};
}

// The level of kernels a processor with these features runs: the widest its
// features allow.  Each level's features include those of the levels below
// it, so every level up to this one is available too.
constexpr simd_level level_for(const cpu_features &f) {
  return f.avx512 ? simd_level::avx512 : f.avx2 ? simd_level::avx2 : simd_level::sse2;
}

// When a call asks the processor: the one rule for the convolution library
// and colDots alike.  Reading the words (two cpuid instructions, which a
// hypervisor traps, and an xgetbv) costs microseconds (8 measured on a
// virtual Zen 4 machine): more than the whole work of a small call.  A call
// of fewer than small_call_multiply_adds multiply-adds therefore runs on its
// scalar code and never asks; a larger call asks once, when it first has
// work for the vectors (colDots before its one kernel, the library's runner
// at its first block that is not small), and keeps the answer until it
// returns, in a local of its own (nothing is kept between calls, nothing
// runs at load time).  The scalar code and the vectors give the same bits,
// so the rule decides only where the time goes.
constexpr double small_call_multiply_adds = 8192;
constexpr bool is_small_call(double multiply_adds) {
  return multiply_adds < small_call_multiply_adds;
}

// The raw words; see the rule above for when to call it.  Each cpuid costs
// about 4 us under this project's hypervisor (xgetbv is not trapped), so
// only the leaves the decision needs are read: leaf 1, which every x86-64
// processor has, and leaf 7 only where AVX and the YMM state are there to
// use.  Leaf 0 (the highest leaf) is not asked: OSXSAVE means the system
// has enabled XSAVE, whose state is described by leaf 13, so a processor
// that reports it has the leaves up to 13.
inline cpu_words read_cpu_words() {
  cpu_words w{};
  unsigned eax, ebx, ecx, edx;
  __cpuid(1, eax, ebx, ecx, edx);
  w.max_leaf = 1;
  w.leaf1_ecx = ecx;
  if (!bit_set(ecx, 27) || !bit_set(ecx, 28)) return w;
  w.max_leaf = 13;
  unsigned lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  w.xcr0 = (unsigned long long)hi << 32 | lo;
  if ((w.xcr0 & xcr0_ymm_state) != xcr0_ymm_state) return w;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  w.leaf7_ebx = ebx;
  return w;
}

inline cpu_features read_cpu_features() { return features_of(read_cpu_words()); }

// The level of this processor, and whether it runs a level's kernels: each
// asks the processor when called (see the rule above for when a call may).
inline simd_level best_level() { return level_for(read_cpu_features()); }
inline bool level_available(simd_level level) { return (int)level <= (int)best_level(); }

// Whether XGETBV with ECX = 1 (XINUSE: which register states are in use
// now) is offered: OSXSAVE, and cpuid leaf 13 sub-leaf 1, eax bit 2.  The
// kernels never need it; the tests read it to see that vector code returns
// with its upper state clean.
inline bool xinuse_offered() {
  if (__get_cpuid_max(0, nullptr) < 13) return false;
  unsigned eax, ebx, ecx, edx;
  __cpuid(1, eax, ebx, ecx, edx);
  if (!bit_set(ecx, 27)) return false;
  __cpuid_count(13, 1, eax, ebx, ecx, edx);
  return bit_set(eax, 2);
}

// XGETBV with ECX = 1; only where xinuse_offered().
inline unsigned long long read_xinuse() {
  unsigned lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
  return (unsigned long long)hi << 32 | lo;
}

} // namespace mexconv
