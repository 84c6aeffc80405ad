/*
 * Ties sound playback to the microphone's mute: a play shuts the microphone and starts one frame
 * listener, which waits out the sounds and the app state before opening it again.
 */
#include "app/controller/SoundAnimationController.hpp"

#include "app/controller/StateController.hpp"
#include "app/controller/VoiceEngine.hpp"
#include "lib/sound/SoundManager.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/core/Runtime.hpp"

SoundAnimationController& SoundAnimationController::getInstance() { return rt::perRun<SoundAnimationController>(); }

void SoundAnimationController::playSoundMuteRecord(const std::string& key) {
  isSoundsPlaying = true;
  _keys.push_back(key);
  // A new play starts the wait over, even when 59 ready frames had already been counted.
  _unmuteCount = 0;
  if (_frameListener == 0) _frameListener = rt::Runtime::get().addFrameListener([this] { frameStep(); });
  withVoiceEngine([](auto& engine) { engine.muteMicrophone("sound"); });
  SoundManager::play(key);
}

void SoundAnimationController::frameStep() {
  // At most one ended sound leaves the list a frame, and such a frame does nothing else.
  for (auto it = _keys.begin(); it != _keys.end(); ++it) {
    if (!SoundManager::isSoundPlaying(*it)) {
      _keys.erase(it);
      return;
    }
  }
  // Frames outside the ready state pause the count without resetting it, so the counted frames
  // need not be consecutive.
  if (!_keys.empty() || StateController::getInstance().currentState != StateController::STATE_READY) return;
  isSoundsPlaying = false;
  ++_unmuteCount;
  if (_unmuteCount > UNMUTE_AFTER_FRAMES) {
    withVoiceEngine([](auto& engine) { engine.unMuteMicrophone("sound"); });
    rt::Runtime::get().removeFrameListener(_frameListener);
    _frameListener = 0;
  }
}
