// A second, separately written model of the convolution library, used only
// to cross-check it bit for bit.  It is written to be obvious rather than
// fast: every adjusted kernel element gathers its own terms, every grid point
// computes its own codes and application origin, and the expand walk is an
// explicit list of grid-point visits replayed in order.
#pragma once

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace second_model {

using Taps = std::vector<double>;

constexpr int kAbsent = -1;

// One axis of an edge code, decoded: signed overhang, overhang, half-width.
struct Axis {
  int n = 1;
  int e = 0;
  int s = 0;
  int o = 0;
  int h = 0;
  bool low() const { return e < 0; }
  bool high() const { return e > 0; }
  bool edge() const { return e != 0; }
  int edge_tap() const { return high() ? n - 1 : 0; }
  int tap_if_inside(int t) const { return (t >= 0 && t < n) ? t : kAbsent; }
  int direct(int a) const { return tap_if_inside(a - s); }
};

inline Axis decode(int e, int n) {
  Axis ax;
  ax.n = n;
  ax.e = e;
  ax.s = e < 0 ? e + 1 : (e > 0 ? e - 1 : 0);
  ax.o = std::abs(ax.s);
  ax.h = e < 0 ? n / 2 : (n - 1) / 2;
  return ax;
}

// The largest |code| on each side whose overhang is within the half-width.
inline int lowest_code_in_range(int n) { return -(n / 2 + 1); }
inline int highest_code_in_range(int n) { return (n - 1) / 2 + 1; }

struct Kernel {
  const double *taps;
  int nx, ny;
  double at(int x, int y) const { return taps[y * nx + x]; }
};

// --- folds: where a tap at position p along an axis is read from ---------

inline int fold_about_edge_sample(const Axis &a, int p) {  // reflect1, ereflect
  if (a.low()) return std::abs(p);
  if (a.high()) return (a.n - 1) - std::abs(p - (a.n - 1));
  return p;
}

inline int fold_about_half_sample(const Axis &a, int p) {  // reflect2
  if (a.low()) return p >= 0 ? p : -p - 1;
  if (a.high()) return p <= a.n - 1 ? p : 2 * a.n - 1 - p;
  return p;
}

inline int clamp_to_window(const Axis &a, int p) {  // repeat
  if (p < 0) return 0;
  if (p > a.n - 1) return a.n - 1;
  return p;
}

using Fold = int (*)(const Axis &, int);

// Each element gathers, from +0.0 and in tap index order, every tap whose
// folded position is that element.
inline Taps gather_fold(const Kernel &k, const Axis &X, const Axis &Y, Fold fold) {
  Taps adj(k.nx * k.ny);
  for (int ay = 0; ay < k.ny; ++ay)
    for (int ax = 0; ax < k.nx; ++ax) {
      double sum = +0.0;
      for (int y = 0; y < k.ny; ++y)
        for (int x = 0; x < k.nx; ++x)
          if (fold(X, x + X.s) == ax && fold(Y, y + Y.s) == ay) sum += k.at(x, y);
      adj[ay * k.nx + ax] = sum;
    }
  return adj;
}

// --- the handlers -----------------------------------------------------------

inline Taps nocompute(const Kernel &k, int ex, int ey) {
  bool flush_or_inside = std::abs(ex) <= 1 && std::abs(ey) <= 1;
  Taps adj(k.taps, k.taps + k.nx * k.ny);
  if (!flush_or_inside) adj.assign(adj.size(), +0.0);
  return adj;
}

inline Taps zero(const Kernel &k, int ex, int ey) {
  Axis X = decode(ex, k.nx), Y = decode(ey, k.ny);
  Taps adj(k.nx * k.ny, +0.0);
  for (int ay = 0; ay < k.ny; ++ay)
    for (int ax = 0; ax < k.nx; ++ax)
      if (X.direct(ax) != kAbsent && Y.direct(ay) != kAbsent)
        adj[ay * k.nx + ax] = k.at(X.direct(ax), Y.direct(ay));
  return adj;
}

inline Taps predict(const Kernel &k, int ex, int ey, int direction) {
  Taps adj = zero(k, ex, ey);
  if (direction != 0) return adj;
  Axis X = decode(ex, k.nx), Y = decode(ey, k.ny);
  double kept = +0.0;
  for (int ay = 0; ay < k.ny; ++ay)
    for (int ax = 0; ax < k.nx; ++ax)
      if (X.direct(ax) != kAbsent && Y.direct(ay) != kAbsent)
        kept += std::fabs(adj[ay * k.nx + ax]);
  double total = +0.0;
  for (int i = 0; i < k.nx * k.ny; ++i) total += std::fabs(k.taps[i]);
  double factor = total / kept;
  for (double &t : adj) t *= factor;
  return adj;
}

// Direct-plus-mirror expansion shared by reflect1 and reflect2; `mirror`
// gives the mirror tap of destination a (or kAbsent).
template <class Mirror>
Taps expand_with_mirror(const Kernel &k, const Axis &X, const Axis &Y, Mirror mirror) {
  Taps adj(k.nx * k.ny);
  for (int ay = 0; ay < k.ny; ++ay)
    for (int ax = 0; ax < k.nx; ++ax) {
      int dx = X.direct(ax), rx = mirror(X, ax);
      int dy = Y.direct(ay), ry = mirror(Y, ay);
      double sum = +0.0;
      if (dx != kAbsent && dy != kAbsent) sum += k.at(dx, dy);
      if (rx != kAbsent && dy != kAbsent) sum += k.at(rx, dy);
      if (dx != kAbsent && ry != kAbsent) sum += k.at(dx, ry);
      if (rx != kAbsent && ry != kAbsent) sum += k.at(rx, ry);
      adj[ay * k.nx + ax] = sum;
    }
  return adj;
}

inline Taps reflect1(const Kernel &k, int ex, int ey, int direction) {
  Axis X = decode(ex, k.nx), Y = decode(ey, k.ny);
  if (direction == 0) return gather_fold(k, X, Y, fold_about_edge_sample);
  return expand_with_mirror(k, X, Y, [](const Axis &a, int d) {
    if (!a.edge() || a.o == a.h) return kAbsent;
    return a.tap_if_inside(a.low() ? d + 2 * a.h - a.o : d + a.o - 2 * a.h);
  });
}

inline Taps reflect2(const Kernel &k, int ex, int ey, int direction) {
  Axis X = decode(ex, k.nx), Y = decode(ey, k.ny);
  if (direction == 0) return gather_fold(k, X, Y, fold_about_half_sample);
  return expand_with_mirror(k, X, Y, [](const Axis &a, int d) {
    if (!a.edge()) return kAbsent;
    return a.tap_if_inside(a.low() ? d + 2 * a.h + 1 - a.o : d + a.o - 2 * a.h - 1);
  });
}

// The copy taps of destination a when the served sample is the edge sample:
// the taps beyond the direct one, nearest first, while they stay inside.
inline std::vector<int> copy_taps(const Axis &a, int dest) {
  std::vector<int> taps;
  int step = a.low() ? +1 : -1;
  for (int t = dest - a.s + step; t >= 0 && t < a.n; t += step) taps.push_back(t);
  return taps;
}

inline std::vector<int> repeat_axis_list(const Axis &a, int dest) {
  std::vector<int> list;
  int d = a.direct(dest);
  if (d == kAbsent) return list;
  list.push_back(d);
  if (a.edge() && a.o == a.h)
    for (int t : copy_taps(a, dest)) list.push_back(t);
  return list;
}

inline Taps repeat(const Kernel &k, int ex, int ey, int direction) {
  Axis X = decode(ex, k.nx), Y = decode(ey, k.ny);
  if (direction == 0) return gather_fold(k, X, Y, clamp_to_window);
  Taps adj(k.nx * k.ny);
  for (int ay = 0; ay < k.ny; ++ay)
    for (int ax = 0; ax < k.nx; ++ax) {
      double sum = +0.0;
      for (int w : repeat_axis_list(Y, ay))
        for (int u : repeat_axis_list(X, ax)) sum += k.at(u, w);
      adj[ay * k.nx + ax] = sum;
    }
  return adj;
}

inline int odd_mirror_position(const Axis &a, int p) {
  return a.low() ? -p : 2 * (a.n - 1) - p;
}

// What one tap of the extend reduce rule puts where, in the order it does so:
// (element, value, whether the value is subtracted rather than added).  The
// subtraction is kept as one: it differs from adding -v in the sign of a NaN.
struct TapTerm {
  int where;
  double value;
  bool subtract;
};

inline std::vector<TapTerm> extend_tap_terms(const Kernel &k, const Axis &X, const Axis &Y,
                                             int x, int y) {
  double v = k.at(x, y);
  int p = x + X.s, q = y + Y.s;
  bool p_in = p >= 0 && p <= k.nx - 1, q_in = q >= 0 && q <= k.ny - 1;
  auto at = [&](int c, int r) { return r * k.nx + c; };
  if (p_in && q_in) return {{at(p, q), v, false}};
  int mp = p_in ? p : odd_mirror_position(X, p);
  int mq = q_in ? q : odd_mirror_position(Y, q);
  int ep = p_in ? p : X.edge_tap();
  int eq = q_in ? q : Y.edge_tap();
  return {{at(mp, mq), v, true}, {at(ep, eq), v + v, false}};
}

inline Taps extend_reduce(const Kernel &k, const Axis &X, const Axis &Y) {
  Taps adj(k.nx * k.ny);
  for (int dest = 0; dest < k.nx * k.ny; ++dest) {
    double sum = +0.0;
    for (int y = 0; y < k.ny; ++y)
      for (int x = 0; x < k.nx; ++x)
        for (const TapTerm &t : extend_tap_terms(k, X, Y, x, y))
          if (t.where == dest) sum = t.subtract ? sum - t.value : sum + t.value;
    adj[dest] = sum;
  }
  return adj;
}

inline int extend_mirror(const Axis &a, int dest) {
  if (!a.edge() || a.o == a.h) return kAbsent;
  return a.tap_if_inside(a.low() ? dest + 2 * a.h - a.o : dest + a.o - 2 * a.h);
}

inline std::vector<int> extend_copies(const Axis &a, int dest) {
  if (!a.edge() || a.o != a.h) return {};
  return copy_taps(a, dest);
}

inline Taps extend_expand(const Kernel &k, const Axis &X, const Axis &Y) {
  Taps adj(k.nx * k.ny);
  for (int ay = 0; ay < k.ny; ++ay)
    for (int ax = 0; ax < k.nx; ++ax) {
      int Dx = X.direct(ax), Rx = extend_mirror(X, ax);
      int Dy = Y.direct(ay), Ry = extend_mirror(Y, ay);
      std::vector<int> Cx = extend_copies(X, ax), Cy = extend_copies(Y, ay);
      bool x_copies = X.edge() && X.o == X.h, y_copies = Y.edge() && Y.o == Y.h;
      double sum = +0.0;
      if (Dx != kAbsent && Dy != kAbsent) sum += k.at(Dx, Dy);
      if (X.edge() && Dy != kAbsent) {
        if (!x_copies && Rx != kAbsent) sum -= k.at(Rx, Dy);
        if (x_copies)
          for (int c : Cx) sum += 2 * k.at(c, Dy);
      }
      if (Y.edge() && !y_copies) {
        if (Dx != kAbsent && Ry != kAbsent) sum -= k.at(Dx, Ry);
        if (X.edge() && !x_copies && Rx != kAbsent && Ry != kAbsent) sum -= k.at(Rx, Ry);
      }
      if (Y.edge() && y_copies)
        for (int r : Cy) {
          if (Dx != kAbsent) sum += 2 * k.at(Dx, r);
          if (X.edge() && x_copies)
            for (int c : Cx) sum += 2 * k.at(c, r);
        }
      adj[ay * k.nx + ax] = sum;
    }
  return adj;
}

inline Taps extend(const Kernel &k, int ex, int ey, int direction) {
  Axis X = decode(ex, k.nx), Y = decode(ey, k.ny);
  return direction == 0 ? extend_reduce(k, X, Y) : extend_expand(k, X, Y);
}

inline double norm(const double *taps, int count) {
  double squares = +0.0;
  for (int i = 0; i < count; ++i) squares += taps[i] * taps[i];
  return std::sqrt(squares);
}

inline Taps ereflect(const Kernel &k, int ex, int ey) {
  const double root2 = 1.4142135623730951;
  Axis X = decode(ex, k.nx), Y = decode(ey, k.ny);
  Taps adj = gather_fold(k, X, Y, fold_about_edge_sample);
  if (X.edge())
    for (int y = 0; y < k.ny; ++y) adj[y * k.nx + X.edge_tap()] *= root2;
  if (Y.edge())
    for (int x = 0; x < k.nx; ++x) adj[Y.edge_tap() * k.nx + x] *= root2;
  int count = k.nx * k.ny;
  double ratio = norm(adj.data(), count) / norm(k.taps, count);
  for (double &t : adj) t = t / ratio;
  return adj;
}

// The adjusted kernel of the treatment registered under `name`.
inline Taps adjusted(const std::string &name, const Kernel &k, int ex, int ey, int direction) {
  if (name == "dont-compute") return nocompute(k, ex, ey);
  if (name == "zero") return zero(k, ex, ey);
  if (name == "repeat") return repeat(k, ex, ey, direction);
  if (name == "reflect1") return reflect1(k, ex, ey, direction);
  if (name == "reflect2") return reflect2(k, ex, ey, direction);
  if (name == "qreflect2") return reflect2(k, ex, ey, 0);
  if (name == "extend") return extend(k, ex, ey, direction);
  if (name == "ereflect") return ereflect(k, ex, ey);
  std::abort();
}

// Adjusted kernels of one treatment and direction, computed once per pair of
// codes (the handlers are pure, so this only saves time).
class AdjustedCache {
 public:
  AdjustedCache(const std::string &name, const Kernel &k, int direction)
      : name_(name), k_(k), direction_(direction) {}
  const Taps &at(int ex, int ey) {
    auto key = std::make_pair(ex, ey);
    auto found = cache_.find(key);
    if (found == cache_.end())
      found = cache_.emplace(key, adjusted(name_, k_, ex, ey, direction_)).first;
    return found->second;
  }

 private:
  std::string name_;
  Kernel k_;
  int direction_;
  std::map<std::pair<int, int>, Taps> cache_;
};

// --- the grid ----------------------------------------------------------------

// Where a window of origin `origin` along an axis is applied, and its code.
struct Placement {
  int code;
  int origin;
};

inline Placement place(int origin, int kern_n, int image_n) {
  int low_limit = kern_n == 1 ? 0 : 1;
  int high_limit = kern_n == 1 ? image_n : image_n - kern_n;
  if (origin < low_limit) return {origin - 1, 0};
  if (origin < high_limit) return {0, origin};
  return {origin - high_limit + 1, high_limit};
}

inline std::vector<int> positions(int first, int step, int end) {
  std::vector<int> list;
  for (int p = first; p < end; p += step) list.push_back(p);
  return list;
}

struct Grid {
  int x0, dx, x1, y0, dy, y1;
  std::vector<int> xs() const { return positions(x0, dx, x1); }
  std::vector<int> ys() const { return positions(y0, dy, y1); }
};

// out[j * nx + i] for every grid point; cells outside the grid are untouched.
inline void reduce(const std::string &name, const double *in, int in_nx, int in_ny,
                   const Kernel &k, const Grid &g, double *out) {
  std::vector<int> xs = g.xs(), ys = g.ys();
  AdjustedCache kernels(name, k, 0);
  for (std::size_t j = 0; j < ys.size(); ++j)
    for (std::size_t i = 0; i < xs.size(); ++i) {
      Placement px = place(xs[i] - k.nx / 2, k.nx, in_nx);
      Placement py = place(ys[j] - k.ny / 2, k.ny, in_ny);
      const Taps &adj = kernels.at(px.code, py.code);
      double sum = +0.0;
      for (int r = 0; r < k.ny; ++r)
        for (int c = 0; c < k.nx; ++c)
          if (adj[r * k.nx + c] != 0.0) // a zero tap's product is not added
            sum += in[(py.origin + r) * in_nx + px.origin + c] * adj[r * k.nx + c];
      out[j * xs.size() + i] = sum;
    }
}

// The order in which expand visits the grid points (i, j): top-band rows row
// by row, then the middle rows column by column, then bottom-band rows.
inline std::vector<std::pair<int, int>> expand_visits(const Grid &g, const Kernel &k,
                                                      int out_ny) {
  std::vector<int> xs = g.xs(), ys = g.ys();
  auto row_kind = [&](int j) {
    int oy = ys[j] - k.ny / 2;
    int low_limit = k.ny == 1 ? 0 : 1;
    int high_limit = k.ny == 1 ? out_ny : out_ny - k.ny;
    return oy < low_limit ? 1 : (oy < high_limit ? 2 : 3);
  };
  std::vector<std::pair<int, int>> visits;
  int nx = static_cast<int>(xs.size()), ny = static_cast<int>(ys.size());
  for (int j = 0; j < ny; ++j)
    if (row_kind(j) == 1)
      for (int i = 0; i < nx; ++i) visits.push_back({i, j});
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j)
      if (row_kind(j) == 2) visits.push_back({i, j});
  for (int j = 0; j < ny; ++j)
    if (row_kind(j) == 3)
      for (int i = 0; i < nx; ++i) visits.push_back({i, j});
  return visits;
}

inline void expand(const std::string &name, const double *in, const Kernel &k, const Grid &g,
                   double *out, int out_nx, int out_ny) {
  std::vector<int> xs = g.xs(), ys = g.ys();
  AdjustedCache kernels(name, k, 1);
  for (auto [i, j] : expand_visits(g, k, out_ny)) {
    Placement px = place(xs[i] - k.nx / 2, k.nx, out_nx);
    Placement py = place(ys[j] - k.ny / 2, k.ny, out_ny);
    const Taps &adj = kernels.at(px.code, py.code);
    double v = in[j * xs.size() + i];
    for (int r = 0; r < k.ny; ++r)
      for (int c = 0; c < k.nx; ++c) {
        double &t = out[(py.origin + r) * out_nx + px.origin + c];
        if (adj[r * k.nx + c] != 0.0) t = t + v * adj[r * k.nx + c];
      }
  }
}

// --- circular ------------------------------------------------------------------

inline int periodic(int v, int n) { return ((v % n) + n) % n; }

inline void wrap_reduce(const double *in, int in_nx, int in_ny, const Kernel &k, const Grid &g,
                        double *out) {
  std::vector<int> xs = g.xs(), ys = g.ys();
  std::size_t next = 0;
  for (int y : ys)
    for (int x : xs) {
      int ox = x - k.nx / 2, oy = y - k.ny / 2;
      double s = +0.0;
      for (int r = 0; r < k.ny; ++r)
        for (int c = 0; c < k.nx; ++c)
          if (k.at(c, r) != 0.0)
            s = s + in[periodic(oy + r, in_ny) * in_nx + periodic(ox + c, in_nx)] * k.at(c, r);
      out[next++] = s;
    }
}

inline void wrap_expand(const double *in, const Kernel &k, const Grid &g, double *out,
                        int out_nx, int out_ny) {
  std::vector<int> xs = g.xs(), ys = g.ys();
  std::size_t next = 0;
  for (int y : ys)
    for (int x : xs) {
      double v = in[next++];
      int ox = x - k.nx / 2, oy = y - k.ny / 2;
      for (int r = 0; r < k.ny; ++r)
        for (int c = 0; c < k.nx; ++c) {
          double &t = out[periodic(oy + r, out_ny) * out_nx + periodic(ox + c, out_nx)];
          if (k.at(c, r) != 0.0) t = v * k.at(c, r) + t;
        }
    }
}

}  // namespace second_model
