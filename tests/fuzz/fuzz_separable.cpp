// The four separable operations (one byte chooses) with arbitrary extents,
// grids, steps and names.  Outside the limits: -1, and nothing read or
// written (the arrays are null).  Inside them: the plain model of their
// definition bit for bit (the writing expands: the model on zeros in the
// footprint, the rest as it was), with a work array of exactly the size the
// library asks for (the sanitisers watch every allocation's bounds).
#include "fuzz_support.h"

#include "../support/separable_model.h"

namespace {

using namespace fuzz;

// The circular pair's limits: the kernel is two vectors, so only the
// array and the grid must fit in an int.
bool sep_wrap_call_valid(int nx, int ny, int kern_nx, int kern_ny, const grid_args &g) {
  // Unlike the edge pair, no axis requires the kernel to fit in the array, so 9 taps on an array 1
  // wide are valid. A grid without positions is valid too: x0 = 5, x1 = 5 counts 0 points. The
  // extents are widened before they are multiplied, since two large ints would overflow before
  // fits_int saw the product.
  return g.dx >= 1 && g.dy >= 1 && nx >= 1 && ny >= 1 && kern_nx >= 1 && kern_ny >= 1 &&
         fits_int(count_t{nx} * ny) &&
         product_fits_int(positions(g.x0, g.dx, g.x1), positions(g.y0, g.dy, g.y1));
}

std::vector<double> work_for(long long size) {
  // Must come before the cast: a negative size would turn into a huge std::size_t.
  FUZZ_CHECK(size >= 0, "no work size for a valid call");
  // Filled with the sentinel rather than zeros, so that a result built from a work element nobody
  // has written tends to show up as a NaN the model does not have.
  return std::vector<double>(static_cast<std::size_t>(size), sentinel());
}

// Draws one call with read_edge_call, then kernel vectors and arrays, and compares the library
// with the model. The order of the reads is what gives a corpus file its meaning; moving one
// changes every value drawn after it.
void edge_pair(byte_reader &bytes, bool expands) {
  const edge_call c = read_edge_call(bytes);
  const grid_args &g = c.g;
  const int nx = c.large_nx, ny = c.large_ny;
  if (!c.valid()) {
    const int result =
        expands ? internal_sep_expand(nullptr, nullptr, c.kern_nx, nullptr, c.kern_ny, g.x0, g.dx,
                                      g.x1, g.y0, g.dy, g.y1, nullptr, nx, ny, c.name, nullptr)
                : internal_sep_reduce(nullptr, nx, ny, nullptr, c.kern_nx, nullptr, c.kern_ny,
                                      g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, nullptr, c.name,
                                      nullptr);
    FUZZ_CHECK(result == -1, "a call outside the limits was not rejected");
    return;
  }
  // The cost counts kern_nx + kern_ny taps, not their product: 7 by 7 counts as 14, so a grid of
  // 4096 points costs 57344 and stays under max_work, where 49 taps would exceed it. Widening
  // first matters, as kern_nx may be INT_MAX here. The test also bounds the allocations below.
  if (!affordable(c.large(), g, count_t{c.kern_nx} + c.kern_ny)) return;
  const std::vector<double> kx = samples(bytes, c.kern_nx), ky = samples(bytes, c.kern_ny);
  // The size does not depend on the name, so it must be valid even when the name turns out to be
  // unregistered.
  std::vector<double> work = work_for(
      internal_sep_work_size(nx, ny, c.kern_nx, c.kern_ny, g.x0, g.dx, g.x1, g.y0, g.dy, g.y1));
  const edge_handler handler = c.handler();
  const count_t grid = c.grid_points();
  if (expands) {
    // The output starts from arbitrary samples, which lets the comparison cover both what is
    // accumulated onto old values and what must stay untouched.
    const std::vector<double> in = samples(bytes, grid), before = samples(bytes, c.large());
    std::vector<double> out = before;
    const int result = internal_sep_expand(in.data(), kx.data(), c.kern_nx, ky.data(), c.kern_ny,
                                           g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, out.data(), nx, ny,
                                           c.name, work.data());
    if (handler == nullptr) {
      // A null name also ends up here, because handler() gives null for it.
      FUZZ_CHECK(result == -1 && same_bits(out, before), "an unregistered name was accepted");
      return;
    }
    FUZZ_CHECK(result == 0, "a call inside the limits was rejected");
    std::vector<double> expected = before;
    separable_model::expand(handler, in, kx, ky, g, expected, nx, ny);
    FUZZ_CHECK(same_bits(out, expected), "expand differs from the model");
    // The writing form on the same out: the model on zeros in the footprint.
    std::vector<double> on_zeros(before.size(), 0.0), written = before;
    separable_model::expand(handler, in, kx, ky, g, on_zeros, nx, ny);
    // The work array is reused as the first call left it, so the writing form is also run with
    // stale contents instead of sentinels.
    FUZZ_CHECK(internal_sep_expand_write(in.data(), kx.data(), c.kern_nx, ky.data(), c.kern_ny,
                                         g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, written.data(), nx,
                                         ny, c.name, work.data()) == 0,
               "the writing form rejected a call inside the limits");
    FUZZ_CHECK(same_bits(written, convolve_model::written(before, on_zeros, g, c.kern_nx,
                                                          c.kern_ny, nx, ny, false)),
               "the writing form differs from the model on zeros in the footprint");
  } else {
    const std::vector<double> in = samples(bytes, c.large());
    std::vector<double> out(grid, sentinel());
    const int result = internal_sep_reduce(in.data(), nx, ny, kx.data(), c.kern_nx, ky.data(),
                                           c.kern_ny, g.x0, g.dx, g.x1, g.y0, g.dy, g.y1,
                                           out.data(), c.name, work.data());
    if (handler == nullptr) {
      // Compared by bits, since the sentinel is a NaN and would not equal itself under ==.
      FUZZ_CHECK(result == -1 && same_bits(out, std::vector<double>(grid, sentinel())),
                 "an unregistered name was accepted");
      return;
    }
    FUZZ_CHECK(result == 0, "a call inside the limits was rejected");
    FUZZ_CHECK(same_bits(out, separable_model::reduce(handler, in, nx, ny, kx, ky, g)),
               "reduce differs from the model");
  }
}

// The circular counterpart of edge_pair. It reads no name, so every call inside the limits must
// succeed.
void circular_pair(byte_reader &bytes, bool expands) {
  const int nx = bytes.integer(-1, 40), ny = bytes.integer(-1, 8);
  const int kern_nx = bytes.integer(-1, 9), kern_ny = bytes.integer(-1, 9);
  // Braces fix the evaluation order from left to right, so the six values are always drawn as x0,
  // dx, x1, y0, dy, y1.
  const grid_args g{bytes.integer(-20, 40), bytes.integer(-1, 4), bytes.integer(-12, 60),
                    bytes.integer(-20, 12), bytes.integer(-1, 4), bytes.integer(-12, 24)};
  if (!sep_wrap_call_valid(nx, ny, kern_nx, kern_ny, g)) {
    const int result =
        expands ? internal_sep_wrap_expand(nullptr, nullptr, kern_nx, nullptr, kern_ny, g.x0,
                                           g.dx, g.x1, g.y0, g.dy, g.y1, nullptr, nx, ny, nullptr)
                : internal_sep_wrap_reduce(nullptr, nx, ny, nullptr, kern_nx, nullptr, kern_ny,
                                           g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, nullptr, nullptr);
    FUZZ_CHECK(result == -1, "a call outside the limits was not rejected");
    return;
  }
  const count_t large = count_t{nx} * ny;
  // Valid kernels may have INT_MAX taps on each axis, so the sum needs 64 bits, and this test must
  // precede the sampling of kx and ky.
  if (!affordable(large, g, count_t{kern_nx} + kern_ny)) return;
  const std::vector<double> kx = samples(bytes, kern_nx), ky = samples(bytes, kern_ny);
  std::vector<double> work = work_for(
      internal_sep_wrap_work_size(nx, ny, kern_nx, kern_ny, g.x0, g.dx, g.x1, g.y0, g.dy, g.y1));
  // Cannot overflow: affordable has already limited the grid to max_samples points.
  const count_t grid = positions(g.x0, g.dx, g.x1) * positions(g.y0, g.dy, g.y1);
  if (expands) {
    const std::vector<double> in = samples(bytes, grid), before = samples(bytes, large);
    std::vector<double> out = before, expected = before;
    FUZZ_CHECK(internal_sep_wrap_expand(in.data(), kx.data(), kern_nx, ky.data(), kern_ny, g.x0,
                                        g.dx, g.x1, g.y0, g.dy, g.y1, out.data(), nx, ny,
                                        work.data()) == 0,
               "a call inside the limits was rejected");
    separable_model::wrap_expand(in, kx, ky, g, expected, nx, ny);
    FUZZ_CHECK(same_bits(out, expected), "circular expand differs from the model");
    std::vector<double> on_zeros(before.size(), 0.0), written = before;
    separable_model::wrap_expand(in, kx, ky, g, on_zeros, nx, ny);
    FUZZ_CHECK(internal_sep_wrap_expand_write(in.data(), kx.data(), kern_nx, ky.data(), kern_ny,
                                              g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, written.data(),
                                              nx, ny, work.data()) == 0,
               "the writing form rejected a call inside the limits");
    FUZZ_CHECK(same_bits(written, convolve_model::written(before, on_zeros, g, kern_nx, kern_ny,
                                                          nx, ny, true)),
               "the writing form differs from the model on zeros in the footprint");
  } else {
    const std::vector<double> in = samples(bytes, large);
    // An output the reduce skips keeps the sentinel and so fails the comparison with the model.
    std::vector<double> out(grid, sentinel());
    FUZZ_CHECK(internal_sep_wrap_reduce(in.data(), nx, ny, kx.data(), kern_nx, ky.data(), kern_ny,
                                        g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, out.data(),
                                        work.data()) == 0,
               "a call inside the limits was rejected");
    FUZZ_CHECK(same_bits(out, separable_model::wrap_reduce(in, nx, ny, kx, ky, g)),
               "circular reduce differs from the model");
  }
}

} // namespace

// Bit 1 of the first byte picks the circular pair and bit 0 the expand; the other bits are
// ignored, so 7 acts like 3. Empty input reads as zeros: an edge reduce whose extents are all -1,
// which must be rejected. Findings abort inside the checks, so returning means that none was made.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzz::byte_reader bytes(data, size);
  const std::uint8_t which = bytes.byte();
  if (which & 2)
    circular_pair(bytes, which & 1);
  else
    edge_pair(bytes, which & 1);
  return 0;
}
