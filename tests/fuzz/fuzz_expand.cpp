// internal_expand with arbitrary extents, grids, steps and names.  Outside
// the limits: -1, and nothing read or written (the arrays are null).  Inside
// them: the model's accumulation bit for bit, in the walk's order, into an
// out that already holds values; the writing form on that out gives the
// model's result on zeros in the footprint and leaves the rest.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace fuzz;
  byte_reader bytes(data, size);
  const edge_call c = read_edge_call(bytes);
  const grid_args &g = c.g;
  const int out_nx = c.large_nx, out_ny = c.large_ny;

  if (!c.valid()) {
    FUZZ_CHECK(internal_expand(nullptr, nullptr, nullptr, c.kern_nx, c.kern_ny, g.x0, g.dx, g.x1,
                               g.y0, g.dy, g.y1, nullptr, out_nx, out_ny, c.name) == -1,
               "a call outside the limits was not rejected");
    return 0;
  }
  if (!c.affordable()) return 0;

  const std::vector<double> kern = samples(bytes, c.taps()), in = samples(bytes, c.grid_points());
  const std::vector<double> before = samples(bytes, c.large());
  std::vector<double> kern_buf(kern.size(), sentinel()), out = before;
  const int result = internal_expand(in.data(), kern.data(), kern_buf.data(), c.kern_nx,
                                     c.kern_ny, g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, out.data(),
                                     out_nx, out_ny, c.name);
  const edge_handler handler = c.handler();
  if (handler == nullptr) {
    FUZZ_CHECK(result == -1, "an unregistered name was accepted");
    FUZZ_CHECK(same_bits(out, before), "rejected call wrote out");
    return 0;
  }
  FUZZ_CHECK(result == 0, "a call inside the limits was rejected");
  std::vector<double> expected = before;
  expand(handler, in, kern, c.kern_nx, c.kern_ny, g, expected, out_nx, out_ny);
  FUZZ_CHECK(same_bits(out, expected), "result differs from the model");

  // The writing form on the same out: the model on zeros in the footprint.
  std::vector<double> on_zeros(before.size(), 0.0), written = before;
  expand(handler, in, kern, c.kern_nx, c.kern_ny, g, on_zeros, out_nx, out_ny);
  FUZZ_CHECK(internal_expand_write(in.data(), kern.data(), kern_buf.data(), c.kern_nx, c.kern_ny,
                                   g.x0, g.dx, g.x1, g.y0, g.dy, g.y1, written.data(), out_nx,
                                   out_ny, c.name) == 0,
             "the writing form rejected a call inside the limits");
  FUZZ_CHECK(same_bits(written, convolve_model::written(before, on_zeros, g, c.kern_nx, c.kern_ny,
                                                        out_nx, out_ny, false)),
             "the writing form differs from the model on zeros in the footprint");
  return 0;
}
