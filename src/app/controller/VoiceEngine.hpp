// VoiceEngine: runs one voice-engine operation on the engine that isAndroid selects at the
// moment of the call (the Android engine in this build; the other platform's stand-in when the
// flag is false).
//
//   withVoiceEngine([](auto& e) { e.muteMicrophone(); });
//   const bool recording = withVoiceEngine([](auto& e) { return e.isRecording(); });
#pragma once
#include "app/controller/androidtuner/AndroidTuner.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "lib/vocalise/ANEVocalise.hpp"

template <class F>
decltype(auto) withVoiceEngine(F&& op) {
  if (AndroidSettings::getInstance().isAndroid) return op(AndroidTuner::getInstance());
  return op(ANEVocalise::instance());
}
