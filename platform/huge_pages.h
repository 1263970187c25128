/*
 * huge_pages.h - which arrays a host asks the system to back with huge
 * pages: the one rule of the module host's libmx (mx.c) and of the native
 * Octave layer (octave/octave_arrays.cpp).  Valid C99 and C++.
 *
 * A fresh result of a hundred megabytes costs tens of thousands of page
 * faults in plain 4 KiB pages and a few dozen in 2 MiB ones, which is most
 * of what a fresh array costs; a host whose allocator keeps large blocks in
 * huge pages pays the few dozen.  So an array of LARGE_ARRAY_BYTES or more
 * asks for them, for the whole huge pages that lie inside it (the system
 * backs only aligned 2 MiB stretches).  Above HUGE_PAGES_UP_TO it does not:
 * an array that large is more likely reserved and touched here and there
 * (each touch would then cost a whole huge page) than written through.  A
 * hint only: where the system declines, plain pages serve, with the same
 * contents.
 */
#ifndef MEXCONV_HUGE_PAGES_H
#define MEXCONV_HUGE_PAGES_H

#include <stddef.h>
#include <stdint.h>
#include <sys/mman.h>

#define LARGE_ARRAY_BYTES ((size_t)8 << 20)
#define HUGE_PAGE_BYTES ((size_t)2 << 20)
#define HUGE_PAGES_UP_TO ((size_t)1 << 30)

/* Asks for huge pages behind the array of bytes at block, if the rule above
 * says so. */
static inline void prefer_huge_pages(void *block, size_t bytes) {
#ifdef MADV_HUGEPAGE
  if (bytes < LARGE_ARRAY_BYTES || bytes > HUGE_PAGES_UP_TO) return;
  const uintptr_t start = (uintptr_t)block;
  const uintptr_t first = (start + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
  const uintptr_t last = (start + bytes) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
  if (last > first) madvise((void *)first, last - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

#endif /* MEXCONV_HUGE_PAGES_H */
