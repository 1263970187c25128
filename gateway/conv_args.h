// conv_args.h - the argument checks shared by the convReduce and convExpand
// gateways: arrays, name-value options, and the sampling grid in the
// library's terms.
//
// MATLAB is column-major, so a matrix's rows run along the library's x axis
// (the fastest one) and its columns along y: a page of M rows and N columns
// is a sample array with nx = M and ny = N, unchanged in memory.  The options
// are 1-based and inclusive, [row col]; the library's grid is 0-based with an
// exclusive end, (x, y).
//
// Every check raises its error through mexErrMsgIdAndTxt, which does not
// return: in our platform stand-in it jumps back to the host with longjmp, so
// nothing in these frames may need a destructor.  The code is therefore plain
// C-style: fixed-size structs and stack buffers only.
#ifndef MEXCONV_CONV_ARGS_H
#define MEXCONV_CONV_ARGS_H

#include "convolve.h"
#include "mex.h"

namespace convmex {

// The gateway's name ("convReduce", "convExpand"), defined by each gateway:
// it goes into the error identifiers, mexconv:NAME:MNEMONIC.
extern const char *const gateway_name;

// Largest magnitude of a grid position, step or size: with it, every sum
// the library forms from them (end - first + step - 1, origins, edge codes)
// stays far inside an int.
constexpr long long max_coordinate = 1LL << 29;

enum option_id {
  opt_boundary,
  opt_step,
  opt_start,
  opt_stop,
  opt_shape,
  opt_mode,
  opt_output_size,
  opt_into,
  opt_class,
  opt_count
};

// The options each function accepts, as a bit per option_id.
constexpr unsigned grid_options = 1u << opt_boundary | 1u << opt_step | 1u << opt_start |
                                  1u << opt_stop | 1u << opt_shape | 1u << opt_mode |
                                  1u << opt_class;
constexpr unsigned reduce_options = grid_options;
constexpr unsigned expand_options = grid_options | 1u << opt_output_size | 1u << opt_into;

// 'Class': the result's class.  class_default is double, or single for a
// single argument; class_same is the argument's own class.
enum class_choice { class_default, class_double, class_single, class_same };

// 'Mode' as given; mode_default when it was not.
enum mode_choice { mode_default, mode_correlation, mode_convolution };

// The shapes of filter2 and conv2: which part of the full result to keep.
enum shape_id { shape_same, shape_valid, shape_full };
extern const char *const shape_names[3];

// Name-value options as given, checked one by one but not yet against the
// arrays.  Pairs are [row col], 1-based, read once into the library's int:
// each is at most max_coordinate in magnitude, and what is computed from
// them that may pass an int is computed in long long.
struct options {
  char boundary[16]; // a treatment name, or "circular"
  const edge_treatment *treatment; // its entry in the library's registry
  bool circular;
  // 'Boundary' as a number X other than 0: the treatment is "zero" and X is
  // added where the kernel reaches past the signal (conv_pad.h).
  bool padded;
  double pad_value;
  bool given[opt_count];
  int step[2];
  int start[2];
  int stop[2];
  int output_size[2];
  shape_id shape;
  // 'Mode': convReduce correlates with the kernel as it stands and turns it
  // by 180 degrees for 'convolution'; convExpand convolves with it as it
  // stands and turns it for 'correlation'.
  mode_choice mode;
  class_choice result_class;
  const mxArray *into;
};

// The extents of a 2-D matrix, or of one page of an array: rows (library x)
// and columns (library y).
struct extents {
  int rows, cols;
};

// An image-like argument (IMAGE, SMALL, 'Into'): its class, whether it is
// complex, the extents of one page and the number of pages (the product of
// the extents past the second; 0 when one of them is 0).
struct array_info {
  mxClassID class_id;
  bool complex;
  extents page;
  long long pages;
};

// One axis of the sampling grid in the library's terms: positions first,
// first + step, ... below end; count of them.
struct axis_grid {
  int first, step, end;
  int count;
};

// Raises the formatted text as the gateway's error, with the identifier
// mexconv:NAME:MNEMONIC (the host adds the function's name to the text).
[[noreturn]] void fail(const char *mnemonic, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// Checks that a is a full numeric or logical array (real or complex) whose
// pages' element counts fit in an int, and describes it.  what names the
// argument in the messages ("IMAGE", "SMALL", "'Into'").
array_info check_image(const mxArray *a, const char *what);

// KERNEL as given: a matrix, or a cell {u, v} of two vectors that stands
// for the separable kernel u(:) * v(:).', as conv2(u, v, A) takes them: u
// runs down the columns (over the rows, the library's x) and v along the
// rows (over the columns, its y).
struct kernel_arg {
  extents size;          // of the matrix, or numel(u) x numel(v)
  const mxArray *matrix; // the matrix, or nullptr for {u, v}
  const mxArray *u, *v;  // the two vectors of {u, v}, else nullptr
};

// Checks that a is a real, full, two-dimensional numeric or logical matrix
// whose element count fits in an int, or a cell of two real, full, numeric
// or logical vectors, and describes it.
kernel_arg check_kernel(const mxArray *a);

// Reads the name-value pairs args[0 .. count-1], accepting the options in
// allowed (reduce_options or expand_options), into o, starting from the
// defaults (reflect1, step 1, start [1 1], correlation; nothing else given).
// first_arg is the 1-based position of args[0] among the function's
// arguments.
void parse_options(int count, const mxArray *const *args, int first_arg,
                   unsigned allowed, options *o);

// The grid along one axis (0 rows, 1 columns) from 'Start', 'Step' and
// 'Stop', with default_stop standing for 'Stop' when it was not given.
axis_grid grid_axis(const options &o, int axis, long long default_stop);

// The grid along one axis from 'Shape' and 'Step' for convReduce: the
// positions where filter2(KERNEL, IMAGE, Shape) has its samples, for an
// image extent image_n and a kernel extent kern_n.
axis_grid reduce_shape_axis(const options &o, int axis, int image_n, int kern_n);

// For convExpand with 'Shape': the output extent along one axis (that of
// conv2 of SMALL upsampled by Step) and the grid there, for a SMALL extent
// small_n and a kernel extent kern_n.
long long expand_shape_extent(const options &o, int axis, int small_n, int kern_n);
axis_grid expand_shape_axis(const options &o, int axis, int small_n, int kern_n);

// Whether the gateway takes calls past the library's limits on a padded
// signal under every treatment that continues it (convReduce: zero or a
// number, repeat, reflect1, reflect2, extend, as padarray pads), or under
// zero and a number alone (convExpand, whose folding treatments add mirror
// images of samples rather than read a padded signal).  Defined by each
// gateway; circular is the circular variants' in both.
extern const bool gateway_pads_folds;

// Whether the call runs on a padded signal where the library does not take
// it: zero or a number, and the folding treatments where the gateway pads
// them.
bool continues_signal(const options &o);

// Whether a call under a continuing treatment lies past the library's own
// limits (a kernel larger than the array, grid points outside it where the
// treatment needs them inside, a one-tap axis past its end), so that it runs
// on the image padded far enough for every window (conv_padded.h).
bool needs_padded_image(const options &o, const axis_grid &gx, const axis_grid &gy,
                        extents kern, extents large);

// Checks that the grid (gx over rows, gy over columns) can be laid on a large
// array of extents large (named large_name: "IMAGE", "the output") with a
// kernel of extents kern under the chosen treatment, by the library or on a
// padded image.
void check_grid(const options &o, const axis_grid &gx,
                const axis_grid &gy, extents kern, extents large, const char *large_name);

// Prints the function's usage text through the platform.
void print_usage(const char *text);

} // namespace convmex

#endif // MEXCONV_CONV_ARGS_H
