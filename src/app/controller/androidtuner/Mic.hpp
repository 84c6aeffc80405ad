// Mic: the microphone capture and the voice detection of the voice engine.
//
// The engine (AndroidTuner) calls detectLiveRecord() once per frame while live listening is on.
// The first frame whose activity level is above 25 starts a recording (liveRecordBegin). For
// 1000 ms after the start, and for 1000 ms after every later test that found the level above
// 10, nothing is tested; outside such a window each frame at 10 or below is a quiet frame, and
// the 26th quiet frame in a row stops the recording. A recording stops at the latest with the
// first sample block, or the first test, more than 10000 ms after its start. Every stop
// dispatches liveRecordStop (the engine converts liveData inside that dispatch) and then mutes
// the microphone: no live recording starts again until the engine unmutes it. While muted,
// detection does nothing at all, so silence ends no recording; soundboard recordings
// (recordStart(false)) start whether muted or not, and detection leaves them alone: only
// recordStop and the 10 s limit end them. recordingIsLive tells which kind the current
// (or last) recording is, so the engine can decide what becomes of it; recordDiscard() ends a
// recording without liveRecordStop, keeping nothing of it.
//
// Samples come from the runtime's default microphone (44,100 mono floats, gain 50, no echo
// suppression, silence level 0, loop-back at volume 0); without one nothing is ever recorded.
// Its activity level is measured against the room the microphone has learnt (docs/audio.md):
// the Mic holds the slow follower of that room while a recording runs, so the child's words are
// never learnt as the room, while the quietest unvoiced moments of the last second are never
// held, so a steady noise that began with the speech still lets the recording end.
// Tests and the converter can feed sample blocks and activity levels by hand.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "lib/signals/Signal.hpp"

class Mic {
 public:
  static constexpr double START_LEVEL = 25;     // above: speech starts a recording
  static constexpr double QUIET_LEVEL = 10;     // at or below: a quiet frame
  static constexpr uint32_t WINDOW_MS = 1000;   // untested time after a start or a loud test
  static constexpr uint32_t QUIET_FRAMES_TO_STOP = 26;
  static constexpr uint32_t CAPTURE_RATE = 44100;

  // Takes the runtime's default microphone, if there is one, and applies the capture settings.
  Mic();
  // A Mic without a platform microphone: activity comes from `level` and blocks from
  // onSampleBlock (tests and offline conversion).
  explicit Mic(std::function<double()> level);
  ~Mic();
  Mic(const Mic&) = delete;
  Mic& operator=(const Mic&) = delete;

  void detectLiveRecord();       // one detection step
  void recordStart(bool live);   // live: only unmuted and idle; soundboard: always, afresh
  void recordStop();             // stops a running recording; nothing if none runs
  void recordDiscard();          // ends a running recording unconverted; its samples are dropped
  void deleteRecordData();       // discards the current recording
  double recordLevel() const;    // the current activity level, 0 to 100
  bool hasMicrophone() const;

  // One block of captured samples (the platform's sample event; public for tests).
  void onSampleBlock(std::span<const float> samples);

  bool isRecording = false;
  bool recordingIsLive = false;   // the current or last recording was started by detection
  bool isMuted = true;
  std::vector<float> liveData;
  int32_t startTime = 0;
  uint32_t maxRecordTime = 10000;

  Signal<> liveRecordBegin;
  Signal<> liveRecordStop;

  uint32_t silenceCount() const { return _silenceCount; }

 private:
  struct Device;
  // Takes the runtime's microphone once it is there (a session may attach its source late).
  bool bindDevice();
  void endRecording();              // what recordStop and recordDiscard both do first
  void holdNoiseFloor(bool held);   // the room's slow follower is held while a recording runs

  std::unique_ptr<Device> _device;
  std::function<double()> _level;
  uint32_t _intervalTime = 0;
  uint32_t _silenceCount = 0;
};
