// SpokenLines: the robot speaks its lines in the app's language.
//
// Every sound is registered with its English clip (AppRootContainer::setupSound). The sound build
// records the robot's spoken lines once more in each other language, one file a line:
// assets/sounds/lines/LANG/CLIP.ogg. follow() points every registered sound whose clip has a
// recording in the current language at that recording, and does so again on every change of
// language (rt::onLanguageChanged), while the app runs. A line the language has no recording of, and
// every effect and tune, plays its English clip; English puts every sound back on its own clip.
// A line already playing ends in the language it began in.
//
// On the page a language's recordings are a data package of their own, fetched when the language is
// first used (rt::requestAssetPack("lines-LANG")); until it has come the robot goes on in the lines
// it had, and when a later choice has overtaken it the package is kept but not used.
//
//   SpokenLines::getInstance().follow();        // once, after the sounds are registered
//   SpokenLines::getInstance().language();      // "de" once the German lines are in use
#pragma once
#include <cstddef>
#include <map>
#include <string>

#include "runtime/audio/AudioClip.hpp"
#include "runtime/core/PerRun.hpp"

class SpokenLines {
 public:
  static SpokenLines& getInstance();
  SpokenLines(const SpokenLines&) = delete;
  SpokenLines& operator=(const SpokenLines&) = delete;

  // Uses the current language's lines and follows every later change.
  void follow();
  // Uses `language`'s lines once they are there (at once on the desktop).
  void use(const std::string& language);
  // The language the robot's lines are spoken in now ("en" until another's lines are in use).
  const std::string& language() const { return _language; }
  // How many registered sounds play a recording of language() rather than their English clip.
  size_t soundsInLanguage() const { return _inLanguage; }

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  SpokenLines() = default;

  void apply(const std::string& language);

  std::string _language = "en";
  std::string _wanted = "en";                    // the language asked for last
  std::map<std::string, rt::ClipRef> _english;   // sound key -> the English clip it was registered with
  size_t _inLanguage = 0;
  bool _following = false;
};
