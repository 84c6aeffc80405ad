#include "runtime/core/Runtime.hpp"

#include <algorithm>
#include <cassert>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/audio/Microphone.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/input/InputRouter.hpp"
#include "runtime/tween/TweenEngine.hpp"

namespace rt {

namespace {
Runtime* g_current = nullptr;
uint64_t g_runs = 0;

// Frame n is due at ceil(n * 1000 / 60) ms.
uint64_t frameDue(uint64_t n) { return (n * 1000 + 59) / 60; }
}   // namespace

Runtime::Runtime() : _runId(++g_runs) {
  assert(!g_current && "one Runtime at a time");
  g_current = this;
  _stage = std::make_shared<Stage>();
  _tweens = std::make_unique<TweenEngine>([this] { return _now; });
  _input = std::make_unique<InputRouter>(*_stage, [this] { return _now; });
  _assets = std::make_unique<AssetLibrary>();
  _audio = std::make_unique<AudioEngine>();
  _microphone = std::make_unique<Microphone>(*_audio);
}

Runtime::~Runtime() {
  // Tear down the app's display tree and tweens while the runtime still answers.
  _tweens->killAll();
  _stage->removeChildren();
  _frameListeners.removeAll();
  _turnHooks.removeAll();
  _microphone.reset();
  _audio.reset();
  g_current = nullptr;
}

Runtime& Runtime::get() {
  assert(g_current && "no Runtime exists");
  return *g_current;
}

bool Runtime::exists() { return g_current != nullptr; }

ListenerId Runtime::addFrameListener(std::function<void()> fn) { return _frameListeners.add(std::move(fn)); }

void Runtime::removeFrameListener(ListenerId id) { _frameListeners.remove(id); }

ListenerId Runtime::addTurnHook(std::function<void()> fn) { return _turnHooks.add(std::move(fn)); }

void Runtime::removeTurnHook(ListenerId id) { _turnHooks.remove(id); }

void Runtime::runTurnHooks() { _turnHooks.dispatch(); }

void Runtime::setLifecycleHandlers(std::function<void()> onActivate, std::function<void()> onDeactivate) {
  _onActivate = std::move(onActivate);
  _onDeactivate = std::move(onDeactivate);
}

void Runtime::notifyActive(bool active) {
  if (active == _active) return;
  _active = active;
  // A finger that is down when the app leaves the foreground will never be seen lifting.
  if (!active) _input->cancelStroke();
  auto& fn = active ? _onActivate : _onDeactivate;
  if (fn) fn();
}

void Runtime::setKeepAwake(bool on) {
  _keepAwake = on;
  if (_keepAwakeHook) _keepAwakeHook(on);
}

uint64_t Runtime::nextFrameDue() const { return frameDue(_frame + 1); }

void Runtime::runFrame() {
  ++_frame;
  _stage->advanceClips();
  // Listeners added during this frame wait for the next; removed ones are skipped.
  _frameListeners.dispatch();
  _tweens->update();
  if (_draw) _draw();
}

// The audio steps of a turn, in loop order: mix what the clock has reached (clock mode),
// microphone blocks, sample requests of the generated sound, sound completions.
void Runtime::runAudioSteps() {
  _audio->renderTo(_now);
  _microphone->pump(_now);
  _audio->serviceGenerated();
  _audio->deliverCompletions();
}

void Runtime::runUntil(uint64_t target) {
  // One turn per event time: audio, hooks, due timers, then the frame if one is due at that
  // time. A sound's end is an event time of its own, so its turn runs at the ms it ends.
  for (;;) {
    const uint64_t nextTimer = _timers.nextDue();
    const uint64_t nextFrame = nextFrameDue();
    const uint64_t t = std::min({nextTimer, nextFrame, std::max(_now, _audio->nextEventDue())});
    if (t > target) break;
    _now = std::max(_now, t);
    _timers.setNow(_now);
    runAudioSteps();
    runTurnHooks();
    _timers.fireDue(_now, [this](uint64_t due) { _now = due; });
    if (nextFrameDue() <= _now) runFrame();
  }
  _now = std::max(_now, target);
  _timers.setNow(_now);
  _audio->renderTo(_now);   // the mix keeps up with the clock between turns as well
}

void Runtime::advanceFrames(uint32_t n) {
  const uint64_t goal = _frame + n;
  while (_frame < goal) runUntil(nextFrameDue());
}

}   // namespace rt
