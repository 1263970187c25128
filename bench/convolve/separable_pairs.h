#pragma once

namespace convolve_bench {
// Prints the separable operations against sepFilter2D, pyrDown, pyrUp and
// the library's 2-D reduce, paired repetition by repetition.
void print_paired_separable(int repetitions);
} // namespace convolve_bench
