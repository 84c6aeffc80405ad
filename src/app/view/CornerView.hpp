// CornerView: the grown-ups' corner, a screen of the info menu behind the parental gate: the
// language (the seven, each named in its own language), the volume of the app's sounds and of
// the robot's voice (two sliders), listening and analytics on or off, "Delete GADGEL's memories"
// after a confirmation, and a short note on what the app keeps.
//
// Every control acts on ParentSettings (and AppLanguage for the language) and then shows what is
// now in force. A slider follows the finger that pressed it (its knob moves and the bus's level
// changes as it goes) and stores the value when the finger lifts. The delete button shows the
// question confirm_mc; only its yes button deletes, and while it shows the other controls rest.
// Where the build cannot send analytics at all, its switch shows off, dimmed, and does nothing.
#pragma once
#include <cstdint>
#include <string>

#include "app/view/InfoScreenView.hpp"

class CornerView : public InfoScreenView {
 public:
  static constexpr const char* KEY = "corner";
  static constexpr const char* SCREEN_NAME = "Grown-ups Corner View";
  static constexpr double SLIDER_HALF = 130;   // the track runs from -130 to 130 in its slider
  static constexpr double DIMMED_ALPHA = 0.4;

  CornerView();
  ~CornerView() override;
  nlohmann::json dumpSection() const override;

 protected:
  bool onScreenButton(const std::string& id, rt::DisplayObject* control) override;
  void onArtworkBuilt() override;
  void beforeTearDown() override;

 private:
  rt::Container* panelContainer() const;
  rt::DisplayObject* part(const std::string& partName) const;
  void showAll();
  void showSlider(const char* sliderName, uint32_t value);
  void showConfirm(bool shown);
  uint32_t valueAt(const rt::DisplayObject& slider, double stageX, double stageY) const;
  void slide(const std::string& sliderName, double stageX, double stageY, bool store);

  bool _confirming = false;
  std::string _sliding;   // the slider a finger holds ("" when none)
  std::vector<std::pair<rt::DisplayObject*, uint64_t>> _sliderListeners;
  uint64_t _languageListener = 0;
};
