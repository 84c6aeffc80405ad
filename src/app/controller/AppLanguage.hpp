// AppLanguage: which language the app shows, chosen at start and by the grown-ups.
//
// At start, right after the save file is loaded and before any view is built: the save file's
// `language` when it is one of the app's languages, else the system's (the locale environment, the
// browser's languages), else English. The grown-ups' picker calls choose(), which makes the language
// current at once (the open screens are redrawn in it, rt::onLanguageChanged) and keeps it in the
// save file, so the next start opens in it whatever the system says.
//
//   AppLanguage::choose("pl");
#pragma once
#include <string>

namespace AppLanguage {

// The language the app starts in; called by Main's start-up once the save file is loaded.
void applyAtStart();
// The grown-ups' choice: current at once and kept in the save file. False (nothing changes,
// nothing is written) for a code that is not one of the app's languages.
bool choose(const std::string& code);

}   // namespace AppLanguage
