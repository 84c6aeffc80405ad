#include "app/view/IntroSequenceView.hpp"

#include "lib/templates/DeviceSettings.hpp"
#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/tween/TweenEngine.hpp"

namespace {
constexpr uint32_t INTRO_WAIT_MS = 2000;
}

void IntroSequenceView::playIntro() {
  auto& runtime = rt::Runtime::get();
  _graphics = runtime.assets().createSymbol("IntroGraphics");
  if (!_graphics) return;
  const rt::Point c = DeviceSettings::getInstance().centerPoint();
  _graphics->x = c.x;
  _graphics->y = c.y;
  addChild(_graphics);
  if (auto logo = _graphics->getChildByName("vexlo_mc")) logo->alpha = 1;
  // The wait is a tween of nothing: it completes on the first frame 2 s after it began.
  rt::TweenSpec wait;
  wait.duration = INTRO_WAIT_MS;
  runtime.tweens().to(_graphics, wait, [this] { prepareTransitionOut(); });
}

void IntroSequenceView::prepareTransitionOut() {
  // The scene that follows the intro (scenery, stage, robot) is built by the views that own it.
  _waitOver = true;
  rt::log("Intro: the 2 s wait is over");
}
