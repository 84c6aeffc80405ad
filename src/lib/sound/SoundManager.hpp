// SoundManager: the app's sound library. Sounds are registered once under a text key and from
// then on played, stopped, re-levelled and muted by that key alone.
//
// Every operation is class-level: there is one registry per run (it starts over when a new
// rt::Runtime begins, like the app's other holders). Each sound keeps its settings (SoundVars);
// the options record of every call is checked and merged into them and stays in force. A
// sound may run several channels at once: a play without "overwrite" adds one beside those
// already playing. Fades tick every 100 ms and interpolate on the millisecond clock. One
// global mute silences every registered sound.
//
// Every play, stop and update that app code calls by key writes a line to the audio runtime's
// sound log (sounds.jsonl of headless sessions); the library's own inner calls (the global
// mute's updates, the steps of pause, resume and crossFade) are not logged twice.
//
//   SoundManager::addSound(clip, "sfx_boing", soundOptions({{"volume", 0.3}}));
//   SoundManager::play("sfx_boing");
//   SoundManager::update("sfx_ambience", soundOptions({{"volume", 0}}));
//   SoundManager::mute(true);
//
// A value of the wrong kind in an options record throws SoundTypeError from play, stop, update
// and their group and all forms; during addSound it is caught and reported to "onError".
#pragma once
#include <string>
#include <vector>

#include "lib/sound/SoundValue.hpp"
#include "lib/sound/SoundVars.hpp"
#include "runtime/audio/AudioClip.hpp"

class SoundManager {
 public:
  SoundManager() = delete;

  // Registers `clip` under `key` unless the key is taken (the first registration stays).
  // A null clip or a faulty record leaves the key registered but silent, and calls "onError".
  static void addSound(const rt::ClipRef& clip, const std::string& key, const SoundOptions& options = nullptr);

  // Gives a registered sound another clip, played from its next play on (channels already playing
  // go on with theirs); its settings stay. Nothing happens for an unknown key or a null clip.
  static void setClip(const std::string& key, const rt::ClipRef& clip);

  static void play(const std::string& key, const SoundOptions& options = nullptr);
  static void stop(const std::string& key, const SoundOptions& options = nullptr);
  static void update(const std::string& key, const SoundOptions& options = nullptr);

  static void playAll(const SoundOptions& options = nullptr);
  static void playGroup(const std::string& group, const SoundOptions& options = nullptr);
  static void stopAll(const SoundOptions& options = nullptr);
  static void stopGroup(const std::string& group = "", const SoundOptions& options = nullptr);
  static void updateAll(const SoundOptions& options = nullptr);
  static void updateGroup(const std::string& group, const SoundOptions& options = nullptr);

  static void pause(const std::string& key);    // stops and keeps the position in "pauseTime"
  static void resume(const std::string& key);   // plays again from the kept position

  static bool mute();          // the global mute
  static void mute(bool on);   // sets it and updates every sound's "muteAll"

  static rt::ClipRef getSound(const std::string& key);      // nullptr for an unknown key
  static SoundVars* getSoundVars(const std::string& key);   // nullptr for an unknown key
  static double getPosition(const std::string& key);        // seconds into the current channel; 0 if unknown
  static bool isSoundPlaying(const std::string& key);
  static bool isRegistered(const std::string& key);
  // The gains at which the sound's channels are playing now, oldest first (empty if none or unknown).
  static std::vector<float> liveChannelGains(const std::string& key);
  static bool isFading(const std::string& key);
  static size_t soundCount();

  // Fades `fromKey` out (and stops it at the end) and plays `toKey` rising from 0 to `toVolume`.
  static void crossFade(const std::string& fromKey, const std::string& toKey, double duration, double toVolume = 1,
                        SoundValue onComplete = nullptr, SoundValue onCompleteParams = nullptr);

  static std::string version();
};
