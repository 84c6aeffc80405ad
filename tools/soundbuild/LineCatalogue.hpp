// LineCatalogue: the translations of the robot's spoken lines for one language, read from a GNU gettext
// catalogue (po/lines/LANG.po), keyed by the English text of the sound table.
//
// The sound build reads the .po text itself (the catalogue of one language is a few dozen entries): an entry is
// its comments, an optional msgctxt, the msgid and the msgstr, each a run of quoted strings with C escapes.
// Entries marked fuzzy and empty translations count as untranslated, as msgfmt leaves them out; the header
// entry (the empty msgid) gives the Language field.
//
//   std::vector<std::string> errors;
//   soundbuild::LineCatalogue de = soundbuild::LineCatalogue::parse(text, errors);
//   if (const std::string* said = de.find("Hello!")) ...
#pragma once
#include <map>
#include <string>
#include <vector>

namespace soundbuild {

class LineCatalogue {
public:
    // Every problem is appended to `errors` as "line N: problem"; a damaged entry is left out.
    static LineCatalogue parse(const std::string& text, std::vector<std::string>& errors);

    // The translation of `english`, or nullptr when the catalogue has none (missing, fuzzy or empty).
    const std::string* find(const std::string& english) const;
    const std::string& language() const { return _language; }   // the header's Language field
    // Every translated English text, in order.
    std::vector<std::string> englishTexts() const;

private:
    std::map<std::string, std::string> _lines;
    std::string _language;
};

}   // namespace soundbuild
