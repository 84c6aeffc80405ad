// Allocator: how the process's heap treats large blocks.
//
// The app allocates and frees blocks of several megabytes for a while after start: decoded atlas
// pages (up to 16 MB each) and the driver's copies of them, sound clips, the art index. glibc's
// malloc raises its mmap threshold each time such a block is freed, so later large blocks land
// in the main heap, which cannot shrink past a block still in use: a page decoded, uploaded and
// freed then stays resident as a hole. A fixed threshold keeps every block of 1 MB or more in
// mappings of its own, which go back to the system when freed. Up to twice that of free space at
// the heap's top is kept for reuse, as blocks below the threshold come and go on every frame.
//
// Blocks that still land in the main heap (large ones allocated while its top had room) leave
// holes there when freed; giveBackFreeMemory hands the whole free pages of every hole back to
// the system, for use after a large release (the renderer calls it when it drops page textures).
//
//   rt::keepLargeBlocksApart();   // first thing in main, before anything large is allocated
//   rt::giveBackFreeMemory();     // after freeing megabytes
#pragma once
#include <cstddef>

namespace rt {

constexpr int LARGE_BLOCK_BYTES = 1 << 20;

// Sets the fixed threshold where the C library allows it (glibc); elsewhere nothing happens.
void keepLargeBlocksApart();
// Asks the system to back a large block about to be filled with huge pages where it can (Linux,
// transparent huge pages in "madvise" mode): a file of tens of megabytes then costs a few page
// faults instead of thousands. Harmless where the system declines.
void preferHugePages(void* block, size_t bytes);
// Returns the free pages inside the heap to the system where the C library can (glibc).
void giveBackFreeMemory();

}   // namespace rt
