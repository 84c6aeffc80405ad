// SaveFile: the record the app keeps from one run to the next.
//
// The soundboard recording with its length, the game's best score, whether the HUD's "new"
// rosette has been dismissed, the chosen language and the grown-ups' settings: the volumes of the
// app's sounds and of the robot's voice (0 to 100), whether the robot listens, and whether analytics
// is sent (none until the family chooses: the build's default holds). LocalStorage owns the one record in memory and
// writes it to disk whenever a writer changes a member; readers and writers use the
// public members directly.
//
// The recording is a byte buffer of 32-bit IEEE floats in big-endian order, each converted
// sample twice in a row; setRecording() and recordingSamples() convert from and to floats.
//
// As AMF 3 the record is one anonymous object. fromAmf() reads it leniently: a member that is
// missing or of the wrong type takes its default and the others are kept (above all a valid
// recording); members the app does not know are kept and written back by toAmf(). LocalStorage
// keeps it on disk in two such objects: settingsAmf() (everything but the recording and its
// length) and recordingAmf() (the recording with its length), so a small value can be stored
// without rewriting the recording, and the recording and its length change in one write.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/storage/amf3/Amf3Value.hpp"

class SaveFile {
 public:
  uint32_t recordedTime = 0;                                    // ms; 0 = no recording
  std::optional<std::vector<uint8_t>> recordedSoundByteArray;   // none = no recording stored
  uint32_t whackRatBestScore = 0;
  bool hideRosette = false;
  // The language the grown-ups chose ("de", ...); empty: the system's. Written only once chosen, so a
  // file of a family that never chose is as an older app wrote it (which keeps the member as one it
  // does not know).
  std::string language;
  static constexpr uint32_t VOLUME_MAX = 100;
  uint32_t volume = VOLUME_MAX;        // the app's sounds, 0 to 100
  uint32_t voiceVolume = VOLUME_MAX;   // the robot's voice, 0 to 100
  bool listening = true;
  std::optional<bool> analytics;   // none: not chosen yet

  // The stored recording's length in bytes, or nullopt when there is none.
  std::optional<size_t> recordedSoundBytes() const;
  // Stores a copy of `samples` as the recording, big-endian.
  void setRecording(std::span<const float> samples);
  // The stored recording as floats (empty when there is none; a trailing partial float is
  // ignored).
  std::vector<float> recordingSamples() const;

  // ---- the file form
  // The record as one anonymous dynamic AMF 3 object: the four members, then the unknown ones.
  rt::amf3::Value toAmf() const;
  // Builds a record from a decoded value. Returns nullopt when the value is not an object.
  // `problems` receives one line per member that was not usable and took its default.
  // The record without the recording and its length: the best score, the rosette, the settings
  // and the unknown members.
  rt::amf3::Value settingsAmf() const;
  // The recording and its length alone (null and 0 when there is none).
  rt::amf3::Value recordingAmf() const;
  static std::optional<SaveFile> fromAmf(const rt::amf3::Value& value, std::vector<std::string>& problems);

  // Members of the loaded object that the app does not know, in file order, kept up to
  // OTHER_MEMBERS_MAX_BYTES of their written form (a newer version's few settings): what the app
  // writes back then always reads again within the reader's budget, however a damaged file
  // built them.
  static constexpr size_t OTHER_MEMBERS_MAX_BYTES = 64 * 1024;
  const std::vector<rt::amf3::Member>& otherMembers() const { return _otherMembers; }
  void setOtherMembers(std::vector<rt::amf3::Member> members) { _otherMembers = std::move(members); }

  static constexpr const char* RECORDED_TIME = "recordedTime";
  static constexpr const char* RECORDED_SOUND_BYTE_ARRAY = "recordedSoundByteArray";
  static constexpr const char* WHACK_RAT_BEST_SCORE = "whackRatBestScore";
  static constexpr const char* HIDE_ROSETTE = "hideRosette";
  static constexpr const char* LANGUAGE = "language";
  static constexpr const char* VOLUME = "volume";
  static constexpr const char* VOICE_VOLUME = "voiceVolume";
  static constexpr const char* LISTENING = "listening";
  static constexpr const char* ANALYTICS = "analytics";

 private:
  // The best score, the rosette, the settings and the unknown members, in the order both file
  // forms keep.
  void putSettings(std::vector<rt::amf3::Member>& m) const;
  std::vector<rt::amf3::Member> _otherMembers;
};
