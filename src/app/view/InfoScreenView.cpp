/*
 * Carries an information screen from entry to exit: the artwork is built, the entry hook runs and
 * the panel slides in, until close or back slides it out and tears the artwork down. Taps on the
 * common buttons are handled here, other names go to onScreenButton. Outbound pages pass through
 * the gate.
 */
#include "app/view/InfoScreenView.hpp"

#include <nlohmann/json.hpp>

#include "app/controller/ButtonClickController.hpp"
#include "app/controller/GoogleAnalytics.hpp"
#include "app/model/AppSettings.hpp"
#include "app/view/ParentalGateView.hpp"
#include "lib/services/OutboundLinks.hpp"
#include "runtime/core/Log.hpp"

namespace {

// A screen with no buttons of its own passes an empty list and still gets these three.
std::vector<std::string> withCommonButtons(std::vector<std::string> buttons) {
  buttons.insert(buttons.begin(), {"close_btn", "back_mc", "vexlo_btn"});
  return buttons;
}

}   // namespace

InfoScreenView::InfoScreenView(std::string key, std::string symbol, std::string screenName, std::string clientLabel,
                               std::vector<std::string> buttons)
    : PanelView(std::move(symbol), withCommonButtons(std::move(buttons))),
      _key(std::move(key)),
      _screenName(std::move(screenName)),
      _clientLabel(std::move(clientLabel)) {}

void InfoScreenView::requestPage(const std::string& label, const std::string& action) const {
  ParentalGateView* g = gate();
  // The gate is held weakly: when none is set or it is gone, the request ends here.
  if (!g) return;
  g->addClickThroughTrack(label);
  g->showParentalGate(OutboundLinks::redirect(action));
}

nlohmann::json InfoScreenView::dumpSection() const { return panelDump(); }

void InfoScreenView::addToDump(nlohmann::json& dump) const {
  nlohmann::json j = dumpSection();
  j["screenName"] = _screenName;
  dump["screens"][_key] = j;
}

void InfoScreenView::click(rt::DisplayObject* control) { ButtonClickController::getInstance().click(control); }

void InfoScreenView::transitionIn() {
  // Brought back while going out: the old exit must not tear the screen down.
  if (isLeaving()) tearDownArtwork();
  if (!buildArtwork()) return;
  GoogleAnalytics::getInstance().trackScreenView(_screenName);
  rt::log("Info: the %s screen comes in", _key.c_str());
  View::transitionIn();
  // The hook can rely on the artwork being built, and what it changes is in place before the panel
  // moves.
  onEntry();
  slidePanelIn();
}

void InfoScreenView::transitionOut() {
  if (!beginExit()) return;
  slidePanel(PANEL_GONE_X, rt::Easing::BackOut, [this] {
    AppSettings::getInstance().isPoweredDown = false;
    tearDownArtwork();
  });
}

void InfoScreenView::close(rt::DisplayObject* control) {
  if (isLeaving()) return;
  click(control);
  closing.dispatch();
  transitionOut();
}

void InfoScreenView::back(rt::DisplayObject* control) {
  if (isLeaving()) return;
  click(control);
  // The exit begins before the signal, so the screen is already on its way out when the menu is
  // told to return.
  transitionOut();
  backToMenu.dispatch();
}

void InfoScreenView::onControlTap(const std::string& id, rt::DisplayObject* control) {
  if (id == "close_btn") {
    close(control);
  } else if (id == "back_mc") {
    back(control);
  } else if (id == "vexlo_btn") {
    requestPage(_clientLabel, "goto_client_link_1");
    // Runs as soon as requestPage returns, even if there was no gate to ask.
    afterClientLink();
  } else {
    onScreenButton(id, control);
  }
}
