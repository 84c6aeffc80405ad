/*
 * Worker threads need both the compile-time constant and the atomic run-time flag, so switching
 * the flag on cannot enable them in a GADGEL_NO_THREADS build.
 */
#include "runtime/core/Threads.hpp"

#include <atomic>

namespace rt {

namespace {
#ifdef GADGEL_NO_THREADS
constexpr bool BUILT_WITH_THREADS = false;
#else
constexpr bool BUILT_WITH_THREADS = true;
#endif
std::atomic<bool> g_on{BUILT_WITH_THREADS};
}   // namespace

bool workerThreads() { return BUILT_WITH_THREADS && g_on.load(std::memory_order_relaxed); }

void setWorkerThreads(bool on) { g_on.store(on, std::memory_order_relaxed); }

}   // namespace rt
