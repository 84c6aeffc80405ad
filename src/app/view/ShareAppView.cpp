/*
 * Turns a press on one of the three share buttons into a request to the parental gate. Analytics
 * are attached before the request, because a gate that is not in force runs the action at once.
 */
#include "app/model/ViewTypes.hpp"
#include "app/view/ShareAppView.hpp"

#include "app/view/ParentalGateView.hpp"
#include "lib/services/OutboundLinks.hpp"
#include "runtime/services/ShareExtension.hpp"

ShareAppView::ShareAppView()
    : InfoScreenView(ViewTypes::SHAREAPP, "ShareAppGraphics", "Share App View", "Share App Screen - Vexlo",
                     {"twitter_btn", "facebook_btn", "email_btn"}) {}

bool ShareAppView::onScreenButton(const std::string& id, rt::DisplayObject* control) {
  ParentalGateView* g = gate();
  auto* share = rt::ShareExtension::instance();
  if (id == "twitter_btn") {
    click(control);
    // Without a gate nothing is shared or tracked, but the press still counts as handled.
    if (!g) return true;
    g->addClickThroughTrack("iOS Share Twitter");
    g->addSocialTrack("Twitter", "iOS Share");
    // A null extension takes the web page branch. The empty address lets the flags choose the
    // action.
    if (share && share->isTweetSheetAvailable())
      g->showParentalGate("", false, true);
    else
      g->showParentalGate(OutboundLinks::redirect("goto_share_twitter"));
    return true;
  }
  if (id == "facebook_btn") {
    click(control);
    if (!g) return true;
    g->addClickThroughTrack("iOS Share Facebook");
    g->addSocialTrack("Facebook", "iOS Share");
    if (share && share->isFacebookComposerAvailable())
      g->showParentalGate("", true);
    else
      g->showParentalGate(OutboundLinks::redirect("goto_share_facebook"));
    return true;
  }
  if (id == "email_btn") {
    // No click feedback. The mail goes out in the family's name, so it waits for the gate too.
    if (g && share && share->isMailAvailable()) g->requestAction(ParentalGateView::Action::EMAIL);
    return true;
  }
  return false;
}
