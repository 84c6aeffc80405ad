// ParentSettings: the grown-ups' settings and what each of them changes, and the deletion of
// what the app keeps about the child.
//
// The values live in the save file (LocalStorage); every setter stores the new value at once and
// puts it into effect:
//  - volume and voiceVolume (0 to 100): the gains of the mixer's two buses, the app's sounds and
//    the robot's voice (its spoken lines and the replayed voice), as (volume / 100)^2, so the
//    slider's middle sounds about half as loud;
//  - listening: off keeps the microphone shut for good (the voice engine's gate asks listening()
//    through the app's policy, reason "parent_off") and the soundboard records nothing;
//  - analytics: off records, queues and sends nothing and deletes the queue. Until the family
//    chooses, it is on where the build has somewhere to send hits (and off where it has none,
//    such as a web build without a relay).
// deleteMemories() removes the soundboard recording, the best score, the rosette's "seen" mark,
// the damaged copies kept beside the save file, the queued analytics and the installation's
// analytics id, and whatever else has joined `forgetting` (the clips); the settings themselves
// stay, since they are the grown-ups' choices. The app then behaves as on its first start.
//
// `changed` is dispatched after any setting changed or the memories were deleted, so that the
// views showing them (the HUD's and the garden's "not listening" pictures) follow.
//
//   ParentSettings::getInstance().apply();           // once, after the save file is loaded
//   ParentSettings::getInstance().setListening(false);
#pragma once
#include <cstdint>

#include "lib/signals/Signal.hpp"

namespace rt {
struct PerRunAccess;
}

class ParentSettings {
 public:
  static constexpr uint32_t VOLUME_MAX = 100;

  static ParentSettings& getInstance();
  ParentSettings(const ParentSettings&) = delete;
  ParentSettings& operator=(const ParentSettings&) = delete;

  // Puts the stored settings into effect (the buses' gains, analytics on or off).
  void apply();

  uint32_t volume() const;
  uint32_t voiceVolume() const;
  bool listening() const;
  // Whether hits are recorded and sent: the family's choice, or the build's default until then,
  // and never where the build has nowhere to send them.
  bool analytics() const;
  // Whether this build can send analytics at all (the analytics switch means nothing otherwise).
  static bool analyticsAvailable();

  void setVolume(uint32_t volume);        // clamped to 0 .. 100
  void setVoiceVolume(uint32_t volume);   // clamped to 0 .. 100
  // The level a volume would have, heard at once but not stored (a slider under the finger).
  void previewVolume(bool voice, uint32_t volume);
  void setListening(bool on);
  void setAnalytics(bool on);

  // Deletes the child's data (see above) and writes the save file.
  void deleteMemories();

  // The gain of a volume setting: (volume / 100)^2.
  static float gainOf(uint32_t volume);

  Signal<> changed;
  // Dispatched by deleteMemories before the save file is written: other keepers of the child's
  // data (the clips) delete theirs here.
  Signal<> forgetting;

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  ParentSettings() = default;
  void store();
};
