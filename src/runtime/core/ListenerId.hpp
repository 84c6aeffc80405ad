// ListenerId: the id the runtime hands back for a frame listener or a turn hook, to remove it
// with; 0 is never one. A header of its own so that a class keeping one need not include Runtime.hpp.
#pragma once
#include <cstdint>

namespace rt {

using ListenerId = uint64_t;

}   // namespace rt
