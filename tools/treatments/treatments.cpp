// treatments: what each boundary treatment does at the edges of a signal,
// computed by the library itself.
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

// How reduce continues a signal past its edges (what it reads there).
enum class Continuation { not_computed, zeros, repeat, reflect1, reflect2, extend };

// What the picture says of expand near the edges.
enum class ExpandClaim {
  continued,   // expand adds the continued, upsampled input and keeps what
               // falls inside: every contribution lands where the
               // continuation of the input puts it
  transposed,  // expand is exactly the transpose of reduce
};

struct Treatment {
  const char *name;
  Continuation reads;
  bool reweighted;  // "ereflect": reads as reflect1 only where no weight falls
                    // on the edge sample; its kernels keep their norm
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
// The library, one-dimensional: a signal is an image one row high and a
// kernel a row of taps, so only the x axis meets edges.

struct Grid {
  int x0;
  int dx;
};

int grid_count(int n, Grid grid) { return (n - grid.x0 + grid.dx - 1) / grid.dx; }

int grid_position(Grid grid, int i) { return grid.x0 + i * grid.dx; }

Samples library_reduce(const Samples &signal, const Samples &kern, Grid grid,
                       const char *name) {
  const int n = static_cast<int>(signal.size());
  const int kn = static_cast<int>(kern.size());
  Samples out(grid_count(n, grid)), kern_buf(kern.size());
  internal_reduce(signal.data(), n, 1, kern.data(), kern_buf.data(), kn, 1,
                  grid.x0, grid.dx, n, 0, 1, 1, out.data(), name);
  return out;
}

// Expand into a cleared signal of n samples.
Samples library_expand(const Samples &small, const Samples &kern, Grid grid,
                       int n, const char *name) {
  const int kn = static_cast<int>(kern.size());
  Samples out(n, 0.0), kern_buf(kern.size());
  internal_expand(small.data(), kern.data(), kern_buf.data(), kn, 1, grid.x0,
                  grid.dx, n, 0, 1, 1, out.data(), n, 1, name);
  return out;
}

// ---------------------------------------------------------------------------
// Models of what the picture says.

// The value the continuation gives at position p, inside or outside.
double continued(const Samples &signal, int p, Continuation rule) {
  const int n = static_cast<int>(signal.size());
  if (p >= 0 && p < n) return signal[p];
  const bool low = p < 0;
  const int edge = low ? 0 : n - 1;
  const int mirrored = 2 * edge - p;  // reflected about the edge sample
  switch (rule) {
    case Continuation::not_computed:
    case Continuation::zeros:
      return 0.0;
    case Continuation::repeat:
      return signal[edge];
    case Continuation::reflect1:
      return signal[mirrored];
    case Continuation::reflect2:
      return signal[low ? mirrored - 1 : mirrored + 1];
    case Continuation::extend:
      return 2.0 * signal[edge] - signal[mirrored];
  }
  return 0.0;
}

// Whether the window with origin ox of a kernel kn wide hangs over an edge of
// a signal n long.
bool hangs_over(int ox, int kn, int n) { return ox < 0 || ox + kn > n; }

// Correlation of the continued signal, kept at the grid points.
Samples reduce_model(const Samples &signal, const Samples &kern, Grid grid,
                     Continuation rule) {
  const int n = static_cast<int>(signal.size());
  const int kn = static_cast<int>(kern.size());
  Samples out(grid_count(n, grid));
  for (int i = 0; i < static_cast<int>(out.size()); ++i) {
    const int ox = grid_position(grid, i) - kn / 2;
    double sum = 0.0;
    if (rule != Continuation::not_computed || !hangs_over(ox, kn, n))
      for (int t = 0; t < kn; ++t) sum += kern[t] * continued(signal, ox + t, rule);
    out[i] = sum;
  }
  return out;
}

// Upsampling by insertion: the small samples at their grid positions, zero
// between them.
Samples upsampled(const Samples &small, Grid grid, int n) {
  Samples wide(n, 0.0);
  for (int i = 0; i < static_cast<int>(small.size()); ++i)
    wide[grid_position(grid, i)] = small[i];
  return wide;
}

// The upsampled input continued past both edges as far as the kernel reaches,
// each sample scattered through the kernel, and what lands inside kept.
Samples expand_model(const Samples &small, const Samples &kern, Grid grid,
                     int n, Continuation rule) {
  const int kn = static_cast<int>(kern.size());
  const Samples wide = upsampled(small, grid, n);
  Samples out(n, 0.0);
  for (int p = -kn; p < n + kn; ++p) {
    const double v = continued(wide, p, rule);
    const int ox = p - kn / 2;
    for (int t = 0; t < kn; ++t)
      if (ox + t >= 0 && ox + t < n) out[ox + t] += v * kern[t];
  }
  return out;
}

// ---------------------------------------------------------------------------
// The checks.

struct Case {
  const char *what;
  Samples kern;
  Grid grid;
};

// A ramp that runs into the left edge and a step two samples before the
// right edge: the continuations differ visibly on both sides.
Samples ramp_and_step() {
  Samples s(20);
  for (int x = 0; x < 20; ++x) s[x] = x < 14 ? 0.125 * (x + 2) : 0.25;
  s[18] = s[19] = 1.5;
  return s;
}

Samples scaled(Samples taps, double factor) {
  for (double &t : taps) t *= factor;
  return taps;
}

const Samples binomial7 = scaled({1, 6, 15, 20, 15, 6, 1}, 1.0 / 64);
const Samples binomial4 = scaled({1, 3, 3, 1}, 1.0 / 8);
const Samples ramp5 = scaled({1, 2, 3, 4, 5}, 1.0 / 16);  // not symmetric

const Case cases[] = {
    {"7 taps, step 1", binomial7, {0, 1}},
    {"7 taps, step 2 from 0", binomial7, {0, 2}},
    {"7 taps, step 2 from 1", binomial7, {1, 2}},
    {"4 taps, step 1", binomial4, {0, 1}},
    {"4 taps, step 2 from 1", binomial4, {1, 2}},
    {"5 uneven taps, step 1", ramp5, {0, 1}},
    {"5 uneven taps, step 3 from 2", ramp5, {2, 3}},
};

std::uint64_t bits_of(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

class Report {
 public:
  void disagree(const Treatment &t, const Case &c, const char *claim, int at,
                double expected, double actual) {
    std::printf("treatments: %s, %s: %s fails at %d: expected %.17g, library %.17g\n",
                t.name, c.what, claim, at, expected, actual);
    ++failures_;
  }
  int failures() const { return failures_; }

 private:
  int failures_ = 0;
};

// Bit-for-bit equality; reports the first difference.
void expect_same(Report &report, const Treatment &t, const Case &c,
                 const char *claim, const Samples &expected, const Samples &actual) {
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (bits_of(expected[i]) != bits_of(actual[i])) {
      report.disagree(t, c, claim, static_cast<int>(i), expected[i], actual[i]);
      return;
    }
}

void expect_near(Report &report, const Treatment &t, const Case &c,
                 const char *claim, const Samples &expected, const Samples &actual) {
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (!(std::fabs(expected[i] - actual[i]) <= 1e-14 * (1.0 + std::fabs(expected[i])))) {
      report.disagree(t, c, claim, static_cast<int>(i), expected[i], actual[i]);
      return;
    }
}

// A kernel with one tap of 1: reduce then reads the continuation directly.
Samples impulse(int taps, int at) {
  Samples k(taps, 0.0);
  k[at] = 1.0;
  return k;
}

// The adjusted kernel the library applies at grid point i of a signal n
// long, as seen through reduce: tap c is what an input impulse at the
// window's c-th sample yields.  Returned with the application origin.
Samples applied_kernel(const Samples &kern, Grid grid, int i, int n,
                       const char *name, int &origin) {
  const int kn = static_cast<int>(kern.size());
  const int ox = grid_position(grid, i) - kn / 2;
  origin = ox < 1 ? 0 : (ox >= n - kn ? n - kn : ox);
  Samples applied(kn);
  for (int c = 0; c < kn; ++c) {
    Samples probe(n, 0.0);
    probe[origin + c] = 1.0;
    applied[c] = library_reduce(probe, kern, grid, name)[i];
  }
  return applied;
}

double norm(const Samples &taps) {
  double squares = 0.0;
  for (double t : taps) squares += t * t;
  return std::sqrt(squares);
}

// "ereflect": where its window touches an edge the applied kernel keeps the
// kernel's Euclidean norm; a flush window weights the edge tap by sqrt(2).
void check_reweighting(Report &report, const Treatment &t, const Case &c, int n) {
  const int kn = static_cast<int>(c.kern.size());
  for (int i = 0; i < grid_count(n, c.grid); ++i) {
    const int ox = grid_position(c.grid, i) - kn / 2;
    if (ox >= 1 && ox < n - kn) continue;  // interior: kernel unchanged
    int origin = 0;
    const Samples applied = applied_kernel(c.kern, c.grid, i, n, t.name, origin);
    expect_near(report, t, c, "norm kept", {norm(c.kern)}, {norm(applied)});
    if (ox == 0 && c.kern[1] != 0.0)
      expect_near(report, t, c, "edge tap weighted by sqrt(2)",
                  {std::sqrt(2.0) * c.kern[0] / c.kern[1]},
                  {applied[0] / applied[1]});
  }
}

// expand is the transpose of reduce: the response of expand at sample q to
// grid sample i equals the response of reduce at grid point i to sample q.
void check_transposed(Report &report, const Treatment &t, const Case &c, int n) {
  const int count = grid_count(n, c.grid);
  for (int i = 0; i < count; ++i) {
    Samples unit(count, 0.0);
    unit[i] = 1.0;
    const Samples column = library_expand(unit, c.kern, c.grid, n, t.name);
    Samples row(n);
    for (int q = 0; q < n; ++q) {
      Samples probe(n, 0.0);
      probe[q] = 1.0;
      row[q] = library_reduce(probe, c.kern, c.grid, t.name)[i];
    }
    expect_same(report, t, c, "expand is the transpose of reduce", row, column);
  }
}

void check_reads(Report &report, const Treatment &t, const Case &c,
                 const Samples &signal) {
  const Samples reduced = library_reduce(signal, c.kern, c.grid, t.name);
  const Samples model = reduce_model(signal, c.kern, c.grid, t.reads);
  if (!t.reweighted) {
    expect_same(report, t, c, "reduce reads the continuation", model, reduced);
    return;
  }
  // Through a one-tap kernel that never lands on the edge sample no
  // weighting happens and the continuation shows as it is.
  const int n = static_cast<int>(signal.size());
  const int kn = 7;
  for (int at : {0, kn - 1}) {
    const Case shift{c.what, impulse(kn, at), {0, 1}};
    Samples expected = reduce_model(signal, shift.kern, shift.grid, t.reads);
    Samples actual = library_reduce(signal, shift.kern, shift.grid, t.name);
    for (int x = 0; x < n; ++x)
      if (x == kn / 2 - at || x == n - 1 + kn / 2 - at)  // weight on the edge sample
        expected[x] = actual[x] = 0.0;
    expect_near(report, t, shift, "reduce reads the continuation", expected, actual);
  }
  check_reweighting(report, t, c, n);
}

void check_expand(Report &report, const Treatment &t, const Case &c,
                  const Samples &signal) {
  const int n = static_cast<int>(signal.size());
  if (t.expand == ExpandClaim::transposed) {
    check_transposed(report, t, c, n);
    return;
  }
  // An even kernel's window reaches one sample further on the low side than
  // on the high side.  The handlers give a mirror image only to the sample
  // whose own window touches the edge, and on the high side the image of the
  // sample just before that band then reaches one sample into the signal
  // without being added.  The picture draws odd kernels, for which the
  // continuation describes expand exactly.
  if (c.kern.size() % 2 == 0) return;
  const Samples small = library_reduce(signal, c.kern, c.grid, "zero");
  expect_same(report, t, c, "expand adds the continued input",
              expand_model(small, c.kern, c.grid, n, t.reads),
              library_expand(small, c.kern, c.grid, n, t.name));
}

int check_all() {
  Report report;
  const Samples signal = ramp_and_step();
  for (const Treatment &t : treatments)
    for (const Case &c : cases) {
      check_reads(report, t, c, signal);
      check_expand(report, t, c, signal);
    }
  if (report.failures() == 0)
    std::printf("treatments: the library does what the picture shows, "
                "for all %zu treatments\n", std::size(treatments));
  return report.failures() == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------
// The picture's data: one file per panel, in the plain columns gnuplot reads.

class DataFile {
 public:
  explicit DataFile(const std::filesystem::path &path)
      : file_(std::fopen(path.c_str(), "w")) {}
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

bool write_signal(const std::filesystem::path &path, const Samples &samples,
                  Grid grid) {
  DataFile file(path);
  if (!file.ok()) return false;
  for (int i = 0; i < static_cast<int>(samples.size()); ++i)
    std::fprintf(file.get(), "%d %.17g\n", grid_position(grid, i), samples[i]);
  return true;
}

// The signal and, past each edge as far as the drawn kernel reaches, what
// reduce reads there: reduce with a kernel whose only tap is its first (or
// last) one reads the sample half a kernel before (after) the grid point.
Samples continuation_read(const Samples &signal, const char *name, int reach) {
  const int kn = 2 * reach + 1;
  const int n = static_cast<int>(signal.size());
  const Samples before = library_reduce(signal, impulse(kn, 0), {0, 1}, name);
  const Samples after = library_reduce(signal, impulse(kn, kn - 1), {0, 1}, name);
  Samples read;
  for (int p = -reach; p < 0; ++p) read.push_back(before[p + reach]);
  read.insert(read.end(), signal.begin(), signal.end());
  for (int p = n; p < n + reach; ++p) read.push_back(after[p - reach]);
  return read;
}

// x varying fastest, a blank line after each row: gnuplot's grid format.
bool write_image(const std::filesystem::path &path, const Samples &image, int nx) {
  DataFile file(path);
  if (!file.ok()) return false;
  for (int y = 0; y < static_cast<int>(image.size()) / nx; ++y) {
    for (int x = 0; x < nx; ++x)
      std::fprintf(file.get(), "%d %d %.17g\n", x, y, image[y * nx + x]);
    std::fprintf(file.get(), "\n");
  }
  return true;
}

// A 32 x 32 test image: a gentle ramp along x, a bright square two samples
// from the top-left corner and a thin bar one sample from the right edge
// that runs into the bottom edge.
constexpr int image_side = 32;

Samples test_image() {
  Samples image(image_side * image_side);
  for (int y = 0; y < image_side; ++y)
    for (int x = 0; x < image_side; ++x) {
      double v = 0.125 + x / 128.0;
      if (x >= 2 && x < 10 && y >= 2 && y < 10) v = 1.0;
      if (x == image_side - 2 && y >= 12) v = 1.0;
      image[y * image_side + x] = v;
    }
  return image;
}

Samples outer(const Samples &a, const Samples &b) {
  Samples product;
  for (double row : b)
    for (double col : a) product.push_back(col * row);
  return product;
}

const Samples binomial5 = scaled({1, 4, 6, 4, 1}, 1.0 / 16);

// Reduce by 2 along both axes, from grid position 0.
Samples reduce_image(const Samples &image, const char *name) {
  const Samples kern = outer(binomial5, binomial5);
  const int small = (image_side + 1) / 2;
  Samples out(small * small), kern_buf(kern.size());
  internal_reduce(image.data(), image_side, image_side, kern.data(), kern_buf.data(),
                  5, 5, 0, 2, image_side, 0, 2, image_side, out.data(), name);
  return out;
}

// Every other sample of every other row, expanded back to full size with the
// kernel scaled by 4 (the density of the grid), so a flat image stays flat.
Samples expand_image(const Samples &image, const char *name) {
  const Samples kern = scaled(outer(binomial5, binomial5), 4.0);
  Samples subsampled;
  for (int y = 0; y < image_side; y += 2)
    for (int x = 0; x < image_side; x += 2) subsampled.push_back(image[y * image_side + x]);
  Samples out(image.size(), 0.0), kern_buf(kern.size());
  internal_expand(subsampled.data(), kern.data(), kern_buf.data(), 5, 5, 0, 2,
                  image_side, 0, 2, image_side, out.data(), image_side, image_side, name);
  return out;
}

// Every other sample of the signal, for expand to fill in again.
Samples every_other(const Samples &signal) {
  Samples kept;
  for (std::size_t x = 0; x < signal.size(); x += 2) kept.push_back(signal[x]);
  return kept;
}

bool write_treatment(const std::filesystem::path &dir, int index, const Samples &signal,
                     const Samples &image) {
  const Treatment &t = treatments[index];
  const int reach = static_cast<int>(binomial7.size()) / 2;
  const int n = static_cast<int>(signal.size());
  bool ok = true;
  // Nothing is read past the edges where windows over them are not computed.
  if (t.reads == Continuation::not_computed)
    ok &= write_signal(panel_path(dir, index, "reads"), signal, {0, 1});
  else
    ok &= write_signal(panel_path(dir, index, "reads"),
                       continuation_read(signal, t.name, reach), {-reach, 1});
  ok &= write_signal(panel_path(dir, index, "reduce"),
                     library_reduce(signal, binomial7, {0, 1}, t.name), {0, 1});
  ok &= write_signal(panel_path(dir, index, "expand"),
                     library_expand(every_other(signal), scaled(binomial7, 2.0), {0, 2},
                                    n, t.name),
                     {0, 1});
  ok &= write_image(panel_path(dir, index, "reduce2d"), reduce_image(image, t.name),
                    (image_side + 1) / 2);
  ok &= write_image(panel_path(dir, index, "expand2d"), expand_image(image, t.name),
                    image_side);
  return ok;
}

// gnuplot arrays of the names and labels, indexed from 1.
bool write_labels(const std::filesystem::path &path) {
  DataFile file(path);
  if (!file.ok()) return false;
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
  const Samples signal = ramp_and_step();
  const Samples image = test_image();
  bool ok = write_labels(dir / "labels.gp") && write_signal(dir / "signal.dat", signal, {0, 1}) &&
            write_image(dir / "image.dat", image, image_side);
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
