/*
 * Shows a notice over a dark backdrop and takes it away when the continue button is tapped. Entry
 * builds the artwork, and the end of the exit slide tears it down, so each showing starts afresh.
 */
#include "app/view/MicrophoneDisabledView.hpp"

#include <nlohmann/json.hpp>

#include "app/controller/ButtonClickController.hpp"
#include "app/controller/GoogleAnalytics.hpp"

MicrophoneDisabledView::MicrophoneDisabledView() : PanelView("NoMicGraphics", {"continue_btn"}) {}

void MicrophoneDisabledView::transitionIn() {
  // Tearing down also clears the leaving flag; otherwise buildArtwork would keep the old artwork
  // and its taps would stay ignored.
  if (isLeaving()) tearDownArtwork();
  if (!buildArtwork()) return;
  GoogleAnalytics::getInstance().trackScreenView(SCREEN_NAME);
  View::transitionIn();
  if (auto black = _graphics->getChildByName("black_mc")) {
    black->alpha = 0;
    // With no delay the backdrop starts to darken 200 ms before the panel moves.
    fade(black, 1, 0);
  }
  slidePanelIn();
}

void MicrophoneDisabledView::transitionOut() {
  if (!beginExit()) return;
  slidePanel(PANEL_GONE_X, rt::Easing::BackOut, [this] { tearDownArtwork(); });
  fade(_graphics->getChildByName("black_mc"), 0, 0);
}

void MicrophoneDisabledView::onControlTap(const std::string& id, rt::DisplayObject* control) {
  if (id != "continue_btn") return;
  ButtonClickController::getInstance().click(control);
  transitionOut();
}

void MicrophoneDisabledView::addToDump(nlohmann::json& dump) const { dump["screens"]["no_mic"] = panelDump(); }
