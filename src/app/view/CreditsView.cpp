#include "app/view/CreditsView.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/controller/GoogleAnalytics.hpp"
#include "app/model/ViewTypes.hpp"
#include "runtime/core/Log.hpp"

CreditsView::CreditsView()
    : InfoScreenView(ViewTypes::CREDITS, "CreditsGraphics", "Credits View", "Credits - Vexlo", {"nimb_btn"}) {}

CreditsView::~CreditsView() = default;

void CreditsView::afterClientLink() { GoogleAnalytics::getInstance().trackEvent("Clickthrough", "Credits - Vexlo"); }

bool CreditsView::onScreenButton(const std::string& id, rt::DisplayObject*) {
  if (id != "nimb_btn") return false;
  requestPage("Credits - Nimb", "goto_client_link_2");
  GoogleAnalytics::getInstance().trackEvent("Clickthrough", "Credits - Nimb");
  return true;
}

void CreditsView::onArtworkBuilt() {
  auto panel = std::dynamic_pointer_cast<rt::Container>(_panel);
  auto pane = panel ? panel->find<rt::Container>("scrollPane_mc") : nullptr;
  if (!pane) {
    rt::log("CreditsView: the artwork has no scrollPane_mc; nothing scrolls");
    return;
  }
  // The list is as long as its lines: measured, so that a longer list still scrolls to its end.
  const rt::Rect b = pane->localBounds();
  _contentHeight = std::max(CONTENT_AREA.height, b.y + b.height + BOTTOM_MARGIN);
  rt::Rect area = CONTENT_AREA;
  area.height = _contentHeight;
  _scroller = std::make_unique<rt::TouchScroller>(pane, WINDOW, area);
  _scroller->start();
}

void CreditsView::onEntry() {
  if (_scroller) _scroller->resetToTop();
}

void CreditsView::beforeTearDown() {
  if (!_scroller) return;
  _scroller->remove();
  _scroller.reset();
}

nlohmann::json CreditsView::dumpSection() const {
  nlohmann::json j = panelDump();
  if (_scroller)
    j["scroll"] = {{"y", _scroller->offset()},
                   {"max", _scroller->maxOffset()},
                   {"moving", _scroller->moving()},
                   {"contentHeight", _contentHeight},
                   {"windowHeight", WINDOW.height}};
  else
    j["scroll"] = nullptr;
  return j;
}
