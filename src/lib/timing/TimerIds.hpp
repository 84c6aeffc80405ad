// The ids of the app's delayed and repeating calls: a TimeOut's and a TimeInterval's are kinds of
// their own, so that neither is cancelled with the other's. The null id names no call. A header
// of its own so that a class keeping one need not include the timers.
#pragma once
#include <cstdint>

#include "runtime/core/Handle.hpp"

using TimeOutId = rt::Handle<struct TimeOutTag, uint32_t>;
using IntervalId = rt::Handle<struct IntervalTag, uint32_t>;
