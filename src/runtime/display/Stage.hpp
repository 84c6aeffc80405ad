// Stage: the root of the display tree, in screen pixel coordinates.
// Each frame it advances every playing clip on it (collected before any advances, so clips
// created during the step begin on the next frame). Key releases are dispatched to it.
#pragma once
#include "runtime/display/Container.hpp"

namespace rt {

class Stage : public Container {
 public:
  Stage();
  int screenWidth = 768;   // the full-screen size in pixels
  int screenHeight = 1136;

  void advanceClips();   // one frame for every playing clip on the stage
  // The deepest visible, mouse-enabled target under a stage point (nullptr: none).
  DisplayObject* hitTarget(double stageX, double stageY);
};

}   // namespace rt
