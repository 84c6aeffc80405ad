// HUDView: the buttons over the robot scene, and the switch that puts the scene into and out of
// its interactive mode: disableHUD mutes the microphone and stops the HUD taking taps;
// enableHUD re-enables the gesture layer, unmutes the microphone and takes taps again.
// Until the HUD's artwork exists the switch runs its microphone and gesture-layer steps and
// skips the steps on the artwork; the view itself shows on transitionIn.
#pragma once
#include "lib/display/view/View.hpp"

class HUDView : public View {
 public:
  void transitionIn() override;
  void transitionOut() override;
  void enableHUD();
  void disableHUD();
  bool isEnabled() const { return _enabled; }
  void addToDump(nlohmann::json& dump) const override;

 private:
  bool _enabled = false;
};
