// ShareAppView: the screen that shares the app by Twitter, Facebook or e-mail. Each goes through
// the parental gate: the native tweet sheet or Facebook composer where the platform has one, their
// web pages otherwise; e-mail only where the platform can send it.
#pragma once
#include "app/view/InfoScreenView.hpp"

class ShareAppView : public InfoScreenView {
 public:
  ShareAppView();

 protected:
  bool onScreenButton(const std::string& id, rt::DisplayObject* control) override;
};
