/* libmx stand-in: arrays of every class a gateway may be handed.
 *
 * Full arrays hold the product of their extents in elements of their class
 * (doubles, singles, integers, 16-bit characters, one-byte logicals), complex
 * numeric arrays a second array of imaginary parts, sparse doubles only their stored values (as the
 * platform's sparse matrices do), cells a pointer per element to the array
 * it holds (NULL until one is stored), structs no data at all.
 * Every data array has exactly the size its contents need, plus one spare
 * element so that an empty array still has a valid pointer: a gateway that
 * reads a sparse matrix or a char array as if it held rows x columns doubles
 * reads past the end, where the memory checkers see it (on the arrays below
 * the large-array size: the large ones are mappings of their own). */
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include "host_api.h"
#include "large_arrays.h"

struct mxArray_tag {
  mexhost_class class_id;
  mwSize ndims;
  mwSize *dims;    /* ndims extents, at least two */
  mwSize rows;     /* dims[0] */
  mwSize columns;  /* the product of the extents after the first */
  bool sparse;
  void *real;      /* elements of the class; a sparse matrix's stored values */
  void *imag;      /* imaginary parts of a complex array, else NULL */
  mxArray **cells; /* a cell array's elements, owned by it, else NULL */
  size_t real_mapped, imag_mapped; /* bytes mapped for a large array, else 0 */
};

/* The failure switch is read on every call, so the stand-in keeps no state. */
static int create_is_switched_to_fail(void) {
  const char *value = getenv(MEXHOST_CREATE_FAILS_VARIABLE);
  return value != NULL && value[0] != '\0' && strcmp(value, "0") != 0;
}

/* The creation limit: MEXHOST_CREATE_LIMIT, or the smaller number of
 * elements the limit variable gives; read on every call as well. */
mwSize mexhost_create_limit(void) {
  const char *value = getenv(MEXHOST_CREATE_LIMIT_VARIABLE);
  if (value == NULL || value[0] == '\0') return MEXHOST_CREATE_LIMIT;
  char *end = NULL;
  const unsigned long long limit = strtoull(value, &end, 10);
  return *end == '\0' && limit < MEXHOST_CREATE_LIMIT ? (mwSize)limit : MEXHOST_CREATE_LIMIT;
}

static size_t element_size(mexhost_class c) {
  switch (c) {
  case MEXHOST_DOUBLE: case MEXHOST_INT64: case MEXHOST_UINT64: return 8;
  case MEXHOST_SINGLE: case MEXHOST_INT32: case MEXHOST_UINT32: return 4;
  case MEXHOST_INT16: case MEXHOST_UINT16: case MEXHOST_CHAR: return 2;
  case MEXHOST_INT8: case MEXHOST_UINT8: case MEXHOST_LOGICAL: return 1;
  case MEXHOST_CELL: case MEXHOST_STRUCT: return 0;
  }
  return 0;
}

/* Arrays of LARGE_ARRAY_BYTES or more get a mapping of their own, zeroed
 * without a pass over it and readied as large_arrays.h says; or NULL.
 * *mapped receives the length to unmap. */
static void *mapped_zeroes(size_t bytes, size_t *mapped) {
  void *area = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return NULL;
  prepare_large_array(area, bytes);
  *mapped = bytes;
  return area;
}

/* count + 1 zeroed elements of size bytes, or NULL when that overflows or
 * the memory is not there.  *mapped receives the mapped length of a large
 * array, 0 for one from calloc. */
static void *zeroed(mwSize count, size_t size, size_t *mapped) {
  *mapped = 0;
  if (count >= (size_t)-1 / size - 1) return NULL;
  const size_t bytes = (count + 1) * size;
  if (bytes >= LARGE_ARRAY_BYTES) return mapped_zeroes(bytes, mapped);
  return calloc(count + 1, size);
}

static void release(void *data, size_t mapped) {
  if (mapped > 0)
    munmap(data, mapped);
  else
    free(data);
}

static bool is_numeric(mexhost_class c) {
  return c != MEXHOST_CHAR && c != MEXHOST_LOGICAL && c != MEXHOST_CELL && c != MEXHOST_STRUCT;
}

/* The element count of the extents, or false when it overflows. */
static bool element_count(mwSize ndims, const mwSize *dims, mwSize *count) {
  mwSize n = 1;
  for (mwSize i = 0; i < ndims; ++i) {
    if (dims[i] != 0 && n > (size_t)-1 / dims[i]) return false;
    n *= dims[i];
  }
  *count = n;
  return true;
}

/* The array's own copy of the extents: at least two, trailing extents of 1
 * past the second dropped, as the platform's arrays keep them. */
static bool set_extents(mxArray *a, mwSize ndims, const mwSize *dims) {
  while (ndims > 2 && dims[ndims - 1] == 1) --ndims;
  a->ndims = ndims < 2 ? 2 : ndims;
  a->dims = (mwSize *)calloc(a->ndims, sizeof *a->dims);
  if (a->dims == NULL) return false;
  for (mwSize i = 0; i < a->ndims; ++i) a->dims[i] = i < ndims ? dims[i] : 1;
  a->rows = a->dims[0];
  a->columns = 1;
  for (mwSize i = 1; i < a->ndims; ++i) a->columns *= a->dims[i];
  return true;
}

static mxArray *new_array(mexhost_class c, mwSize ndims, const mwSize *dims, bool is_complex,
                          bool sparse, mwSize stored) {
  mxArray *a = (mxArray *)calloc(1, sizeof *a);
  if (a == NULL) return NULL;
  a->class_id = c;
  a->sparse = sparse;
  if (!set_extents(a, ndims, dims)) {
    mxDestroyArray(a);
    return NULL;
  }
  const size_t size = element_size(c);
  if (size > 0) {
    a->real = zeroed(stored, size, &a->real_mapped);
    if (is_complex) a->imag = zeroed(stored, size, &a->imag_mapped);
    if (a->real == NULL || (is_complex && a->imag == NULL)) {
      mxDestroyArray(a);
      return NULL;
    }
  }
  if (c == MEXHOST_CELL) {
    a->cells = (mxArray **)calloc(stored + 1, sizeof *a->cells);
    if (a->cells == NULL) {
      mxDestroyArray(a);
      return NULL;
    }
  }
  return a;
}

mxArray *mexhost_new_nd_array(mexhost_class c, mwSize ndims, const mwSize *dims,
                              bool is_complex) {
  mwSize count;
  if (is_complex && !is_numeric(c)) return NULL;
  if (!element_count(ndims, dims, &count)) return NULL;
  return new_array(c, ndims, dims, is_complex, false, count);
}

mxArray *mexhost_new_array(mexhost_class c, mwSize m, mwSize n, bool is_complex) {
  const mwSize dims[2] = {m, n};
  return mexhost_new_nd_array(c, 2, dims, is_complex);
}

mxArray *mexhost_new_sparse(mwSize m, mwSize n, mwSize stored, bool is_complex) {
  const mwSize dims[2] = {m, n};
  return new_array(MEXHOST_DOUBLE, 2, dims, is_complex, true, stored);
}

mxArray *mexhost_new_matrix(mwSize m, mwSize n) {
  return mexhost_new_array(MEXHOST_DOUBLE, m, n, false);
}

void *mexhost_data(const mxArray *a) { return a->real; }

double *mexhost_imag(const mxArray *a) {
  return a->class_id == MEXHOST_DOUBLE ? (double *)a->imag : NULL;
}

void *mexhost_imag_data(const mxArray *a) { return a->imag; }

void mxDestroyArray(mxArray *a) {
  if (a == NULL) return;
  if (a->cells != NULL)
    for (mwSize i = 0; i < a->rows * a->columns; ++i) mxDestroyArray(a->cells[i]);
  free(a->cells);
  release(a->real, a->real_mapped);
  release(a->imag, a->imag_mapped);
  free(a->dims);
  free(a);
}

mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
  if (complexity != mxREAL || create_is_switched_to_fail()) return NULL;
  /* The host's memory ends here: larger requests are refused, as a host
   * that runs out of memory refuses them, whatever the machine could give. */
  if (n != 0 && m > mexhost_create_limit() / n) return NULL;
  return mexhost_new_matrix(m, n);
}

/* The host's class for a numeric class of the platform; false for others. */
static bool numeric_class(mxClassID id, mexhost_class *c) {
  switch (id) {
  case mxDOUBLE_CLASS: *c = MEXHOST_DOUBLE; return true;
  case mxSINGLE_CLASS: *c = MEXHOST_SINGLE; return true;
  case mxINT8_CLASS: *c = MEXHOST_INT8; return true;
  case mxUINT8_CLASS: *c = MEXHOST_UINT8; return true;
  case mxINT16_CLASS: *c = MEXHOST_INT16; return true;
  case mxUINT16_CLASS: *c = MEXHOST_UINT16; return true;
  case mxINT32_CLASS: *c = MEXHOST_INT32; return true;
  case mxUINT32_CLASS: *c = MEXHOST_UINT32; return true;
  case mxINT64_CLASS: *c = MEXHOST_INT64; return true;
  case mxUINT64_CLASS: *c = MEXHOST_UINT64; return true;
  default: return false;
  }
}

mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID class_id,
                              mxComplexity complexity) {
  mexhost_class c;
  mwSize count;
  if (!numeric_class(class_id, &c) || create_is_switched_to_fail()) return NULL;
  if (!element_count(ndim, dims, &count) || count > mexhost_create_limit()) return NULL;
  return mexhost_new_nd_array(c, ndim, dims, complexity == mxCOMPLEX);
}

bool mexhost_set_cell(mxArray *cell, mwIndex index, mxArray *value) {
  if (cell->cells == NULL || index >= cell->rows * cell->columns) return false;
  mxDestroyArray(cell->cells[index]);
  cell->cells[index] = value;
  return true;
}

mxArray *mxGetCell(const mxArray *a, mwIndex index) {
  if (a->cells == NULL || index >= a->rows * a->columns) return NULL;
  return a->cells[index];
}

double *mxGetPr(const mxArray *a) { return (double *)a->real; }

double *mxGetPi(const mxArray *a) { return (double *)a->imag; }

void *mxGetData(const mxArray *a) { return a->real; }

void *mxGetImagData(const mxArray *a) { return a->imag; }

const mwSize *mxGetDimensions(const mxArray *a) { return a->dims; }

double mxGetScalar(const mxArray *a) {
  if (a->real == NULL || a->rows * a->columns == 0) return 0.0;
  switch (a->class_id) {
  case MEXHOST_DOUBLE: return *(const double *)a->real;
  case MEXHOST_SINGLE: return *(const float *)a->real;
  case MEXHOST_INT8: return *(const int8_t *)a->real;
  case MEXHOST_UINT8: return *(const uint8_t *)a->real;
  case MEXHOST_INT16: return *(const int16_t *)a->real;
  case MEXHOST_UINT16: case MEXHOST_CHAR: return *(const uint16_t *)a->real;
  case MEXHOST_INT32: return *(const int32_t *)a->real;
  case MEXHOST_UINT32: return *(const uint32_t *)a->real;
  case MEXHOST_INT64: return (double)*(const int64_t *)a->real;
  case MEXHOST_UINT64: return (double)*(const uint64_t *)a->real;
  case MEXHOST_LOGICAL: return *(const uint8_t *)a->real;
  default: return 0.0;
  }
}

mwSize mxGetM(const mxArray *a) { return a->rows; }

mwSize mxGetN(const mxArray *a) { return a->columns; }

mxClassID mxGetClassID(const mxArray *a) {
  switch (a->class_id) {
  case MEXHOST_DOUBLE: return mxDOUBLE_CLASS;
  case MEXHOST_SINGLE: return mxSINGLE_CLASS;
  case MEXHOST_INT8: return mxINT8_CLASS;
  case MEXHOST_UINT8: return mxUINT8_CLASS;
  case MEXHOST_INT16: return mxINT16_CLASS;
  case MEXHOST_UINT16: return mxUINT16_CLASS;
  case MEXHOST_INT32: return mxINT32_CLASS;
  case MEXHOST_UINT32: return mxUINT32_CLASS;
  case MEXHOST_INT64: return mxINT64_CLASS;
  case MEXHOST_UINT64: return mxUINT64_CLASS;
  case MEXHOST_CHAR: return mxCHAR_CLASS;
  case MEXHOST_LOGICAL: return mxLOGICAL_CLASS;
  case MEXHOST_CELL: return mxCELL_CLASS;
  case MEXHOST_STRUCT: return mxSTRUCT_CLASS;
  }
  return mxUNKNOWN_CLASS;
}

bool mxIsDouble(const mxArray *a) { return a->class_id == MEXHOST_DOUBLE; }

bool mxIsSingle(const mxArray *a) { return a->class_id == MEXHOST_SINGLE; }

bool mxIsNumeric(const mxArray *a) { return is_numeric(a->class_id); }

bool mxIsLogical(const mxArray *a) { return a->class_id == MEXHOST_LOGICAL; }

size_t mxGetElementSize(const mxArray *a) { return element_size(a->class_id); }

bool mxIsComplex(const mxArray *a) { return a->imag != NULL; }

bool mxIsSparse(const mxArray *a) { return a->sparse; }

bool mxIsChar(const mxArray *a) { return a->class_id == MEXHOST_CHAR; }

bool mxIsCell(const mxArray *a) { return a->class_id == MEXHOST_CELL; }

const char *mxGetClassName(const mxArray *a) {
  switch (a->class_id) {
  case MEXHOST_DOUBLE: return "double";
  case MEXHOST_SINGLE: return "single";
  case MEXHOST_INT8: return "int8";
  case MEXHOST_UINT8: return "uint8";
  case MEXHOST_INT16: return "int16";
  case MEXHOST_UINT16: return "uint16";
  case MEXHOST_INT32: return "int32";
  case MEXHOST_UINT32: return "uint32";
  case MEXHOST_INT64: return "int64";
  case MEXHOST_UINT64: return "uint64";
  case MEXHOST_CHAR: return "char";
  case MEXHOST_LOGICAL: return "logical";
  case MEXHOST_CELL: return "cell";
  case MEXHOST_STRUCT: return "struct";
  }
  return "unknown";
}

size_t mxGetNumberOfElements(const mxArray *a) { return a->rows * a->columns; }

mwSize mxGetNumberOfDimensions(const mxArray *a) { return a->ndims; }

/* The characters in column-major order, each the low byte of its 16-bit
 * code; a text that does not fit is cut to size - 1 characters. */
int mxGetString(const mxArray *a, char *buffer, mwSize size) {
  if (size == 0) return 1;
  if (a->class_id != MEXHOST_CHAR) {
    buffer[0] = '\0';
    return 1;
  }
  const uint16_t *text = (const uint16_t *)a->real;
  const size_t length = a->rows * a->columns;
  size_t i = 0;
  for (; i < length && i + 1 < size; ++i) buffer[i] = (char)(text[i] & 0xff);
  buffer[i] = '\0';
  return i == length ? 0 : 1;
}

/* Unset elements look like this in the stand-in: every byte 0xFF (a NaN in
 * a double or single, -1 or the largest value in an integer), so that a
 * gateway that leaves an element unwritten gives a result the tests see.
 * Mapped (large) arrays keep their zeros: filling them would cost a pass. */
static void mark_unset(void *data, size_t mapped, mwSize count, size_t size) {
  if (data != NULL && mapped == 0) memset(data, 0xff, count * size);
}

mxArray *mxCreateUninitNumericArray(mwSize ndim, const mwSize *dims, mxClassID class_id,
                                    mxComplexity complexity) {
  mxArray *a = mxCreateNumericArray(ndim, dims, class_id, complexity);
  if (a == NULL) return NULL;
  mwSize count = 0;
  element_count(a->ndims, a->dims, &count);
  const size_t size = element_size(a->class_id);
  mark_unset(a->real, a->real_mapped, count, size);
  mark_unset(a->imag, a->imag_mapped, count, size);
  return a;
}
