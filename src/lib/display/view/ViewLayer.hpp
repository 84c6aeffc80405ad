// ViewLayer: the two numeric drawing layers a view may be attached to: 0 is the root of a
// hardware-accelerated layer, 1 the overlay above it. This app draws everything in one layer,
// so no view is attached by number and ViewManager attaches nothing for either id.
#pragma once
#include <cstdint>

struct ViewLayer {
  static constexpr uint32_t ACCELERATED = 0;
  static constexpr uint32_t OVERLAY = 1;
};
