/*
 * Thin calls into Runtime; perRun checks runtimeLive() before it reads the run id.
 */
#include "runtime/core/PerRun.hpp"

#include <utility>

#include "runtime/core/Runtime.hpp"

namespace rt::perrun_detail {

bool runtimeLive() { return Runtime::exists(); }

uint64_t currentRunId() { return Runtime::get().runId(); }

void addTurnHook(std::function<void()> hook) { Runtime::get().addTurnHook(std::move(hook)); }

}   // namespace rt::perrun_detail
