// convExpand - the MEX gateway of R = convExpand(SMALL, KERNEL, Name, Value,
// ...): place SMALL's samples on the sampling grid of a larger array and add
// KERNEL, scaled by each, around its grid point, through internal_expand
// (internal_wrap_expand for 'Boundary' 'circular').
//
// The usage text, printed for convExpand() without arguments, is the help
// block of convExpand.m, compiled in by the build.
//
// Every argument is checked before anything is created or computed; the
// checks raise their errors through mexErrMsgTxt (conv_args.h).  After the
// checks the call is inside the library's limits, so a -1 from it can only
// mean an allocation failure, which is raised as well.
#include <climits>

#include "conv_args.h"
#include "convExpand_help.h"
#include "convolve.h"

namespace {

// 'OutputSize', or size('Into'), or Step .* size(SMALL), in that order of
// preference; checked against 'Into' when both are given.
convmex::extents output_extents(const convmex::options &o, convmex::extents small) {
  long long size[2];
  if (o.given[convmex::opt_output_size]) {
    size[0] = o.output_size[0];
    size[1] = o.output_size[1];
  } else if (o.into != nullptr) {
    size[0] = static_cast<long long>(mxGetM(o.into));
    size[1] = static_cast<long long>(mxGetN(o.into));
  } else {
    size[0] = o.step[0] * small.rows;
    size[1] = o.step[1] * small.cols;
  }
  if (size[0] > convmex::max_coordinate || size[1] > convmex::max_coordinate ||
      size[0] * size[1] > INT_MAX)
    convmex::fail("the output would be %lldx%lld, more than an int can count", size[0],
                  size[1]);
  if (o.into != nullptr && (static_cast<long long>(mxGetM(o.into)) != size[0] ||
                            static_cast<long long>(mxGetN(o.into)) != size[1]))
    convmex::fail("'Into' is %zux%zu but 'OutputSize' is %lldx%lld", mxGetM(o.into),
                  mxGetN(o.into), size[0], size[1]);
  return {static_cast<int>(size[0]), static_cast<int>(size[1])};
}

// SMALL holds one sample per grid point: grid rows by grid columns.
void check_small(convmex::extents small, const convmex::axis_grid &gx,
                 const convmex::axis_grid &gy) {
  const bool empty_grid = gx.count == 0 || gy.count == 0;
  if (empty_grid ? small.rows * static_cast<long long>(small.cols) != 0
                 : small.rows != gx.count || small.cols != gy.count)
    convmex::fail("SMALL is %dx%d but the grid (Start, Step, Stop) has %dx%d points", small.rows,
                  small.cols, gx.count, gy.count);
}

// The result: a copy of 'Into', or zeros.
mxArray *create_result(const convmex::options &o, convmex::extents out) {
  mxArray *result =
      mxCreateDoubleMatrix(static_cast<mwSize>(out.rows), static_cast<mwSize>(out.cols), mxREAL);
  if (result == nullptr)
    convmex::fail("cannot create the %dx%d result", out.rows, out.cols);
  if (o.into != nullptr) {
    const double *from = mxGetPr(o.into);
    double *to = mxGetPr(result);
    const long long count = static_cast<long long>(out.rows) * out.cols;
    for (long long i = 0; i < count; ++i) to[i] = from[i];
  }
  return result;
}

// internal_expand needs a scratch kernel of KERNEL's extents.
int expand_with_treatment(const mxArray *small, const mxArray *kernel, const convmex::options &o,
                          const convmex::axis_grid &gx, const convmex::axis_grid &gy,
                          convmex::extents out_size, double *out) {
  const int kern_nx = static_cast<int>(mxGetM(kernel)), kern_ny = static_cast<int>(mxGetN(kernel));
  mxArray *scratch =
      mxCreateDoubleMatrix(static_cast<mwSize>(kern_nx), static_cast<mwSize>(kern_ny), mxREAL);
  if (scratch == nullptr) return -1;
  const int status = internal_expand(mxGetPr(small), mxGetPr(kernel), mxGetPr(scratch), kern_nx,
                                     kern_ny, gx.first, gx.step, gx.end, gy.first, gy.step,
                                     gy.end, out, out_size.rows, out_size.cols, o.boundary);
  mxDestroyArray(scratch);
  return status;
}

int expand_circular(const mxArray *small, const mxArray *kernel, const convmex::axis_grid &gx,
                    const convmex::axis_grid &gy, convmex::extents out_size, double *out) {
  return internal_wrap_expand(mxGetPr(small), mxGetPr(kernel), static_cast<int>(mxGetM(kernel)),
                              static_cast<int>(mxGetN(kernel)), gx.first, gx.step, gx.end,
                              gy.first, gy.step, gy.end, out, out_size.rows, out_size.cols);
}

} // namespace

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nrhs == 0) {
    convmex::print_usage(convExpand_usage);
    return;
  }
  if (nrhs < 2)
    convmex::fail("needs SMALL and KERNEL (convExpand() prints the usage)");
  if (nlhs > 1) convmex::fail("returns one output, not %d", nlhs);

  const convmex::extents small = convmex::check_matrix(prhs[0], "SMALL");
  const convmex::extents kern = convmex::check_matrix(prhs[1], "KERNEL");
  convmex::options o;
  convmex::parse_options(nrhs - 2, prhs + 2, 3, convmex::expand_options, &o);
  if (kern.rows == 0 || kern.cols == 0) convmex::fail("KERNEL must not be empty");

  const convmex::extents out_size = output_extents(o, small);
  if (o.circular && (out_size.rows == 0 || out_size.cols == 0))
    convmex::fail("the output (%dx%d) must not be empty", out_size.rows, out_size.cols);
  const convmex::axis_grid gx = convmex::grid_axis(o, 0, out_size.rows);
  const convmex::axis_grid gy = convmex::grid_axis(o, 1, out_size.cols);
  convmex::check_grid(o, gx, gy, kern, out_size, "the output");
  check_small(small, gx, gy);

  plhs[0] = create_result(o, out_size);
  double *out = mxGetPr(plhs[0]);
  const int status = o.circular ? expand_circular(prhs[0], prhs[1], gx, gy, out_size, out)
                                : expand_with_treatment(prhs[0], prhs[1], o, gx, gy, out_size, out);
  if (status != 0) convmex::fail("out of memory");
}
