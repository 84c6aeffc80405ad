// Language: the language the app shows its texts in, and the lookup of those texts.
//
// Every text the app shows is written in the code and the art in English and goes through tr()
// (or trn() where a count is shown); the catalogue of the current language (lang/CODE.mo among
// the built assets, compiled from po/CODE.po) gives its translation, and English is shown where
// it has none. The language is chosen once at start (the save file's choice, else the system's,
// else English) and may change while the app runs: setLanguage() loads the other catalogue,
// gives every text field made from the art (TextField::source) its new text and then tells the
// listeners of onLanguageChanged(), which set again the texts they composed themselves.
//
//   label->text = rt::tr("How to Play");
//   best->text = rt::fillIn(rt::tr("Best: {0}"), {std::to_string(score)});
//   rt::trn("{0} second", "{0} seconds", n)
//
// The state is per run (rt::perRun): each test or session starts in English.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/ListenerId.hpp"

namespace rt {

class DisplayObject;

struct LanguageInfo {
  const char* code;   // ISO 639-1: "en", "de", ...
  const char* name;   // the language's name in that language: "Deutsch", "Polski", ...
};

// The languages the app ships, English first.
std::span<const LanguageInfo> languages();
bool isLanguage(std::string_view code);

// ---- texts of the current language

std::string tr(std::string_view english);
// With a context, for an English text that is translated two ways ("Rate" a verb and a title).
std::string trc(std::string_view context, std::string_view english);
// A text with a count: the catalogue's plural form for n; English: singular when n == 1.
std::string trn(std::string_view singular, std::string_view plural, uint64_t n);
// Whether the current language's catalogue has this text (English has every text).
bool isTranslated(std::string_view english);
// Puts values in for {0}, {1}, ... (translations may reorder them); a place without a value stays as it is.
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

// ---- the current language

const std::string& language();   // "en" until set
// Loads the language's catalogue and makes it current: every text field of the stage with a
// source is given its text again, then the listeners are told. An unknown code or a catalogue that
// cannot be read is logged and leaves the current language (false). Setting the current one does nothing.
bool setLanguage(std::string_view code);
// Called after every change of language, on the app thread. Per run; the id removes it.
ListenerId onLanguageChanged(std::function<void()> listener);
void removeLanguageListener(ListenerId id);

// Gives every TextField under root with a source its text in the current language (setLanguage
// does it for the stage; a screen built off the stage is built with the current language already).
void retranslate(DisplayObject& root);

// ---- choosing the language

// The first preference that is one of ours ("de_AT.UTF-8", "fr-CA", "pl" ...), else "en". "C" and "POSIX" are skipped.
std::string matchLanguage(std::span<const std::string> preferences);
// The system's preferences, best first: desktop, the locale environment (LANGUAGE's list, then LC_ALL,
// LC_MESSAGES and LANG); the web, the browser's navigator.languages.
std::vector<std::string> systemLanguagePreferences();
std::string systemLanguage();   // matchLanguage(systemLanguagePreferences())
// For this run, the system's preferences are these instead of the environment's (a headless
// session's `locale`; an empty list is English). Per run, like the language.
void setSystemLanguageOverride(std::vector<std::string> preferences);

// Where the compiled catalogues are (default: the assets' lang/ folder). Tests point it at their own.
void setCatalogueDirectory(std::filesystem::path dir);

}   // namespace rt
