// internal_wrap_reduce and internal_wrap_expand (one byte chooses) with
// arbitrary extents, grids and steps: kernels larger than the array and
// origins any distance before or after it are inside the limits.  Outside
// them: -1 and nothing touched; inside: the periodic formulas bit for bit
// (the writing expand: the formula on zeros in the footprint, the rest as
// it was).
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace fuzz;
  byte_reader bytes(data, size);
  const bool expands = bytes.byte() & 1;
  const int nx = bytes.integer(-1, 40), ny = bytes.integer(-1, 8);
  const int kern_nx = bytes.integer(-1, 9), kern_ny = bytes.integer(-1, 9);
  const grid_args g{bytes.integer(-20, 40), bytes.integer(-1, 4), bytes.integer(-12, 60),
                    bytes.integer(-20, 12), bytes.integer(-1, 4), bytes.integer(-12, 24)};

  if (!wrap_call_valid(nx, ny, kern_nx, kern_ny, g)) {
    const int result =
        expands ? internal_wrap_expand(nullptr, nullptr, kern_nx, kern_ny, g.x0, g.dx, g.x1, g.y0,
                                       g.dy, g.y1, nullptr, nx, ny)
                : internal_wrap_reduce(nullptr, nx, ny, nullptr, kern_nx, kern_ny, g.x0, g.dx,
                                       g.x1, g.y0, g.dy, g.y1, nullptr);
    FUZZ_CHECK(result == -1, "a call outside the limits was not rejected");
    return 0;
  }
  const count_t grid = positions(g.x0, g.dx, g.x1) * positions(g.y0, g.dy, g.y1);
  const count_t large = count_t{nx} * ny, taps = count_t{kern_nx} * kern_ny;
  if (!affordable(large, g, taps)) return 0;

  const std::vector<double> kern = samples(bytes, taps);
  if (expands) {
    const std::vector<double> in = samples(bytes, grid), before = samples(bytes, large);
    std::vector<double> out = before, expected = before;
    FUZZ_CHECK(internal_wrap_expand(in.data(), kern.data(), kern_nx, kern_ny, g.x0, g.dx, g.x1,
                                    g.y0, g.dy, g.y1, out.data(), nx, ny) == 0,
               "a call inside the limits was rejected");
    wrap_expand_model(in, kern, kern_nx, kern_ny, g, expected, nx, ny);
    FUZZ_CHECK(same_bits(out, expected), "expand differs from the periodic formula");
    // The writing form on the same out: the formula on zeros in the footprint.
    std::vector<double> on_zeros(before.size(), 0.0), written = before;
    wrap_expand_model(in, kern, kern_nx, kern_ny, g, on_zeros, nx, ny);
    FUZZ_CHECK(internal_wrap_expand_write(in.data(), kern.data(), kern_nx, kern_ny, g.x0, g.dx,
                                          g.x1, g.y0, g.dy, g.y1, written.data(), nx, ny) == 0,
               "the writing form rejected a call inside the limits");
    FUZZ_CHECK(same_bits(written, convolve_model::written(before, on_zeros, g, kern_nx, kern_ny,
                                                          nx, ny, true)),
               "the writing form differs from the formula on zeros in the footprint");
  } else {
    const std::vector<double> in = samples(bytes, large);
    std::vector<double> out(grid, sentinel());
    FUZZ_CHECK(internal_wrap_reduce(in.data(), nx, ny, kern.data(), kern_nx, kern_ny, g.x0, g.dx,
                                    g.x1, g.y0, g.dy, g.y1, out.data()) == 0,
               "a call inside the limits was rejected");
    FUZZ_CHECK(same_bits(out, wrap_reduce_model(in, nx, ny, kern, kern_nx, kern_ny, g)),
               "reduce differs from the periodic formula");
  }
  return 0;
}
