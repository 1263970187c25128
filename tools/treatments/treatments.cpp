// treatments: what each boundary treatment does at the edges of a signal and
// of an image, computed by the library itself.
//
//   treatments --check      verifies on small data that the library does what
//                           docs/treatments.png says of each treatment; exits
//                           1 and names every disagreement otherwise
//   treatments --data DIR   the same check, then writes the data and the
//                           labels that docs/treatments.gp draws
//
// Every sample and tap used here is a small dyadic fraction, so every sum the
// library forms and every sum of the models below is exact whatever its
// order: a model may add in its own order and still be compared bit for bit.
// Only "ereflect", whose kernels carry a factor of sqrt(2), is compared
// within a rounding tolerance where its weights come into play.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "convolve.h"

namespace {

using Samples = std::vector<double>;

// How reduce continues an image past its edges (what it reads there).
enum class Continuation { not_computed, zeros, repeat, reflect1, reflect2, extend };

// What the picture says of expand near the edges.
enum class ExpandClaim {
  continued,   // expand scatters the upsampled input continued past the
               // edges, and keeps what lands inside
  transposed,  // expand is exactly the transpose of reduce
};

struct Treatment {
  const char *name;
  Continuation reads;
  bool reweighted;  // "ereflect": reads as reflect1, but reweights its kernels
                    // near the edges and keeps their norm
  ExpandClaim expand;
  const char *reads_label;
  const char *expand_label;
};

// The eight treatments with what the picture says of each; the labels are
// printed into the picture as they stand here.
constexpr Treatment treatments[] = {
    {"dont-compute", Continuation::not_computed, false, ExpandClaim::transposed,
     "windows that hang over an edge give 0", "the transpose of reduce"},
    {"zero", Continuation::zeros, false, ExpandClaim::continued,
     "0 0 0 | a b c d | 0 0 0", "what lands outside is dropped"},
    {"repeat", Continuation::repeat, false, ExpandClaim::continued,
     "a a a | a b c d | d d d", "copies of an edge sample add in"},
    {"reflect1", Continuation::reflect1, false, ExpandClaim::continued,
     "d c b | a b c d | c b a", "mirror images add in"},
    {"reflect2", Continuation::reflect2, false, ExpandClaim::continued,
     "c b a | a b c d | d c b", "mirror images add in"},
    {"qreflect2", Continuation::reflect2, false, ExpandClaim::transposed,
     "c b a | a b c d | d c b", "the transpose of reduce"},
    {"extend", Continuation::extend, false, ExpandClaim::continued,
     "2a-d 2a-c 2a-b | a b c d | 2d-c 2d-b 2d-a", "odd mirror images add in"},
    {"ereflect", Continuation::reflect1, true, ExpandClaim::transposed,
     "as reflect1, edge taps x sqrt(2), norm kept", "the transpose of reduce"},
};

// ---------------------------------------------------------------------------
// Sample arrays and the library.  A signal is an image one row high, and its
// kernel a single row of taps.

struct Plane {
  int nx = 0, ny = 0;
  Samples v;  // x varying fastest

  Plane() = default;
  Plane(int nx_, int ny_) : nx(nx_), ny(ny_), v(static_cast<std::size_t>(nx_) * ny_, 0.0) {}
  Plane(int nx_, int ny_, Samples values) : nx(nx_), ny(ny_), v(std::move(values)) {}
  double &at(int x, int y) { return v[static_cast<std::size_t>(y) * nx + x]; }
  double at(int x, int y) const { return v[static_cast<std::size_t>(y) * nx + x]; }
};

struct Grid {
  int x0, dx, y0, dy;
};

int grid_count(int extent, int first, int step) { return (extent - first + step - 1) / step; }

// The small array of a grid over a large array nx x ny.
Plane small_plane(Grid g, int nx, int ny) {
  return Plane(grid_count(nx, g.x0, g.dx), grid_count(ny, g.y0, g.dy));
}

Plane library_reduce(const Plane &in, const Plane &kern, Grid g, const char *name) {
  Plane out = small_plane(g, in.nx, in.ny);
  Samples kern_buf(kern.v.size());
  internal_reduce(in.v.data(), in.nx, in.ny, kern.v.data(), kern_buf.data(), kern.nx,
                  kern.ny, g.x0, g.dx, in.nx, g.y0, g.dy, in.ny, out.v.data(), name);
  return out;
}

// Expand into a cleared nx x ny array.
Plane library_expand(const Plane &small, const Plane &kern, Grid g, int nx, int ny,
                     const char *name) {
  Plane out(nx, ny);
  Samples kern_buf(kern.v.size());
  internal_expand(small.v.data(), kern.v.data(), kern_buf.data(), kern.nx, kern.ny, g.x0,
                  g.dx, nx, g.y0, g.dy, ny, out.v.data(), nx, ny, name);
  return out;
}

// ---------------------------------------------------------------------------
// Models of what the picture says.

bool inside(int p, int n) { return p >= 0 && p < n; }
int clamped(int p, int n) { return std::clamp(p, 0, n - 1); }
// Reflected about the edge sample, which is not repeated.
int reflected1(int p, int n) { return p < 0 ? -p : p >= n ? 2 * (n - 1) - p : p; }
// Reflected about the point half a sample past the edge sample.
int reflected2(int p, int n) { return p < 0 ? -p - 1 : p >= n ? 2 * n - 1 - p : p; }

// The value the continuation gives at (x, y), inside or outside.  Beyond a
// corner "extend" reflects through the corner sample.
double continued(const Plane &in, int x, int y, Continuation rule) {
  const bool out_x = !inside(x, in.nx), out_y = !inside(y, in.ny);
  if (!out_x && !out_y) return in.at(x, y);
  const int ex = clamped(x, in.nx), ey = clamped(y, in.ny);
  const int mx = reflected1(x, in.nx), my = reflected1(y, in.ny);
  switch (rule) {
    case Continuation::not_computed:
    case Continuation::zeros:
      return 0.0;
    case Continuation::repeat:
      return in.at(ex, ey);
    case Continuation::reflect1:
      return in.at(mx, my);
    case Continuation::reflect2:
      return in.at(reflected2(x, in.nx), reflected2(y, in.ny));
    case Continuation::extend:
      return 2.0 * in.at(ex, ey) - in.at(mx, my);
  }
  return 0.0;
}

bool hangs_over(int o, int k, int n) { return o < 0 || o + k > n; }

// Correlation of the continued image, kept at the grid points.
Plane reduce_model(const Plane &in, const Plane &kern, Grid g, Continuation rule) {
  Plane out = small_plane(g, in.nx, in.ny);
  for (int j = 0; j < out.ny; ++j)
    for (int i = 0; i < out.nx; ++i) {
      const int ox = g.x0 + i * g.dx - kern.nx / 2, oy = g.y0 + j * g.dy - kern.ny / 2;
      if (rule == Continuation::not_computed &&
          (hangs_over(ox, kern.nx, in.nx) || hangs_over(oy, kern.ny, in.ny)))
        continue;
      double sum = 0.0;
      for (int r = 0; r < kern.ny; ++r)
        for (int c = 0; c < kern.nx; ++c)
          sum += kern.at(c, r) * continued(in, ox + c, oy + r, rule);
      out.at(i, j) = sum;
    }
  return out;
}

// Upsampling by insertion: the small samples at their grid positions, zero
// between them.
Plane upsampled(const Plane &small, Grid g, int nx, int ny) {
  Plane wide(nx, ny);
  for (int j = 0; j < small.ny; ++j)
    for (int i = 0; i < small.nx; ++i) wide.at(g.x0 + i * g.dx, g.y0 + j * g.dy) = small.at(i, j);
  return wide;
}

// The upsampled input continued past the edges as far as the kernel reaches,
// every sample scattered through the kernel, and what lands inside kept.
Plane expand_model(const Plane &small, const Plane &kern, Grid g, int nx, int ny,
                   Continuation rule) {
  const Plane wide = upsampled(small, g, nx, ny);
  Plane out(nx, ny);
  for (int py = -kern.ny; py < ny + kern.ny; ++py)
    for (int px = -kern.nx; px < nx + kern.nx; ++px) {
      const int ox = px - kern.nx / 2, oy = py - kern.ny / 2;
      if (ox + kern.nx <= 0 || ox >= nx || oy + kern.ny <= 0 || oy >= ny) continue;  // out of reach
      const double v = continued(wide, px, py, rule);
      for (int r = 0; r < kern.ny; ++r)
        for (int c = 0; c < kern.nx; ++c)
          if (inside(ox + c, nx) && inside(oy + r, ny)) out.at(ox + c, oy + r) += v * kern.at(c, r);
    }
  return out;
}

// ---------------------------------------------------------------------------
// The data: the picture's signal and image, and smaller ones for the check.

Samples scaled(Samples taps, double factor) {
  for (double &t : taps) t *= factor;
  return taps;
}

Plane row(Samples taps) {
  const int count = static_cast<int>(taps.size());
  return Plane(count, 1, std::move(taps));
}

Plane outer(const Samples &along_x, const Samples &along_y) {
  Plane product(static_cast<int>(along_x.size()), static_cast<int>(along_y.size()));
  for (int r = 0; r < product.ny; ++r)
    for (int c = 0; c < product.nx; ++c) product.at(c, r) = along_x[c] * along_y[r];
  return product;
}

const Samples binomial3 = scaled({1, 2, 1}, 1.0 / 4);
const Samples binomial4 = scaled({1, 3, 3, 1}, 1.0 / 8);
const Samples binomial5 = scaled({1, 4, 6, 4, 1}, 1.0 / 16);
const Samples binomial7 = scaled({1, 6, 15, 20, 15, 6, 1}, 1.0 / 64);
const Samples ramp5 = scaled({1, 2, 3, 4, 5}, 1.0 / 16);  // not symmetric

// A ramp that runs into the left edge, a drop in the middle and a step two
// samples before the right edge: the continuations differ visibly on both
// sides.
Plane ramp_and_step() {
  Plane s(20, 1);
  for (int x = 0; x < 20; ++x) s.at(x, 0) = x < 14 ? 0.125 * (x + 2) : 0.25;
  s.at(18, 0) = s.at(19, 0) = 1.5;
  return s;
}

// A gentle ramp along x, a bright square `inset` samples from the top-left
// corner and a thin bar one sample from the right edge that runs into the
// bottom edge.
Plane test_image(int side, int inset, int square) {
  Plane image(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      double v = 0.125 + x / 128.0;
      if (x >= inset && x < inset + square && y >= inset && y < inset + square) v = 1.0;
      if (x == side - 2 && y >= side / 3) v = 1.0;
      image.at(x, y) = v;
    }
  return image;
}

// ---------------------------------------------------------------------------
// The checks.

struct Case {
  const char *what;
  Plane in;
  Plane kern;
  Grid grid;
  bool drawn = false;  // the signal, kernel and grid of the picture
};

std::vector<Case> check_cases() {
  const Plane signal = ramp_and_step();
  const Plane image = test_image(9, 1, 3);
  return {
      {"signal, 7 taps, step 1", signal, row(binomial7), {0, 1, 0, 1}, true},
      {"signal, 7 taps, step 2 from 0", signal, row(binomial7), {0, 2, 0, 1}},
      {"signal, 7 taps, step 2 from 1", signal, row(binomial7), {1, 2, 0, 1}},
      {"signal, 4 taps, step 1", signal, row(binomial4), {0, 1, 0, 1}},
      {"signal, 4 taps, step 2 from 1", signal, row(binomial4), {1, 2, 0, 1}},
      {"signal, 5 uneven taps, step 1", signal, row(ramp5), {0, 1, 0, 1}},
      {"signal, 5 uneven taps, step 3 from 2", signal, row(ramp5), {2, 3, 0, 1}},
      {"image, 5 x 3 kernel, step 1", image, outer(binomial5, binomial3), {0, 1, 0, 1}},
      {"image, 5 x 5 kernel, steps 2 from 0", image, outer(binomial5, binomial5), {0, 2, 0, 2}},
      {"image, uneven 5 x 3 kernel, steps 2 and 3", image, outer(ramp5, binomial3), {1, 2, 2, 3}},
      {"image, 4 x 3 kernel, step 1", image, outer(binomial4, binomial3), {0, 1, 0, 1}},
  };
}

std::uint64_t bits_of(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

class Report {
 public:
  Report(const Treatment &t, const Case &c) : treatment_(t), case_(c) {}

  // Bit-for-bit equality; reports the first difference.
  void expect_same(const char *claim, const Plane &expected, const Plane &actual) {
    compare(claim, expected, actual, [](double e, double a) { return bits_of(e) == bits_of(a); });
  }
  void expect_near(const char *claim, const Plane &expected, const Plane &actual) {
    compare(claim, expected, actual, [](double e, double a) {
      return std::fabs(e - a) <= 1e-14 * (1.0 + std::fabs(e));
    });
  }
  int failures() const { return failures_; }

 private:
  template <class Agree>
  void compare(const char *claim, const Plane &expected, const Plane &actual, Agree agree) {
    for (int y = 0; y < expected.ny; ++y)
      for (int x = 0; x < expected.nx; ++x)
        if (!agree(expected.at(x, y), actual.at(x, y))) {
          std::printf("treatments: %s, %s: %s fails at (%d, %d): expected %.17g, library %.17g\n",
                      treatment_.name, case_.what, claim, x, y, expected.at(x, y),
                      actual.at(x, y));
          ++failures_;
          return;
        }
  }

  const Treatment &treatment_;
  const Case &case_;
  int failures_ = 0;
};

// A kernel with one tap of 1: reduce then reads the continuation directly.
Plane impulse_row(int taps, int at) {
  Plane k(taps, 1);
  k.at(at, 0) = 1.0;
  return k;
}

// The application origin of a window along one axis.
int application_origin(int o, int k, int n) {
  if (k == 1) return std::max(o, 0);
  return o < 1 ? 0 : std::min(o, n - k);
}

// The kernel the library applies at grid point (i, j), as seen through
// reduce: tap (c, r) is what an input impulse at that tap's sample yields.
Plane applied_kernel(const Case &c, int i, int j, const char *name) {
  const int ox = c.grid.x0 + i * c.grid.dx - c.kern.nx / 2;
  const int oy = c.grid.y0 + j * c.grid.dy - c.kern.ny / 2;
  const int ax = application_origin(ox, c.kern.nx, c.in.nx);
  const int ay = application_origin(oy, c.kern.ny, c.in.ny);
  Plane applied(c.kern.nx, c.kern.ny);
  for (int r = 0; r < c.kern.ny; ++r)
    for (int t = 0; t < c.kern.nx; ++t) {
      Plane probe(c.in.nx, c.in.ny);
      probe.at(ax + t, ay + r) = 1.0;
      applied.at(t, r) = library_reduce(probe, c.kern, c.grid, name).at(i, j);
    }
  return applied;
}

double norm(const Plane &taps) {
  double squares = 0.0;
  for (double t : taps.v) squares += t * t;
  return std::sqrt(squares);
}

bool touches_edge(int o, int k, int n) { return k > 1 && (o < 1 || o >= n - k); }

// "ereflect": wherever its window touches an edge the applied kernel keeps
// the kernel's Euclidean norm, and a window flush with the left edge (and
// interior along y) weights its edge column by sqrt(2) against the next.
void check_reweighting(Report &report, const Case &c, const char *name) {
  const Plane small = small_plane(c.grid, c.in.nx, c.in.ny);
  for (int j = 0; j < small.ny; ++j)
    for (int i = 0; i < small.nx; ++i) {
      const int ox = c.grid.x0 + i * c.grid.dx - c.kern.nx / 2;
      const int oy = c.grid.y0 + j * c.grid.dy - c.kern.ny / 2;
      const bool edge_y = touches_edge(oy, c.kern.ny, c.in.ny);
      if (!touches_edge(ox, c.kern.nx, c.in.nx) && !edge_y) continue;
      const Plane applied = applied_kernel(c, i, j, name);
      report.expect_near("norm kept", Plane(1, 1, {norm(c.kern)}), Plane(1, 1, {norm(applied)}));
      if (ox == 0 && !edge_y)
        report.expect_near("edge column weighted by sqrt(2)",
                           Plane(1, 1, {std::sqrt(2.0) * c.kern.at(0, 0) / c.kern.at(1, 0)}),
                           Plane(1, 1, {applied.at(0, 0) / applied.at(1, 0)}));
    }
}

// Reduce of the drawn signal through one-tap kernels as wide as the drawn
// one: the continuation as it is, since a single tap keeps its norm wherever
// it is folded.
void check_reads_through_impulses(Report &report, const Treatment &t, const Case &c) {
  if (!c.drawn) return;
  const int taps = c.kern.nx;
  for (int at : {0, taps - 1}) {
    const Plane shift = impulse_row(taps, at);
    report.expect_near("reduce reads the continuation",
                       reduce_model(c.in, shift, {0, 1, 0, 1}, t.reads),
                       library_reduce(c.in, shift, {0, 1, 0, 1}, t.name));
  }
}

void check_reads(Report &report, const Treatment &t, const Case &c) {
  if (!t.reweighted) {
    report.expect_same("reduce reads the continuation", reduce_model(c.in, c.kern, c.grid, t.reads),
                       library_reduce(c.in, c.kern, c.grid, t.name));
    return;
  }
  check_reads_through_impulses(report, t, c);
  check_reweighting(report, c, t.name);
}

// expand is the transpose of reduce: the response of expand at sample q to
// grid sample i equals the response of reduce at grid point i to sample q.
void check_transposed(Report &report, const Treatment &t, const Case &c) {
  const Plane small = small_plane(c.grid, c.in.nx, c.in.ny);
  const int samples = c.in.nx * c.in.ny, points = small.nx * small.ny;
  Plane reduce_of(points, samples), expand_of(points, samples);  // (i, q)
  for (int q = 0; q < samples; ++q) {
    Plane probe(c.in.nx, c.in.ny);
    probe.v[q] = 1.0;
    const Plane response = library_reduce(probe, c.kern, c.grid, t.name);
    for (int i = 0; i < points; ++i) reduce_of.at(i, q) = response.v[i];
  }
  for (int i = 0; i < points; ++i) {
    Plane unit = small;
    unit.v[i] = 1.0;
    const Plane response = library_expand(unit, c.kern, c.grid, c.in.nx, c.in.ny, t.name);
    for (int q = 0; q < samples; ++q) expand_of.at(i, q) = response.v[q];
  }
  report.expect_same("expand is the transpose of reduce", reduce_of, expand_of);
}

void check_expand(Report &report, const Treatment &t, const Case &c) {
  if (t.expand == ExpandClaim::transposed) {
    check_transposed(report, t, c);
    return;
  }
  // An even kernel's window reaches one sample further on the low side than
  // on the high side.  The handlers give a mirror image only to the sample
  // whose own window touches the edge, and on the high side the image of the
  // sample just before that band then reaches one sample into the image
  // without being added.  The picture draws odd kernels, for which the
  // continuation describes expand exactly.
  if (c.kern.nx % 2 == 0 || c.kern.ny % 2 == 0) return;
  const Plane small = library_reduce(c.in, c.kern, c.grid, "zero");
  report.expect_same("expand scatters the continued input",
                     expand_model(small, c.kern, c.grid, c.in.nx, c.in.ny, t.reads),
                     library_expand(small, c.kern, c.grid, c.in.nx, c.in.ny, t.name));
}

int check_all() {
  int failures = 0;
  for (const Case &c : check_cases())
    for (const Treatment &t : treatments) {
      Report report(t, c);
      check_reads(report, t, c);
      check_expand(report, t, c);
      failures += report.failures();
    }
  if (failures == 0)
    std::printf("treatments: the library does what the picture shows, for all %zu treatments\n",
                std::size(treatments));
  return failures == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------
// The picture's data: one file per panel, in the plain columns gnuplot reads.

class DataFile {
 public:
  explicit DataFile(const std::filesystem::path &path) : file_(std::fopen(path.c_str(), "w")) {}
  ~DataFile() {
    if (file_) std::fclose(file_);
  }
  DataFile(const DataFile &) = delete;
  DataFile &operator=(const DataFile &) = delete;
  bool ok() const { return file_ != nullptr; }
  std::FILE *get() const { return file_; }

 private:
  std::FILE *file_;
};

std::filesystem::path panel_path(const std::filesystem::path &dir, int treatment,
                                 const char *panel) {
  return dir / (std::to_string(treatment) + "." + panel + ".dat");
}

// A signal as "x value" lines, its first sample at position `first`.
bool write_signal(const std::filesystem::path &path, const Plane &signal, int first) {
  DataFile file(path);
  if (!file.ok()) return false;
  for (int x = 0; x < signal.nx; ++x)
    std::fprintf(file.get(), "%d %.17g\n", first + x, signal.at(x, 0));
  return true;
}

// "x y value" lines, a blank line after each row: gnuplot's grid format.
bool write_image(const std::filesystem::path &path, const Plane &image) {
  DataFile file(path);
  if (!file.ok()) return false;
  for (int y = 0; y < image.ny; ++y) {
    for (int x = 0; x < image.nx; ++x)
      std::fprintf(file.get(), "%d %d %.17g\n", x, y, image.at(x, y));
    std::fprintf(file.get(), "\n");
  }
  return true;
}

// The signal and, past each edge as far as a kernel 2 * reach + 1 wide
// reaches, what reduce reads there: through a kernel whose only tap is its
// first (or last) one, reduce reads the sample `reach` before (after) the
// grid point.
Plane continuation_read(const Plane &signal, const char *name, int reach) {
  const int taps = 2 * reach + 1;
  const Plane before = library_reduce(signal, impulse_row(taps, 0), {0, 1, 0, 1}, name);
  const Plane after = library_reduce(signal, impulse_row(taps, taps - 1), {0, 1, 0, 1}, name);
  Plane read(signal.nx + 2 * reach, 1);
  for (int x = 0; x < read.nx; ++x) {
    const int p = x - reach;
    read.at(x, 0) = p < 0 ? before.at(p + reach, 0)
                    : p >= signal.nx ? after.at(p - reach, 0)
                                     : signal.at(p, 0);
  }
  return read;
}

// Every other sample of every other row.
Plane every_other(const Plane &in) {
  Plane kept((in.nx + 1) / 2, (in.ny + 1) / 2);
  for (int y = 0; y < kept.ny; ++y)
    for (int x = 0; x < kept.nx; ++x) kept.at(x, y) = in.at(2 * x, 2 * y);
  return kept;
}

// Every other sample expanded back to full size; the kernel is scaled by the
// grid's thinning, so a flat input stays flat.
Plane refilled(const Plane &in, const Samples &along_x, const Samples &along_y, const char *name) {
  const double thinning = (in.nx > 1 ? 2.0 : 1.0) * (in.ny > 1 ? 2.0 : 1.0);
  Plane kern = outer(along_x, along_y);
  kern.v = scaled(kern.v, thinning);
  const Grid grid{0, 2, 0, in.ny > 1 ? 2 : 1};
  return library_expand(every_other(in), kern, grid, in.nx, in.ny, name);
}

constexpr int image_side = 32;

bool write_treatment(const std::filesystem::path &dir, int index, const Plane &signal,
                     const Plane &image) {
  const Treatment &t = treatments[index];
  const int reach = static_cast<int>(binomial7.size()) / 2;
  bool ok = true;
  // Nothing is read past the edges where windows over them are not computed.
  if (t.reads == Continuation::not_computed)
    ok &= write_signal(panel_path(dir, index, "reads"), signal, 0);
  else
    ok &= write_signal(panel_path(dir, index, "reads"), continuation_read(signal, t.name, reach),
                       -reach);
  ok &= write_signal(panel_path(dir, index, "reduce"),
                     library_reduce(signal, row(binomial7), {0, 1, 0, 1}, t.name), 0);
  ok &= write_signal(panel_path(dir, index, "expand"), refilled(signal, binomial7, {1.0}, t.name), 0);
  ok &= write_image(panel_path(dir, index, "reduce2d"),
                    library_reduce(image, outer(binomial5, binomial5), {0, 2, 0, 2}, t.name));
  ok &= write_image(panel_path(dir, index, "expand2d"), refilled(image, binomial5, binomial5, t.name));
  return ok;
}

// What the drawn data are, for the picture's captions.
constexpr const char *signal_caption =
    "signal: a ramp into the left edge, a step two samples before the right edge (grey); "
    "kernel 1 6 15 20 15 6 1 / 64 (twice that for expand); edges dashed";
constexpr const char *image_caption =
    "image: 32 x 32, a square two samples from the corner, a bar one sample from the right "
    "edge; kernel 5 x 5 binomial; expand fills in every other sample of every other row";

// gnuplot arrays of the names and labels, indexed from 1, the captions and
// the extents of the drawn data.
bool write_labels(const std::filesystem::path &path, const Plane &signal) {
  DataFile file(path);
  if (!file.ok()) return false;
  std::fprintf(file.get(), "n = %d\nreach = %zu\nimage_side = %d\nsmall_side = %d\n", signal.nx,
               binomial7.size() / 2, image_side, (image_side + 1) / 2);
  std::fprintf(file.get(), "signal_caption = \"%s\"\nimage_caption = \"%s\"\n", signal_caption,
               image_caption);
  const struct {
    const char *array;
    const char *Treatment::*field;
  } columns[] = {{"name", &Treatment::name},
                 {"reads", &Treatment::reads_label},
                 {"expands", &Treatment::expand_label}};
  for (const auto &column : columns) {
    std::fprintf(file.get(), "array %s[%zu] = [", column.array, std::size(treatments));
    for (std::size_t i = 0; i < std::size(treatments); ++i)
      std::fprintf(file.get(), "%s\"%s\"", i ? ", " : "", treatments[i].*column.field);
    std::fprintf(file.get(), "]\n");
  }
  return true;
}

int write_data(const std::filesystem::path &dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  const Plane signal = ramp_and_step();
  const Plane image = test_image(image_side, 2, 8);
  bool ok = write_labels(dir / "labels.gp", signal) && write_signal(dir / "signal.dat", signal, 0) &&
            write_image(dir / "image.dat", image);
  for (int i = 0; ok && i < static_cast<int>(std::size(treatments)); ++i)
    ok = write_treatment(dir, i, signal, image);
  if (!ok) {
    std::fprintf(stderr, "treatments: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

int usage() {
  std::fprintf(stderr, "usage: treatments --check | --data DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--check") == 0) return check_all();
  if (argc == 3 && std::strcmp(argv[1], "--data") == 0) {
    if (check_all() != 0) return 1;  // draw nothing the library contradicts
    return write_data(argv[2]);
  }
  return usage();
}
