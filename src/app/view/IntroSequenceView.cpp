#include "app/view/IntroSequenceView.hpp"

#include "lib/sound/SoundManager.hpp"
#include "lib/templates/DeviceSettings.hpp"
#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/tween/TweenEngine.hpp"

IntroSequenceView::~IntroSequenceView() {
  // The callback captures this, so it must not outlive the view. At shutdown the runtime may
  // already be gone, and then there is nothing to remove it from.
  if (_frameListener && rt::Runtime::exists()) rt::Runtime::get().removeFrameListener(_frameListener);
}

void IntroSequenceView::playIntro() {
  auto& runtime = rt::Runtime::get();
  _graphics = runtime.assets().createSymbol("IntroGraphics");
  rt::DisplayObjectPtr waitTarget = _graphics;
  if (_graphics) {
    const rt::Point c = DeviceSettings::getInstance().centerPoint();
    _graphics->x = c.x;
    _graphics->y = c.y;
    addChild(_graphics);
    if (auto logo = _graphics->getChildByName("vexlo_mc")) logo->alpha = 1;
  } else {
    waitTarget = std::make_shared<rt::Container>();   // the scene still starts without the picture
  }
  // The wait is a tween of nothing: it completes on the first frame 2 s after it began.
  rt::TweenSpec wait;
  wait.duration = INTRO_WAIT_MS;
  runtime.tweens().to(waitTarget, wait, [this] { prepareTransitionOut(); });
}

void IntroSequenceView::prepareTransitionOut() {
  _waitOver = true;
  waited.dispatch();
  _frameListener = rt::Runtime::get().addFrameListener([this] { checkReady(); });
}

void IntroSequenceView::checkReady() {
  if (!gardenReady || !gardenReady()) return;
  rt::Runtime::get().removeFrameListener(_frameListener);
  _frameListener = 0;
  destroy();
}

void IntroSequenceView::destroy() {
  if (_graphics) {
    removeChild(_graphics.get());
    // The intro shows once a run: its pages' textures can go at the next frame.
    rt::Runtime::get().assets().letGoPages(*_graphics);
  }
  _graphics.reset();
  hide();
  SoundManager::play("sfx_ambience");
  rt::log("Intro: over; the garden comes in");
  over.dispatch();
}
