/*
 * mex.h - what a MEX gateway needs from its host platform.
 *
 * This is the project's own stand-in for the platform interface: the few
 * calls our gateways make, declared as the platform's modules expect them.
 * It is valid C99 and C++; every function has C linkage.
 *
 *   libmx   matrices: mxCreateDoubleMatrix, mxGetPr, mxGetM, mxGetN;
 *           mxDestroyArray; the class queries mxIsDouble, mxIsComplex,
 *           mxIsSparse, mxIsChar, mxGetClassName; mxGetNumberOfElements,
 *           mxGetNumberOfDimensions; mxGetString
 *   libmex  the host's services: mexErrMsgTxt, mexPrintf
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

#include <stdbool.h>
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

/* Frees a matrix the gateway created and did not store in an output slot;
 * NULL is ignored. */
void mxDestroyArray(mxArray *a);

/* Class queries.  A double matrix may be sparse or complex as well; char
 * arrays hold text.  mxGetClassName names the class ("double", "int32",
 * "char", "cell", ...). */
bool mxIsDouble(const mxArray *a);
bool mxIsComplex(const mxArray *a);
bool mxIsSparse(const mxArray *a);
bool mxIsChar(const mxArray *a);
const char *mxGetClassName(const mxArray *a);

/* Number of elements (all dimensions), number of dimensions (2 or more). */
size_t mxGetNumberOfElements(const mxArray *a);
mwSize mxGetNumberOfDimensions(const mxArray *a);

/* Copies the text of a char array into buffer (size bytes, NUL-terminated).
 * Returns 0, or 1 when a is not a char array or the text does not fit. */
int mxGetString(const mxArray *a, char *buffer, mwSize size);

/* Prints on the host's output, printf-style. */
int mexPrintf(const char *format, ...);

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
