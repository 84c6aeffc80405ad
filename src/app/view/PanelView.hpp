// PanelView: the common ground of the info menu, its screens, the parental gate and the
// microphone popup: an artwork built on entry and torn down after the exit, placed at the centre
// of the visible area, with a child `panel` that carries the controls and slides in from the right
// (x 700 -> 0) and out to the left (x -> -700).
//
// Under the artwork lies a full-screen input blocker, so no tap, press, swipe or drag reaches what
// lies below while the view has its artwork. Taps on the view are dispatched by the instance name
// of the tapped control (onControlTap); presses and releases reach onPress and onRelease. A view
// starts its exit with beginExit(), which is taken once: it stops the running tweens of the
// artwork and the panel, and every later tap is ignored until the artwork is gone.
//
//   if (!beginExit()) return;                                   // already leaving
//   slidePanel(PANEL_GONE_X, rt::Easing::BackOut, [this] { tearDownArtwork(); });
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "lib/display/view/View.hpp"
#include "runtime/display/Clip.hpp"
#include "runtime/input/InputEvent.hpp"
#include "runtime/tween/TweenEngine.hpp"

class PanelView : public View {
 public:
  static constexpr double PANEL_IN_X = 0;
  static constexpr double PANEL_BEFORE_X = 700;
  static constexpr double PANEL_GONE_X = -700;
  static constexpr uint32_t SLIDE_MS = 500;
  static constexpr uint32_t SLIDE_DELAY_MS = 200;
  static constexpr uint32_t FADE_MS = 500;
  // At least this much of the garden shows round a panel (design units): on a shape that leaves less
  // (a 4:3 tablet's height, a tall phone's width) the panel and its buttons are drawn smaller.
  static constexpr double FIT_MARGIN = 24;

  const rt::ClipPtr& graphics() const { return _graphics; }
  const rt::DisplayObjectPtr& panel() const { return _panel; }
  bool isBuilt() const { return _graphics != nullptr; }
  bool hasArtwork() const override { return isBuilt(); }
  bool isLeaving() const { return _leaving; }
  double panelX() const { return _panel ? _panel->x : 0; }
  // Dump: whether the artwork is built, the panel's x and whether the view is leaving.
  nlohmann::json panelDump() const;

 protected:
  // symbol: the artwork's class name; controls: the instance names hit as a whole.
  PanelView(std::string symbol, std::vector<std::string> controls);

  // Builds the artwork (when not built yet) at the centre of the visible area, under it the
  // blocker, and starts listening. False when the artwork cannot be made (logged).
  bool buildArtwork();
  // Removes the artwork and the blocker and stops listening; the view stays as it is.
  void tearDownArtwork();

  virtual void onControlTap(const std::string& id, rt::DisplayObject* control) = 0;
  virtual void onPress(const std::string& /*id*/, rt::DisplayObject* /*target*/) {}
  virtual void onRelease(const rt::InputEvent& /*e*/) {}
  virtual void onArtworkBuilt() {}
  virtual void beforeTearDown() {}   // the artwork is still there

  // Taken once per artwork: false when an exit is already under way. Stops the running tweens.
  bool beginExit();
  void stopTweens();
  // Moves the panel to x over SLIDE_MS after SLIDE_DELAY_MS.
  void slidePanel(double toX, rt::Easing ease, std::function<void()> done = {});
  // Fades `target` to alpha over FADE_MS after `delay`.
  void fade(const rt::DisplayObjectPtr& target, double toAlpha, uint32_t delay, std::function<void()> done = {});
  // The panel from off to the right to its place, with a back ease-out.
  void slidePanelIn();

  std::string _symbol;
  std::vector<std::string> _controls;
  rt::ClipPtr _graphics;
  rt::DisplayObjectPtr _panel;
  rt::DisplayObjectPtr _blocker;
  bool _leaving = false;
  std::vector<uint64_t> _listenerIds;
};
