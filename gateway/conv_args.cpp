// The argument checks shared by convReduce and convExpand; see conv_args.h.
#include "conv_args.h"

#include "conv_arrays.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace convmex {

namespace {

// Option names as the help text spells them; matched case-insensitively.
const char *const option_names[opt_count] = {"Boundary", "Step", "Start", "Stop",
                                             "Shape",    "Mode", "OutputSize", "Into",
                                             "Class"};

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

// Appends one character of a name to text (used of size bytes so far):
// printable ASCII as it is, any other code as an escape (\0, \x1F, \u0153).
// No name holds a backslash, so a name with such a character matches none.
int append_code(char *text, int used, int size, unsigned code) {
  char shown[8];
  if (code >= 0x20 && code < 0x7f)
    std::snprintf(shown, sizeof shown, "%c", static_cast<char>(code));
  else if (code == 0)
    std::snprintf(shown, sizeof shown, "\\0");
  else
    std::snprintf(shown, sizeof shown, code <= 0xff ? "\\x%02X" : "\\u%04X", code);
  const int written = std::snprintf(text + used, static_cast<size_t>(size - used), "%s", shown);
  return written < size - used ? used + written : size - 1;
}

// Reads a character row vector into text (name_size bytes), or fails with
// what in the message.  Every character is read, a NUL as well (which
// mxGetString would take for the end of the name), so a name matches only
// over its whole length.
void read_name(const mxArray *a, const char *what, char *text) {
  if (!mxIsChar(a) || (mxGetM(a) != 1 && mxGetNumberOfElements(a) != 0) ||
      mxGetNumberOfDimensions(a) > 2)
    fail("badOption", "%s must be a character row vector", what);
  const size_t count = mxGetNumberOfElements(a);
  if (count >= static_cast<size_t>(name_size)) {
    // No name is that long; the message says how long it was instead.
    std::snprintf(text, name_size, "(a text of %zu characters)", count);
    return;
  }
  // MATLAB and our stand-in keep a text as 16-bit codes, Octave's MEX layer
  // as bytes.
  const void *codes = mxGetData(a);
  const bool wide = mxGetElementSize(a) == sizeof(std::uint16_t);
  int used = 0;
  text[0] = '\0';
  for (size_t i = 0; i < count && used < name_size - 1; ++i)
    used = append_code(text, used, name_size,
                       wide ? static_cast<const std::uint16_t *>(codes)[i]
                            : static_cast<const unsigned char *>(codes)[i]);
}

// A number as MATLAB and Octave show it: NaN, Inf and -Inf by those names,
// a whole number below 10^17 with all its digits, any other in short form.
void show_number(double d, char *text, int size) {
  if (d != d)
    std::snprintf(text, static_cast<size_t>(size), "NaN");
  else if (d > 1e308 || d < -1e308)
    std::snprintf(text, static_cast<size_t>(size), "%sInf", d < 0 ? "-" : "");
  else if (d > -1e17 && d < 1e17 && d == static_cast<double>(static_cast<long long>(d)))
    std::snprintf(text, static_cast<size_t>(size), "%.17g", d);
  else
    std::snprintf(text, static_cast<size_t>(size), "%g", d);
}

int find_option(const char *name, unsigned allowed) {
  for (int i = 0; i < opt_count; ++i)
    if ((allowed >> i & 1u) && same_text(name, option_names[i], true)) return i;
  char valid[128] = "";
  list_names(valid, sizeof valid, option_names, opt_count, allowed);
  fail("badOption", "unknown option '%s'; valid options are %s", name, valid);
}

// Appends names to text as "a, b and c", for the messages that list the
// treatments.
void join_names(char *text, int size, const char *const *names, int count) {
  int used = 0;
  for (int i = 0; i < count && used < size; ++i) {
    const char *separator = i == 0 ? "" : i + 1 == count ? " and " : ", ";
    used += std::snprintf(text + used, static_cast<size_t>(size - used), "%s%s", separator,
                          names[i]);
  }
}

void set_boundary(const edge_treatment &t, options *o) {
  std::snprintf(o->boundary, sizeof o->boundary, "%s", t.name);
  o->treatment = &t;
  o->circular = t.handler == nullptr;
}

// A treatment by the name the library gives it.
const edge_treatment &treatment_named(const char *name) {
  for (const edge_treatment &t : edge_treatments)
    if (same_text(name, t.name, false)) return t;
  return edge_treatments[0]; // not reached: the gateways name only registered treatments
}

// The treatment a 'Boundary' name selects: its own name or an alias, in any
// case; null for none.
const edge_treatment *treatment_selected_by(const char *name) {
  for (const edge_treatment &t : edge_treatments) {
    if (same_text(name, t.name, true)) return &t;
    for (const char *const *alias = t.aliases; *alias != nullptr; ++alias)
      if (same_text(name, *alias, true)) return &t;
  }
  return nullptr;
}

// What 'Boundary' takes, for the message that lists it: every treatment,
// then the aliases, then the number 0.
void list_boundaries(char *text, int size) {
  const char *names[2 * EDGE_TREATMENT_COUNT + 1];
  int count = 0;
  for (const edge_treatment &t : edge_treatments) names[count++] = t.name;
  for (const edge_treatment &t : edge_treatments)
    for (const char *const *alias = t.aliases; *alias != nullptr && count < 2 * EDGE_TREATMENT_COUNT;
         ++alias)
      names[count++] = *alias;
  names[count++] = "a number";
  join_names(text, size, names, count);
}

// The treatments, and a number, that take a call the library's own limits
// refuse: their own kernels reach it (past_edges: the treatment's overhang,
// for grid positions outside the array), or the gateway pads the signal
// for it (continues_signal), or the circular variants take it.
void list_taking(char *text, int size, bool past_edges) {
  const char *names[EDGE_TREATMENT_COUNT + 1];
  int count = 0;
  for (const edge_treatment &t : edge_treatments) {
    options as_boundary{};
    set_boundary(t, &as_boundary);
    if ((past_edges && t.overhang) || t.handler == nullptr || continues_signal(as_boundary))
      names[count++] = t.name;
  }
  names[count++] = "a number";
  join_names(text, size, names, count);
}

// A number as 'Boundary' is imfilter's padding value X: the signal
// continued by X.  0 (and -0) is the treatment "zero" itself.
void read_boundary_number(const mxArray *value, options *o) {
  if (mxIsSparse(value) || mxIsComplex(value) || mxGetNumberOfElements(value) != 1)
    fail("badBoundary", "a number as 'Boundary' must be a real scalar (the padding value)");
  const double d = mxGetScalar(value);
  set_boundary(treatment_named("zero"), o);
  o->padded = d != 0.0;
  o->pad_value = o->padded ? d : 0.0;
}

void read_boundary(const mxArray *value, options *o) {
  if (mxIsNumeric(value) || mxIsLogical(value)) {
    read_boundary_number(value, o);
    return;
  }
  char name[name_size];
  read_name(value, "the value of 'Boundary'", name);
  if (const edge_treatment *t = treatment_selected_by(name)) {
    set_boundary(*t, o);
    return;
  }
  char valid[192] = "";
  list_boundaries(valid, sizeof valid);
  fail("badBoundary", "unknown 'Boundary' '%s'; valid boundaries are %s", name, valid);
}

void read_shape(const mxArray *value, options *o) {
  char name[name_size];
  read_name(value, "the value of 'Shape'", name);
  for (int i = 0; i < 3; ++i) {
    if (same_text(name, shape_names[i], true)) {
      o->shape = static_cast<shape_id>(i);
      return;
    }
  }
  fail("badShape", "unknown 'Shape' '%s'; valid shapes are same, valid, full", name);
}

// imfilter's short names 'corr' and 'conv' are accepted as well.
void read_mode(const mxArray *value, options *o) {
  char name[name_size];
  read_name(value, "the value of 'Mode'", name);
  if (same_text(name, "correlation", true) || same_text(name, "corr", true))
    o->mode = mode_correlation;
  else if (same_text(name, "convolution", true) || same_text(name, "conv", true))
    o->mode = mode_convolution;
  else
    fail("badMode", "unknown 'Mode' '%s'; valid modes are correlation, convolution", name);
}

void read_class(const mxArray *value, options *o) {
  char name[name_size];
  read_name(value, "the value of 'Class'", name);
  if (same_text(name, "double", true))
    o->result_class = class_double;
  else if (same_text(name, "single", true))
    o->result_class = class_single;
  else if (same_text(name, "same", true))
    o->result_class = class_same;
  else
    fail("badClass", "unknown 'Class' '%s'; valid classes are double, single, same", name);
}

// Reads a [row col] pair (or one scalar for both) of whole numbers, of any
// real numeric class, each at least lowest and at most max_coordinate in
// magnitude.
void read_pair(const mxArray *value, const char *name, long long lowest, int pair[2]) {
  char mnemonic[24];
  std::snprintf(mnemonic, sizeof mnemonic, "bad%s", name);
  if (!mxIsNumeric(value) || mxIsComplex(value) || mxIsSparse(value))
    fail(mnemonic, "'%s' must be real numeric (got %s%s)", name,
         mxIsSparse(value) ? "sparse " : mxIsComplex(value) ? "complex " : "",
         mxGetClassName(value));
  const size_t count = mxGetNumberOfElements(value);
  if (count != 1 && count != 2)
    fail(mnemonic, "'%s' must be [rows cols] or one scalar for both (got %zu elements)", name,
         count);
  double buffer[2];
  const double *v = page_doubles(value, real_part, 0, count, buffer);
  for (int i = 0; i < 2; ++i) {
    const double d = v[count == 2 ? i : 0];
    // The comparisons are false for NaN, so NaN fails as well.
    if (!(d >= -static_cast<double>(max_coordinate) && d <= static_cast<double>(max_coordinate)) ||
        d != static_cast<double>(static_cast<long long>(d))) {
      char shown[32];
      show_number(d, shown, sizeof shown);
      fail(mnemonic, "'%s' must hold whole numbers of magnitude at most %lld (got %s)", name,
           max_coordinate, shown);
    }
    if (d < static_cast<double>(lowest))
      fail(mnemonic, "'%s' must be at least %lld (got %lld)", name, lowest,
           static_cast<long long>(d));
    pair[i] = static_cast<int>(d);
  }
}

void read_option(int id, const mxArray *value, options *o) {
  switch (id) {
  case opt_boundary: read_boundary(value, o); break;
  case opt_step: read_pair(value, "Step", 1, o->step); break;
  case opt_start: read_pair(value, "Start", -max_coordinate, o->start); break;
  case opt_stop: read_pair(value, "Stop", -max_coordinate, o->stop); break;
  case opt_shape: read_shape(value, o); break;
  case opt_mode: read_mode(value, o); break;
  case opt_output_size: read_pair(value, "OutputSize", 0, o->output_size); break;
  case opt_into:
    check_image(value, "'Into'");
    o->into = value;
    break;
  case opt_class: read_class(value, o); break;
  }
  o->given[id] = true;
}

// 1-based position of the last grid point (count >= 1).
long long last_position(const axis_grid &g) {
  return mexconv_grid_last(g.first, g.step, g.count) + 1;
}

// What the grid error adds when 'Shape' put the grid outside.
const char *shape_hint(const options &o, int kern_n) {
  if (!o.given[opt_shape]) return "";
  if (o.shape == shape_same && kern_n % 2 == 0)
    return " ('Shape' 'same' with an even KERNEL centres it half a sample later than ours: put a "
           "zero row or column before KERNEL and leave 'Shape' out instead)";
  switch (o.shape) {
  case shape_same: return " (set by 'Shape' 'same')";
  case shape_valid: return " (set by 'Shape' 'valid')";
  case shape_full: return " (set by 'Shape' 'full')";
  }
  return "";
}

// Whether the library takes the grid along one axis under the treatment:
// inside the array unless the treatment allows overhang, and, with a
// one-tap kernel, not past the last sample.
bool axis_fits(const options &o, const axis_grid &g, int kern_n, int large_n) {
  if (o.circular || g.count == 0) return true;
  const long long first = g.first + 1, last = last_position(g);
  if (!o.treatment->overhang) return first >= 1 && last <= large_n;
  return kern_n != 1 || last <= large_n;
}

// Whether the library itself takes the call: the kernel no larger than the
// array and the grid within the treatment's limits on both axes.
bool library_fits(const options &o, const axis_grid &gx, const axis_grid &gy, extents kern,
                  extents large) {
  if (o.circular) return true;
  return kern.rows <= large.rows && kern.cols <= large.cols &&
         axis_fits(o, gx, kern.rows, large.rows) && axis_fits(o, gy, kern.cols, large.cols);
}

void check_axis(const options &o, const axis_grid &g, int kern_n,
                int large_n, const char *large_name, const char *axis) {
  if (axis_fits(o, g, kern_n, large_n)) return;
  const long long first = g.first + 1, last = last_position(g);
  // Without overhang, every grid position must lie inside the array.
  if (!o.treatment->overhang) {
    if (first < 1 || last > large_n) {
      char overhanging[160] = "";
      list_taking(overhanging, sizeof overhanging, true);
      fail("gridOutside",
           "with 'Boundary' '%s' the grid's %s must lie in 1..%d, inside %s (they run from %lld "
           "to %lld%s); only %s allow positions outside",
           o.boundary, axis, large_n, large_name, first, last, shape_hint(o, kern_n),
           overhanging);
    }
  } else {
    fail("gridOutside",
         "with a one-%s KERNEL the grid's %s must be at most %d, the %s of %s (the last is %lld)",
         axis[0] == 'r' ? "row" : "column", axis, large_n, axis, large_name, last);
  }
}

// The library counts the positions as end - first + step - 1 in an int.
void check_span(const axis_grid &g) {
  if (static_cast<long long>(g.end) - g.first + g.step - 1 > INT_MAX)
    fail("badGrid", "the grid runs from %d to %d, too far for an int", g.first + 1, g.end);
}

// The grid of the positions first, first + step, ... up to last (1-based,
// inclusive) in the library's terms.
axis_grid grid_between(long long first, int step, long long last) {
  axis_grid g;
  g.first = static_cast<int>(first - 1);
  g.step = step;
  g.end = static_cast<int>(last);
  g.count = static_cast<int>(mexconv_grid_count(first - 1, step, last));
  return g;
}

// The grid a 'Shape' sets, whose positions follow from the extents and must
// stay within the positions 'Start' and 'Stop' may give.
axis_grid shape_grid(const options &o, long long first, int step, long long last) {
  if (first < -max_coordinate || last > max_coordinate)
    fail("tooLarge", "'Shape' '%s' would place the grid from %lld to %lld, past %lld",
         shape_names[o.shape], first, last, max_coordinate);
  return grid_between(first, step, last);
}

// Number of dimensions past the second, their product and whether it could
// be counted: the product of the extents after the first two.
long long page_count(const mxArray *a) {
  const mwSize dimensions = mxGetNumberOfDimensions(a);
  const mwSize *dims = mxGetDimensions(a);
  long long pages = 1;
  for (mwSize i = 2; i < dimensions; ++i) {
    if (dims[i] == 0) return 0;
    // An array with no elements may have huge extents: the count saturates.
    pages = dims[i] > static_cast<mwSize>(LLONG_MAX / pages)
                ? LLONG_MAX
                : pages * static_cast<long long>(dims[i]);
  }
  return pages;
}

} // namespace

const char *const shape_names[3] = {"same", "valid", "full"};

bool continues_signal(const options &o) {
  const edge_handler h = o.treatment->handler;
  if (h == zero) return true;
  const edge_handler folding[] = {repeat, reflect1, reflect2, Extend};
  for (edge_handler f : folding)
    if (gateway_pads_folds && h == f) return true;
  return false;
}

bool needs_padded_image(const options &o, const axis_grid &gx, const axis_grid &gy,
                        extents kern, extents large) {
  return gx.count != 0 && gy.count != 0 && continues_signal(o) &&
         !library_fits(o, gx, gy, kern, large);
}

void fail(const char *mnemonic, const char *format, ...) {
  // The host names the function itself: Octave puts "NAME: " before the
  // message, MATLAB reports "Error using NAME".  The text is passed as an
  // argument, never as a format: it may hold a '%' from the user's input.
  char message[512], identifier[64];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::snprintf(identifier, sizeof identifier, "mexconv:%s:%s", gateway_name, mnemonic);
  mexErrMsgIdAndTxt(identifier, "%s", message);
}

array_info check_image(const mxArray *a, const char *what) {
  if (mxIsSparse(a)) fail("badClass", "%s must be a full matrix, not sparse", what);
  if (!mxIsNumeric(a) && !mxIsLogical(a))
    fail("badClass", "%s must be numeric or logical (got %s)", what, mxGetClassName(a));
  // Octave's MEX layer gives a complex argument the layout of separate parts
  // when its data is first asked for, and loses the extents it handed out
  // before (16 bytes a call): the parts are asked for before the extents.
  if (mxIsComplex(a)) static_cast<void>(mxGetImagData(a));
  const mwSize *dims = mxGetDimensions(a);
  const size_t rows = dims[0], cols = dims[1];
  if (rows > INT_MAX || cols > INT_MAX || (cols != 0 && rows > INT_MAX / cols))
    fail("tooLarge", "%s has pages of %zu x %zu elements, more than an int can count", what,
         rows, cols);
  array_info info;
  info.class_id = mxGetClassID(a);
  info.complex = mxIsComplex(a);
  info.page = {static_cast<int>(rows), static_cast<int>(cols)};
  info.pages = page_count(a);
  return info;
}

namespace {

// The class, sparse and complex checks every kernel array passes; what
// names it in the messages ("KERNEL", "KERNEL{1}").
void check_kernel_class(const mxArray *a, const char *what) {
  if (mxIsSparse(a)) fail("badClass", "%s must be full, not sparse", what);
  if (!mxIsNumeric(a) && !mxIsLogical(a))
    fail("badClass", "%s must be numeric or logical (got %s)", what, mxGetClassName(a));
  if (mxIsComplex(a))
    fail("complexKernel", "%s must be real, not complex (filter with its real and imaginary "
                          "parts in two calls and combine the results)", what);
}

// Element i of a {u, v} kernel, checked to be a non-empty vector.
const mxArray *kernel_vector(const mxArray *cell, int i) {
  char what[16];
  std::snprintf(what, sizeof what, "KERNEL{%d}", i + 1);
  const mxArray *a = mxGetCell(cell, static_cast<mwIndex>(i));
  if (a == nullptr) fail("badKernel", "%s is not set", what);
  check_kernel_class(a, what);
  if (mxGetNumberOfElements(a) == 0) fail("empty", "%s must not be empty", what);
  const mwSize *dims = mxGetDimensions(a);
  if (mxGetNumberOfDimensions(a) > 2 || (dims[0] != 1 && dims[1] != 1)) {
    char shown[96];
    int used = 0;
    for (mwSize d = 0; d < mxGetNumberOfDimensions(a) && used < static_cast<int>(sizeof shown); ++d)
      used += std::snprintf(shown + used, sizeof shown - static_cast<size_t>(used), "%s%zu",
                            d ? "x" : "", static_cast<size_t>(dims[d]));
    fail("badKernel", "%s must be a vector (got %s)", what, shown);
  }
  if (mxGetNumberOfElements(a) > INT_MAX)
    fail("tooLarge", "%s has %zu taps, more than an int can count", what,
         mxGetNumberOfElements(a));
  return a;
}

kernel_arg check_separable_kernel(const mxArray *a) {
  if (mxGetNumberOfElements(a) != 2)
    fail("badKernel", "a KERNEL given as a cell must hold two vectors, {u, v} (got %zu elements)",
         mxGetNumberOfElements(a));
  kernel_arg k = {};
  k.u = kernel_vector(a, 0);
  k.v = kernel_vector(a, 1);
  k.size = {static_cast<int>(mxGetNumberOfElements(k.u)),
            static_cast<int>(mxGetNumberOfElements(k.v))};
  return k;
}

} // namespace

kernel_arg check_kernel(const mxArray *a) {
  if (mxIsCell(a)) return check_separable_kernel(a);
  if (mxIsSparse(a)) fail("badClass", "KERNEL must be a full matrix, not sparse");
  check_kernel_class(a, "KERNEL");
  if (mxGetNumberOfDimensions(a) > 2)
    fail("badDimensions", "KERNEL must be a matrix, not an array of %zu dimensions",
         static_cast<size_t>(mxGetNumberOfDimensions(a)));
  const size_t rows = mxGetM(a), cols = mxGetN(a);
  if (rows > INT_MAX || cols > INT_MAX || (cols != 0 && rows > INT_MAX / cols))
    fail("tooLarge", "KERNEL has %zu x %zu elements, more than an int can count", rows, cols);
  kernel_arg k = {};
  k.size = {static_cast<int>(rows), static_cast<int>(cols)};
  k.matrix = a;
  return k;
}

void parse_options(int count, const mxArray *const *args, int first_arg,
                   unsigned allowed, options *o) {
  *o = options{};
  set_boundary(treatment_named("reflect1"), o);
  o->step[0] = o->step[1] = 1;
  o->start[0] = o->start[1] = 1;
  for (int i = 0; i < count; i += 2) {
    char what[40], name[name_size];
    std::snprintf(what, sizeof what, "argument %d (an option name)", first_arg + i);
    read_name(args[i], what, name);
    const int id = find_option(name, allowed);
    if (i + 1 == count) fail("missingValue", "option '%s' has no value", option_names[id]);
    read_option(id, args[i + 1], o);
  }
  // 'Shape' sets the grid (and convExpand's output size) itself.
  const option_id set_by_shape[] = {opt_start, opt_stop, opt_output_size};
  for (option_id id : set_by_shape)
    if (o->given[opt_shape] && o->given[id])
      fail("badShape", "'Shape' sets the grid: it cannot be given with '%s'", option_names[id]);
}

axis_grid grid_axis(const options &o, int axis, long long default_stop) {
  const long long stop = o.given[opt_stop] ? o.stop[axis] : default_stop;
  return grid_between(o.start[axis], o.step[axis], stop);
}

// filter2's samples of an image extent n and a kernel extent k lie, in our
// positions (centre tap k/2 + 1), at: 'full' from k/2 + 2 - k, n + k - 1 of
// them; 'valid' from k/2 + 1, n - k + 1 of them; 'same' from 1 (odd k) or 2
// (even k, whose centre filter2 takes half a sample earlier), n of them.
axis_grid reduce_shape_axis(const options &o, int axis, int image_n, int kern_n) {
  const long long n = image_n, k = kern_n;
  long long first = 0, count = 0;
  switch (o.shape) {
  case shape_same: first = k % 2 == 0 ? 2 : 1; count = n; break;
  case shape_valid: first = k / 2 + 1; count = n - k + 1; break;
  case shape_full: first = k / 2 + 2 - k; count = n + k - 1; break;
  }
  return shape_grid(o, first, o.step[axis], first + count - 1);
}

// conv2 of SMALL upsampled by Step (a sample every Step positions from the
// first, s * n long) keeps, of the full result, for 'same' s * n samples
// from the first SMALL sample on; 'full' adds k - 1 before and after that
// part, 'valid' drops k - 1 there.  SMALL's first sample then lies at 1,
// k/2 + 1 or k/2 + 2 - k of the output.
long long expand_shape_extent(const options &o, int axis, int small_n, int kern_n) {
  const long long upsampled = static_cast<long long>(o.step[axis]) * small_n, k = kern_n;
  switch (o.shape) {
  case shape_same: return upsampled;
  case shape_valid: return upsampled - (k - 1);
  case shape_full: return upsampled + (k - 1);
  }
  return upsampled;
}

axis_grid expand_shape_axis(const options &o, int axis, int small_n, int kern_n) {
  const long long k = kern_n, step = o.step[axis];
  long long first = 1;
  switch (o.shape) {
  case shape_same: first = 1; break;
  case shape_valid: first = k / 2 + 2 - k; break;
  case shape_full: first = k / 2 + 1; break;
  }
  return shape_grid(o, first, o.step[axis], first + (static_cast<long long>(small_n) - 1) * step);
}

void check_grid(const options &o, const axis_grid &gx,
                const axis_grid &gy, extents kern, extents large, const char *large_name) {
  check_span(gx);
  check_span(gy);
  if (static_cast<long long>(gx.count) * gy.count > INT_MAX)
    fail("tooLarge", "the grid has %d x %d points, more than an int can count", gx.count,
         gy.count);
  // An empty grid computes nothing: no kernel or treatment limits it.
  if (gx.count == 0 || gy.count == 0) return;
  // What the library does not take, a padded image does (padded_grid).
  if (continues_signal(o) && !library_fits(o, gx, gy, kern, large)) return;
  if (!o.circular && (kern.rows > large.rows || kern.cols > large.cols)) {
    char taking[160] = "";
    list_taking(taking, sizeof taking, false);
    fail("kernelTooLarge",
         "KERNEL (%dx%d) must not be larger than %s (%dx%d) with 'Boundary' '%s'; %s allow it",
         kern.rows, kern.cols, large_name, large.rows, large.cols, o.boundary, taking);
  }
  check_axis(o, gx, kern.rows, large.rows, large_name, "rows");
  check_axis(o, gy, kern.cols, large.cols, large_name, "columns");
}

void print_usage(const char *text) { mexPrintf("%s", text); }

} // namespace convmex
