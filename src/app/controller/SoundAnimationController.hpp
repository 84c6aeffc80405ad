// SoundAnimationController: plays the robot's, the scene's and the buttons' sounds by key and
// keeps the microphone muted while any of them is still sounding, so the app never records its
// own voice, music or clicks.
//
// Each play mutes the microphone and adds the key to a list. While the list is not empty the
// controller looks at it once a frame and drops the first sound that has ended (one a frame).
// Once the list is empty and the app state is STATE_READY it counts frames; on the 61st such
// frame (about a second) it unmutes the microphone and stops watching. isSoundsPlaying is true
// from any play until the first ready frame with nothing left in the list.
//
//   SoundAnimationController::getInstance().playSoundMuteRecord(SoundTypes::SFX_BOING);
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/ListenerId.hpp"

namespace rt {
struct PerRunAccess;
}

class SoundAnimationController {
 public:
  static constexpr uint32_t UNMUTE_AFTER_FRAMES = 60;   // the microphone opens when the count exceeds this

  static SoundAnimationController& getInstance();
  SoundAnimationController(const SoundAnimationController&) = delete;
  SoundAnimationController& operator=(const SoundAnimationController&) = delete;

  // Mutes the microphone and plays the sound; the microphone stays muted until it and every other
  // coordinated sound has ended and 61 frames have passed in the ready state.
  void playSoundMuteRecord(const std::string& key);

  bool isSoundsPlaying = false;

  const std::vector<std::string>& watchedKeys() const { return _keys; }
  bool watching() const { return _frameListener != 0; }

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  SoundAnimationController() = default;
  void frameStep();

  std::vector<std::string> _keys;
  uint32_t _unmuteCount = 0;
  rt::ListenerId _frameListener = 0;
};
