// CreditsView: the credits: who made the app (the maker, Nimb, for the client, Vexlo) and the open
// components it ships with their licences, in a list that scrolls inside the panel. Both firms'
// buttons open their pages through the parental gate and send their click-through event at once.
#pragma once
#include "app/view/InfoScreenView.hpp"

class CreditsView : public InfoScreenView {
 public:
  CreditsView();

 protected:
  bool onScreenButton(const std::string& id, rt::DisplayObject* control) override;
  void afterClientLink() override;
};
