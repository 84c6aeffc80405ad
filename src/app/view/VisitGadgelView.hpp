// VisitGadgelView: the screen with the robot's website, Twitter and Facebook pages, each opened
// through the parental gate with its click-through label.
#pragma once
#include "app/model/ViewTypes.hpp"
#include "app/view/InfoScreenView.hpp"

class VisitGadgelView : public InfoScreenView {
 public:
  VisitGadgelView()
      : InfoScreenView(ViewTypes::VISITGADGEL, "VisitGadgelGraphics", "Visit GADGEL View", "Visit Gadgel Screen - Vexlo",
                       {"website_btn", "twitter_btn", "facebook_btn"}) {}

 protected:
  bool onScreenButton(const std::string& id, rt::DisplayObject* control) override {
    const char* label = nullptr;
    const char* action = nullptr;
    if (id == "website_btn") {
      label = "GADGEL Website";
      action = "goto_client_link_3";
    } else if (id == "twitter_btn") {
      label = "GADGEL Twitter Page";
      action = "goto_client_link_5";
    } else if (id == "facebook_btn") {
      label = "GADGEL Facebook Page";
      action = "goto_client_link_4";
    } else {
      return false;
    }
    click(control);
    requestPage(label, action);
    return true;
  }
};
