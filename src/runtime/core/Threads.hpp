// Threads: whether the runtime may start worker threads of its own (the clip decoder).
//
// Builds with -DGADGEL_THREADS=OFF (targets without threads, such as the web build) never start
// one; otherwise they are on unless switched off at run time with setWorkerThreads(false) (tests
// of the single-thread paths). Every piece of work they do has a single-thread path that gives
// the same result: clips decode on the app thread when first played and ahead of their channel.
#pragma once

namespace rt {

bool workerThreads();
// Takes effect for decoders made after the call; ignored where threads are not built.
void setWorkerThreads(bool on);

}   // namespace rt
