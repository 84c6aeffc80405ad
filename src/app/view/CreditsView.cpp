#include "app/view/CreditsView.hpp"

#include <algorithm>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/controller/GoogleAnalytics.hpp"
#include "app/model/ViewTypes.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/render/Font.hpp"

CreditsView::CreditsView()
    : InfoScreenView(ViewTypes::CREDITS, "CreditsGraphics", "Credits View", "Credits - Vexlo", {"nimb_btn"}) {}

CreditsView::~CreditsView() = default;

void CreditsView::afterClientLink() { GoogleAnalytics::getInstance().trackEvent("Clickthrough", "Credits - Vexlo"); }

bool CreditsView::onScreenButton(const std::string& id, rt::DisplayObject*) {
  // False reports any other button as not handled here.
  if (id != "nimb_btn") return false;
  requestPage("Credits - Nimb", "goto_client_link_2");
  GoogleAnalytics::getInstance().trackEvent("Clickthrough", "Credits - Nimb");
  return true;
}

// The art places the list's lines for their English words; in another language a line may wrap
// onto more lines (or fewer), so each line is moved to follow the one above with the gap the art
// left after that one's English words.
void CreditsView::stackLines(rt::Container& pane) {
  std::vector<rt::TextField*> lines;
  std::function<void(rt::Container&)> collect = [&](rt::Container& c) {
    for (const auto& child : c.children()) {
      if (auto* t = dynamic_cast<rt::TextField*>(child.get()))
        lines.push_back(t);
      else if (auto* sub = dynamic_cast<rt::Container*>(child.get()))
        collect(*sub);
    }
  };
  collect(pane);
  const rt::Font& font = rt::Font::app();
  auto heightOf = [&font](const rt::TextField& t, const std::string& words) {
    return font.lineHeight(t.size) * static_cast<double>(font.layout(words, t.size, t.boxWidth).size());
  };
  // The gaps from the art's places, before any line moves.
  std::vector<double> placed;
  placed.reserve(lines.size());
  for (const rt::TextField* t : lines) placed.push_back(t->y);
  for (size_t i = 1; i < lines.size(); ++i) {
    const rt::TextField& above = *lines[i - 1];
    if (lines[i]->parent() != above.parent()) continue;
    const double gap = placed[i] - placed[i - 1] - heightOf(above, above.source.empty() ? above.text : above.source);
    lines[i]->y = above.y + above.localBounds().height + gap;
  }
}

void CreditsView::onArtworkBuilt() {
  auto panel = std::dynamic_pointer_cast<rt::Container>(_panel);
  auto pane = panel ? panel->find<rt::Container>("scrollPane_mc") : nullptr;
  if (!pane) {
    rt::log("CreditsView: the artwork has no scrollPane_mc; nothing scrolls");
    return;
  }
  stackLines(*pane);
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
  // The scroller is detached before it is destroyed, and the reset makes a second call do nothing.
  _scroller->remove();
  _scroller.reset();
}

nlohmann::json CreditsView::dumpSection() const {
  nlohmann::json j = panelDump();
  // Without a scroller the key stays present as null.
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
