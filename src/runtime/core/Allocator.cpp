#include "runtime/core/Allocator.hpp"

#include <cstdlib>   // defines __GLIBC__ on glibc, which the test below needs

#if defined(__GLIBC__)
#include <malloc.h>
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

void giveBackFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}   // namespace rt
