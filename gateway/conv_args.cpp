// The argument checks shared by convReduce and convExpand; see conv_args.h.
#include "conv_args.h"

#include "../library/grid.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

namespace convmex {

const char *const boundary_names[boundary_count] = {
    "dont-compute", "zero", "repeat", "reflect1", "reflect2",
    "qreflect2",    "extend", "ereflect", "circular"};

namespace {

// Option names as the help text spells them; matched case-insensitively.
const char *const option_names[opt_count] = {"Boundary", "Step",       "Start",
                                             "Stop",     "OutputSize", "Into"};

// Room for any option or treatment name, and for a name too long to be one
// (shown cut short in the message).
constexpr int name_size = 64;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_text(const char *a, const char *b, bool ignore_case) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if ((ignore_case ? lower(*a) : *a) != (ignore_case ? lower(*b) : *b)) return false;
  return *a == *b;
}

// Appends ", "-separated names (those in mask) to text, for the messages
// that list what is valid.
void list_names(char *text, int size, const char *const *names, int count, unsigned mask) {
  int used = 0;
  for (int i = 0; i < count && used < size; ++i) {
    if (!(mask >> i & 1u)) continue;
    used += std::snprintf(text + used, static_cast<size_t>(size - used), "%s%s",
                          used ? ", " : "", names[i]);
  }
}

// Reads a character row vector into text (name_size bytes), or fails with
// what in the message.
void read_name(const mxArray *a, const char *what, char *text) {
  if (!mxIsChar(a) || (mxGetM(a) != 1 && mxGetNumberOfElements(a) != 0) ||
      mxGetNumberOfDimensions(a) > 2)
    fail("%s must be a character row vector", what);
  if (mxGetNumberOfElements(a) >= static_cast<size_t>(name_size)) {
    // No name is that long; the message says how long it was instead.
    std::snprintf(text, name_size, "(a text of %zu characters)", mxGetNumberOfElements(a));
    return;
  }
  if (mxGetString(a, text, name_size) != 0) fail("%s cannot be read as text", what);
}

int find_option(const char *name, unsigned allowed) {
  for (int i = 0; i < opt_count; ++i)
    if ((allowed >> i & 1u) && same_text(name, option_names[i], true)) return i;
  char valid[128] = "";
  list_names(valid, sizeof valid, option_names, opt_count, allowed);
  fail("unknown option '%s'; valid options are %s", name, valid);
}

void read_boundary(const mxArray *value, options *o) {
  char name[name_size];
  read_name(value, "the value of 'Boundary'", name);
  for (int i = 0; i < boundary_count; ++i) {
    if (same_text(name, boundary_names[i], true)) {
      std::snprintf(o->boundary, sizeof o->boundary, "%s", boundary_names[i]);
      o->circular = i == boundary_count - 1;
      return;
    }
  }
  char valid[160] = "";
  list_names(valid, sizeof valid, boundary_names, boundary_count, ~0u);
  fail("unknown 'Boundary' '%s'; valid boundaries are %s", name, valid);
}

// A number as MATLAB and Octave show it: NaN, Inf and -Inf by those names.
void show_number(double d, char *text, int size) {
  if (d != d)
    std::snprintf(text, static_cast<size_t>(size), "NaN");
  else if (d > 1e308 || d < -1e308)
    std::snprintf(text, static_cast<size_t>(size), "%sInf", d < 0 ? "-" : "");
  else
    std::snprintf(text, static_cast<size_t>(size), "%g", d);
}

// Reads a [row col] pair (or one scalar for both) of whole numbers, each at
// least lowest and at most max_coordinate in magnitude.
void read_pair(const mxArray *value, const char *name, long long lowest,
               long long pair[2]) {
  if (!mxIsDouble(value) || mxIsComplex(value) || mxIsSparse(value))
    fail("'%s' must be real double (got %s%s)", name,
         mxIsSparse(value) ? "sparse " : mxIsComplex(value) ? "complex " : "",
         mxGetClassName(value));
  const size_t count = mxGetNumberOfElements(value);
  if (count != 1 && count != 2)
    fail("'%s' must be [rows cols] or one scalar for both (got %zu elements)", name,
         count);
  const double *v = mxGetPr(value);
  for (int i = 0; i < 2; ++i) {
    const double d = v[count == 2 ? i : 0];
    // The comparisons are false for NaN, so NaN fails as well.
    if (!(d >= -static_cast<double>(max_coordinate) && d <= static_cast<double>(max_coordinate)) ||
        d != static_cast<double>(static_cast<long long>(d))) {
      char shown[32];
      show_number(d, shown, sizeof shown);
      fail("'%s' must hold whole numbers of magnitude at most %lld (got %s)", name,
           max_coordinate, shown);
    }
    if (d < static_cast<double>(lowest))
      fail("'%s' must be at least %lld (got %g)", name, lowest, d);
    pair[i] = static_cast<long long>(d);
  }
}

void read_option(int id, const mxArray *value, options *o) {
  switch (id) {
  case opt_boundary: read_boundary(value, o); break;
  case opt_step: read_pair(value, "Step", 1, o->step); break;
  case opt_start: read_pair(value, "Start", -max_coordinate, o->start); break;
  case opt_stop: read_pair(value, "Stop", -max_coordinate, o->stop); break;
  case opt_output_size: read_pair(value, "OutputSize", 0, o->output_size); break;
  case opt_into:
    check_matrix(value, "'Into'");
    o->into = value;
    break;
  }
  o->given[id] = true;
}

// Treatments whose kernels are defined for windows that hang over an edge
// by any amount; the others need every grid position inside the array.
bool supports_overhang(const char *boundary) {
  return same_text(boundary, "zero", false) || same_text(boundary, "dont-compute", false) ||
         same_text(boundary, "repeat", false);
}

// 1-based position of the last grid point (count >= 1).
long long last_position(const axis_grid &g) {
  return mexconv::last_position(g.first, g.step, g.count) + 1;
}

void check_axis(const options &o, const axis_grid &g, int kern_n,
                int large_n, const char *large_name, const char *axis) {
  if (o.circular || g.count == 0) return;
  const long long first = g.first + 1, last = last_position(g);
  if (!supports_overhang(o.boundary)) {
    if (first < 1 || last > large_n)
      fail("with 'Boundary' '%s' the grid's %s must lie in 1..%d, inside %s (they run from %lld "
           "to %lld); only zero, dont-compute, repeat and circular allow positions outside",
           o.boundary, axis, large_n, large_name, first, last);
  } else if (kern_n == 1 && last > large_n) {
    fail("with a one-%s KERNEL the grid's %s must be at most %d, the %s of %s (the last is %lld)",
         axis[0] == 'r' ? "row" : "column", axis, large_n, axis, large_name, last);
  }
}

// The library counts the positions as end - first + step - 1 in an int.
void check_span(const axis_grid &g) {
  if (static_cast<long long>(g.end) - g.first + g.step - 1 > INT_MAX)
    fail("the grid runs from %d to %d, too far for an int", g.first + 1, g.end);
}

} // namespace

void fail(const char *format, ...) {
  // The host names the function itself: Octave puts "NAME: " before the
  // message, MATLAB reports "Error using NAME".
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  mexErrMsgTxt(message);
}

extents check_matrix(const mxArray *a, const char *what) {
  if (mxIsSparse(a)) fail("%s must be a full matrix, not sparse", what);
  if (mxIsComplex(a)) fail("%s must be real, not complex", what);
  if (!mxIsDouble(a)) fail("%s must be a double matrix (got %s)", what, mxGetClassName(a));
  if (mxGetNumberOfDimensions(a) > 2)
    fail("%s must be a matrix, not an array of %zu dimensions", what,
         static_cast<size_t>(mxGetNumberOfDimensions(a)));
  const size_t rows = mxGetM(a), cols = mxGetN(a);
  if (rows > INT_MAX || cols > INT_MAX || (cols != 0 && rows > INT_MAX / cols))
    fail("%s has %zu x %zu elements, more than an int can count", what, rows, cols);
  return {static_cast<int>(rows), static_cast<int>(cols)};
}

void parse_options(int count, const mxArray *const *args, int first_arg,
                   unsigned allowed, options *o) {
  *o = options{};
  std::snprintf(o->boundary, sizeof o->boundary, "%s", "reflect1");
  o->step[0] = o->step[1] = 1;
  o->start[0] = o->start[1] = 1;
  for (int i = 0; i < count; i += 2) {
    char what[40], name[name_size];
    std::snprintf(what, sizeof what, "argument %d (an option name)", first_arg + i);
    read_name(args[i], what, name);
    const int id = find_option(name, allowed);
    if (i + 1 == count) fail("option '%s' has no value", option_names[id]);
    read_option(id, args[i + 1], o);
  }
}

axis_grid grid_axis(const options &o, int axis, long long default_stop) {
  const long long start = o.start[axis], step = o.step[axis];
  const long long stop = o.given[opt_stop] ? o.stop[axis] : default_stop;
  axis_grid g;
  g.first = static_cast<int>(start - 1);
  g.step = static_cast<int>(step);
  g.end = static_cast<int>(stop);
  g.count = static_cast<int>(mexconv::positions_below(start - 1, step, stop));
  return g;
}

void check_grid(const options &o, const axis_grid &gx,
                const axis_grid &gy, extents kern, extents large, const char *large_name) {
  check_span(gx);
  check_span(gy);
  if (static_cast<long long>(gx.count) * gy.count > INT_MAX)
    fail("the grid has %d x %d points, more than an int can count", gx.count, gy.count);
  if (!o.circular && (kern.rows > large.rows || kern.cols > large.cols))
    fail("KERNEL (%dx%d) must not be larger than %s (%dx%d) unless 'Boundary' is "
         "'circular'", kern.rows, kern.cols, large_name, large.rows, large.cols);
  check_axis(o, gx, kern.rows, large.rows, large_name, "rows");
  check_axis(o, gy, kern.cols, large.cols, large_name, "columns");
}

void print_usage(const char *text) { mexPrintf("%s", text); }

} // namespace convmex
