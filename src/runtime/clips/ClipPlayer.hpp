// ClipPlayer: plays a filmed clip back in the app: its pictures into a Picture that the screen
// shows, its sound through the mixer (a clip channel, so it is heard, and in headless sessions
// written to audio.wav, like every other sound of the app). Desktop only (ClipReader); the page
// plays its clips with a video element.
//
// The sound is decoded whole when the clip is opened (30 s of stereo is about 5 MB as the mixer
// holds it); the pictures one at a time as they fall due. The position follows the app clock from
// the moment play() was called, so the picture and the sound stay together on the window's clock
// and on the headless virtual clock alike. step() must be called every frame.
//
//   rt::ClipPlayer player(path, 720, 720);
//   if (!player.ok()) ...;
//   screen->addChild(player.picture());
//   player.play();
//   frameListener: player.step();   ... player.progress() ...
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/audio/AudioClip.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/clips/ClipReader.hpp"
#include "runtime/display/Picture.hpp"

namespace rt {

class ClipPlayer {
 public:
  // The pictures are scaled to fit maxW x maxH pixels.
  ClipPlayer(const std::filesystem::path& path, int maxW, int maxH);
  ~ClipPlayer();
  ClipPlayer(const ClipPlayer&) = delete;
  ClipPlayer& operator=(const ClipPlayer&) = delete;

  bool ok() const { return _reader.ok(); }
  const std::string& error() const { return _reader.error(); }
  uint32_t durationMs() const { return _reader.durationMs(); }
  // The picture the clip shows (its first picture as soon as it is opened).
  const PicturePtr& picture() const { return _picture; }
  bool hasSound() const { return _sound != nullptr; }

  // Plays from where it stands (from the start once it has ended).
  void play();
  void pause();
  bool playing() const { return _playing; }
  bool ended() const { return _ended; }
  uint32_t positionMs() const;
  double progress() const;   // 0 .. 1
  // Brings the picture up to the position; ends the playing at the clip's end.
  void step();
  // Called once each time the clip plays to its end.
  void setEndListener(std::function<void()> fn) { _onEnded = std::move(fn); }
  // The channel the sound plays on while playing (tests, dumps).
  std::optional<ChannelId> soundChannel() const { return _channel; }
  uint32_t shownPtsMs() const { return _shownPts; }   // the time of the picture shown

 private:
  void showUpTo(uint32_t ms);
  void stopSound();

  ClipReader _reader;
  int _maxW, _maxH;
  PicturePtr _picture;
  ClipRef _sound;
  std::optional<ChannelId> _channel;
  bool _playing = false, _ended = false;
  uint32_t _startPos = 0;     // position when play() was called
  uint32_t _startClock = 0;   // the app clock then
  uint32_t _pausedAt = 0;
  uint32_t _shownPts = 0;
  bool _pendingValid = false;
  bool _atEnd = false;   // the reader has no more pictures
  ClipFrame _pending;    // decoded, not yet due
  std::function<void()> _onEnded;
};

}   // namespace rt
