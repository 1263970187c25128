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
// Input checks, made before anything of the input is read: with no input,
// or a first input that is not a full double matrix (another class, sparse,
// or an array of more than two dimensions, which A'*A refuses too), the
// call ends with an error through the platform that says what colDots
// expects; so does an extent larger than an int holds.  A complex input is
// accepted and contributes its real part alone.  The messages do not name
// colDots: the host puts the function's name in front of them.
//
// The gateway reads nrhs and prhs[0] (not nlhs), allocates nothing of its
// own and keeps no state.  len and width are ints; every offset into the
// input and the result is computed in 64 bits, so len*width and
// width*width of 2^31 and more are addressed correctly.
#include <climits>
#include <cstdint>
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
  for (std::int64_t i = 0; i < width; i++) {
    for (std::int64_t k = i; k < width; k++) {
      column_sum s = 0.0;
      for (std::int64_t l = 0; l < len; l++)
        s = s + (column_sum)A[i * len + l] * (column_sum)A[k * len + l];
      const double stored = (double)s;
      R[i * width + k] = stored;
      R[k * width + i] = stored;
    }
  }
#endif
}

// What the error messages say colDots expects.
#define COLDOTS_EXPECTS "expects a full double matrix (real or complex)"

// Appends text to the message at *end, never past limit - 1; keeps the
// message NUL-terminated.  A plain loop: the module imports no string
// functions.
void append(char *&end, char *limit, const char *text) {
  while (*text != '\0' && end + 1 < limit) *end++ = *text++;
  *end = '\0';
}

// Ends the call unless the input is a full double array; complex is
// accepted.  Only the input's class is asked, nothing of it is read.
void require_full_double(int nrhs, const mxArray *prhs[]) {
  if (nrhs < 1) mexErrMsgTxt(COLDOTS_EXPECTS " as its input; it got none");
  if (!mxIsDouble(prhs[0])) {
    // The class name comes from the host and may be long: it is cut to fit.
    char message[160];
    char *end = message;
    append(end, message + sizeof message, COLDOTS_EXPECTS "; the input is of class ");
    append(end, message + sizeof message, mxGetClassName(prhs[0]));
    mexErrMsgTxt(message);
  }
  if (mxIsSparse(prhs[0])) mexErrMsgTxt(COLDOTS_EXPECTS "; the input is sparse");
}

// Ends the call unless the input has two dimensions.  Asked after its data:
// Octave's MEX layer gives a complex argument the layout of separate parts
// when its data is first asked for, and loses the extents it handed out
// before that (16 bytes a call).
void require_matrix(const mxArray *a) {
  const mwSize dimensions = mxGetNumberOfDimensions(a);
  if (dimensions > 2) {
    // At most 20 digits: the text and the number fit in 128 bytes.
    char message[128];
    std::sprintf(message, COLDOTS_EXPECTS "; the input has %llu dimensions",
                 (unsigned long long)dimensions);
    mexErrMsgTxt(message);
  }
}

// Ends the call when an extent does not fit in an int.
void require_int_extent(mwSize extent, const char *what) {
  if (extent <= (mwSize)INT_MAX) return;
  // The text, two numbers of at most 20 digits and the NUL fit in 128 bytes.
  char message[128];
  std::sprintf(message, "takes at most %d %s; the input has %llu", INT_MAX, what,
               (unsigned long long)extent);
  mexErrMsgTxt(message);
}

} // namespace

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs;
  require_full_double(nrhs, prhs);
  const double *A = mxGetPr(prhs[0]);
  require_matrix(prhs[0]);
  const mwSize rows = mxGetM(prhs[0]);
  const mwSize columns = mxGetN(prhs[0]);
  require_int_extent(rows, "rows");
  require_int_extent(columns, "columns");
  const int len = (int)rows;
  const int width = (int)columns;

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
