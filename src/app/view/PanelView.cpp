#include "app/view/PanelView.hpp"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/display/view/InputBlocker.hpp"
#include "lib/templates/DeviceSettings.hpp"
#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/DisplayQuery.hpp"

namespace {

// Draws every layer of `g` but its full-screen covers smaller about g's origin (the centre of the
// visible area), just enough that they keep FIT_MARGIN from the visible area's edges. The panel is
// measured where it rests (x 0), not where it waits to slide in.
void fitToVisibleArea(rt::Container& g, const rt::DisplayObjectPtr& panel, const DeviceSettings& d) {
  const double halfW = (d.right() - d.left()) / 2, halfH = (d.bottom() - d.top()) / 2;
  double scale = 1;
  std::vector<rt::DisplayObject*> layers;   // every child but the covers
  for (const auto& child : g.children()) {
    rt::Rect b = child->boundsInParent();
    if (child == panel) {
      // The panel by its face, the piece drawn first: its content may run beyond it (a list that
      // scrolls in a clipped window).
      auto* c = dynamic_cast<rt::Container*>(child.get());
      if (c && c->numChildren() > 0) b = child->localMatrix().mapRect(c->getChildAt(0)->boundsInParent());
      b.x -= child->x - PanelView::PANEL_IN_X;
    }
    const bool cover = b.x <= -halfW && b.y <= -halfH && b.x + b.width >= halfW && b.y + b.height >= halfH;
    if (cover || b.empty()) continue;
    layers.push_back(child.get());
    const double reachX = std::max(-b.x, b.x + b.width), reachY = std::max(-b.y, b.y + b.height);
    if (reachX > 0) scale = std::min(scale, (halfW - PanelView::FIT_MARGIN) / reachX);
    if (reachY > 0) scale = std::min(scale, (halfH - PanelView::FIT_MARGIN) / reachY);
  }
  if (scale >= 1) return;
  for (rt::DisplayObject* layer : layers) {
    layer->scaleX *= scale;
    layer->scaleY *= scale;
    layer->y *= scale;
    if (layer != panel.get()) layer->x *= scale;
  }
}

}   // namespace

PanelView::PanelView(std::string symbol, std::vector<std::string> controls)
    : _symbol(std::move(symbol)), _controls(std::move(controls)) {}

nlohmann::json PanelView::panelDump() const {
  return {{"built", isBuilt()}, {"visible", visible}, {"panelX", panelX()}, {"leaving", _leaving}};
}

bool PanelView::buildArtwork() {
  if (_graphics) return true;
  rt::ClipPtr g = rt::Runtime::get().assets().createSymbol(_symbol);
  if (!g) {
    rt::log("%s: the artwork cannot be made; the view stays empty", _symbol.c_str());
    return false;
  }
  const DeviceSettings& d = DeviceSettings::getInstance();
  // Below everything: no tap, press, drag or swipe falls through to the garden or the menu.
  _blocker = InputBlocker::create();
  addChild(_blocker);
  const rt::Point c = d.centerPoint();
  g->x = c.x;
  g->y = c.y;
  addChild(g);
  _graphics = g;
  _panel = g->getChildByName("panel");
  if (!_panel) rt::log("%s: the artwork has no panel", _symbol.c_str());
  fitToVisibleArea(*g, _panel, d);
  // Each control is hit as a whole: its face, label and icon never become the target of its taps.
  for (const std::string& n : _controls) rt::makeControls(*g, {n.c_str()});
  _leaving = false;
  _listenerIds.push_back(addListener(rt::InputType::Tap, [this](const rt::InputEvent& e) {
    e.stopPropagation();
    if (_leaving || !e.target) return;
    onControlTap(e.target->name, e.target);
  }));
  _listenerIds.push_back(addListener(rt::InputType::Press, [this](const rt::InputEvent& e) {
    e.stopPropagation();
    if (_leaving || !e.target) return;
    onPress(e.target->name, e.target);
  }));
  _listenerIds.push_back(addListener(rt::InputType::Release, [this](const rt::InputEvent& e) {
    e.stopPropagation();
    onRelease(e);
  }));
  for (rt::InputType t : {rt::InputType::Swipe, rt::InputType::Move, rt::InputType::Wheel})
    _listenerIds.push_back(addListener(t, [](const rt::InputEvent& e) { e.stopPropagation(); }));
  onArtworkBuilt();
  return true;
}

void PanelView::tearDownArtwork() {
  // The hook and stopTweens both need the artwork, so they run before the pointers are cleared. A
  // second call skips the hook and finds nothing left to remove.
  if (_graphics) beforeTearDown();
  stopTweens();
  for (uint64_t id : _listenerIds) removeListener(id);
  _listenerIds.clear();
  if (_graphics) removeChild(_graphics.get());
  if (_blocker) removeChild(_blocker.get());
  _graphics = nullptr;
  _panel = nullptr;
  _blocker = nullptr;
  _leaving = false;
}

bool PanelView::beginExit() {
  // A view without artwork has nothing to slide out, so it gets false as well.
  if (_leaving || !_graphics) return false;
  _leaving = true;
  stopTweens();
  return true;
}

void PanelView::stopTweens() {
  // The artwork, its panel and the artwork's other layers (a backdrop): an exit must not race a
  // slide or a fade still under way. A button's squash plays on.
  auto& tweens = rt::Runtime::get().tweens();
  if (_graphics) {
    tweens.killTweensOf(_graphics.get());
    for (const auto& child : _graphics->children()) tweens.killTweensOf(child.get());
  }
  tweens.killTweensOf(this);
}

void PanelView::slidePanel(double toX, rt::Easing ease, std::function<void()> done) {
  // With no panel to move, the callback still runs, before this method returns, so code waiting
  // for the end of the slide is not left hanging.
  if (!_panel) {
    if (done) done();
    return;
  }
  rt::TweenSpec m;
  m.duration = SLIDE_MS;
  m.delay = SLIDE_DELAY_MS;
  m.ease = ease;
  m.to.x = toX;
  rt::Runtime::get().tweens().to(_panel, m, std::move(done));
}

void PanelView::fade(const rt::DisplayObjectPtr& target, double toAlpha, uint32_t delay, std::function<void()> done) {
  if (!target) {
    if (done) done();
    return;
  }
  rt::TweenSpec m;
  m.duration = FADE_MS;
  m.delay = delay;
  m.to.alpha = toAlpha;
  rt::Runtime::get().tweens().to(target, m, std::move(done));
}

void PanelView::slidePanelIn() {
  if (!_panel) return;
  // A slide still running would go on writing x against the new one. The panel then jumps to 700,
  // waits there for 200 ms and slides to 0.
  rt::Runtime::get().tweens().killTweensOf(_panel.get());
  _panel->x = PANEL_BEFORE_X;
  slidePanel(PANEL_IN_X, rt::Easing::BackOut);
}
