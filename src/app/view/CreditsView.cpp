#include "app/model/ViewTypes.hpp"
#include "app/view/CreditsView.hpp"

#include "app/controller/GoogleAnalytics.hpp"

CreditsView::CreditsView() : InfoScreenView(ViewTypes::CREDITS, "CreditsGraphics", "Credits View", "Credits - Vexlo", {"nimb_btn"}) {}

void CreditsView::afterClientLink() { GoogleAnalytics::getInstance().trackEvent("Clickthrough", "Credits - Vexlo"); }

bool CreditsView::onScreenButton(const std::string& id, rt::DisplayObject*) {
  if (id != "nimb_btn") return false;
  requestPage("Credits - Nimb", "goto_client_link_2");
  GoogleAnalytics::getInstance().trackEvent("Clickthrough", "Credits - Nimb");
  return true;
}
