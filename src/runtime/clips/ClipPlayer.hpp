// ClipPlayer: plays a filmed clip back in the app: its pictures into a Picture that the screen
// shows, its sound through the mixer (a clip channel, so it is heard, and in headless sessions
// written to audio.wav, like every other sound of the app). In the page (ClipPlayerWeb.cpp) the
// page's own video element plays the clip over the canvas where the Picture stands, with the
// browser's sound; the interface is the same.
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

#include "runtime/audio/AudioEngine.hpp"
#include "runtime/display/Picture.hpp"

namespace rt {

class ClipPlayer {
 public:
  // The pictures are scaled to fit maxW x maxH pixels.
  ClipPlayer(const std::filesystem::path& path, int maxW, int maxH);
  ~ClipPlayer();
  ClipPlayer(const ClipPlayer&) = delete;
  ClipPlayer& operator=(const ClipPlayer&) = delete;

  bool ok() const;
  const std::string& error() const;
  uint32_t durationMs() const;
  // The picture the clip shows (its first picture as soon as it is opened).
  const PicturePtr& picture() const;
  bool hasSound() const;
  // The clip's picture size (in the page 0 until the video element has read it).
  int pictureWidth() const;
  int pictureHeight() const;

  // Plays from where it stands (from the start once it has ended).
  void play();
  void pause();
  bool playing() const;
  bool ended() const;
  uint32_t positionMs() const;
  double progress() const;   // 0 .. 1
  // Brings the picture up to the position; ends the playing at the clip's end.
  void step();
  // Called once each time the clip plays to its end.
  void setEndListener(std::function<void()> fn);
  // The channel the sound plays on while playing (tests, dumps; none in the page).
  std::optional<ChannelId> soundChannel() const;
  uint32_t shownPtsMs() const;   // the time of the picture shown

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}   // namespace rt
