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
#endif
}

void giveBackFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}   // namespace rt
