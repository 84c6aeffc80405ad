// DisplayQuery: questions about what the screen shows, asked of the display tree.
//
// drawnBounds is the stage rectangle an object's visible parts cover, cut to the clip rectangles
// of the containers above it; onScreenBounds the part of it on the screen (what a finger can
// reach); topmostVisible picks, among the objects of one instance name, the one drawn last whose
// every ancestor is visible and that shows something on the screen; aimPoint is where a finger
// meant for that object lands: the middle of its on-screen part, or, when that middle is a gap in
// its drawing (a round button sliding in at the screen's edge, a ring, a badge beside a face), the
// point of its drawing nearest to the middle. Headless sessions use them to tap controls by name.
//
//   if (auto* b = rt::topmostVisible(stage, "info_mc")) { rt::Rect r = rt::drawnBounds(*b); ... }
#pragma once
#include <string>

#include "runtime/display/Container.hpp"
#include "runtime/display/Geometry.hpp"

namespace rt {

// Stage coordinates; empty when nothing of the object is drawn (hidden, scaled to nothing, clipped away).
Rect drawnBounds(const DisplayObject& o);
// The part of drawnBounds that lies on the screen (the stage's screen size); empty when none does.
Rect onScreenBounds(DisplayObject& o);
// Where a tap meant for `o` lands (stage coordinates): see above. The centre of onScreenBounds when
// nothing of it on the screen is drawn.
Point aimPoint(DisplayObject& o);
// Among the objects named `name` below `root`, the last in drawing order that is visible on the
// stage and shows a non-empty area on the screen; null when none does.
DisplayObject* topmostVisible(const Container& root, const std::string& name);

// Makes each named container below `root` a control hit as a whole (mouseChildren off), so that
// its labels and named parts never become the target of its taps. Names that are not found, or
// that are not containers, are skipped; returns how many were set.
int makeControls(const Container& root, std::initializer_list<const char*> names);

}   // namespace rt
