// conv_args.h - the argument checks shared by the convReduce and convExpand
// gateways: matrices, name-value options, and the sampling grid in the
// library's terms.
//
// MATLAB is column-major, so a matrix's rows run along the library's x axis
// (the fastest one) and its columns along y: a matrix of M rows and N columns
// is a sample array with nx = M and ny = N, unchanged in memory.  The options
// are 1-based and inclusive, [row col]; the library's grid is 0-based with an
// exclusive end, (x, y).
//
// Every check raises its error through mexErrMsgTxt, which does not return:
// in our platform stand-in it jumps back to the host with longjmp, so nothing
// in these frames may need a destructor.  The code is therefore plain C-style:
// fixed-size structs and stack buffers only.
#ifndef MEXCONV_CONV_ARGS_H
#define MEXCONV_CONV_ARGS_H

#include "mex.h"

namespace convmex {

// Largest magnitude of a grid position, step or size: with it, every sum
// the library forms from them (end - first + step - 1, origins, edge codes)
// stays far inside an int.
constexpr long long max_coordinate = 1LL << 29;

// Treatment names as the library spells them, then "circular".
constexpr int boundary_count = 9;
extern const char *const boundary_names[boundary_count];

enum option_id {
  opt_boundary,
  opt_step,
  opt_start,
  opt_stop,
  opt_output_size,
  opt_into,
  opt_count
};

// The options each function accepts, as a bit per option_id.
constexpr unsigned reduce_options =
    1u << opt_boundary | 1u << opt_step | 1u << opt_start | 1u << opt_stop;
constexpr unsigned expand_options = reduce_options | 1u << opt_output_size | 1u << opt_into;

// Name-value options as given, checked one by one but not yet against the
// arrays.  Pairs are [row col], 1-based.
struct options {
  char boundary[16]; // a treatment name, or "circular"
  bool circular;
  bool given[opt_count];
  long long step[2];
  long long start[2];
  long long stop[2];
  long long output_size[2];
  const mxArray *into;
};

// The extents of a 2-D matrix: rows (library x) and columns (library y).
struct extents {
  int rows, cols;
};

// One axis of the sampling grid in the library's terms: positions first,
// first + step, ... below end; count of them.
struct axis_grid {
  int first, step, end;
  int count;
};

// Raises the formatted text as the gateway's error (the host adds the
// function's name).
[[noreturn]] void fail(const char *format, ...)
    __attribute__((format(printf, 1, 2)));

// Checks that a is a real, full double matrix of at most two dimensions whose
// element count fits in an int, and returns its extents.  what names the
// argument in the message ("IMAGE", "KERNEL", ...).
extents check_matrix(const mxArray *a, const char *what);

// Reads the name-value pairs args[0 .. count-1], accepting the options in
// allowed (reduce_options or expand_options), into o, starting from the
// defaults (reflect1, step 1, start [1 1]; nothing else given).  first_arg is
// the 1-based position of args[0] among the function's arguments.
void parse_options(int count, const mxArray *const *args, int first_arg,
                   unsigned allowed, options *o);

// The grid along one axis (0 rows, 1 columns) from the options, with
// default_stop standing for 'Stop' when it was not given.
axis_grid grid_axis(const options &o, int axis, long long default_stop);

// Checks that the grid (gx over rows, gy over columns) can be laid on a large
// array of extents large (named large_name: "IMAGE", "the output") with a
// kernel of extents kern under the chosen treatment.
void check_grid(const options &o, const axis_grid &gx,
                const axis_grid &gy, extents kern, extents large, const char *large_name);

// Prints the function's usage text through the platform.
void print_usage(const char *text);

} // namespace convmex

#endif // MEXCONV_CONV_ARGS_H
