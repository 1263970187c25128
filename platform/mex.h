/*
 * mex.h - what a MEX gateway needs from its host platform.
 *
 * This is the project's own stand-in for the platform interface: the few
 * calls our gateways make, declared as the platform's modules expect them.
 * It is valid C99 and C++; every function has C linkage.
 *
 *   libmx   matrices: mxCreateDoubleMatrix, mxGetPr, mxGetM, mxGetN
 *   libmex  the host's services: mexErrMsgTxt
 *
 * A module exports two entry points of its own, declared at the end:
 * mexFunction (the gateway, called once per call from the host language)
 * and mexVersion (the text naming the interface the module was built for).
 *
 * Matrices are opaque handles owned by the platform.  Their real data is one
 * contiguous array of doubles in column-major order: element (r, c) of a
 * matrix with M rows is at index c*M + r.
 */
#ifndef MEXCONV_MEX_H
#define MEXCONV_MEX_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray;

/* Row and column counts. */
typedef size_t mwSize;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

/* The real data of a matrix: mxGetM(a) * mxGetN(a) doubles, column-major. */
double *mxGetPr(const mxArray *a);

/* Number of rows, number of columns. */
mwSize mxGetM(const mxArray *a);
mwSize mxGetN(const mxArray *a);

/* A new m x n double matrix, every element +0.0, or NULL when it cannot be
 * created.  The platform owns it once it is stored in an output slot. */
mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);

/* Raises an error with the given message in the host.  Does not return:
 * control goes back to the host's call site and the gateway call ends. */
#if defined(__cplusplus)
[[noreturn]]
#elif defined(__GNUC__)
__attribute__((noreturn))
#endif
void mexErrMsgTxt(const char *message);

/* The module's entry points. */
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
const char *mexVersion(void);

#ifdef __cplusplus
}
#endif

#endif /* MEXCONV_MEX_H */
