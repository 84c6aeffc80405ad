// MainStageView: the robot's stage, drawn above the background and below the gesture layer.
// workOutIndex stores the stage's position among the base view's children in `index`, so that
// screens that lift the stage to the top can put it back.
#pragma once
#include <cstdint>

#include "lib/display/view/View.hpp"

class MainStageView : public View {
 public:
  void workOutIndex();
  int32_t index = 0;
};
