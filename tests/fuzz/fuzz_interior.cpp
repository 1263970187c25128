// The interior blocks of every instruction-set level this processor has,
// against the scalar definitions, bit for bit: reduce and expand blocks of
// any shape whose windows lie inside the array, steps up to INT_MAX (with
// one window per axis), expand in both orders and with any column clip.
#include "../../cpu/cpu_features.h"
#include "fuzz_support.h"
#include "interior.h"

namespace {

using namespace fuzz;

// One axis of a block: first origin, step and count, every window inside
// an array of `extent` for a kernel of `kern_n`.
struct block_axis {
  int origin0, step, count;
};

block_axis pick_axis(byte_reader &bytes, int extent, int kern_n) {
  const int last_origin = extent - kern_n; // >= 0
  block_axis a;
  a.origin0 = bytes.in_range(0, last_origin);
  if (bytes.byte() % 8 == 0) {
    // A step near INT_MAX: only one window fits.
    a.step = INT_MAX - bytes.in_range(0, 3);
    a.count = 1;
    return a;
  }
  a.step = bytes.in_range(1, 5);
  const int most = (last_origin - a.origin0) / a.step + 1;
  a.count = bytes.in_range(1, most);
  return a;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace mexconv;
  byte_reader bytes(data, size);
  const bool expands = bytes.byte() & 1;
  const int nx = bytes.in_range(1, 72), ny = bytes.in_range(1, 12);
  const int kern_nx = bytes.in_range(1, nx < 7 ? nx : 7), kern_ny = bytes.in_range(1, ny < 7 ? ny : 7);
  const block_axis ax = pick_axis(bytes, nx, kern_nx), ay = pick_axis(bytes, ny, kern_ny);
  const int stride = ax.count + bytes.in_range(0, 3);
  const std::vector<double> kern = samples(bytes, count_t{kern_nx} * kern_ny);
  const bool zeros = has_zero_tap(kern.data(), static_cast<std::ptrdiff_t>(kern.size()));
  const std::vector<double> large = samples(bytes, count_t{nx} * ny);
  const std::vector<double> small = samples(bytes, count_t{stride} * ay.count);

  for (int level = 1; level < simd_level_count; ++level) {
    if (!level_available(simd_level(level))) continue;
    const block_kernels &kernels = block_kernels_by_level[level];
    if (!expands) {
      std::vector<double> expected(small.size(), sentinel()), actual = expected;
      reduce_block b{large.data(), nx, kern.data(), kern_nx, kern_ny, ax.origin0, ax.step,
                     ax.count, ay.origin0, ay.step, ay.count, expected.data(), stride};
      b.zero_taps = zeros;
      reduce_block_scalar(b);
      b.out = actual.data();
      kernels.reduce(b);
      FUZZ_CHECK(same_bits(expected, actual), "a reduce kernel differs from the scalar block");
    } else {
      expand_block b;
      b.in = small.data();
      b.in_stride = stride;
      b.kern = kern.data();
      b.kern_nx = kern_nx;
      b.kern_ny = kern_ny;
      b.zero_taps = zeros;
      b.ox0 = ax.origin0, b.dx = ax.step, b.count_x = ax.count;
      b.oy0 = ay.origin0, b.dy = ay.step, b.count_y = ay.count;
      b.out_nx = nx;
      b.rows_first = bytes.byte() & 1;
      if (bytes.byte() & 1) {
        b.clip_lo = bytes.in_range(0, nx);
        b.clip_hi = bytes.in_range(b.clip_lo, nx + 2);
      }
      std::vector<double> expected = large, actual = large;
      b.out = expected.data();
      expand_block_scalar(b);
      b.out = actual.data();
      kernels.expand(b);
      FUZZ_CHECK(same_bits(expected, actual), "an expand kernel differs from the scalar block");
    }
  }
  return 0;
}
