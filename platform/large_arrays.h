/*
 * large_arrays.h - how a host readies the memory of a large new array: the
 * one rule of the module host's libmx (mx.c) and of the native Octave layer
 * (octave/octave_arrays.cpp).  Valid C99 and C++.
 *
 * Memory fresh from the system costs a page fault per 4 KiB page at its
 * first write: some 40 ms for a 128 MB result on this project's machines,
 * a third of a colDots call of 500 x 4000.  Asking for all the pages of the
 * array in one call (MADV_POPULATE_WRITE) does the same work without the
 * faults, a quarter faster.  So a new array of LARGE_ARRAY_BYTES or more
 * whose pages are not there yet has them all asked for at once.  An array
 * whose first page is already there is taken to be memory the allocator
 * used before, and is left alone: asking for pages that are there costs
 * about a millisecond per 32 MiB for nothing.  Above PREFAULT_UP_TO nothing
 * is asked either: an array that large is more likely reserved and touched
 * here and there than written through, and would commit memory it never
 * uses.  Where the system lacks the call, the pages come one fault at a
 * time, with the same contents.
 *
 * No huge pages are asked for.  These machines are virtual and hand free
 * memory back to their host two seconds after it is freed, in blocks of
 * 2 MiB: exactly the blocks a huge page is made of.  A huge page taken from
 * a block handed back costs the host's faults on its first write: 230-350
 * ms for 128 MB, against some 5 ms for huge pages freed just before and 40
 * ms for small pages, which come from smaller blocks that stay.
 */
#ifndef MEXCONV_LARGE_ARRAYS_H
#define MEXCONV_LARGE_ARRAYS_H

#include <stddef.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

#define LARGE_ARRAY_BYTES ((size_t)8 << 20)
#define PREFAULT_UP_TO ((size_t)1 << 30)

/* Readies the array of bytes at block as the rule above says. */
static inline void prepare_large_array(void *block, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  if (bytes < LARGE_ARRAY_BYTES || bytes > PREFAULT_UP_TO) return;
  const long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0) return;
  const uintptr_t page = (uintptr_t)page_size;
  const uintptr_t start = (uintptr_t)block;
  const uintptr_t first = (start + page - 1) / page * page;
  const uintptr_t last = (start + bytes) / page * page;
  unsigned char resident = 1;
  if (last <= first || mincore((void *)first, page, &resident) != 0 || (resident & 1)) return;
  madvise((void *)first, last - first, MADV_POPULATE_WRITE);
#else
  (void)block;
  (void)bytes;
#endif
}

#endif /* MEXCONV_LARGE_ARRAYS_H */
