// convReduce - the MEX gateway of R = convReduce(IMAGE, KERNEL, Name, Value,
// ...): correlate IMAGE with KERNEL and keep the samples of a sampling grid,
// through the library's reduce (internal_reduce's, internal_wrap_reduce's
// for 'Boundary' 'circular') on IMAGE's own samples of its class where it
// can, or internal_sep_reduce (internal_sep_wrap_reduce) for a KERNEL
// {u, v}, page by page and, for a complex IMAGE, part by part.
//
// The usage text, printed for convReduce() without arguments, is the help
// block of convReduce.m, compiled in by the build.
//
// Every argument is checked before anything is created or computed; the
// checks raise their errors through mexErrMsgIdAndTxt (conv_args.h).  After
// the checks the call is inside the library's limits, so a -1 from it can
// only mean an allocation failure, which is raised as well.
#include "conv_args.h"
#include "conv_arrays.h"
#include "conv_pad.h"
#include "conv_padded.h"
#include "convReduce_help.h"
#include "convolve.h"
#include "handler_calls.h"
#include "interrupt.h"
#include "typed_entries.h"

#include <algorithm>
#include <type_traits>

const char *const convmex::gateway_name = "convReduce";
const bool convmex::gateway_pads_folds = true;

namespace {

using convmex::axis_grid;
using convmex::extents;

// What one library call of a page needs besides its image and output.
struct reduce_plan {
  const convmex::options *o;
  edge_handler handler; // the treatment's handler, or zero's when padded (null: circular)
  extents in, kern;
  axis_grid gx, gy;
  convmex::kernel_taps taps; // as doubles, turned for 'Mode' 'convolution'
  double *kern_buf;          // the library's scratch kernel, or for {u, v} its work
};

// The real part of a page for a numeric 'Boundary': the padding value where
// the kernel reaches past IMAGE.
void add_pad_value(const reduce_plan &p, double *out) {
  convmex::add_padding(p.o->pad_value, p.taps, p.kern,
                       convmex::reduce_pad_axis(p.gx, p.in.rows, p.kern.rows),
                       convmex::reduce_pad_axis(p.gy, p.in.cols, p.kern.cols),
                       {p.gx.count, p.gy.count}, out);
}

// The library on the grid gx by gy (a part of the plan's grid) of one
// page, samples of class In into results of class Out.  A KERNEL {u, v}
// goes to the separable functions, which read and write doubles only.
template <class In, class Out>
int reduce_grid(const reduce_plan &p, const axis_grid &gx, const axis_grid &gy, const In *image,
                Out *out) {
  if constexpr (std::is_same_v<In, double> && std::is_same_v<Out, double>) {
    if (p.taps.matrix == nullptr && p.o->circular)
      return internal_sep_wrap_reduce(image, p.in.rows, p.in.cols, p.taps.x, p.kern.rows,
                                      p.taps.y, p.kern.cols, gx.first, gx.step, gx.end, gy.first,
                                      gy.step, gy.end, out, p.kern_buf);
    if (p.taps.matrix == nullptr)
      return mexconv::sep_reduce_by(p.handler, image, p.in.rows, p.in.cols, p.taps.x,
                                    p.kern.rows, p.taps.y, p.kern.cols, gx.first, gx.step, gx.end,
                                    gy.first, gy.step, gy.end, out, p.kern_buf);
  }
  if (p.o->circular)
    return mexconv::typed_wrap_reduce(image, p.in.rows, p.in.cols, p.taps.matrix, p.kern.rows,
                                      p.kern.cols, gx.first, gx.step, gx.end, gy.first, gy.step,
                                      gy.end, out);
  return mexconv::typed_reduce(p.handler, image, p.in.rows, p.in.cols, p.taps.matrix, p.kern_buf,
                               p.kern.rows, p.kern.cols, gx.first, gx.step, gx.end, gy.first,
                               gy.step, gy.end, out);
}

// Positions from .. from + count - 1 of the axis g (count >= 1).
axis_grid part_of(const axis_grid &g, int from, int count) {
  axis_grid part;
  part.first = g.first + from * g.step;
  part.step = g.step;
  part.end = part.first + (count - 1) * g.step + 1;
  part.count = count;
  return part;
}

// Multiply-adds of one piece of a page, between two looks at the interrupt:
// about 4 ms on the AVX-512 kernels, 20 on SSE2's.  Smaller pieces cost
// more than their calls: at 2^24, a 2048 x 2048 reduce with a 5 x 5 kernel
// took a quarter longer than in one call, at 2^27 no longer.
constexpr long long piece_work = 1LL << 27;

// One page, in pieces of about piece_work multiply-adds: bands of whole
// output rows (library rows, the grid's y), or pieces of one row where a
// row is more than that.  Each output is a sum of its own (the two passes
// of a separable kernel included), so the pieces give the bits of one call
// over the whole grid; a piece's scratch is no larger than the whole grid's.
template <class In, class Out> int reduce_page(const reduce_plan &p, const In *image, Out *out) {
  // Products per output: one per tap, or per tap of each vector of {u, v}.
  const long long taps = p.taps.matrix != nullptr
                             ? static_cast<long long>(p.kern.rows) * p.kern.cols
                             : static_cast<long long>(p.kern.rows) + p.kern.cols;
  const long long row_work = taps * p.gx.count;
  const int rows = static_cast<int>(std::max(1LL, std::min<long long>(piece_work / row_work,
                                                                      p.gy.count)));
  const int columns = row_work <= piece_work
                          ? p.gx.count
                          : static_cast<int>(std::max(1LL, piece_work / taps));
  for (int j = 0; j < p.gy.count; j += rows) {
    const axis_grid band = part_of(p.gy, j, std::min(rows, p.gy.count - j));
    for (int i = 0; i < p.gx.count; i += columns) {
      convmex::check_interrupt();
      const axis_grid piece = part_of(p.gx, i, std::min(columns, p.gx.count - i));
      // A piece narrower than the grid is one row: its outputs lie together.
      Out *at = out + static_cast<size_t>(j) * p.gx.count + i;
      const int status = reduce_grid(p, piece, band, image, at);
      if (status != 0) return status;
    }
  }
  return 0;
}

// The plan of a call past the library's limits: the padded image under
// "zero", the grid moved onto it.
reduce_plan padded_plan(const reduce_plan &p, const convmex::padded_layout &layout) {
  reduce_plan padded = p;
  padded.handler = zero;
  padded.in = layout.size;
  padded.gx = convmex::moved_grid(p.gx, layout.before_rows);
  padded.gy = convmex::moved_grid(p.gy, layout.before_cols);
  return padded;
}

// Whether the library reads the image's own samples: a KERNEL matrix on an
// image of a class it reads, not padded first.  Every other call converts
// the image to doubles first.
bool reads_image_directly(const convmex::kernel_arg &k, mxClassID image, bool padded_image) {
  return k.matrix != nullptr && !padded_image && convmex::reads_directly(image);
}

// Whether, reading the image directly, the library also writes the result
// itself: a double result, or the single result of a single image when no
// pad value is added to it afterwards (that addition works on doubles).
// Every other result is summed in doubles and converted once afterwards.
bool writes_result_directly(const convmex::options &o, mxClassID image, mxClassID result) {
  if (result == mxDOUBLE_CLASS) return true;
  return result == mxSINGLE_CLASS && image == mxSINGLE_CLASS && !o.padded;
}

// One part of one page straight from the image's samples into result (as
// writes_result_directly allows), the pad value of a numeric 'Boundary' added to
// a double result's real part.
int reduce_part_directly(const reduce_plan &p, const mxArray *image, convmex::part_id id,
                         long long page, size_t in_size, size_t out_size, mxArray *result) {
  const bool single = mxGetClassID(result) == mxSINGLE_CLASS;
  return convmex::read_directly(image, id, page, in_size, [&](const auto *samples) {
    using In = std::remove_cv_t<std::remove_pointer_t<decltype(samples)>>;
    if constexpr (std::is_same_v<In, float>)
      if (single)
        return reduce_page(p, samples, convmex::single_result_page(result, id, page, out_size));
    double *out = convmex::result_page(result, id, page, out_size);
    const int status = reduce_page(p, samples, out);
    if (p.o->padded && id == convmex::real_part && status == 0) add_pad_value(p, out);
    return status;
  });
}

// Runs the library on every page and part of image into result, on the
// padded image of layout when there is one; failed_bytes is the scratch
// request that could not be had, if any.
convmex::run_result reduce_pages(const mxArray *image, const convmex::kernel_arg &k,
                                 const convmex::options &o, const convmex::array_info &info,
                                 const axis_grid &gx, const axis_grid &gy,
                                 const convmex::padded_layout *layout, mxArray *result,
                                 size_t *failed_bytes) {
  const size_t in_size = static_cast<size_t>(info.page.rows) * info.page.cols;
  const size_t out_size = static_cast<size_t>(gx.count) * gy.count;
  const bool reads_in_place = reads_image_directly(k, info.class_id, layout != nullptr);
  const bool writes_in_place =
      reads_in_place && writes_result_directly(o, info.class_id, mxGetClassID(result));
  const bool converted = !writes_in_place && mxGetClassID(result) != mxDOUBLE_CLASS;
  const bool turned = o.mode == convmex::mode_convolution;
  const size_t kernel_size = convmex::kernel_buffer_size(k, turned);
  // On the padded image the library's scratch is that of the padded call.
  const size_t buf_size =
      layout ? convmex::library_scratch_size(o, k, layout->size,
                                             convmex::moved_grid(gx, layout->before_rows),
                                             convmex::moved_grid(gy, layout->before_cols))
             : convmex::library_scratch_size(o, k, info.page, gx, gy);
  const bool convert_image = !reads_in_place && info.class_id != mxDOUBLE_CLASS;
  convmex::scratch s = {};
  double *kernel_buffer = kernel_size > 0 ? convmex::scratch_doubles(&s, kernel_size) : nullptr;
  double *kern_buf = buf_size > 0 ? convmex::scratch_doubles(&s, buf_size) : nullptr;
  double *image_buffer = convert_image ? convmex::scratch_doubles(&s, in_size) : nullptr;
  double *out_buffer = converted ? convmex::scratch_doubles(&s, out_size) : nullptr;
  const size_t padded_size =
      layout ? static_cast<size_t>(layout->size.rows) * layout->size.cols : 0;
  double *padded_buffer = layout ? convmex::scratch_doubles(&s, padded_size) : nullptr;
  const bool ready = (kernel_buffer != nullptr || kernel_size == 0) &&
                     (kern_buf != nullptr || buf_size == 0) &&
                     (image_buffer != nullptr || !convert_image) &&
                     (out_buffer != nullptr || !converted) &&
                     (padded_buffer != nullptr || layout == nullptr);
  int status = ready ? 0 : -1;
  if (ready && out_size > 0) {
    const reduce_plan direct = {&o,     o.treatment->handler, info.page, k.size, gx, gy,
                                convmex::kernel_taps_of(k, turned, kernel_buffer), kern_buf};
    const reduce_plan p = layout ? padded_plan(direct, *layout) : direct;
    const int parts = info.complex ? 2 : 1;
    for (long long page = 0; page < info.pages && status == 0; ++page) {
      for (int part = 0; part < parts && status == 0; ++part) {
        const convmex::part_id id = static_cast<convmex::part_id>(part);
        if (writes_in_place) {
          status = reduce_part_directly(p, image, id, page, in_size, out_size, result);
          continue;
        }
        double *out = converted ? out_buffer : convmex::result_page(result, id, page, out_size);
        if (reads_in_place) {
          status = convmex::read_directly(image, id, page, in_size, [&](const auto *samples) {
            return reduce_page(p, samples, out);
          });
        } else {
          const double *in = convmex::page_doubles(image, id, page, in_size, image_buffer);
          if (layout) {
            // The pad value is the real part's; the imaginary part pads with 0.
            convmex::fill_padded(o, id == convmex::real_part ? o.pad_value : 0.0, in, info.page,
                                 *layout, padded_buffer);
            in = padded_buffer;
          }
          status = reduce_page(p, in, out);
        }
        if (o.padded && !layout && id == convmex::real_part && status == 0) add_pad_value(p, out);
        if (converted && status == 0)
          convmex::store_converted_page(result, id, page, out_size, out);
      }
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
void grid_of(const convmex::options &o, extents in, extents kern, axis_grid *gx, axis_grid *gy) {
  if (o.given[convmex::opt_shape]) {
    *gx = convmex::reduce_shape_axis(o, 0, in.rows, kern.rows);
    *gy = convmex::reduce_shape_axis(o, 1, in.cols, kern.cols);
  } else {
    *gx = convmex::grid_axis(o, 0, in.rows);
    *gy = convmex::grid_axis(o, 1, in.cols);
  }
}

} // namespace

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nrhs == 0) {
    convmex::print_usage(convReduce_usage);
    return;
  }
  if (nrhs < 2)
    convmex::fail("notEnoughInputs", "needs IMAGE and KERNEL (convReduce() prints the usage)");
  if (nlhs > 1) convmex::fail("tooManyOutputs", "returns one output, not %d", nlhs);

  const convmex::array_info info = convmex::check_image(prhs[0], "IMAGE");
  const convmex::kernel_arg k = convmex::check_kernel(prhs[1]);
  const extents kern = k.size;
  convmex::options o;
  convmex::parse_options(nrhs - 2, prhs + 2, 3, convmex::reduce_options, &o);
  const extents in = info.page;
  if (kern.rows == 0 || kern.cols == 0) convmex::fail("empty", "KERNEL must not be empty");

  axis_grid gx, gy;
  grid_of(o, in, kern, &gx, &gy);
  // An empty IMAGE gives the empty result of an empty grid (its default
  // one and every 'Shape' but 'full'); a grid of points has nothing to read.
  if ((in.rows == 0 || in.cols == 0) && gx.count != 0 && gy.count != 0)
    convmex::fail("empty", "IMAGE is %dx%d, empty, but the grid has %dx%d points to compute",
                  in.rows, in.cols, gx.count, gy.count);
  convmex::check_grid(o, gx, gy, kern, in, "IMAGE");
  convmex::padded_layout layout;
  const bool padded = convmex::needs_padded_image(o, gx, gy, kern, in);
  if (padded) layout = convmex::padded_grid(gx, gy, kern, in);

  const convmex::result_shape shape = convmex::shape_of_result({gx.count, gy.count}, prhs[0]);
  plhs[0] = convmex::create_result(convmex::result_class(info.class_id, o.result_class),
                                   info.complex, shape, false);
  size_t failed_bytes = 0;
  const convmex::run_result run = reduce_pages(prhs[0], k, o, info, gx, gy,
                                               padded ? &layout : nullptr, plhs[0], &failed_bytes);
  if (run != convmex::run_done) convmex::fail_run(run, failed_bytes);
}
