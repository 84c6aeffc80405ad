/*
 * Builds, moves and removes the artwork that the panel views share. A subclass calls buildArtwork
 * and slidePanelIn on entry, beginExit and slidePanel on exit, and tearDownArtwork once the slide
 * is done. A set _graphics marks the view as built, and _leaving shuts out taps and presses from
 * beginExit until the teardown. Input reaches the subclass through listeners added with the
 * artwork and removed by their stored ids.
 */
#include "app/view/PanelView.hpp"

#include "lib/display/view/InputBlocker.hpp"
#include "lib/templates/DeviceSettings.hpp"
#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/DisplayQuery.hpp"

PanelView::PanelView(std::string symbol, std::vector<std::string> controls)
    : _symbol(std::move(symbol)), _controls(std::move(controls)) {}

nlohmann::json PanelView::panelDump() const {
  return {{"built", isBuilt()}, {"visible", visible}, {"panelX", panelX()}, {"leaving", _leaving}};
}

bool PanelView::buildArtwork() {
  // Nothing is added twice. _leaving is not reset on this path, so a view called back during its
  // exit has to tear down first.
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
  // Each control is hit as a whole: its face, label and icon never become the target of its taps.
  for (const std::string& n : _controls) rt::makeControls(*g, {n.c_str()});
  _leaving = false;
  _listenerIds.push_back(addListener(rt::InputType::Tap, [this](const rt::InputEvent& e) {
    // Stopped before the check below, so a tap is swallowed even while the view goes out.
    e.stopPropagation();
    if (_leaving || !e.target) return;
    onControlTap(e.target->name, e.target);
  }));
  _listenerIds.push_back(addListener(rt::InputType::Press, [this](const rt::InputEvent& e) {
    e.stopPropagation();
    if (_leaving || !e.target) return;
    onPress(e.target->name, e.target);
  }));
  // Unlike taps and presses, a release is passed on during an exit and without a target.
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
