/* libmx stand-in: real double matrices. */
#include <stdlib.h>
#include <string.h>

#include "host_api.h"

struct mxArray_tag {
  mwSize rows;
  mwSize columns;
  double *real;
};

/* The failure switch is read on every call, so the stand-in keeps no state. */
static int create_is_switched_to_fail(void) {
  const char *value = getenv(MEXHOST_CREATE_FAILS_VARIABLE);
  return value != NULL && value[0] != '\0' && strcmp(value, "0") != 0;
}

mxArray *mexhost_new_matrix(mwSize m, mwSize n) {
  if (n != 0 && m > (size_t)-1 / sizeof(double) / n) return NULL;
  mxArray *a = (mxArray *)malloc(sizeof *a);
  if (a == NULL) return NULL;
  a->rows = m;
  a->columns = n;
  /* One spare element, so that an empty matrix still has a valid pointer. */
  a->real = (double *)calloc(m * n + 1, sizeof(double));
  if (a->real == NULL) {
    free(a);
    return NULL;
  }
  return a;
}

void mxDestroyArray(mxArray *a) {
  if (a == NULL) return;
  free(a->real);
  free(a);
}

mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
  /* Only real matrices exist in this stand-in. */
  if (complexity != mxREAL || create_is_switched_to_fail()) return NULL;
  return mexhost_new_matrix(m, n);
}

double *mxGetPr(const mxArray *a) { return a->real; }

mwSize mxGetM(const mxArray *a) { return a->rows; }

mwSize mxGetN(const mxArray *a) { return a->columns; }

/* Every matrix of this stand-in is a real, full double matrix of two
 * dimensions; the class queries answer for that. */
bool mxIsDouble(const mxArray *a) { return a != NULL; }

bool mxIsComplex(const mxArray *a) { (void)a; return false; }

bool mxIsSparse(const mxArray *a) { (void)a; return false; }

bool mxIsChar(const mxArray *a) { (void)a; return false; }

const char *mxGetClassName(const mxArray *a) { (void)a; return "double"; }

size_t mxGetNumberOfElements(const mxArray *a) { return a->rows * a->columns; }

mwSize mxGetNumberOfDimensions(const mxArray *a) { (void)a; return 2; }

int mxGetString(const mxArray *a, char *buffer, mwSize size) {
  (void)a;
  if (size > 0) buffer[0] = '\0';
  return 1; /* no char arrays here */
}
