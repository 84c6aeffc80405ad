// SoundObject: one registered sound of SoundManager (library-internal; app code uses the keys).
//
// It holds the decoded clip, its SoundVars, the channel started last (a silent placeholder with
// gain 1 and pan 0 before the first play), the channels started by plays without overwrite, the
// repeat count, the playing flag and the fade timer. Gains and pans are kept here per channel,
// so a channel that has ended still reads as it was last set.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/sound/SoundVars.hpp"
#include "runtime/audio/AudioClip.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/core/RepeatingTimer.hpp"

class SoundObject {
 public:
  static constexpr uint32_t FADE_TICK_MS = 100;

  SoundObject(std::string key, rt::ClipRef clip, std::unique_ptr<SoundVars> settings);
  ~SoundObject();
  SoundObject(const SoundObject&) = delete;
  SoundObject& operator=(const SoundObject&) = delete;

  // False when registration failed (no settings or no clip): every operation then does nothing.
  bool usable() const { return _settings && _clip; }
  const rt::ClipRef& clip() const { return _clip; }
  void setClip(rt::ClipRef clip) { _clip = std::move(clip); }   // for the next play; playing channels keep theirs
  SoundVars* settings() { return _settings.get(); }
  bool isPlaying() const { return _playing; }
  double positionSeconds() const;
  bool fadeRunning() const { return _fadeTimer && _fadeTimer->running(); }
  // The gains the audio runtime plays: the collection's live channels in start order, then the
  // current channel when it was started with overwrite.
  std::vector<float> liveGains() const;

  // These merge the options first; a SoundTypeError leaves nothing started or stopped.
  void play(const SoundOptions& options);
  void stop(const SoundOptions& options);
  void update(const SoundOptions& options);

 private:
  struct Channel {
    rt::ChannelId id;   // null: the placeholder
    double gain = 1;
    double pan = 0;
  };
  using ChannelRef = std::shared_ptr<Channel>;

  bool muted() const { return _settings->mute || _settings->muteAll; }
  void startChannel();
  void perform(bool withFade);
  void startFade();
  void fadeTick();
  void stopFadeTimer();
  void channelEnded(const ChannelRef& channel);
  void setGain(Channel& c, double gain);
  void setPan(Channel& c, double pan);
  void reportError();

  std::string _key;
  rt::ClipRef _clip;
  std::unique_ptr<SoundVars> _settings;
  ChannelRef _current;
  std::vector<ChannelRef> _channels;
  uint32_t _playCount = 0;
  bool _playing = false;
  std::unique_ptr<rt::RepeatingTimer> _fadeTimer;
  int32_t _fadeStart = 0;
  std::shared_ptr<bool> _alive;   // end listeners check it: the registry may start over between runs
};
