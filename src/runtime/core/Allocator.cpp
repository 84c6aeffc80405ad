#include "runtime/core/Allocator.hpp"

#include <cstdlib>   // defines __GLIBC__ on glibc, which the test below needs

#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace rt {

void keepLargeBlocksApart() {
#if defined(__GLIBC__)
  // Setting the threshold by hand also turns off its growth on free.
  mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK_BYTES);
  // It also leaves the heap's top trimmed whenever 128 KB of it are free, and the GL driver
  // allocates and frees about a megabyte of 64 KB command blocks on every frame: the heap would
  // shrink and grow, and its pages fault in again, on every frame. glibc raises the trim
  // threshold to twice the mmap threshold when it moves that one itself; so does this.
  mallopt(M_TRIM_THRESHOLD, 2 * LARGE_BLOCK_BYTES);
#endif
}

void preferHugePages(void* block, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t HUGE_PAGE = uintptr_t(2) << 20;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(HUGE_PAGE - 1);
  // madvise takes the page-aligned address worked out above as an integer.
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);   // NOLINT(performance-no-int-to-ptr)
#else
  (void)block;
  (void)bytes;
#endif
}

void giveBackFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}   // namespace rt
