// treatments DIR: writes the data and the labels that docs/treatments.gp
// draws, computed by the library itself through the model of
// treatment_model.h.  `make docs` runs the checks of
// tests/docs/treatment_checks.cpp first, so that nothing is drawn that the
// library contradicts.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "treatment_model.h"

namespace {

using namespace treatment_model;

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
  std::fprintf(stderr, "usage: treatments --data DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "--data") == 0) return write_data(argv[2]);
  return usage();
}
