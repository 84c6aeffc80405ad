/*
 * Keeps the current language of a run and answers text lookups from its catalogue. A lookup that
 * finds no translation gives back the English it was asked with, so a gap in a catalogue shows as
 * English and not as an empty text. setLanguage() does the steps that can fail before it touches
 * the state, then retranslates the stage and last tells the listeners, who therefore see the new
 * texts. The system's preferences are gathered as raw locale strings, and matchLanguage() reduces
 * them to one code of the table.
 */
#include "runtime/text/Language.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <utility>

#include "runtime/core/ListenerList.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Paths.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/storage/FileStore.hpp"
#include "runtime/text/MoCatalogue.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace rt {

namespace {

// A code is also the stem of the catalogue's file name ("de" loads de.mo), so a new row needs its
// file before setLanguage() accepts it. "en" loads none.
constexpr LanguageInfo LANGUAGES[] = {
    {"en", "English"},
    {"de", "Deutsch"},
    {"fr", "Français"},
    {"es", "Español"},
    {"nl", "Nederlands"},
    {"cs", "Čeština"},
    {"pl", "Polski"},
};

constexpr uint64_t MAX_CATALOGUE_BYTES = 4u << 20;   // ours are a few KB; anything near this is not one

// One path for the whole process, unlike LanguageState: a directory set in one run still holds in
// the next. Setting an empty path brings back the default.
std::filesystem::path& catalogueDirOverride() {
  static std::filesystem::path dir;   // empty: the assets' lang/ folder
  return dir;
}

// code and catalogue change together in setLanguage(): the catalogue is absent exactly while code
// is "en".
struct LanguageState {
  std::string code = "en";
  std::optional<MoCatalogue> catalogue;   // none for English
  ListenerList<> listeners;
  // Unset means that the environment is asked. A list that is set but empty means no preferences,
  // which matchLanguage() turns into "en".
  std::optional<std::vector<std::string>> systemOverride;
};

LanguageState& state() { return perRun<LanguageState>(); }

// Cuts at the first separator and does not check the result: "_AT" gives an empty string, which
// isLanguage() then refuses. The cast to unsigned char is needed because tolower() is undefined
// for negative values.
std::string lowerLanguagePart(std::string_view pref) {
  // "de_AT.UTF-8@euro", "fr-CA", "PL" -> "de", "fr", "pl"
  std::string out;
  for (char c : pref) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

}   // namespace

std::span<const LanguageInfo> languages() { return LANGUAGES; }

// The comparison is exact, so "DE" or "de_AT" is refused here; locale strings go through
// lowerLanguagePart() first.
bool isLanguage(std::string_view code) {
  return std::any_of(std::begin(LANGUAGES), std::end(LANGUAGES), [&](const LanguageInfo& l) { return code == l.code; });
}

// Returns a copy because find() points into the catalogue, which the next setLanguage() replaces.
std::string tr(std::string_view english) {
  const auto& cat = state().catalogue;
  if (cat)
    if (const std::string* t = cat->find(english)) return *t;
  return std::string(english);
}

// An entry whose translation is empty counts as untranslated, since find() gives null for it.
bool isTranslated(std::string_view english) {
  const auto& cat = state().catalogue;
  return !cat || cat->find(english) != nullptr;
}

// Only the entry with this context is asked for. If it is missing the result is the English text,
// not the translation stored without a context.
std::string trc(std::string_view context, std::string_view english) {
  const auto& cat = state().catalogue;
  if (cat)
    if (const std::string* t = cat->find(english, context)) return *t;
  return std::string(english);
}

// The catalogue is searched by the singular alone; the plural serves just the English fallback,
// where 0 takes it too ("0 seconds"). A {0} in the chosen form is still there for fillIn().
std::string trn(std::string_view singular, std::string_view plural, uint64_t n) {
  const auto& cat = state().catalogue;
  if (cat)
    if (const std::string* t = cat->findPlural(singular, n)) return *t;
  return std::string(n == 1 ? singular : plural);
}

// Goes over the pattern once and does not scan inserted values, so a value that contains "{1}"
// stays as it is. "{1} of {0}" with the values 9 and 3 gives "3 of 9". A place has one digit, so
// "{10}" is copied unchanged.
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 2 < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i + 1])) &&
        pattern[i + 2] == '}') {
      const auto k = static_cast<size_t>(pattern[i + 1] - '0');
      if (k < values.size()) {
        out.append(*(values.begin() + k));
        // Moves to the closing brace; the loop's own ++i then steps past it.
        i += 2;
        continue;
      }
    }
    out.push_back(pattern[i]);
  }
  return out;
}

// The reference is to the run's state and reads the new code after a change; copy it to remember
// the old one.
const std::string& language() { return state().code; }

void setCatalogueDirectory(std::filesystem::path dir) { catalogueDirOverride() = std::move(dir); }

bool setLanguage(std::string_view code) {
  LanguageState& s = state();
  if (!isLanguage(code)) {
    log("Language: \"%.*s\" is not one of the app's languages; staying with %s", static_cast<int>(code.size()),
        code.data(), s.code.c_str());
    return false;
  }
  // Leaves before the listeners are called, so a listener that sets the current language again
  // does not start another round. It also means that a new catalogue directory has no effect until
  // the language really changes.
  if (code == s.code) return true;
  std::optional<MoCatalogue> cat;
  // For English cat stays empty, and the assignment below then drops the previous catalogue.
  if (code != "en") {
    const std::filesystem::path dir =
        catalogueDirOverride().empty() ? assetDirectory() / "lang" : catalogueDirOverride();
    const std::filesystem::path file = dir / (std::string(code) + ".mo");
    const FileReadResult r = readRegularFile(file, MAX_CATALOGUE_BYTES);
    if (!r.ok()) {
      log("Language: cannot read %s (%s); staying with %s", file.string().c_str(),
          r.status == FileReadResult::Status::MISSING ? "missing" : r.error.c_str(), s.code.c_str());
      return false;
    }
    std::string why;
    cat = MoCatalogue::read(r.bytes, &why);
    if (!cat) {
      log("Language: %s is damaged (%s); staying with %s", file.string().c_str(), why.c_str(), s.code.c_str());
      return false;
    }
  }
  // From here on nothing is refused. The state must be complete before retranslate() and the
  // listeners run, as both look texts up through it.
  s.code = std::string(code);
  s.catalogue = std::move(cat);
  log("Language: %s", s.code.c_str());
  // The language can be set before a Runtime exists; there is no stage to go over then, but the
  // listeners are still told.
  if (Runtime::exists()) retranslate(Runtime::get().stage());
  s.listeners.dispatch();   // a listener may add or remove listeners
  return true;
}

ListenerId onLanguageChanged(std::function<void()> listener) {
  return state().listeners.add(std::move(listener));
}

void removeLanguageListener(ListenerId id) {
  state().listeners.remove(id);
}

// Translates from source and not from the text on show, so going from German to French starts from
// the English again. Fields with an empty source keep their text; whoever composed it sets it
// again.
void retranslate(DisplayObject& root) {
  if (auto* t = dynamic_cast<TextField*>(&root)) {
    if (!t->source.empty()) t->text = tr(t->source);
    return;
  }
  if (auto* c = dynamic_cast<Container*>(&root))
    for (const auto& child : c->children())
      if (child) retranslate(*child);
}

// The order of the preferences decides, not that of the table: "sv_SE", "de_AT.UTF-8", "fr" gives
// "de", because "sv" is not in the table and "de" comes before "fr".
std::string matchLanguage(std::span<const std::string> preferences) {
  for (const std::string& p : preferences) {
    if (p.empty() || p == "C" || p == "POSIX" || p.rfind("C.", 0) == 0) continue;
    std::string code = lowerLanguagePart(p);
    if (isLanguage(code)) return code;
  }
  return "en";
}

#ifdef __EMSCRIPTEN__
// The browser's preferred languages, joined by commas ("de-AT,de,en-US").
EM_JS(char*, gadgel_navigator_languages, (), {
  var list = (typeof navigator != 'undefined' && navigator.languages && navigator.languages.length)
                 ? navigator.languages
                 : [(typeof navigator != 'undefined' && navigator.language) || ''];
  return stringToNewUTF8(Array.prototype.join.call(list, ','));
});
#endif

void setSystemLanguageOverride(std::vector<std::string> preferences) { state().systemOverride = std::move(preferences); }

// Returns the strings uncut ("de_AT.UTF-8"); matchLanguage() shortens them. An override replaces
// the environment completely and is not merged with it.
std::vector<std::string> systemLanguagePreferences() {
  if (const auto& o = state().systemOverride) return *o;
  std::vector<std::string> out;
  auto split = [&](std::string_view list, char sep) {
    size_t pos = 0;
    while (pos <= list.size()) {
      size_t end = list.find(sep, pos);
      if (end == std::string_view::npos) end = list.size();
      // Empty pieces are dropped, so "de::fr" gives "de" and "fr", and an empty list gives
      // nothing.
      if (end > pos) out.emplace_back(list.substr(pos, end - pos));
      pos = end + 1;
    }
  };
#ifdef __EMSCRIPTEN__
  if (char* langs = gadgel_navigator_languages()) {
    split(langs, ',');
    // stringToNewUTF8 allocates the text for the caller to free; split() has copied its pieces by
    // now.
    std::free(langs);
  }
#else
  // gettext's order: LANGUAGE's list of choices first, then the messages locale (LC_ALL over
  // LC_MESSAGES over LANG). LANGUAGE is taken even under the "C" locale, unlike gettext, so that
  // LANGUAGE=de alone gives German.
  if (const char* l = std::getenv("LANGUAGE")) split(l, ':');
  // The first variable that is set and not empty wins and the rest are ignored. With LC_ALL empty
  // and LANG "pl_PL.UTF-8" the result is "pl_PL.UTF-8".
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name); v && *v) {
      out.emplace_back(v);
      break;
    }
#endif
  return out;
}

std::string systemLanguage() {
  const auto prefs = systemLanguagePreferences();
  return matchLanguage(prefs);
}

}   // namespace rt
