// ANEVocalise: stand-in for the native voice extension of platforms other than Android.
//
// It offers the same operations as the Android voice engine (AndroidTuner) plus the two
// permission calls, so that callers can pick an engine on AndroidSettings::isAndroid at every
// call. In this build it does nothing: every operation is a no-op, isPlaying, isRecording,
// isSoundboardAvailable and isSoundboardConverting answer false, getSoundboardDuration -1 and
// isMicrophoneAvailable true.
// The one instance is made on first use of instance(); constructing one directly throws
// std::logic_error("ERROR CONTEXT NOT INITIALIZED!!").
//
//   if (AndroidSettings::getInstance().isAndroid) AndroidTuner::getInstance().muteMicrophone();
//   else ANEVocalise::instance().muteMicrophone();
#pragma once
#include <cstdint>

class ANEVocalise {
 public:
  static constexpr const char* CONTEXT_ERROR = "ERROR CONTEXT NOT INITIALIZED!!";

  static ANEVocalise& instance();   // the one extension object; logs "Extension Context Created Constructor" when made

  ANEVocalise();   // always throws: use instance()
  ANEVocalise(const ANEVocalise&) = delete;
  ANEVocalise& operator=(const ANEVocalise&) = delete;

  void init() {}
  void initialiseAudioSession() {}
  void beginLiveRecord() {}
  void endLiveRecord() {}
  void beginSoundboardRecord() {}
  void endSoundboardRecord() {}
  void playSoundboardFile() {}
  void deleteSoundboardFile() {}
  void stopPlayback() {}
  void askForMicrophonePermission() {}
  void muteMicrophone(const char* /*by*/ = "") {}
  void unMuteMicrophone(const char* /*by*/ = "") {}

  bool isPlaying() const { return false; }
  bool isRecording() const { return false; }
  bool isSoundboardAvailable() const { return false; }
  bool isSoundboardConverting() const { return false; }
  uint32_t soundboardRecordedMs() const { return 0; }
  double getSoundboardDuration() const { return -1.0; }
  bool isMicrophoneAvailable() const { return true; }

 private:
  struct Key {};
  explicit ANEVocalise(Key);
};
