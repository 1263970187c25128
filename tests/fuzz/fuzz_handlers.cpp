// The nine handlers with arbitrary extents, codes (any int) and directions.
// Each call must return 0, write every element of adjusted and nothing else,
// read only kern, and give the same kernel whatever adjusted held before;
// every direction other than EDGE_REDUCE must give the expand kernel.  With
// whole-number taps, where every sum is exact, the documented invariants
// hold exactly: the reduce kernels of "repeat", "reflect1", "reflect2",
// "qreflect2" and "extend" keep the kernel's sum for every code, "qreflect2"
// gives that kernel in both directions, "dont-compute" and "zero" copy the
// kernel where the window does not hang over, and every treatment but
// "ereflect" and predict returns the kernel's values at the codes (0, 0) in
// reduce.  "ereflect" keeps the kernel's norm, or gives NaN everywhere.
#include "fuzz_support.h"

namespace {

using namespace fuzz;

// Every handler, with whether its reduce kernels keep the kernel's sum; a
// byte picks a row by its index, so the rows keep the corpus's order.
struct handler_row {
  edge_handler handler;
  bool reduce_keeps_sum;
};

const handler_row handlers[] = {
    {nocompute, false}, {zero, false},      {predict, false}, {repeat, true},   {reflect1, true},
    {reflect2, true},   {qreflect2, true},  {Extend, true},   {ereflect, false},
};

int pick_code(byte_reader &bytes, int n) {
  // Mostly around the codes a grid produces for this extent.
  const int around = n < 0 ? 0 : (n > 64 ? 64 : n);
  return bytes.integer(-around - 3, around + 3);
}

std::vector<double> run(edge_handler h, const std::vector<double> &kern, int nx, int ny,
                        int x_edge, int y_edge, int direction, double prefill) {
  std::vector<double> adjusted(kern.size(), prefill);
  FUZZ_CHECK(h(kern.data(), nx, ny, x_edge, y_edge, adjusted.data(), direction) == 0,
             "a handler returned other than 0");
  return adjusted;
}

double exact_sum(const std::vector<double> &v) {
  double s = 0.0; // whole numbers far below 2^53: every partial sum is exact
  for (double x : v) s += x;
  return s;
}

bool same_values(const std::vector<double> &a, const std::vector<double> &b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

double norm(const std::vector<double> &v) {
  double s = 0.0;
  for (double x : v) s += x * x;
  return std::sqrt(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  byte_reader bytes(data, size);
  const handler_row &row = handlers[bytes.byte() % (sizeof handlers / sizeof handlers[0])];
  const int nx = bytes.integer(-2, 8), ny = bytes.integer(-2, 8);
  const int x_edge = pick_code(bytes, nx), y_edge = pick_code(bytes, ny);
  const int direction_choice = bytes.byte() % 4;
  const int direction = direction_choice < 3 ? direction_choice : bytes.integer(-3, 3);
  const bool whole_taps = bytes.byte() & 1;

  if (nx <= 0 || ny <= 0) {
    // No taps: nothing is read or written (both pointers are null).
    FUZZ_CHECK(row.handler(nullptr, nx, ny, x_edge, y_edge, nullptr, direction) == 0,
               "a handler without taps returned other than 0");
    return 0;
  }
  const count_t taps = count_t{nx} * ny;
  if (taps > max_samples) return 0;
  std::vector<double> kern(static_cast<std::size_t>(taps));
  for (double &v : kern) v = whole_taps ? bytes.whole() : bytes.sample();

  const std::vector<double> adjusted =
      run(row.handler, kern, nx, ny, x_edge, y_edge, direction, sentinel());
  FUZZ_CHECK(same_bits(adjusted, run(row.handler, kern, nx, ny, x_edge, y_edge, direction, 0.5)),
             "the kernel depends on what adjusted held (an element not written)");
  if (direction != EDGE_REDUCE)
    FUZZ_CHECK(same_bits(adjusted,
                         run(row.handler, kern, nx, ny, x_edge, y_edge, EDGE_EXPAND, 0.0)),
               "a direction other than EDGE_REDUCE is not the expand kernel");
  if (!whole_taps) return 0;

  const bool reduces = direction == EDGE_REDUCE;
  const bool no_overhang = x_edge >= -1 && x_edge <= 1 && y_edge >= -1 && y_edge <= 1;
  if (reduces && row.reduce_keeps_sum)
    FUZZ_CHECK(exact_sum(adjusted) == exact_sum(kern), "the reduce kernel lost the kernel's sum");
  if (row.handler == qreflect2)
    FUZZ_CHECK(same_bits(adjusted, run(qreflect2, kern, nx, ny, x_edge, y_edge, EDGE_REDUCE, 0.0)),
               "qreflect2 differs between the directions");
  if ((row.handler == nocompute || row.handler == zero) && no_overhang)
    FUZZ_CHECK(same_bits(adjusted, kern), "a window without overhang did not copy the kernel");
  if (row.handler == nocompute && !no_overhang)
    FUZZ_CHECK(same_bits(adjusted, std::vector<double>(kern.size(), 0.0)),
               "dont-compute gave taps for a window that hangs over");
  if (reduces && x_edge == 0 && y_edge == 0 && row.handler != predict &&
      row.handler != ereflect)
    FUZZ_CHECK(same_values(adjusted, kern), "the interior kernel is not the kernel");
  if (row.handler == ereflect) {
    const double kern_norm = norm(kern), adjusted_norm = norm(adjusted);
    bool all_nan = true;
    for (double v : adjusted) all_nan = all_nan && std::isnan(v);
    FUZZ_CHECK(all_nan || std::fabs(adjusted_norm - kern_norm) <= 1e-12 * kern_norm,
               "ereflect changed the kernel's norm");
    if (kern_norm == 0.0) FUZZ_CHECK(all_nan, "ereflect of a zero kernel is not NaN");
  }
  return 0;
}
