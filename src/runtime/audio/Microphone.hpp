// Microphone: the device's default microphone, as the app sees it.
//
// Reach it through Runtime::get().microphone(). A backend gives it a source: the SDL backend a
// capture device (44,100 mono float), the headless session a scripted source (WAV files and
// steady levels, in virtual time). Without a source the microphone is unavailable: available()
// is false, open() fails, nothing is delivered and the activity level stays 0.
//
//   auto& mic = Runtime::get().microphone();
//   if (mic.available()) {
//     mic.setGain(50);                                    // 50 = unity
//     mic.addBlockListener([](const float* s, size_t n) { ... });   // app thread, mono floats
//     mic.open();
//   }
//   int a = mic.activityLevel();                          // 0 .. 100 (docs/audio.md)
//
// Sample blocks are delivered on the app thread at the microphone step of the loop turn, after
// the settings are applied (rate, gain). The activity level measures the last ACTIVITY_WINDOW
// samples against the room's own level: the window's power less FLOOR_MARGIN times the room's,
// in dBFS, mapped linearly from -60 dBFS (0) to 0 dBFS (100). The room's level is the highest of
// three things learnt from what the microphone hears: a slow follower of the quiet level (held
// while the app records, holdNoiseFloor), the quietest moment of the last 0.8 s (which follows a
// steady noise even while a recording runs), and the peaks of a room that keeps talking or
// clattering by itself (babble), learnt only between recordings and while the app is silent. So
// steady noise and background babble read as silence and speech over them reads as in a quiet
// room (docs/audio.md).
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/core/ListenerList.hpp"

namespace rt {

class AudioEngine;
class Resampler;

// Where samples come from. read() runs on the app thread and returns the samples captured since
// the last call (mono floats at 44,100), up to `max`; call it again while it fills `max`.
class MicSource {
 public:
  virtual ~MicSource() = default;
  virtual bool start() = 0;   // begins capture; false if the device refuses
  virtual void stop() = 0;
  virtual size_t read(float* out, size_t max, uint64_t nowMs) = 0;
  // A level that a script sets outright for the samples read last (0 .. 100), or -1: then the
  // activity is measured from the samples.
  virtual int scriptedLevel() const { return -1; }
};

struct MicSettings {
  uint32_t rate = 44100;              // samples a second delivered: 8000, 11025, 16000, 22050 or 44100
  int gain = 50;                      // 0 .. 100, 50 = unity, 100 = +6 dB, 0 = silent
  bool echoSuppression = false;       // duck the input while the app's own output is loud
  int silenceLevel = 10;              // 0 .. 100: activity at or below it counts as silence; 0: never
  uint32_t silenceTimeoutMs = 2000;   // how long before the input is called silent
  bool loopBack = false;              // play the input through the output
  double loopBackVolume = 1.0;        // 0 .. 1
};

class Microphone {
 public:
  static constexpr uint32_t CAPTURE_RATE = 44100;
  static constexpr size_t BLOCK_SAMPLES = 1024;     // most samples in one delivered block
  static constexpr size_t ACTIVITY_WINDOW = 2048;   // samples behind the activity level (~46 ms)
  static constexpr double LEVEL_FLOOR_DB = -60.0;   // activity 0 at and below
  static constexpr double LEVEL_CEIL_DB = 0.0;      // activity 100 at and above
  static constexpr double FLOOR_MARGIN = 4.0;       // power ratio above the floor that still reads 0 (6 dB)
  static constexpr double FLOOR_MIN_DB = -100.0;    // the floor of digital silence

  using BlockListener = std::function<void(const float* samples, size_t count)>;

  explicit Microphone(AudioEngine& audio);
  ~Microphone();
  Microphone(const Microphone&) = delete;
  Microphone& operator=(const Microphone&) = delete;

  bool available() const { return _source != nullptr; }
  bool open();   // starts capture; false when unavailable
  void close();
  bool isOpen() const { return _open; }

  const MicSettings& settings() const { return _settings; }
  void setRate(uint32_t rate);   // unsupported rates are logged and ignored
  void setGain(int gain);        // clamped to 0 .. 100
  void setEchoSuppression(bool on) { _settings.echoSuppression = on; }
  void setSilenceLevel(int level, uint32_t timeoutMs);
  void setLoopBack(bool on) { _settings.loopBack = on; }
  void setLoopBackVolume(double volume);   // clamped to 0 .. 1

  uint64_t addBlockListener(BlockListener fn);
  void removeBlockListener(uint64_t id);

  int activityLevel() const;   // 0 .. 100, 0 while closed
  // While held (the app holds it while it records) nothing the microphone hears is learnt as the
  // room except a steady noise that has lasted through the quietest moments of the last 0.8 s:
  // the speech being recorded pauses, a noise switched on does not. What was heard in the
  // moments before the hold belongs to the recording and is not learnt either.
  void holdNoiseFloor(bool held);
  double noiseFloorDb() const;   // the room's level as learnt (F of the activity level), dBFS
  bool isSilent() const;         // at or below the silence level for its timeout

  // Activity level of a steady signal of this RMS, and the RMS that reads as `level`.
  static int levelForRms(double rms);
  static double rmsForLevel(int level);

  // ---- the backend's side
  void attachSource(std::unique_ptr<MicSource> source);   // nullptr: no microphone
  MicSource* source() { return _source.get(); }
  void pump(uint64_t nowMs);   // loop step: read, convert, deliver

 private:
  void deliver(const float* samples, size_t n, uint64_t nowMs);
  double windowPower() const;   // mean square of the activity window
  void followNoiseFloor(size_t samples);
  void learnRoomPeaks(double db, size_t samples, bool learnable);
  double quietestDb() const;     // the quietest window of the last 0.8 s, dBFS; FLOOR_MIN_DB until heard
  double louderRoomDb() const;   // the room's level as the quietest moment shows it, when above the follower

  // One delivered block's window level, and how many samples it covered.
  struct Heard {
    double db;
    size_t samples;
    bool voiced = false;
  };
  bool windowIsVoiced() const;   // the activity window repeats itself with a voice's period
  void learnWhileHeld(double db, size_t samples);
  // The level a fluctuating room's peaks stay under, from its levels; FLOOR_MIN_DB when they swing
  // less than babble (a steady room) or more than `widestSwingDb`.
  static double peaksOf(const std::deque<Heard>& heard, double widestSwingDb);

  AudioEngine& _audio;
  std::unique_ptr<MicSource> _source;
  MicSettings _settings;
  bool _open = false;
  ListenerList<const float*, size_t> _listeners;
  std::vector<float> _window;   // the last ACTIVITY_WINDOW samples after gain (ring)
  size_t _windowPos = 0;
  size_t _heardSinceOpen = 0;       // samples since open, up to a full window
  double _floorDb = FLOOR_MIN_DB;   // the slow follower of the quiet level
  bool _floorHeld = false;
  std::deque<Heard> _recent;   // the last 0.8 s, for the quietest moment
  size_t _recentSamples = 0;
  std::deque<Heard> _pending;   // heard in the last moments: learnt as the room once older
  size_t _pendingSamples = 0;
  std::deque<Heard> _roomHeard;   // the room as heard between recordings, the last few seconds of it
  size_t _roomSamples = 0;
  std::deque<Heard> _heldHeard;   // the last few seconds heard while held
  size_t _heldSamples = 0;
  size_t _heldLouderSamples = 0;       // how long, while held, the room has stayed well above the follower
  bool _heldLearnt = false;            // a babbling room was learnt while held
  size_t _sinceAppSounded = 0;         // samples heard since the app's own output was last loud
  double _roomPeakDb = FLOOR_MIN_DB;   // the level a fluctuating room's peaks stay under; FLOOR_MIN_DB: steady room
  std::vector<float> _in, _out;
  std::unique_ptr<Resampler> _rateConverter;   // 44,100 to a lower rate; none at 44,100
  uint64_t _quietSince = 0;
  bool _quiet = false;
  bool _loggedUnavailable = false;
};

}   // namespace rt
