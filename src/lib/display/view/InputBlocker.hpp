// InputBlocker: an almost transparent surface over the whole visible area that takes every tap,
// press, move, swipe and wheel step aimed at it, so that nothing falls through to what lies below.
//
// It is filled at opacity 0.001: nothing shows, yet hit testing (which follows the shape, not its
// opacity) finds it everywhere. A screen puts one under its panel as its first child; the events
// it takes bubble to the screen's view like those of the panel's own controls, with the blocker
// (instance name NAME) as their target, which no screen treats as a control. The gesture layer
// uses one as its hit surface. Coordinates are the design units of the base view (DeviceSettings).
//
//   addChild(InputBlocker::create());   // first, below the panel
//   addChild(panel);
#pragma once
#include <memory>

#include "runtime/display/Shape.hpp"

class InputBlocker : public rt::Shape {
 public:
  static constexpr const char* NAME = "inputBlocker";
  // The surface over the visible area as DeviceSettings fits it now.
  static std::shared_ptr<InputBlocker> create();

  // Covers the visible area again (after the fit changed).
  void cover();
};
