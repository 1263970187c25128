/*
 * host_api.h - the host's side of the platform stand-in: what a program that
 * loads MEX modules (mexhost, tests) calls, beyond what a gateway sees in
 * mex.h.
 *
 *   libmx   mexhost_new_matrix, mxDestroyArray
 *   libmex  mexhost_call_gateway
 *
 * Failure switch for tests: when the environment variable
 * MEXCONV_MX_CREATE_FAILS is set to a non-empty value other than "0",
 * every mxCreateDoubleMatrix returns NULL, as the platform does when it runs
 * out of memory.  mexhost_new_matrix is not affected, so a host can still
 * build the inputs of the call.
 */
#ifndef MEXCONV_HOST_API_H
#define MEXCONV_HOST_API_H

#include "mex.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The environment variable that makes mxCreateDoubleMatrix fail. */
#define MEXHOST_CREATE_FAILS_VARIABLE "MEXCONV_MX_CREATE_FAILS"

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

#ifdef __cplusplus
}
#endif

#endif /* MEXCONV_HOST_API_H */
