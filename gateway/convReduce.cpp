// convReduce - the MEX gateway of R = convReduce(IMAGE, KERNEL, Name, Value,
// ...): correlate IMAGE with KERNEL and keep the samples of a sampling grid,
// through internal_reduce (internal_wrap_reduce for 'Boundary' 'circular').
//
// The usage text, printed for convReduce() without arguments, is the help
// block of convReduce.m, compiled in by the build.
//
// Every argument is checked before anything is created or computed; the
// checks raise their errors through mexErrMsgTxt (conv_args.h).  After the
// checks the call is inside the library's limits, so a -1 from it can only
// mean an allocation failure, which is raised as well.
#include "conv_args.h"
#include "convReduce_help.h"
#include "convolve.h"

namespace {

// The result matrix of the grid, or an error when it cannot be created.
mxArray *create_result(int rows, int cols) {
  mxArray *result =
      mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(cols), mxREAL);
  if (result == nullptr) convmex::fail("cannot create the %dx%d result", rows, cols);
  return result;
}

// internal_reduce needs a scratch kernel of KERNEL's extents.
int reduce_with_treatment(const mxArray *image, const mxArray *kernel, const convmex::options &o,
                          const convmex::axis_grid &gx, const convmex::axis_grid &gy,
                          double *out) {
  const convmex::extents in = {static_cast<int>(mxGetM(image)), static_cast<int>(mxGetN(image))};
  const convmex::extents kern = {static_cast<int>(mxGetM(kernel)),
                                 static_cast<int>(mxGetN(kernel))};
  mxArray *scratch = mxCreateDoubleMatrix(static_cast<mwSize>(kern.rows),
                                          static_cast<mwSize>(kern.cols), mxREAL);
  if (scratch == nullptr) return -1;
  const int status = internal_reduce(mxGetPr(image), in.rows, in.cols, mxGetPr(kernel),
                                     mxGetPr(scratch), kern.rows, kern.cols, gx.first, gx.step,
                                     gx.end, gy.first, gy.step, gy.end, out, o.boundary);
  mxDestroyArray(scratch);
  return status;
}

int reduce_circular(const mxArray *image, const mxArray *kernel, const convmex::axis_grid &gx,
                    const convmex::axis_grid &gy, double *out) {
  return internal_wrap_reduce(mxGetPr(image), static_cast<int>(mxGetM(image)),
                              static_cast<int>(mxGetN(image)), mxGetPr(kernel),
                              static_cast<int>(mxGetM(kernel)), static_cast<int>(mxGetN(kernel)),
                              gx.first, gx.step, gx.end, gy.first, gy.step, gy.end, out);
}

} // namespace

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nrhs == 0) {
    convmex::print_usage(convReduce_usage);
    return;
  }
  if (nrhs < 2)
    convmex::fail("needs IMAGE and KERNEL (convReduce() prints the usage)");
  if (nlhs > 1) convmex::fail("returns one output, not %d", nlhs);

  const convmex::extents in = convmex::check_matrix(prhs[0], "IMAGE");
  const convmex::extents kern = convmex::check_matrix(prhs[1], "KERNEL");
  convmex::options o;
  convmex::parse_options(nrhs - 2, prhs + 2, 3, convmex::reduce_options, &o);
  if (in.rows == 0 || in.cols == 0) convmex::fail("IMAGE must not be empty");
  if (kern.rows == 0 || kern.cols == 0) convmex::fail("KERNEL must not be empty");

  const convmex::axis_grid gx = convmex::grid_axis(o, 0, in.rows);
  const convmex::axis_grid gy = convmex::grid_axis(o, 1, in.cols);
  convmex::check_grid(o, gx, gy, kern, in, "IMAGE");

  plhs[0] = create_result(gx.count, gy.count);
  double *out = mxGetPr(plhs[0]);
  const int status = o.circular ? reduce_circular(prhs[0], prhs[1], gx, gy, out)
                                : reduce_with_treatment(prhs[0], prhs[1], o, gx, gy, out);
  if (status != 0) convmex::fail("out of memory");
}
