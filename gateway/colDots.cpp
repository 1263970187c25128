// colDots - the MEX gateway returning G = A'*A, the matrix of the inner
// products of the columns of its one real input matrix A.
//
// Called as G = colDots(A) with A of len rows and width columns; G is
// width x width with G(r, c) the inner product of columns r and c, computed
// once per pair and stored in both mirrored places, so G is exactly
// symmetric.  Warns (on standard output) when A is wider than it is long,
// and raises an error through the platform when the result cannot be
// created.
//
// Precision: each sum starts at +0.0 and adds the products in row order.
// The x86-64 build rounds every product and every partial sum to double.
// The i386 build keeps each product and the running sum in the x87 80-bit
// extended format and rounds to double only when it stores the sum, which
// is how that platform's compilers have always evaluated the loop; results
// of the two builds can therefore differ in the last bits.
//
// The gateway reads prhs[0] only (neither nlhs nor nrhs), allocates nothing
// of its own and keeps no state.  All indices are 32-bit signed, so
// len*width and width*width must stay below 2^31.
#include <cstdio>

#include "mex.h"

#if defined(__x86_64__)
#include "coldots_kernel.h"
#endif

namespace {

#if defined(__i386__)
using column_sum = long double; // the x87 extended format on i386
#else
using column_sum = double;
#endif

// R (width x width) receives the inner products of the columns of A
// (len x width, column-major): for i <= k, the sum over l of
// A[i*len + l] * A[k*len + l] goes to R[i*width + k], then R[k*width + i].
void fill_column_dots(const double *A, int len, int width, double *R) {
#if defined(__x86_64__)
  // Packed, blocked vector kernels, the widest the processor has: the same
  // bits as the loop below, many times faster.
  mexconv::column_dots(A, len, width, R);
#else
  for (int i = 0; i < width; i++) {
    for (int k = i; k < width; k++) {
      column_sum s = 0.0;
      for (int l = 0; l < len; l++)
        s = s + (column_sum)A[i * len + l] * (column_sum)A[k * len + l];
      const double stored = (double)s;
      R[i * width + k] = stored;
      R[k * width + i] = stored;
    }
  }
#endif
}

} // namespace

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs;
  (void)nrhs;
  const double *A = mxGetPr(prhs[0]);
  const int len = (int)mxGetM(prhs[0]);
  const int width = (int)mxGetN(prhs[0]);

  if (len < width)
    std::printf("colDots: Warning: width %d is greater than length %d.\n", width, len);

  // Stored before the test: on failure the output slot holds the null handle.
  plhs[0] = mxCreateDoubleMatrix(width, width, mxREAL);
  if (plhs[0] == NULL) {
    // "Error allocating " + two ints of at most 11 characters + "x" +
    // " result matrix" + NUL is at most 55 bytes.
    char message[64];
    std::sprintf(message, "Error allocating %dx%d result matrix", width, width);
    mexErrMsgTxt(message);
  }

  fill_column_dots(A, len, width, mxGetPr(plhs[0]));
}
