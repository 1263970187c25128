// The instruction-set levels that have kernels, in increasing order of
// speed: the plain scalar code, then the vector types of vector_levels.h.
// Every level gives results bit-identical to the plain code.  A type and
// names only, no code, so that any file may include it, whatever its
// instruction-set options; which level a processor gets is level_for() in
// cpu_features.h.
#pragma once

namespace mexconv {

enum class simd_level : int { scalar, sse2, avx2, avx512 };
constexpr int simd_level_count = 4;

constexpr const char *simd_level_name(simd_level level) {
  constexpr const char *names[simd_level_count] = {"scalar", "sse2", "avx2", "avx512"};
  return names[(int)level];
}

} // namespace mexconv
