// MicrophoneDisabledView: the popup that tells the child the microphone cannot be used: a dark
// backdrop and a panel with a continue button. It changes neither the app state nor the HUD.
#pragma once
#include "app/view/PanelView.hpp"

class MicrophoneDisabledView : public PanelView {
 public:
  static constexpr const char* SCREEN_NAME = "No Microphone Popup View";

  MicrophoneDisabledView();
  void transitionIn() override;
  void transitionOut() override;
  void addToDump(nlohmann::json& dump) const override;   // "no_mic" in the dump's "screens"

 protected:
  void onControlTap(const std::string& id, rt::DisplayObject* control) override;
};
