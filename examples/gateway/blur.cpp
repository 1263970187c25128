// blur - a MEX gateway that uses the mexconv library.
//
//   B = blur(A)
//
// smooths the real matrix A (at least 3 x 3) with the 3 x 3 binomial kernel
// (1 2 1; 2 4 2; 1 2 1) / 16.  Past its edges A is continued by reflection
// about the edge samples ("reflect1"), so B has the size of A and a flat A
// stays flat up to its edges.
#include <climits>

#include <mexconv/convolve.h>

#include "mex.h"

namespace {

constexpr int kernel_side = 3;
constexpr double kernel[kernel_side * kernel_side] = {
    1 / 16.0, 2 / 16.0, 1 / 16.0,
    2 / 16.0, 4 / 16.0, 2 / 16.0,
    1 / 16.0, 2 / 16.0, 1 / 16.0,
};

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs;  // one result is always made; the host keeps what it asked for
  if (nrhs != 1) mexErrMsgTxt("one input matrix expected");
  const mwSize rows = mxGetM(prhs[0]), columns = mxGetN(prhs[0]);
  if (rows < kernel_side || columns < kernel_side)
    mexErrMsgTxt("the matrix must be at least 3 x 3");
  if (rows > INT_MAX / columns) mexErrMsgTxt("the matrix is too large");

  mxArray *result = mxCreateDoubleMatrix(rows, columns, mxREAL);
  if (!result) mexErrMsgTxt("cannot allocate the result");

  // A column-major matrix is a sample array whose x axis runs down the
  // columns: x is the row index and the extent along x is the row count.
  const int nx = static_cast<int>(rows), ny = static_cast<int>(columns);
  double scratch[kernel_side * kernel_side];
  internal_reduce(mxGetPr(prhs[0]), nx, ny, kernel, scratch, kernel_side, kernel_side,
                  0, 1, nx, 0, 1, ny, mxGetPr(result), "reflect1");
  plhs[0] = result;
}
