// SoundVars: the settings of one registered sound, built from and merged with options records.
//
// Built once at registration (missing keys take their defaults) and merged on every play, stop
// and update (missing keys leave the setting as it is), so settings given by any call stay in
// force for the later ones. Each key is checked for its kind, in a fixed order; the first value
// of the wrong kind throws SoundTypeError, and the keys handled before it stay merged.
//
//   SoundVars vars(soundOptions({{"volume", 0.5}, {"looping", true}}));   // loop == 2147483647
//   vars.merge(soundOptions({{"volume", 0}}));
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "lib/sound/SoundValue.hpp"

// The one error the sound library raises: a value of the wrong kind in an options record.
class SoundTypeError : public std::runtime_error {
 public:
  explicit SoundTypeError(const std::string& message) : std::runtime_error(message) {}
};

class SoundVars {
 public:
  static constexpr uint32_t LOOP_FOREVER = 2147483647;   // what "looping" true sets

  // Builds the settings from a record (nullptr counts as an empty one); throws SoundTypeError.
  explicit SoundVars(const SoundOptions& options = nullptr);
  // Merges a record into these settings (nullptr changes nothing); throws SoundTypeError.
  SoundVars& merge(const SoundOptions& options);

  bool loopFromStart = true;
  bool muteAll = false;
  SoundCallbackFn onError;
  std::optional<SoundList> onErrorParams;
  std::optional<SoundList> onInitParams;
  SoundCallbackFn onInit;
  std::optional<SoundList> onLoopParams;
  SoundCallbackFn onLoop;
  double startTime = 0;   // seconds
  double pauseTime = 0;   // seconds
  uint32_t loop = 0;      // repeats after the first pass
  double volume = 1;
  double panning = 0;
  SoundCallbackFn onComplete;
  std::optional<SoundList> onCompleteParams;
  SoundCallbackFn onStop;
  std::optional<SoundList> onStopParams;
  SoundRecordRef fade;   // the very record that was passed; nullptr when none
  bool stopAll = true;
  bool mute = false;
  bool overwrite = false;
  std::string group;

  // The stored repeat count for a "loop" value: the fraction dropped, negatives wrapped modulo 2^32.
  static uint32_t toLoopCount(double value);

 private:
  void apply(const SoundRecord& options, bool building);
};
