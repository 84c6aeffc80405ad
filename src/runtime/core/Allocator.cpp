#include "runtime/core/Allocator.hpp"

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

}   // namespace rt
