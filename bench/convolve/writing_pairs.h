#pragma once

namespace convolve_bench {
// Prints the writing and the adding expand of a pyramid level against
// pyrUp (alone, and followed by an add) and the memory floor of each,
// paired repetition by repetition.
void print_paired_writing(int repetitions);
} // namespace convolve_bench
