// The plain loop that defines colDots' result on x86-64: every product and
// every partial sum rounded to double, in the order l = 0 .. len-1.
#include "coldots_kernel.h"

void mexconv::column_dots_reference(const double *A, long len, long width, double *R) {
  for (long i = 0; i < width; ++i) {
    for (long k = i; k < width; ++k) {
      double s = 0.0;
      for (long l = 0; l < len; ++l) s = s + A[i * len + l] * A[k * len + l];
      R[i * width + k] = s;
      R[k * width + i] = s;
    }
  }
}
