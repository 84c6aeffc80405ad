// Allocator: how the process's heap treats large blocks.
//
// The app allocates and frees blocks of several megabytes for a while after start: decoded atlas
// pages (up to 16 MB each) and the driver's copies of them, sound clips, the art index. glibc's
// malloc raises its mmap threshold each time such a block is freed, so later large blocks land
// in the main heap, which cannot shrink past a block still in use: a page decoded, uploaded and
// freed then stays resident as a hole. A fixed threshold keeps every block of 1 MB or more in
// mappings of its own, which go back to the system when freed.
//
//   rt::keepLargeBlocksApart();   // first thing in main, before anything large is allocated
#pragma once

namespace rt {

constexpr int LARGE_BLOCK_BYTES = 1 << 20;

// Sets the fixed threshold where the C library allows it (glibc); elsewhere nothing happens.
void keepLargeBlocksApart();

}   // namespace rt
