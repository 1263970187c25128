// treatment_checks: verifies on small data that the library does what
// docs/treatments.png says of each treatment, through the model of
// tools/treatments/treatment_model.h; exits 1 and names every disagreement
// otherwise.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <iterator>
#include <vector>

#include "treatment_model.h"

namespace {

using namespace treatment_model;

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
// The copies of the treatment pictures.  The picture of what reduce reads
// past the edges of a b c d is worked out from each treatment's continuation
// and compared with every place that writes it out: the labels of the table
// above, the list in convolve.h (three samples past each edge) and the
// treatments table of docs/c-library.md (two; with a true minus sign, and
// dots where nothing is read).

std::string continuation_picture(Continuation rule, int reach) {
  const char *const samples = "abcd";
  const int n = 4;
  auto past = [&](int p) -> std::string {
    switch (rule) {
    case Continuation::not_computed: return "\u00b7";
    case Continuation::zeros: return "0";
    case Continuation::repeat: return {samples[clamped(p, n)]};
    case Continuation::reflect1: return {samples[reflected1(p, n)]};
    case Continuation::reflect2: return {samples[reflected2(p, n)]};
    case Continuation::extend:
      return std::string(p < 0 ? "2a-" : "2d-") + samples[reflected1(p, n)];
    }
    return "?";
  };
  std::string picture;
  for (int p = -reach; p < 0; ++p) picture += past(p) + " ";
  picture += "| a b c d |";
  for (int p = n; p < n + reach; ++p) picture.append(" ").append(past(p));
  return picture;
}

bool is_picture(const std::string &text) { return text.find("| a b c d |") != std::string::npos; }

std::string replaced(std::string text, const std::string &from, const std::string &to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::vector<std::string> lines_of(const char *path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Whether a line holds `key`; rest: the text after it on the first such
// line, trimmed.
bool find_after(const std::vector<std::string> &lines, const std::string &key,
                std::string &rest) {
  for (const std::string &line : lines) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos) continue;
    rest = line.substr(at + key.size());
    rest.erase(0, rest.find_first_not_of(' '));
    rest.erase(rest.find_last_not_of(' ') + 1);
    return true;
  }
  return false;
}

int check_copies(const char *page_path, const char *header_path) {
  const std::vector<std::string> page = lines_of(page_path), header = lines_of(header_path);
  int failures = 0;
  auto fail = [&](const Treatment &t, const char *where, const std::string &got,
                  const std::string &want) {
    std::printf("treatments: %s: %s has \"%s\", the continuation gives \"%s\"\n", t.name,
                where, got.c_str(), want.c_str());
    ++failures;
  };
  if (page.empty() || header.empty()) {
    std::printf("treatments: cannot read %s or %s\n", page_path, header_path);
    return 1;
  }
  for (const Treatment &t : treatments) {
    const std::string three = continuation_picture(t.reads, 3);
    if (is_picture(t.reads_label) && t.reads_label != three)
      fail(t, "its label", t.reads_label, three);
    std::string rest;
    if (!find_after(header, std::string("\"") + t.name + "\"", rest))
      fail(t, "convolve.h", "(no entry)", three);
    else if (is_picture(rest) && rest != three)
      fail(t, "convolve.h", rest, three);
    const std::string two = continuation_picture(t.reads, 2);
    if (!find_after(page, std::string("| `") + t.name + "` | `", rest)) {
      fail(t, page_path, "(no row)", two);
      continue;
    }
    const std::string cell = replaced(replaced(rest.substr(0, rest.find('`')), "\\|", "|"),
                                      "\u2212", "-");
    if (cell != two) fail(t, page_path, cell, two);
  }
  if (failures == 0)
    std::printf("treatments: %s and %s show the pictures of the model\n", page_path, header_path);
  return failures == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------
// The library's registry of treatments (edge_treatments) against the model:
// the same treatments with handlers in the same order, "continues" where the
// model reads a plain continuation, "transposes" wherever the picture claims
// the transpose, and a picture that is the model's continuation where it is
// one and the first line of convolve.h's entry in any case.

int check_registry(const std::vector<std::string> &header) {
  int failures = 0;
  auto fail = [&](const char *name, const std::string &what) {
    std::printf("treatments: registry: %s: %s\n", name, what.c_str());
    ++failures;
  };
  std::size_t model = 0;
  for (const edge_treatment &r : edge_treatments) {
    if (r.handler == nullptr) continue;
    if (model == std::size(treatments) || std::strcmp(r.name, treatments[model].name) != 0) {
      fail(r.name, "not the model's next treatment");
      return failures;
    }
    const Treatment &t = treatments[model++];
    const bool continues = t.reads != Continuation::not_computed && !t.reweighted;
    if ((r.continues != 0) != continues)
      fail(r.name, continues ? "continues the image, the registry says not" : "says it continues");
    if (t.expand == ExpandClaim::transposed && !r.transposes)
      fail(r.name, "the picture claims the transpose, the registry does not");
    const std::string three = continuation_picture(t.reads, 3);
    if (is_picture(r.picture) && r.picture != three)
      fail(r.name, std::string("picture \"") + r.picture + "\", the continuation gives \"" + three + "\"");
    std::string rest;
    if (!find_after(header, std::string("\"") + r.name + "\"", rest) ||
        std::string(r.picture).rfind(rest, 0) != 0)
      fail(r.name, std::string("picture \"") + r.picture + "\", convolve.h has \"" + rest + "\"");
  }
  if (model != std::size(treatments)) fail(treatments[model].name, "not in the registry");
  if (failures == 0)
    std::printf("treatments: the library's registry holds the model's treatments and pictures\n");
  return failures == 0 ? 0 : 1;
}

}  // namespace

// treatment_checks [PAGE.md convolve.h]: the library against the picture,
// and, given the two files, their copies of the pictures against the model
// (PAGE.md: the documentation page with the table of the treatments).
int main(int argc, char **argv) {
  const int library = check_all();
  if (argc == 3) return check_copies(argv[1], argv[2]) | check_registry(lines_of(argv[2])) | library;
  return library;
}
