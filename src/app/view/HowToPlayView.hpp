// HowToPlayView: the How to Play screen: pictures of tapping, swiping and speaking to the robot,
// with the buttons every information screen has.
#pragma once
#include "app/model/ViewTypes.hpp"
#include "app/view/InfoScreenView.hpp"

class HowToPlayView : public InfoScreenView {
 public:
  HowToPlayView() : InfoScreenView(ViewTypes::HOWTOPLAY, "HowToPlayGraphics", "How to Play View", "How to Play Screen - Vexlo", {}) {}
};
