// convolve_demo: what each boundary treatment does, on a 6 x 6 image.
//
// Left: internal_reduce with steps 1 of a ramp (0 1 2 3 4 5 along x, plus 6
// in the lower half) with the binomial kernel (1 2 1)(1 2 1)/16.  A binomial
// filter keeps a ramp as it is, so away from the edges the output equals the
// input; what happens in the outer rows and columns is the treatment.
// Right: internal_expand of a 3 x 3 array of ones placed at every second
// sample, with the same taps times 4, into a cleared image.  Inside, the
// copies add up to exactly 1 everywhere; at the edges each treatment decides
// what becomes of the parts of a copy that fall outside.
#include <cstdio>

#include "convolve.h"

namespace {

constexpr int side = 6;         // the image is side x side
constexpr int small_side = 3;   // grid points per axis of the expand

void print_row(const double *row) {
  for (int x = 0; x < side; ++x) std::printf("%6.2f", row[x]);
}

// Two images side by side, one row of each per line.
void print_pair(const double *left, const double *right) {
  for (int y = 0; y < side; ++y) {
    std::printf("  ");
    print_row(left + y * side);
    std::printf("    |  ");
    print_row(right + y * side);
    std::printf("\n");
  }
}

} // namespace

int main() {
  double ramp[side * side];
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) ramp[y * side + x] = x + (y < side / 2 ? 0 : 6);

  const double binomial[3] = {1, 2, 1};
  double reduce_kern[9], expand_kern[9], kern_buf[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      reduce_kern[r * 3 + c] = binomial[r] * binomial[c] / 16;
      expand_kern[r * 3 + c] = binomial[r] * binomial[c] / 4;
    }
  double ones[small_side * small_side];
  for (double &v : ones) v = 1.0;

  std::printf("Boundary treatments on a %dx%d image, kernel (1 2 1)(1 2 1)/16 "
              "for reduce, /4 for expand\n\n",
              side, side);
  std::printf("input: a ramp along x with a step along y\n");
  for (int y = 0; y < side; ++y) {
    std::printf("  ");
    print_row(ramp + y * side);
    std::printf("\n");
  }
  std::printf("\nInside, reduce keeps the ramp (smoothing the step) and expand "
              "adds up to 1; the\nouter rows and columns show what each "
              "treatment does.\n");
  std::printf("\n  %-36s    |  %s\n", "reduce of the input, steps 1",
              "expand of 3x3 ones at 0, 2, 4");

  // Every treatment with an edge handler (the registry's "circular" has
  // its own pair of functions).
  for (const edge_treatment &t : edge_treatments) {
    if (t.handler == nullptr) continue;
    const char *name = t.name;
    double reduced[side * side], expanded[side * side];
    for (double &v : expanded) v = 0.0;
    internal_reduce(ramp, side, side, reduce_kern, kern_buf, 3, 3, 0, 1, side,
                    0, 1, side, reduced, name);
    internal_expand(ones, expand_kern, kern_buf, 3, 3, 0, 2, side, 0, 2, side,
                    expanded, side, side, name);
    std::printf("\n%s: %s\n", name, t.picture);
    print_pair(reduced, expanded);
  }
  return 0;
}
