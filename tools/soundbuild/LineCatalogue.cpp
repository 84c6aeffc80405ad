/*
 * Turns the text of a gettext catalogue into a map from English line to translation. The parser
 * walks the text line by line and gathers one entry at a time; a blank line, a comment after the
 * translation, a new msgid or the end of the text closes the entry, and only then is it judged and
 * stored. Problems are collected with their line numbers and parsing goes on, so one pass can
 * report several.
 */
#include "soundbuild/LineCatalogue.hpp"

#include <sstream>

#include "soundbuild/SoundRecipe.hpp"

namespace soundbuild {

namespace {

// One quoted string with C escapes, the whole of `s`; false when it is not one.
bool unquote(const std::string& s, std::string& out) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        if (c == '"') return false;   // a quote inside must be escaped
        if (c != '\\') {
            out += c;
            continue;
        }
        // Fails when the escape would use up the closing quote: in "a\" the backslash is followed
        // by the last character of `s`, so the string never ends.
        if (++i + 1 >= s.size()) return false;
        switch (s[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            default: return false;
        }
    }
    return true;
}

// Takes the Language field out of the header entry's text.
std::string headerLanguage(const std::string& header) {
    // The entry's escapes are already decoded, so each \n of the header is a real line break here.
    // The colon is part of the match, which keeps a Language-Team line from being taken for the
    // field.
    std::istringstream in(header);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Language:", 0) == 0) return trimmed(line.substr(9));
    }
    return "";
}

}   // namespace

LineCatalogue LineCatalogue::parse(const std::string& text, std::vector<std::string>& errors) {
    LineCatalogue catalogue;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;

    struct Entry {
        int line = 0;
        bool fuzzy = false;
        bool broken = false;
        bool hasId = false;
        bool hasStr = false;
        std::string id, str;
        std::string* field = nullptr;   // the string the next continuation line adds to
    } entry;
    auto fail = [&](int at, const std::string& what) { errors.push_back("line " + std::to_string(at) + ": " + what); };
    // Emptiness of the msgid is judged here and not when it is read, because a long text often
    // starts as msgid "" and gets its words from continuation lines. The header's language is read
    // even when that entry is fuzzy. The reset also clears `field`, so a quoted string after a
    // blank line is stray.
    auto finish = [&] {
        if (entry.hasId && !entry.broken) {
            if (!entry.hasStr) {
                fail(entry.line, "msgid without msgstr");
            } else if (entry.id.empty()) {
                catalogue._language = headerLanguage(entry.str);
            } else if (catalogue._lines.count(entry.id)) {
                fail(entry.line, "\"" + entry.id + "\" appears twice");
            } else if (!entry.fuzzy && !entry.str.empty()) {
                catalogue._lines[entry.id] = entry.str;
            }
        }
        entry = Entry{};
    };

    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = trimmed(raw);
        if (line.empty()) {
            finish();
            continue;
        }
        if (line[0] == '#') {
            // A comment after a message's strings starts the next entry.
            if (entry.hasStr) finish();
            if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string::npos) entry.fuzzy = true;
            continue;
        }
        if (line[0] == '"') {
            std::string piece;
            // The text is decoded into `piece` first, since unquote may have added characters
            // before it fails; the field gets whole pieces only.
            if (!entry.field || !unquote(line, piece)) {
                fail(lineNo, "a stray or badly quoted string");
                entry.broken = true;
                continue;
            }
            *entry.field += piece;
            continue;
        }
        size_t space = line.find_first_of(" \t");
        std::string keyword = line.substr(0, space);
        std::string rest = space == std::string::npos ? "" : trimmed(line.substr(space));
        // Entries need no blank line between them. A msgid straight after another msgid is not
        // closed here and ends up as an unexpected keyword below.
        if (keyword == "msgid" && (entry.hasStr || entry.broken)) finish();
        std::string value;
        if (!unquote(rest, value)) {
            fail(lineNo, "a badly quoted string after " + keyword);
            entry.broken = true;
            entry.field = nullptr;
            continue;
        }
        if (keyword == "msgid" && !entry.hasId) {
            entry.line = lineNo;
            entry.hasId = true;
            entry.id = value;
            entry.field = &entry.id;
        } else if (keyword == "msgstr" && entry.hasId && !entry.hasStr) {
            entry.hasStr = true;
            entry.str = value;
            entry.field = &entry.str;
        } else if (keyword == "msgctxt" || keyword == "msgid_plural" || keyword.rfind("msgstr[", 0) == 0) {
            // A spoken line is one recording of one English text: no contexts, no plural forms.
            fail(lineNo, keyword + " has no place in the spoken lines' catalogue");
            entry.broken = true;
            entry.field = nullptr;
        } else {
            fail(lineNo, "unexpected " + keyword);
            entry.broken = true;
            entry.field = nullptr;
        }
    }
    // The last entry may end with the text, without a blank line to close it.
    finish();
    return catalogue;
}

// The pointer leads into the map, so it must not outlive the catalogue.
const std::string* LineCatalogue::find(const std::string& english) const {
    auto it = _lines.find(english);
    return it == _lines.end() ? nullptr : &it->second;
}

std::vector<std::string> LineCatalogue::englishTexts() const {
    std::vector<std::string> texts;
    texts.reserve(_lines.size());
    for (const auto& [english, said] : _lines) texts.push_back(english);
    return texts;
}

}   // namespace soundbuild
