/*
 * mex.h - what a MEX gateway needs from its host platform.
 *
 * This is the project's own stand-in for the platform interface: the few
 * calls our gateways make, declared as the platform's modules expect them.
 * It is valid C99 and C++; every function has C linkage.
 *
 *   libmx   arrays: mxCreateDoubleMatrix, mxCreateNumericArray,
 *           mxCreateUninitNumericArray,
 *           mxDestroyArray; their data mxGetPr, mxGetPi, mxGetData,
 *           mxGetImagData, mxGetScalar; their shape mxGetM, mxGetN,
 *           mxGetNumberOfElements, mxGetNumberOfDimensions, mxGetDimensions;
 *           the class queries mxGetClassID, mxGetClassName, mxIsDouble,
 *           mxIsSingle, mxIsNumeric, mxIsLogical, mxIsChar, mxIsComplex,
 *           mxIsSparse, mxGetElementSize; mxGetString; the elements of a
 *           cell array, mxIsCell and mxGetCell
 *   libmex  the host's services: mexErrMsgTxt, mexErrMsgIdAndTxt, mexPrintf
 *
 * A module exports two entry points of its own, declared at the end:
 * mexFunction (the gateway, called once per call from the host language)
 * and mexVersion (the text naming the interface the module was built for).
 *
 * Arrays are opaque handles owned by the platform.  Their real data is one
 * contiguous array of elements of their class in column-major order: element
 * (r, c) of a matrix with M rows is at index c*M + r, and the pages of an
 * array of more than two dimensions follow one another.  A complex array
 * keeps its imaginary parts in a second array of the same layout (separate
 * real and imaginary parts, as MATLAB's and Octave's default MEX interface
 * hand them over).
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

/* Linear (column-major) indices of elements. */
typedef size_t mwIndex;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

/* The classes of arrays, with the values every MEX host gives them. */
typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS,
  mxSTRUCT_CLASS,
  mxLOGICAL_CLASS,
  mxCHAR_CLASS,
  mxVOID_CLASS,
  mxDOUBLE_CLASS,
  mxSINGLE_CLASS,
  mxINT8_CLASS,
  mxUINT8_CLASS,
  mxINT16_CLASS,
  mxUINT16_CLASS,
  mxINT32_CLASS,
  mxUINT32_CLASS,
  mxINT64_CLASS,
  mxUINT64_CLASS,
  mxFUNCTION_CLASS
} mxClassID;

/* One element of a logical array. */
typedef unsigned char mxLogical;

/* The real data of a matrix: mxGetM(a) * mxGetN(a) doubles, column-major. */
double *mxGetPr(const mxArray *a);

/* The imaginary parts of a complex double array, or NULL for a real one. */
double *mxGetPi(const mxArray *a);

/* The real and imaginary element data of an array of any numeric or
 * logical class (mxGetImagData is NULL for a real array). */
void *mxGetData(const mxArray *a);
void *mxGetImagData(const mxArray *a);

/* The first real element converted to double (0 for an empty array). */
double mxGetScalar(const mxArray *a);

/* Number of rows; number of columns, all further dimensions included (the
 * product of the extents after the first). */
mwSize mxGetM(const mxArray *a);
mwSize mxGetN(const mxArray *a);

/* The extents, mxGetNumberOfDimensions(a) of them. */
const mwSize *mxGetDimensions(const mxArray *a);

/* A new m x n double matrix, every element +0.0, or NULL when it cannot be
 * created.  The platform owns it once it is stored in an output slot. */
mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);

/* A new numeric array of ndim extents (at least two are kept; trailing
 * extents of 1 past the second are dropped), every element zero, or NULL
 * when it cannot be created or the class is not numeric. */
mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID class_id,
                              mxComplexity complexity);

/* The same, but the elements are left unset: for a result whose every
 * element the gateway writes, so that the host need not fill it first. */
mxArray *mxCreateUninitNumericArray(mwSize ndim, const mwSize *dims, mxClassID class_id,
                                    mxComplexity complexity);

/* Frees a matrix the gateway created and did not store in an output slot;
 * NULL is ignored. */
void mxDestroyArray(mxArray *a);

/* Class queries.  A double matrix may be sparse or complex as well; char
 * arrays hold text.  mxGetClassName names the class ("double", "int32",
 * "char", "cell", ...). */
mxClassID mxGetClassID(const mxArray *a);
bool mxIsDouble(const mxArray *a);
bool mxIsSingle(const mxArray *a);
bool mxIsNumeric(const mxArray *a); /* double, single or an integer class */
bool mxIsLogical(const mxArray *a);
bool mxIsComplex(const mxArray *a);
bool mxIsSparse(const mxArray *a);
bool mxIsChar(const mxArray *a);
bool mxIsCell(const mxArray *a);
const char *mxGetClassName(const mxArray *a);

/* Element `index` (column-major) of a cell array, an array the cell owns
 * (the gateway reads it and never frees it), or NULL for an element that
 * was never set or an index past the end. */
mxArray *mxGetCell(const mxArray *a, mwIndex index);

/* Bytes per element of the class (0 for cells and structs here). */
size_t mxGetElementSize(const mxArray *a);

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

/* The same with an identifier ("component:mnemonic", e.g.
 * "mexconv:convReduce:badStep") that the host keeps with the error, and a
 * printf-style message. */
#if defined(__cplusplus)
[[noreturn]]
#elif defined(__GNUC__)
__attribute__((noreturn))
#endif
void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

/* The module's entry points. */
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
const char *mexVersion(void);

#ifdef __cplusplus
}
#endif

#endif /* MEXCONV_MEX_H */
