// internal_reduce with arbitrary extents, grids, steps and names.  Outside
// the limits: -1, and nothing read or written (the arrays are null).  Inside
// them: the model's result bit for bit, every output written once, nothing
// outside the arrays touched (the sanitisers watch the exact allocations).
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace fuzz;
  byte_reader bytes(data, size);
  const edge_call c = read_edge_call(bytes);
  const grid_args &g = c.g;
  const int in_nx = c.large_nx, in_ny = c.large_ny;

  if (!c.valid()) {
    FUZZ_CHECK(internal_reduce(nullptr, in_nx, in_ny, nullptr, nullptr, c.kern_nx, c.kern_ny,
                               g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, nullptr, c.name) == -1,
               "a call outside the limits was not rejected");
    return 0;
  }
  if (!c.affordable()) return 0;

  const count_t grid = c.grid_points();
  const std::vector<double> kern = samples(bytes, c.taps()), in = samples(bytes, c.large());
  std::vector<double> kern_buf(kern.size(), sentinel()), out(grid, sentinel());
  const int result = internal_reduce(in.data(), in_nx, in_ny, kern.data(), kern_buf.data(),
                                     c.kern_nx, c.kern_ny, g.x0, g.dx, g.x1, g.y0, g.dy, g.y1,
                                     out.data(), c.name);
  const edge_handler handler = c.handler();
  if (handler == nullptr) {
    FUZZ_CHECK(result == -1, "an unregistered name was accepted");
    FUZZ_CHECK(same_bits(out, std::vector<double>(grid, sentinel())), "rejected call wrote out");
    return 0;
  }
  FUZZ_CHECK(result == 0, "a call inside the limits was rejected");
  FUZZ_CHECK(same_bits(out, reduce(handler, in, in_nx, in_ny, kern, c.kern_nx, c.kern_ny, g)),
             "result differs from the model");
  return 0;
}
