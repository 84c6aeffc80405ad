// AndroidTuner: the voice engine: listens, records the child, converts the voice and plays it back.
//
// The one engine (getInstance()) owns the microphone capture (Mic) and the pitch shifter
// (Tuner). While live listening is on it runs one detection step per frame: speech starts a
// recording, silence or the 10 s limit ends it, the recording is converted block by block and
// the result is played back as a generated stereo sound at 44,100 frames a second (each float
// one frame, the same value left and right). isPlaying stays true until 500 ms after the
// replay has ended. Soundboard recordings are started and stopped by the caller; when their
// conversion completes, the first one is kept in the save file (LocalStorage) and later ones are
// dropped while it is stored. What becomes of a conversion follows where its recording came
// from: a soundboard recording is never replayed, a live one is never stored (it is replayed if
// listening is still on when it is converted, else dropped). Turning listening off discards a
// live recording still being made, and a live recording never replaces a soundboard conversion
// under way, so the child's own recording is neither lost nor swapped for stray words.
//
// Every caller picks the engine on AndroidSettings::isAndroid at each call; ANEVocalise is the
// other platform's stand-in with the same operations.
//
//   auto& voice = AndroidTuner::getInstance();
//   voice.init(); voice.initialiseAudioSession();          // at start-up
//   voice.beginLiveRecord(); voice.unMuteMicrophone();     // listening from now on
//   if (voice.isPlaying()) ...                             // polled by the robot every frame
//
// What the engine is doing is one VoiceState, changed only through setState (logged), from
// which isRecording and isPlaying are read. Whether the microphone is open is decided in one
// place, micGate(): shut while live listening is off, while the app's policy keeps it shut (the
// greeting before listening begins, a dialog over the garden: setMicPolicy), while a recording
// is converted or replayed (the robot must not hear itself), and while the last caller's
// muteMicrophone holds; otherwise open. The gate is applied to the Mic before every detection
// step, so nothing else can leave the microphone open. Session dumps show the state and the
// gate's reason.
//
// The engine's delayed step (the 500 ms end of a replay) runs on a timer of its own, so
// TimeOut::removeAll does not cancel it. A new run (a new rt::Runtime) makes a fresh engine,
// which reads the stored recording again.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "app/controller/androidtuner/Mic.hpp"
#include "app/controller/androidtuner/Tuner.hpp"
#include "runtime/core/RepeatingTimer.hpp"

namespace rt {
struct PerRunAccess;
}

// What the voice engine is doing. Transitions (setState):
//   Idle -> Recording             detection heard speech (live listening on, microphone open)
//   Recording -> Converting       silence or the 10 s limit ended it
//   Recording -> Idle             listening was turned off: the live recording is discarded
//   any -> SoundboardRecording    beginSoundboardRecord (a live exchange under way is given up)
//   SoundboardRecording -> SoundboardConverting   endSoundboardRecord or the 10 s limit
//   Converting -> Replaying       converted with listening on; -> Idle with listening off (dropped)
//   SoundboardConverting -> Idle  stored (or dropped when one is stored already); delete cancels it
//   Idle/Replaying/ReplayTail -> Replaying        playSoundboardFile
//   Replaying -> ReplayTail       the replay's last frame has been played
//   ReplayTail -> Idle            500 ms later; Replaying/ReplayTail -> Idle at stopPlayback
enum class VoiceState { Idle,
                        Recording,
                        Converting,
                        SoundboardRecording,
                        SoundboardConverting,
                        Replaying,
                        ReplayTail };
const char* voiceStateName(VoiceState state);

// Whether the microphone is open, and why not.
struct MicGate {
  bool open = false;
  // "open", or what keeps it shut: "listening_off", one of the app's policy reasons ("greeting",
  // "dialog"), "replay" (a recording is converted or replayed), "soundboard" (one is being
  // recorded or converted), "muted" (a caller's muteMicrophone holds; `by` names the caller).
  const char* reason = "";
  const char* by = "";
};

class AndroidTuner {
 public:
  // The app's own reasons to keep the microphone shut, asked at every detection step: null
  // lets it open, anything else names the reason (for instance "greeting").
  using MicPolicy = std::function<const char*()>;

  static constexpr uint32_t PLAYBACK_TAIL = 500;          // ms from the replay's end to isPlaying false
  static constexpr uint32_t REPLAY_BATCH_FRAMES = 2048;   // most frames handed over per sample request
  static constexpr uint32_t REPLAY_RATE = 44100;          // frames a second of the replay

  static AndroidTuner& getInstance();

  AndroidTuner(const AndroidTuner&) = delete;
  AndroidTuner& operator=(const AndroidTuner&) = delete;
  ~AndroidTuner();

  // ---- the voice engine operations
  void init();                     // writes the pitch shifter's eighteen settings; may be repeated
  void initialiseAudioSession();   // nothing to do on this platform
  void beginLiveRecord();          // live listening on: one detection step per frame
  void endLiveRecord();            // live listening off; a live recording under way is discarded
  void beginSoundboardRecord();    // endLiveRecord, then a soundboard recording starts at once
  void endSoundboardRecord();      // stops the recording, which is then converted
  void playSoundboardFile();       // replays the stored soundboard recording, if there is one
  void stopPlayback();             // stops a replay at once and clears isPlaying and isRecording
  void deleteSoundboardFile();     // removes the stored recording (the caller writes the file)
  // No new live recording starts and silence ends none; `by` names the caller for the dump.
  void muteMicrophone(const char* by = "caller");
  void unMuteMicrophone(const char* by = "caller");

  bool isPlaying() const;
  bool isRecording() const { return _state == VoiceState::Recording; }
  bool isSoundboardAvailable() const { return _isSoundboardAvailable; }
  double getSoundboardDuration() const { return _soundboardDuration; }   // always -1 here
  // A soundboard recording has been stopped and is still being converted (the soundboard keeps
  // its "thinking" overlay up meanwhile).
  bool isSoundboardConverting() const;
  double micVolume() const;   // the microphone's activity level, 0 to 100

  // The eighteen settings that init writes (the converter uses them without an engine).
  static TunerSettings defaultSettings();

  // ---- the microphone's gate
  void setMicPolicy(MicPolicy policy) { _policy = std::move(policy); }
  MicGate micGate() const;   // open or shut now, and why
  // Shut for any reason but live listening being off (listening is reported on its own).
  bool isMicMuted() const;
  // What the callers last asked for (muteMicrophone / unMuteMicrophone), whatever else holds it.
  bool isMuteRequested() const { return _muteRequested; }
  const char* mutedBy() const { return _muteRequested ? _mutedBy : ""; }   // who asked for that mute
  // Milliseconds of sound the last soundboard recording holds (0 before any).
  uint32_t soundboardRecordedMs() const { return _soundboardRecordedMs; }

  // ---- for session dumps and tests
  VoiceState state() const { return _state; }
  bool isLiveRecording() const { return _isLiveRecording; }
  bool isConverting() const { return _tuner->running(); }
  bool isReplaying() const;   // a generated replay sound is still sounding
  const TunerSettings& settings() const { return _settings; }
  Mic& mic() { return *_mic; }
  Tuner& tuner() { return *_tuner; }

  // Writes the next batch of replay frames (stereo, interleaved, the same value left and right)
  // to `frames`; returns the number written, at most min(capacity, REPLAY_BATCH_FRAMES). A short
  // batch ends the replay. The generated sound calls it on every sample request.
  size_t fillReplayBatch(float* frames, size_t capacity);

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  AndroidTuner();
  struct Replay;

  void setState(VoiceState state);
  void applyMicGate();   // hands the gate's decision to the Mic
  void discardLiveRecording();
  void onRecordingBegin();
  void onRecordingStop();
  void onConversionComplete();
  void startReplay();
  void onReplayEnded();
  void stopStep();
  void subscribeFrames();
  void unsubscribeFrames();

  TunerSettings _settings;
  VoiceState _state = VoiceState::Idle;
  bool _isLiveRecording = false;
  bool _muteRequested = true;       // the microphone starts muted
  const char* _mutedBy = "start";   // who asked for the mute in force
  MicPolicy _policy;
  uint32_t _soundboardRecordedMs = 0;
  bool _isSoundboardAvailable = false;
  double _soundboardDuration = -1.0;
  std::unique_ptr<Mic> _mic;
  std::unique_ptr<Tuner> _tuner;

  uint64_t _frameListener = 0;      // 0 = no frame subscription
  uint64_t _frameListenerRun = 0;   // the runtime the subscription belongs to

  std::vector<float> _liveCopy;                  // the last live conversion's result
  const std::vector<float>* _toPlay = nullptr;   // the live copy or the stored recording's floats
  std::vector<float> _storedFloats;              // the stored soundboard recording as floats
  size_t _playPosition = 0;
  std::unique_ptr<Replay> _replay;   // the replay under way or last started
  bool _replayEverStarted = false;

  rt::RepeatingTimer _tailTimer{PLAYBACK_TAIL, 1};
};
