/*
 * Runs a menu whose artwork stays built while the screens it asks for are shown. A tap arrives in
 * onControlTap, which closes the menu, announces a screen or turns to the parental gate first. Two
 * flags decide whether a tap counts: _enabled, which is off while a screen covers the menu, and
 * the leaving flag of PanelView, which is on during the exit. isPoweredDown is set on entry and
 * cleared only when the exit slide has ended.
 */
#include "app/view/InfoPopupView.hpp"

#include <nlohmann/json.hpp>

#include "app/controller/ButtonClickController.hpp"
#include "app/controller/GoogleAnalytics.hpp"
#include "app/controller/StateController.hpp"
#include "app/model/AppSettings.hpp"
#include "app/model/ViewTypes.hpp"
#include "app/view/CornerView.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "app/view/ParentalGateView.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/services/ShareExtension.hpp"

// onControlTap compares against these same names, so a button added or renamed here needs its
// branch there too.
InfoPopupView::InfoPopupView()
    : PanelView("InfoPopupGraphics",
                {"close_btn", "howToPlay_btn", "visitGadgel_btn", "rateApp_btn", "shareApp_btn", "credits_btn",
                 "corner_btn"}) {}

void InfoPopupView::transitionIn() {
  AppSettings::getInstance().isPoweredDown = true;
  _enabled = true;
  // Opened again while going out: the old exit must not tear the new menu down.
  if (isLeaving()) tearDownArtwork();
  if (!buildArtwork()) return;
  GoogleAnalytics::getInstance().trackScreenView(SCREEN_NAME);
  rt::log("Info: the menu comes in");
  View::transitionIn();
  // buildArtwork keeps artwork that already stands, so a slide or fade from an earlier entry may
  // still be running on it.
  stopTweens();
  if (_panel) {
    _panel->y = PANEL_Y;
    _panel->x = PANEL_BEFORE_X;
  }
  _graphics->alpha = 0;
  fade(_graphics, 1, SLIDE_DELAY_MS);
  slidePanel(PANEL_IN_X, rt::Easing::BackOut);
}

void InfoPopupView::transitionOut() {
  _enabled = false;
  if (!beginExit()) return;
  // The fade comes before the slide because slidePanel runs its callback at once when there is no
  // panel, and that callback drops _graphics.
  fade(_graphics, 0, SLIDE_DELAY_MS);
  slidePanel(PANEL_GONE_X, rt::Easing::QuadOut, [this] {
    AppSettings::getInstance().isPoweredDown = false;
    tearDownArtwork();
  });
}

void InfoPopupView::showMainMenu() {
  if (!isBuilt() || isLeaving()) return;
  _enabled = true;
  // The panel left to x -700, but slidePanelIn ends any slide still running and restarts it from
  // 700, so it enters from the right again.
  slidePanelIn();
}

void InfoPopupView::handBackToRobot() {
  StateController::getInstance().currentState = StateController::STATE_READY;
  GoogleAnalytics::getInstance().trackScreenView("GADGEL Interaction View");
  handedBack.dispatch();
}

void InfoPopupView::hideForScreen(const char* key, rt::DisplayObject* control) {
  _enabled = false;
  ButtonClickController::getInstance().click(control);
  if (_panel) {
    // The entry slide takes 700 ms with its delay, so a quick tap can land during it; left alive,
    // it would keep pulling x back to 0.
    rt::Runtime::get().tweens().killTweensOf(_panel.get());
    slidePanel(PANEL_GONE_X, rt::Easing::BackOut);
  }
  screenWanted.dispatch(key);
}

void InfoPopupView::openScreen(const char* key) {
  // The gate lets the entry through some time after the tap, and the menu may have closed by then.
  if (!isBuilt() || isLeaving()) return;
  _enabled = false;
  if (_panel) {
    rt::Runtime::get().tweens().killTweensOf(_panel.get());
    slidePanel(PANEL_GONE_X, rt::Easing::BackOut);
  }
  screenWanted.dispatch(key);
}

void InfoPopupView::onControlTap(const std::string& id, rt::DisplayObject* control) {
  if (!_enabled) return;
  if (id == "close_btn") {
    ButtonClickController::getInstance().click(control);
    handBackToRobot();
    transitionOut();
  } else if (id == "howToPlay_btn") {
    hideForScreen(ViewTypes::HOWTOPLAY, control);
  } else if (id == "visitGadgel_btn") {
    hideForScreen(ViewTypes::VISITGADGEL, control);
  } else if (id == "rateApp_btn") {
    hideForScreen(ViewTypes::RATEAPP, control);
  } else if (id == "credits_btn") {
    hideForScreen(ViewTypes::CREDITS, control);
  } else if (id == "corner_btn") {
    // The grown-ups' corner waits for the parental gate; the menu stays open and enabled under it.
    ButtonClickController::getInstance().click(control);
    lockedScreenWanted.dispatch(CornerView::KEY);
  } else if (id == "shareApp_btn") {
    if (AndroidSettings::getInstance().isAndroid) {
      // The share sheet posts on the family's behalf: it waits for the gate like every other
      // outbound action, and its social interaction is sent when the gate lets it through. The
      // menu stays open and enabled under the gate.
      auto* share = rt::ShareExtension::instance();
      if (!share || !share->isShareSheetAvailable()) return;
      auto gate = _gate.lock();
      if (!gate) return;
      gate->addSocialTrack("Android", "Social Share");
      gate->requestAction(ParentalGateView::Action::SHARE_SHEET);
    } else {
      hideForScreen(ViewTypes::SHAREAPP, control);
    }
  }
}

void InfoPopupView::addToDump(nlohmann::json& dump) const {
  nlohmann::json j = panelDump();
  j["enabled"] = _enabled;
  j["alpha"] = _graphics ? _graphics->alpha : 0.0;
  dump["info"] = j;
}
