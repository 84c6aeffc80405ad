/*
 * Swaps the clips behind the registered sound keys when the language changes. A choice goes
 * through use(), which may wait for an asset pack, to apply(), which sets a clip for each key
 * whose registration succeeded. The remembered English clips are the fallback, and the latest
 * choice wins over packs that arrive late.
 */
#include "app/controller/SpokenLines.hpp"

#include <filesystem>
#include <system_error>

#include "app/model/SoundTypes.hpp"
#include "lib/sound/SoundManager.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/core/AssetPacks.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Paths.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/text/Language.hpp"

SpokenLines& SpokenLines::getInstance() { return rt::perRun<SpokenLines>(); }

void SpokenLines::follow() {
  if (!_following) {
    _following = true;
    // Language listeners belong to the run, like this object: nothing to remove when the run ends.
    rt::onLanguageChanged([] { getInstance().use(rt::language()); });
  }
  use(rt::language());
}

void SpokenLines::use(const std::string& language) {
  // Noted before the early return, so going back to the language in use also cancels a pending
  // one: from en to de and back to en, the late de pack no longer matches.
  _wanted = language;
  if (language == _language) return;
  if (language == "en") {
    apply(language);
    return;
  }
  rt::requestAssetPack("lines-" + language, [language](bool ok) {
    // Reached again through the run's instance: a package that comes after the run ended, or after
    // another language was chosen, changes nothing.
    SpokenLines& self = getInstance();
    if (self._wanted != language) return;
    if (!ok) {
      rt::log("SpokenLines: the %s lines could not be fetched; the robot goes on in %s", language.c_str(),
              self._language.c_str());
      return;
    }
    self.apply(language);
  });
}

void SpokenLines::apply(const std::string& language) {
  auto& audio = rt::Runtime::get().audio();
  const std::filesystem::path dir = rt::assetDirectory() / "sounds" / "lines" / language;
  std::map<std::string, rt::ClipRef> recorded;   // clip name -> its recording in `language` (or none)
  size_t inLanguage = 0;
  for (const SoundTypes::Registration& row : SoundTypes::registrations()) {
    auto english = _english.find(row.key);
    // The English clip must be remembered before setClip first replaces it; afterwards getSound
    // could return a recording instead.
    if (english == _english.end()) english = _english.emplace(row.key, SoundManager::getSound(row.key)).first;
    if (!english->second) continue;   // its registration failed: it stays silent
    rt::ClipRef clip = english->second;
    if (language != "en") {
      auto found = recorded.find(row.clip);
      if (found == recorded.end()) {
        const std::filesystem::path file = dir / (std::string(row.clip) + ".ogg");
        std::error_code ec;
        rt::ClipRef own = std::filesystem::exists(file, ec) ? audio.loadClip(file, rt::ClipDecode::OnFirstPlay) : nullptr;
        // A missing file is remembered as null too, so keys sharing a clip look it up once.
        found = recorded.emplace(row.clip, own).first;
      }
      if (found->second) {
        clip = found->second;
        ++inLanguage;
      }
    }
    // Set even without a recording: going from de to fr, a line missing in fr must not stay
    // German.
    SoundManager::setClip(row.key, clip);
  }
  if (language != "en" && inLanguage == 0) {
    rt::log("SpokenLines: no spoken lines in %s; the robot speaks English", dir.string().c_str());
    _language = "en";
  } else {
    _language = language;
    rt::log("SpokenLines: the robot speaks %s (%zu sounds)", language.c_str(), inLanguage);
  }
  _inLanguage = inLanguage;
}
