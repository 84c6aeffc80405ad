// RateAppView: the screen that asks for a rating: its rate-now button brings the rating prompt
// up through the parental gate (the prompt's own rate choice then opens the store at once).
#pragma once
#include "app/model/ViewTypes.hpp"
#include "app/view/InfoScreenView.hpp"
#include "app/view/ParentalGateView.hpp"

class RateAppView : public InfoScreenView {
 public:
  RateAppView() : InfoScreenView(ViewTypes::RATEAPP, "RateAppMenuGraphics", "Rate App View", "Rate App Screen - Vexlo", {"rateAppNow_btn"}) {}

 protected:
  bool onScreenButton(const std::string& id, rt::DisplayObject* control) override {
    if (id != "rateAppNow_btn") return false;
    click(control);
    if (ParentalGateView* g = gate()) {
      g->addClickThroughTrack("Rate App");
      g->showParentalGate("", false, false, true);
    }
    return true;
  }
};
