// internal_reduce with arbitrary extents, grids, steps and names.  Outside
// the limits: -1, and nothing read or written (the arrays are null).  Inside
// them: the model's result bit for bit, every output written once, nothing
// outside the arrays touched (the sanitisers watch the exact allocations).
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace fuzz;
  byte_reader bytes(data, size);
  // Rows long enough for the widest vector kernels of the interior.
  const int in_nx = bytes.integer(-1, 40), in_ny = bytes.integer(-1, 10);
  const int kern_nx = bytes.integer(-1, 7), kern_ny = bytes.integer(-1, 7);
  const grid_args g{bytes.integer(-8, 40), bytes.integer(-1, 4), bytes.integer(-8, 48),
                    bytes.integer(-8, 12), bytes.integer(-1, 4), bytes.integer(-8, 14)};
  const char *name = pick_name(bytes);

  if (!edge_call_valid(in_nx, in_ny, kern_nx, kern_ny, g)) {
    FUZZ_CHECK(internal_reduce(nullptr, in_nx, in_ny, nullptr, nullptr, kern_nx, kern_ny, g.x0,
                               g.dx, g.x1, g.y0, g.dy, g.y1, nullptr, name) == -1,
               "a call outside the limits was not rejected");
    return 0;
  }
  const count_t grid = positions(g.x0, g.dx, g.x1) * positions(g.y0, g.dy, g.y1);
  const count_t large = count_t{in_nx} * in_ny, taps = count_t{kern_nx} * kern_ny;
  if (!affordable(large, g, taps)) return 0;

  const std::vector<double> kern = samples(bytes, taps), in = samples(bytes, large);
  std::vector<double> kern_buf(kern.size(), sentinel()), out(grid, sentinel());
  const int result = internal_reduce(in.data(), in_nx, in_ny, kern.data(), kern_buf.data(),
                                     kern_nx, kern_ny, g.x0, g.dx, g.x1, g.y0, g.dy, g.y1,
                                     out.data(), name);
  const edge_handler handler = name ? edge_function(name) : nullptr;
  if (handler == nullptr) {
    FUZZ_CHECK(result == -1, "an unregistered name was accepted");
    FUZZ_CHECK(same_bits(out, std::vector<double>(grid, sentinel())), "rejected call wrote out");
    return 0;
  }
  FUZZ_CHECK(result == 0, "a call inside the limits was rejected");
  FUZZ_CHECK(same_bits(out, reduce(handler, in, in_nx, in_ny, kern, kern_nx, kern_ny, g)),
             "result differs from the model");
  return 0;
}
