/* libmx stand-in: arrays of every class a gateway may be handed.
 *
 * Full arrays hold rows x columns elements of their class (doubles, singles,
 * integers, 16-bit characters, one-byte logicals), complex doubles a second
 * array of imaginary parts, sparse doubles only their stored values (as the
 * platform's sparse matrices do), cells and structs no numeric data at all.
 * Every data array has exactly the size its contents need, plus one spare
 * element so that an empty array still has a valid pointer: a gateway that
 * reads a sparse matrix or a char array as if it held rows x columns doubles
 * reads past the end, where the memory checkers see it (on the arrays below
 * the large-array size: the large ones are mappings in whole huge pages). */
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include "host_api.h"

struct mxArray_tag {
  mexhost_class class_id;
  mwSize rows;
  mwSize columns;
  bool sparse;
  void *real;   /* elements of the class; a sparse matrix's stored values */
  double *imag; /* imaginary parts of a complex double array, else NULL */
  size_t real_mapped, imag_mapped; /* bytes mapped for a large array, else 0 */
};

/* The failure switch is read on every call, so the stand-in keeps no state. */
static int create_is_switched_to_fail(void) {
  const char *value = getenv(MEXHOST_CREATE_FAILS_VARIABLE);
  return value != NULL && value[0] != '\0' && strcmp(value, "0") != 0;
}

/* The creation limit: MEXHOST_CREATE_LIMIT, or the smaller number of
 * elements the limit variable gives; read on every call as well. */
static mwSize create_limit(void) {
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

/* Arrays from this size on get their own mapping in huge pages where the
 * system allows them.  A fresh result of a hundred megabytes then costs a few
 * dozen page faults instead of tens of thousands, as in a host whose
 * allocator keeps large blocks in huge pages; the contents are the same
 * zeros either way. */
#define LARGE_ARRAY_BYTES ((size_t)8 << 20)
#define HUGE_PAGE_BYTES ((size_t)2 << 20)
/* Above this, huge pages are not asked for: an array that large is more
 * likely reserved and touched here and there (each touch would then cost a
 * whole huge page) than written through. */
#define HUGE_PAGES_UP_TO ((size_t)1 << 30)

/* A zeroed mapping of at least bytes, starting on a huge-page boundary (the
 * kernel's pages only back aligned 2 MiB stretches), or NULL. *mapped
 * receives the length to unmap. */
static void *mapped_zeroes(size_t bytes, size_t *mapped) {
  const size_t length = (bytes + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
  if (length < bytes || length > SIZE_MAX - HUGE_PAGE_BYTES) return NULL;
  char *area = (char *)mmap(NULL, length + HUGE_PAGE_BYTES, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == (char *)MAP_FAILED) return NULL;
  const size_t lead = (HUGE_PAGE_BYTES - (uintptr_t)area % HUGE_PAGE_BYTES) % HUGE_PAGE_BYTES;
  if (lead > 0) munmap(area, lead);
  if (HUGE_PAGE_BYTES - lead > 0) munmap(area + lead + length, HUGE_PAGE_BYTES - lead);
#ifdef MADV_HUGEPAGE
  if (length <= HUGE_PAGES_UP_TO)
    madvise(area + lead, length, MADV_HUGEPAGE); /* a hint: plain pages serve too */
#endif
  *mapped = length;
  return area + lead;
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

static mxArray *new_array(mexhost_class c, mwSize m, mwSize n, bool is_complex, bool sparse,
                          mwSize stored) {
  mxArray *a = (mxArray *)calloc(1, sizeof *a);
  if (a == NULL) return NULL;
  a->class_id = c;
  a->rows = m;
  a->columns = n;
  a->sparse = sparse;
  const size_t size = element_size(c);
  if (size > 0) {
    a->real = zeroed(stored, size, &a->real_mapped);
    if (is_complex) a->imag = (double *)zeroed(stored, sizeof(double), &a->imag_mapped);
    if (a->real == NULL || (is_complex && a->imag == NULL)) {
      mxDestroyArray(a);
      return NULL;
    }
  }
  return a;
}

mxArray *mexhost_new_array(mexhost_class c, mwSize m, mwSize n, bool is_complex) {
  if (is_complex && c != MEXHOST_DOUBLE) return NULL;
  if (n != 0 && m > (size_t)-1 / n) return NULL;
  return new_array(c, m, n, is_complex, false, m * n);
}

mxArray *mexhost_new_sparse(mwSize m, mwSize n, mwSize stored, bool is_complex) {
  return new_array(MEXHOST_DOUBLE, m, n, is_complex, true, stored);
}

mxArray *mexhost_new_matrix(mwSize m, mwSize n) {
  return mexhost_new_array(MEXHOST_DOUBLE, m, n, false);
}

void *mexhost_data(const mxArray *a) { return a->real; }

double *mexhost_imag(const mxArray *a) { return a->imag; }

void mxDestroyArray(mxArray *a) {
  if (a == NULL) return;
  release(a->real, a->real_mapped);
  release(a->imag, a->imag_mapped);
  free(a);
}

mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
  if (complexity != mxREAL || create_is_switched_to_fail()) return NULL;
  /* The host's memory ends here: larger requests are refused, as a host
   * that runs out of memory refuses them, whatever the machine could give. */
  if (n != 0 && m > create_limit() / n) return NULL;
  return mexhost_new_matrix(m, n);
}

double *mxGetPr(const mxArray *a) { return (double *)a->real; }

mwSize mxGetM(const mxArray *a) { return a->rows; }

mwSize mxGetN(const mxArray *a) { return a->columns; }

bool mxIsDouble(const mxArray *a) { return a->class_id == MEXHOST_DOUBLE; }

bool mxIsComplex(const mxArray *a) { return a->imag != NULL; }

bool mxIsSparse(const mxArray *a) { return a->sparse; }

bool mxIsChar(const mxArray *a) { return a->class_id == MEXHOST_CHAR; }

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

mwSize mxGetNumberOfDimensions(const mxArray *a) { (void)a; return 2; }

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
