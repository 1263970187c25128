// The walk seen from the handler's side: which codes are asked for, in which
// order, and where each adjusted kernel is laid.  A recording handler stands
// in for a real one; it returns a kernel whose only nonzero tap is (0, 0), so
// each reduce output is the input sample at its application origin.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convolve.h"
#include "convolve_walk.h"
#include "test_support.h"

namespace {

using mexconv_test::bits_equal;

struct call {
  int x_edge, y_edge, direction;
  bool operator==(const call &) const = default;
};

std::ostream &operator<<(std::ostream &os, const call &c) {
  return os << "(" << c.x_edge << ", " << c.y_edge << ", dir " << c.direction
            << ")";
}

// A handler has no context argument, so the recording goes to one
// test-owned log at a time.
struct call_log {
  std::vector<call> calls;
  const double *kern = nullptr;     // what the walk must pass as kern
  double *kern_buf = nullptr;       // and as adjusted
  bool pointers_as_given = true;
};
call_log *active_log = nullptr;

int recording_handler(const double *kern, int kern_nx, int kern_ny,
                      int x_edge, int y_edge, double *adjusted,
                      int direction) {
  active_log->calls.push_back({x_edge, y_edge, direction});
  if (kern != active_log->kern || adjusted != active_log->kern_buf)
    active_log->pointers_as_given = false;
  for (int t = 0; t < kern_nx * kern_ny; ++t) adjusted[t] = 0.0;
  adjusted[0] = 1.0;
  return 0;
}

class recorded_walk : public ::testing::Test {
protected:
  void start(int kern_nx, int kern_ny) {
    // Taps the walk must never multiply with: only kern_buf counts.
    kern.assign(kern_nx * kern_ny, 7.0);
    kern_buf.assign(kern_nx * kern_ny, -1.0);
    log = call_log{};
    log.kern = kern.data();
    log.kern_buf = kern_buf.data();
    active_log = &log;
  }
  void TearDown() override { active_log = nullptr; }

  std::vector<double> kern, kern_buf;
  call_log log;
};

// Input whose sample (x, y) holds its own index, so that an output read
// through the single-tap kernel names the sample it came from.
std::vector<double> index_image(int nx, int ny) {
  std::vector<double> in(nx * ny);
  for (int t = 0; t < nx * ny; ++t) in[t] = t;
  return in;
}

TEST_F(recorded_walk, six_by_five_image_three_by_three_kernel) {
  const int nx = 6, ny = 5;
  const std::vector<call> expected_codes = {
      // pass 1: two top-band rows, each left, left, interior, right, right
      {-2, -2, 0}, {-1, -2, 0}, {0, -2, 0}, {1, -2, 0}, {2, -2, 0},
      {-2, -1, 0}, {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {2, -1, 0},
      // pass 2: the middle row, one call per edge column and one interior
      {-2, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0},
      // pass 3: two bottom-band rows
      {-2, 1, 0}, {-1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0},
      {-2, 2, 0}, {-1, 2, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}};
  const int ax[nx] = {0, 0, 1, 2, 3, 3};
  const int ay[ny] = {0, 0, 1, 2, 2};

  start(3, 3);
  const std::vector<double> in = index_image(nx, ny);
  std::vector<double> out(nx * ny, -1.0);
  mexconv::reduce_with(recording_handler, in.data(), nx, ny, kern.data(),
                       kern_buf.data(), 3, 3, 0, 1, nx, 0, 1, ny, out.data());
  EXPECT_EQ(log.calls, expected_codes);
  EXPECT_TRUE(log.pointers_as_given);
  std::vector<double> origins(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) origins[j * nx + i] = ay[j] * nx + ax[i];
  EXPECT_TRUE(bits_equal(origins, out));

  // Expand asks for the same codes in the same order, with EDGE_EXPAND, and
  // lays each window at the same place: sample (i, j) is 2^(j*nx + i), so
  // each output sum (exact) tells which samples landed on it.
  start(3, 3);
  std::vector<double> small(nx * ny);
  for (int t = 0; t < nx * ny; ++t) small[t] = std::ldexp(1.0, t);
  std::vector<double> large(nx * ny, 0.0), expected_large(nx * ny, 0.0);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      expected_large[ay[j] * nx + ax[i]] += small[j * nx + i];
  mexconv::expand_with(recording_handler, small.data(), kern.data(),
                       kern_buf.data(), 3, 3, 0, 1, nx, 0, 1, ny, large.data(),
                       nx, ny);
  std::vector<call> expected_expand = expected_codes;
  for (call &c : expected_expand) c.direction = EDGE_EXPAND;
  EXPECT_EQ(log.calls, expected_expand);
  EXPECT_TRUE(log.pointers_as_given);
  EXPECT_TRUE(bits_equal(expected_large, large));
}

// One axis of the walk, laid along x (a one-row image: every position is in
// pass 2, one call per low position, the (0, 0) call, one per high
// position), along y (a one-column image: the same codes from passes 1, 2
// and 3), or along both axes of a square image, where the walk table
// composes the calls: each top-band row asks for its low codes, its (0, y)
// kernel and its high codes, the middle rows one call per edge column and
// the (0, 0) call, then the bottom-band rows.
struct band_case {
  const char *name;
  int image_n, kern_n, first, step, end;
  std::vector<int> codes;   // the handler calls along the axis, in order
  std::vector<int> origins; // application origin of each position
};

const band_case band_cases[] = {
    {"kernel_4_over_8", 8, 4, 0, 1, 8, {-3, -2, -1, 0, 1, 2},
     {0, 0, 0, 1, 2, 3, 4, 4}},
    {"one_tap_kernel", 5, 1, 0, 1, 5, {0}, {0, 1, 2, 3, 4}},
    {"one_tap_kernel_before_image", 5, 1, -2, 1, 0, {-3, -2, 0}, {0, 0}},
    {"kernel_as_wide_as_image", 3, 3, -1, 1, 3, {-3, -2, -1, 0, 2},
     {0, 0, 0, 0}},
    {"step_2", 8, 3, 0, 2, 7, {-2, 0, 1}, {0, 1, 3, 5}},
    {"grid_ends_in_low_band", 8, 5, 0, 1, 1, {-3, 0}, {0}},
    {"grid_starts_past_high_limit", 8, 3, 6, 1, 8, {0, 1, 2}, {5, 5}},
    {"even_kernel_step_3", 7, 2, 0, 3, 7, {-2, 0, 1}, {0, 2, 5}},
};

enum class laid { along_x, along_y, along_both };

struct band_param {
  band_case c;
  laid axes;
};

void PrintTo(const band_param &p, std::ostream *os) { *os << p.c.name; }

// The calls of the walk table for these codes on the laid-out axes.
std::vector<call> expected_calls(const std::vector<int> &codes, laid axes) {
  std::vector<call> calls;
  auto add = [&](int x, int y) { calls.push_back({x, y, EDGE_REDUCE}); };
  if (axes == laid::along_x) {
    for (int code : codes) add(code, 0);
  } else if (axes == laid::along_y) {
    for (int code : codes) add(0, code);
  } else {
    auto row = [&](int y_code) {
      for (int code : codes) add(code, y_code);
    };
    for (int code : codes)
      if (code < 0) row(code);
    row(0); // the middle rows: one call per column code, (0, 0) included
    for (int code : codes)
      if (code > 0) row(code);
  }
  return calls;
}

class recorded_band : public recorded_walk,
                      public ::testing::WithParamInterface<band_param> {};

TEST_P(recorded_band, codes_and_origins) {
  const band_case &c = GetParam().c;
  const laid axes = GetParam().axes;
  const bool on_x = axes != laid::along_y, on_y = axes != laid::along_x;
  const int nx = on_x ? c.image_n : 1, ny = on_y ? c.image_n : 1;
  const int kx = on_x ? c.kern_n : 1, ky = on_y ? c.kern_n : 1;
  const int x0 = on_x ? c.first : 0, dx = on_x ? c.step : 1,
            x1 = on_x ? c.end : 1;
  const int y0 = on_y ? c.first : 0, dy = on_y ? c.step : 1,
            y1 = on_y ? c.end : 1;
  const std::vector<int> zero_origin = {0};
  const std::vector<int> &ax = on_x ? c.origins : zero_origin;
  const std::vector<int> &ay = on_y ? c.origins : zero_origin;

  const std::vector<double> in = index_image(nx, ny);
  std::vector<double> out(ax.size() * ay.size(), -1.0);
  start(kx, ky);
  mexconv::reduce_with(recording_handler, in.data(), nx, ny, kern.data(),
                       kern_buf.data(), kx, ky, x0, dx, x1, y0, dy, y1,
                       out.data());

  EXPECT_EQ(log.calls, expected_calls(c.codes, axes));
  std::vector<double> expected_out;
  for (int y : ay)
    for (int x : ax) expected_out.push_back(y * nx + x);
  EXPECT_TRUE(bits_equal(expected_out, out));
}

std::vector<band_param> band_params() {
  std::vector<band_param> params;
  for (const band_case &c : band_cases)
    for (laid axes : {laid::along_x, laid::along_y, laid::along_both})
      params.push_back({c, axes});
  return params;
}

std::string band_name(const ::testing::TestParamInfo<band_param> &info) {
  const char *suffix[] = {"_along_x", "_along_y", "_along_both"};
  return std::string(info.param.c.name) +
         suffix[static_cast<int>(info.param.axes)];
}

INSTANTIATE_TEST_SUITE_P(walk, recorded_band,
                         ::testing::ValuesIn(band_params()), band_name);

// An empty grid asks the handler nothing and writes nothing.
TEST_F(recorded_walk, empty_grids_call_no_handler) {
  const int grids[][6] = {
      {0, 1, 0, 0, 1, 4},   // x1 == x0
      {3, 1, 1, 0, 1, 4},   // x1 < x0
      {0, 1, 4, 2, 1, 2},   // y1 == y0
      {0, 2, 4, 3, 2, -5},  // y1 well below y0: negative count
  };
  const std::vector<double> in = index_image(4, 4);
  for (const auto &g : grids) {
    start(3, 3);
    std::vector<double> out(16, -1.0);
    mexconv::reduce_with(recording_handler, in.data(), 4, 4, kern.data(),
                         kern_buf.data(), 3, 3, g[0], g[1], g[2], g[3], g[4],
                         g[5], out.data());
    mexconv::expand_with(recording_handler, in.data(), kern.data(),
                         kern_buf.data(), 3, 3, g[0], g[1], g[2], g[3], g[4],
                         g[5], out.data(), 4, 4);
    EXPECT_TRUE(log.calls.empty()) << "grid x " << g[0] << ".." << g[2]
                                   << " y " << g[3] << ".." << g[5];
    EXPECT_TRUE(bits_equal(std::vector<double>(16, -1.0), out));
  }
}

} // namespace
