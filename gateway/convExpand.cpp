// convExpand - the MEX gateway of R = convExpand(SMALL, KERNEL, Name, Value,
// ...): place SMALL's samples on the sampling grid of a larger array and add
// KERNEL, scaled by each, around its grid point, through internal_expand
// (internal_wrap_expand for 'Boundary' 'circular'), or internal_sep_expand
// (internal_sep_wrap_expand) for a KERNEL {u, v}, page by page and, for a
// complex SMALL or 'Into', part by part.
//
// The usage text, printed for convExpand() without arguments, is the help
// block of convExpand.m, compiled in by the build.
//
// Every argument is checked before anything is created or computed; the
// checks raise their errors through mexErrMsgIdAndTxt (conv_args.h).  After
// the checks the call is inside the library's limits, so a -1 from it can
// only mean an allocation failure, which is raised as well.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "conv_args.h"
#include "conv_arrays.h"
#include "conv_pad.h"
#include "conv_padded.h"
#include "handler_calls.h"
#include "convExpand_help.h"
#include "convolve.h"
#include "interrupt.h"
#include "typed_entries.h"

const char *const convmex::gateway_name = "convExpand";
const bool convmex::gateway_pads_folds = false;

namespace {

using convmex::axis_grid;
using convmex::extents;

// 'Shape', or 'OutputSize', or size('Into'), or Step .* size(SMALL), in
// that order of preference.
void requested_output(const convmex::options &o, extents small, extents kern, long long size[2]) {
  if (o.given[convmex::opt_shape]) {
    // 'valid' with a kernel longer than the upsampled SMALL leaves nothing,
    // as in conv2.
    size[0] = std::max(convmex::expand_shape_extent(o, 0, small.rows, kern.rows), 0LL);
    size[1] = std::max(convmex::expand_shape_extent(o, 1, small.cols, kern.cols), 0LL);
  } else if (o.given[convmex::opt_output_size]) {
    size[0] = o.output_size[0];
    size[1] = o.output_size[1];
  } else if (o.into != nullptr) {
    size[0] = static_cast<long long>(mxGetM(o.into));
    size[1] = static_cast<long long>(mxGetDimensions(o.into)[1]);
  } else {
    size[0] = static_cast<long long>(o.step[0]) * small.rows;
    size[1] = static_cast<long long>(o.step[1]) * small.cols;
  }
}

// The output's page extents, checked against the int range.
extents output_extents(const convmex::options &o, extents small, extents kern) {
  long long size[2];
  requested_output(o, small, kern, size);
  if (size[0] > convmex::max_coordinate || size[1] > convmex::max_coordinate ||
      size[0] * size[1] > INT_MAX)
    convmex::fail("tooLarge", "the output would be %lldx%lld, more than an int can count",
                  size[0], size[1]);
  return {static_cast<int>(size[0]), static_cast<int>(size[1])};
}

// The extents as MATLAB prints a size: 3x4x2.
void show_extents(const mwSize *dims, mwSize count, char *text, int size) {
  int used = 0;
  text[0] = '\0';
  for (mwSize i = 0; i < count && used < size; ++i)
    used += std::snprintf(text + used, static_cast<size_t>(size - used), "%s%zu", i ? "x" : "",
                          static_cast<size_t>(dims[i]));
}

// 'Into' has the result's class and shape: the output's page extents, then
// SMALL's further extents.
void check_into(const convmex::options &o, const convmex::array_info &small,
                const convmex::result_shape &shape) {
  if (o.into == nullptr) return;
  const mxClassID wanted = convmex::result_class(small.class_id, o.result_class);
  if (mxGetClassID(o.into) != wanted)
    convmex::fail("badInto", "'Into' must be of the result's class, %s (got %s)",
                  convmex::class_name(wanted), mxGetClassName(o.into));
  const mwSize count = mxGetNumberOfDimensions(o.into);
  const mwSize *dims = mxGetDimensions(o.into);
  bool same = count == shape.count;
  for (mwSize i = 0; same && i < count; ++i) same = dims[i] == shape.dims[i];
  if (!same) {
    char given[96], wanted_size[96];
    show_extents(dims, count, given, sizeof given);
    show_extents(shape.dims, shape.count, wanted_size, sizeof wanted_size);
    convmex::fail("badInto", "'Into' is %s but the result is %s", given, wanted_size);
  }
}

// SMALL holds one sample per grid point: grid rows by grid columns.
void check_small(extents small, const axis_grid &gx, const axis_grid &gy) {
  const bool empty_grid = gx.count == 0 || gy.count == 0;
  if (empty_grid ? small.rows * static_cast<long long>(small.cols) != 0
                 : small.rows != gx.count || small.cols != gy.count)
    convmex::fail("sizeMismatch",
                  "SMALL is %dx%d but the grid (Start, Step, Stop) has %dx%d points", small.rows,
                  small.cols, gx.count, gy.count);
}

// What one library call of a page needs besides its samples and output.
struct expand_plan {
  const convmex::options *o;
  extents out, kern;
  axis_grid gx, gy;
  convmex::kernel_taps taps; // as doubles, turned for 'Mode' 'correlation'
  double *kern_buf;          // the library's scratch kernel, or for {u, v} its work
  // A call past the library's limits under zero: the output widened so that
  // every window lies inside it (layout), and the widened page (wide).
  const convmex::padded_layout *layout;
  double *wide;
  bool writes;      // the writing expand sets every element: no start array
  bool own_samples; // the library reads SMALL's samples where they lie
};

// The real part of a page for a numeric 'Boundary': the padding value where
// the kernel reaches past the upsampled SMALL.
void add_pad_value(const expand_plan &p, double *out) {
  convmex::add_padding(p.o->pad_value, p.taps, p.kern,
                       convmex::expand_pad_axis(p.gx, p.kern.rows),
                       convmex::expand_pad_axis(p.gy, p.kern.cols), p.out, out);
}

// A KERNEL matrix on samples of class In (any class the library reads).
template <class In> int expand_matrix_page(const expand_plan &p, const In *small, double *out) {
  if (p.o->circular)
    return mexconv::typed_wrap_expand(small, p.taps.matrix, p.kern.rows, p.kern.cols, p.gx.first,
                                      p.gx.step, p.gx.end, p.gy.first, p.gy.step, p.gy.end, out,
                                      p.out.rows, p.out.cols, p.writes);
  return mexconv::typed_expand(p.o->treatment->handler, p.writes, small, p.taps.matrix,
                               p.kern_buf, p.kern.rows, p.kern.cols, p.gx.first, p.gx.step,
                               p.gx.end, p.gy.first, p.gy.step, p.gy.end, out, p.out.rows,
                               p.out.cols);
}

int expand_page(const expand_plan &p, const double *small, double *out) {
  if (p.taps.matrix == nullptr && p.o->circular)
    return (p.writes ? internal_sep_wrap_expand_write : internal_sep_wrap_expand)(
        small, p.taps.x, p.kern.rows, p.taps.y, p.kern.cols, p.gx.first, p.gx.step, p.gx.end,
        p.gy.first, p.gy.step, p.gy.end, out, p.out.rows, p.out.cols, p.kern_buf);
  if (p.taps.matrix == nullptr)
    return mexconv::sep_expand_by(p.o->treatment->handler, p.writes, small, p.taps.x, p.kern.rows,
                                  p.taps.y, p.kern.cols, p.gx.first, p.gx.step, p.gx.end,
                                  p.gy.first, p.gy.step, p.gy.end, out, p.out.rows, p.out.cols,
                                  p.kern_buf);
  return expand_matrix_page(p, small, out);
}

// Whether the library reads SMALL's own samples of its class: a KERNEL
// matrix (the separable functions read doubles) of a class it reads, into
// an output inside its limits (the widened output of expand_wide takes
// doubles).  Every other call converts SMALL a page at a time first.
bool expands_directly(const convmex::kernel_arg &k, mxClassID small, bool widened) {
  return k.matrix != nullptr && !widened && convmex::reads_directly(small);
}

// Whether the grid's windows cover every element of the output: without
// 'Into' the result is then written by the writing expand alone, with no
// zero fill first.
bool windows_cover_output(const convmex::options &o, extents out, extents kern,
                          const axis_grid &gx, const axis_grid &gy) {
  if (o.into != nullptr) return false;
  return internal_expand_covers(gx.first, gx.step, gx.end, kern.rows, out.rows, o.circular) &&
         internal_expand_covers(gy.first, gy.step, gy.end, kern.cols, out.cols, o.circular);
}

// A call past the library's limits: the samples added into the widened
// output, which starts as out inside and zeros around it, and the part
// inside kept; what lands outside is dropped, as 'zero' drops it.
int expand_wide(const expand_plan &p, const double *small, double *out) {
  const convmex::padded_layout &layout = *p.layout;
  const size_t wide_size = static_cast<size_t>(layout.size.rows) * layout.size.cols;
  for (size_t i = 0; i < wide_size; ++i) p.wide[i] = 0.0;
  double *inside = p.wide + layout.before_rows +
                   static_cast<size_t>(layout.before_cols) * layout.size.rows;
  const size_t column_bytes = static_cast<size_t>(p.out.rows) * sizeof *out;
  for (int j = 0; j < p.out.cols; ++j)
    std::memcpy(inside + static_cast<size_t>(j) * layout.size.rows,
                out + static_cast<size_t>(j) * p.out.rows, column_bytes);
  expand_plan widened = p;
  widened.out = layout.size;
  widened.gx = convmex::moved_grid(p.gx, layout.before_rows);
  widened.gy = convmex::moved_grid(p.gy, layout.before_cols);
  const int status = expand_page(widened, small, p.wide);
  for (int j = 0; j < p.out.cols; ++j)
    std::memcpy(out + static_cast<size_t>(j) * p.out.rows,
                inside + static_cast<size_t>(j) * layout.size.rows, column_bytes);
  return status;
}

// One part of one page: the output starts as 'Into' (or zeros) and the
// samples, when SMALL has this part, are added into it, or the writing
// expand sets it whole.  A result of another class than double is summed
// in double (buffer) and converted once.
int expand_part(const expand_plan &p, const mxArray *small, const convmex::array_info &info,
                convmex::part_id part, long long page, mxArray *result, double *small_buffer,
                double *out_buffer) {
  const size_t small_size = static_cast<size_t>(info.page.rows) * info.page.cols;
  const size_t out_size = static_cast<size_t>(p.out.rows) * p.out.cols;
  const bool converted = mxGetClassID(result) != mxDOUBLE_CLASS;
  const bool has_part = part == convmex::real_part || info.complex;
  double *out = converted ? out_buffer : convmex::result_page(result, part, page, out_size);
  if (p.o->into != nullptr) {
    const double *start = convmex::page_doubles(p.o->into, part, page, out_size, out);
    if (start != out) std::memcpy(out, start, out_size * sizeof *out);
  } else if (converted && !p.writes) {
    for (size_t i = 0; i < out_size; ++i) out[i] = 0.0;
  }
  int status = 0;
  if (has_part && small_size > 0) {
    if (p.own_samples) {
      status = convmex::read_directly(small, part, page, small_size, [&](const auto *samples) {
        return expand_matrix_page(p, samples, out);
      });
    } else {
      const double *samples =
          convmex::page_doubles(small, part, page, small_size, small_buffer);
      status = p.layout ? expand_wide(p, samples, out) : expand_page(p, samples, out);
    }
  }
  if (p.o->padded && part == convmex::real_part && status == 0) add_pad_value(p, out);
  if (converted && status == 0) convmex::store_converted_page(result, part, page, out_size, out);
  return status;
}

// Runs the library on every page and part into result, into the widened
// output of layout when there is one; failed_bytes is the scratch request
// that could not be had, if any.
convmex::run_result expand_pages(const mxArray *small, const convmex::kernel_arg &k,
                                 const convmex::options &o, const convmex::array_info &info,
                                 extents out, const axis_grid &gx, const axis_grid &gy,
                                 const convmex::padded_layout *layout, bool writes,
                                 mxArray *result, size_t *failed_bytes) {
  const size_t small_size = static_cast<size_t>(info.page.rows) * info.page.cols;
  const size_t out_size = static_cast<size_t>(out.rows) * out.cols;
  const bool converted = mxGetClassID(result) != mxDOUBLE_CLASS;
  const bool turned = o.mode == convmex::mode_correlation;
  const size_t kernel_size = convmex::kernel_buffer_size(k, turned);
  // Into the widened output the library's scratch is that of the wide call.
  const size_t buf_size =
      layout ? convmex::library_scratch_size(o, k, layout->size,
                                             convmex::moved_grid(gx, layout->before_rows),
                                             convmex::moved_grid(gy, layout->before_cols))
             : convmex::library_scratch_size(o, k, out, gx, gy);
  const bool own_samples = expands_directly(k, info.class_id, layout != nullptr);
  const bool convert_small = !own_samples && info.class_id != mxDOUBLE_CLASS;
  convmex::scratch s = {};
  double *kernel_buffer = kernel_size > 0 ? convmex::scratch_doubles(&s, kernel_size) : nullptr;
  double *kern_buf = buf_size > 0 ? convmex::scratch_doubles(&s, buf_size) : nullptr;
  double *small_buffer = convert_small ? convmex::scratch_doubles(&s, small_size) : nullptr;
  double *out_buffer = converted ? convmex::scratch_doubles(&s, out_size) : nullptr;
  const size_t wide_size =
      layout ? static_cast<size_t>(layout->size.rows) * layout->size.cols : 0;
  double *wide = layout ? convmex::scratch_doubles(&s, wide_size) : nullptr;
  const bool ready = (kernel_buffer != nullptr || kernel_size == 0) &&
                     (kern_buf != nullptr || buf_size == 0) &&
                     (small_buffer != nullptr || !convert_small) &&
                     (out_buffer != nullptr || !converted) && (wide != nullptr || !layout);
  int status = ready ? 0 : -1;
  if (ready && out_size > 0) {
    const expand_plan p = {&o,
                           out,
                           k.size,
                           gx,
                           gy,
                           convmex::kernel_taps_of(k, turned, kernel_buffer),
                           kern_buf,
                           layout,
                           wide,
                           writes,
                           own_samples};
    const int parts = mxIsComplex(result) ? 2 : 1;
    // An output of an expand adds the samples of its window in the walk's
    // order over the whole grid, which a part of the grid would change: the
    // pieces between two looks at the interrupt are whole pages and parts.
    for (long long page = 0; page < info.pages && status == 0; ++page)
      for (int part = 0; part < parts && status == 0; ++part) {
        convmex::check_interrupt();
        status = expand_part(p, small, info, static_cast<convmex::part_id>(part), page, result,
                             small_buffer, out_buffer);
      }
  }
  convmex::release(&s);
  *failed_bytes = s.failed_bytes;
  if (!ready) return convmex::run_no_memory;
  // Past the gateway's checks the circular functions of a matrix KERNEL
  // fail only when their row table cannot be allocated; the separable ones
  // allocate nothing.
  if (status != 0)
    return o.circular && k.matrix != nullptr ? convmex::run_no_memory : convmex::run_refused;
  return convmex::run_done;
}

// The grid, from 'Shape' or from 'Start', 'Step' and 'Stop'.
void grid_of(const convmex::options &o, extents small, extents kern, extents out, axis_grid *gx,
             axis_grid *gy) {
  if (o.given[convmex::opt_shape]) {
    *gx = convmex::expand_shape_axis(o, 0, small.rows, kern.rows);
    *gy = convmex::expand_shape_axis(o, 1, small.cols, kern.cols);
  } else {
    *gx = convmex::grid_axis(o, 0, out.rows);
    *gy = convmex::grid_axis(o, 1, out.cols);
  }
}

} // namespace

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nrhs == 0) {
    convmex::print_usage(convExpand_usage);
    return;
  }
  if (nrhs < 2)
    convmex::fail("notEnoughInputs", "needs SMALL and KERNEL (convExpand() prints the usage)");
  if (nlhs > 1) convmex::fail("tooManyOutputs", "returns one output, not %d", nlhs);

  const convmex::array_info info = convmex::check_image(prhs[0], "SMALL");
  const extents small = info.page;
  const convmex::kernel_arg k = convmex::check_kernel(prhs[1]);
  const extents kern = k.size;
  convmex::options o;
  convmex::parse_options(nrhs - 2, prhs + 2, 3, convmex::expand_options, &o);
  if (kern.rows == 0 || kern.cols == 0) convmex::fail("empty", "KERNEL must not be empty");

  const extents out = output_extents(o, small, kern);
  const convmex::result_shape shape = convmex::shape_of_result(out, prhs[0]);
  check_into(o, info, shape);
  axis_grid gx, gy;
  grid_of(o, small, kern, out, &gx, &gy);
  // An empty output is an empty result: nothing is added, nothing limits
  // the grid.
  if (out.rows != 0 && out.cols != 0) convmex::check_grid(o, gx, gy, kern, out, "the output");
  check_small(small, gx, gy);
  convmex::padded_layout layout;
  const bool widened =
      out.rows != 0 && out.cols != 0 && convmex::needs_padded_image(o, gx, gy, kern, out);
  if (widened) layout = convmex::padded_grid(gx, gy, kern, out);

  const bool complex = info.complex || (o.into != nullptr && mxIsComplex(o.into));
  // The widened path adds into its own zeroed output, and a numeric
  // 'Boundary' adds its padding after the expand.
  const bool writes = !widened && out.rows != 0 && out.cols != 0 &&
                      windows_cover_output(o, out, kern, gx, gy);
  plhs[0] = convmex::create_result(convmex::result_class(info.class_id, o.result_class),
                                   complex, shape, o.into == nullptr && !writes);
  size_t failed_bytes = 0;
  const convmex::run_result run =
      expand_pages(prhs[0], k, o, info, out, gx, gy, widened ? &layout : nullptr, writes, plhs[0],
                   &failed_bytes);
  if (run != convmex::run_done) convmex::fail_run(run, failed_bytes);
}
