/*
 * host_api.h - the host's side of the platform stand-in: what a program that
 * loads MEX modules (mexhost, tests) calls, beyond what a gateway sees in
 * mex.h.
 *
 *   libmx   mexhost_new_matrix, mexhost_new_array, mexhost_new_nd_array,
 *           mexhost_new_sparse, mexhost_data, mexhost_imag,
 *           mexhost_imag_data, mexhost_set_cell, mxDestroyArray
 *   libmex  mexhost_call_gateway, mexhost_call_gateway_with_id
 *
 * Failure switch for tests: when the environment variable
 * MEXCONV_MX_CREATE_FAILS is set to a non-empty value other than "0",
 * every mxCreateDoubleMatrix and mxCreateNumericArray returns NULL, as the
 * platform does when it runs out of memory.  mexhost_new_matrix and
 * mexhost_new_nd_array are not affected, so a host can still build the
 * inputs of the call.
 *
 * Memory limit: mxCreateDoubleMatrix and mxCreateNumericArray refuse (return
 * NULL for) any array of more than MEXHOST_CREATE_LIMIT elements, whatever
 * the machine could give, so that a gateway asking for a huge result meets a
 * refusal on every machine.  The environment variable MEXCONV_MX_CREATE_LIMIT, set to a
 * smaller number of elements, lowers that limit (a fuzzer sets it, so that
 * every call stays small).  The host's own arrays have no such limit;
 * mexhost_create_limit tells a host what it is, so that it can hold the
 * inputs it builds to it as well.
 */
#ifndef MEXCONV_HOST_API_H
#define MEXCONV_HOST_API_H

#include "mex.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The environment variable that makes mxCreateDoubleMatrix fail. */
#define MEXHOST_CREATE_FAILS_VARIABLE "MEXCONV_MX_CREATE_FAILS"

/* The environment variable that lowers the limit below. */
#define MEXHOST_CREATE_LIMIT_VARIABLE "MEXCONV_MX_CREATE_LIMIT"

/* The largest matrix mxCreateDoubleMatrix creates: 2^29 elements, 4 GiB. */
#define MEXHOST_CREATE_LIMIT ((mwSize)1 << 29)

/* The classes of arrays the stand-in can make. */
typedef enum {
  MEXHOST_DOUBLE,
  MEXHOST_SINGLE,
  MEXHOST_INT8,
  MEXHOST_UINT8,
  MEXHOST_INT16,
  MEXHOST_UINT16,
  MEXHOST_INT32,
  MEXHOST_UINT32,
  MEXHOST_INT64,
  MEXHOST_UINT64,
  MEXHOST_CHAR,    /* 16-bit character codes */
  MEXHOST_LOGICAL, /* one byte per element */
  MEXHOST_CELL,    /* no numeric data */
  MEXHOST_STRUCT   /* no numeric data */
} mexhost_class;

/* A new full m x n array of the class, every element zero; with is_complex
 * (numeric classes only) an imaginary part as well.  NULL when out of memory
 * or for a complex array of a class that is not numeric. */
mxArray *mexhost_new_array(mexhost_class c, mwSize m, mwSize n, bool is_complex);

/* The same with ndims extents dims (trailing extents of 1 past the second
 * are dropped, as the platform does). */
mxArray *mexhost_new_nd_array(mexhost_class c, mwSize ndims, const mwSize *dims,
                              bool is_complex);

/* A new sparse m x n double matrix that stores `stored` values (all zero),
 * with an imaginary part when is_complex: mxGetPr gives those `stored`
 * values only, not m x n. */
mxArray *mexhost_new_sparse(mwSize m, mwSize n, mwSize stored, bool is_complex);

/* The element data of any array (of its class's type; NULL for cells and
 * structs), the imaginary parts of a complex double one (else NULL), and
 * the imaginary parts of a complex array of any numeric class. */
void *mexhost_data(const mxArray *a);
double *mexhost_imag(const mxArray *a);
void *mexhost_imag_data(const mxArray *a);

/* The number of elements above which mxCreateDoubleMatrix and
 * mxCreateNumericArray refuse an array: MEXHOST_CREATE_LIMIT, or the
 * smaller limit of MEXHOST_CREATE_LIMIT_VARIABLE. */
mwSize mexhost_create_limit(void);

/* Stores value as element `index` (column-major) of the cell array cell,
 * which owns it from then on and frees it with itself; an element stored
 * before is freed first.  Returns false (and leaves value to the caller)
 * when cell is not a cell array or index is past its end. */
bool mexhost_set_cell(mxArray *cell, mwIndex index, mxArray *value);

/* A new m x n matrix of +0.0 for the host's own use, or NULL when out of
 * memory; ignores the failure switch. */
mxArray *mexhost_new_matrix(mwSize m, mwSize n);

/* Frees a matrix and its data; NULL is ignored. */
void mxDestroyArray(mxArray *a);

/* The gateway entry point of a module. */
typedef void mex_gateway(int nlhs, mxArray *plhs[], int nrhs,
                         const mxArray *prhs[]);

/* Calls gateway(nlhs, plhs, nrhs, prhs).  Returns 0 when the gateway
 * returned, or 1 when it raised an error through mexErrMsgTxt; the error's
 * message is then copied, truncated if need be and always NUL-terminated,
 * into message (message_size bytes).  plhs keeps whatever the gateway had
 * stored in it when it raised the error.  Calls may nest. */
int mexhost_call_gateway(mex_gateway *gateway, int nlhs, mxArray *plhs[],
                         int nrhs, const mxArray *prhs[], char *message,
                         size_t message_size);

/* The same, and the identifier of an error raised by mexErrMsgIdAndTxt is
 * copied into identifier (identifier_size bytes; empty for mexErrMsgTxt or
 * when the call returns). */
int mexhost_call_gateway_with_id(mex_gateway *gateway, int nlhs, mxArray *plhs[], int nrhs,
                                 const mxArray *prhs[], char *message, size_t message_size,
                                 char *identifier, size_t identifier_size);

#ifdef __cplusplus
}
#endif

#endif /* MEXCONV_HOST_API_H */
