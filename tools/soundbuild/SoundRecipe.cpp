/*
 * Reads the sound table line by line into a SoundTable. Blank lines and lines starting with # are
 * dropped, @ lines set table-wide values, and other lines become one clip each, whose fourth
 * column is applied step by step to the clip's defaults. Problems are collected in the caller's
 * error list rather than thrown, so one run can report several bad lines. A table comes back even
 * then, so the caller has to look at the errors before relying on it.
 */
#include "soundbuild/SoundRecipe.hpp"

#include <cstdlib>
#include <set>
#include <sstream>

namespace soundbuild {

namespace {

// Keeps empty parts and always returns at least one: "a||b" gives "a", "", "b", and an empty
// string gives one empty part. The column count and the empty-layer check depend on this. There is
// no escape for the separator, so it cannot occur inside a part.
std::vector<std::string> splitOn(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(trimmed(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(trimmed(cur));
    return parts;
}

// The whole string has to be used up by strtod, so "0.8" passes and "0.8s" fails. On failure out
// may already be overwritten; callers use it only after a true result.
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

bool validName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// A catalogue name: "de", "pt_BR".
bool validLanguage(const std::string& code) {
    if (code.size() < 2) return false;
    for (char c : code) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!ok) return false;
    }
    // The first character must be a lower-case letter, so "_de" and "DE" are refused. A hyphen is
    // refused above, so "pt-BR" has to be written "pt_BR".
    return code[0] >= 'a' && code[0] <= 'z';
}

// One processing step, "word args"; returns an empty text or the problem.
std::string applyStep(ClipRecipe& clip, const std::string& step) {
    std::vector<std::string> w = splitWords(step);
    // An empty step is no error, so a doubled or trailing comma in the processing column does
    // nothing.
    if (w.empty()) return "";
    const std::string& op = w[0];
    // Demands exactly one argument and fills v before the range tests that follow it in the same
    // condition.
    auto number = [&](double& out) -> bool { return w.size() == 2 && parseNumber(w[1], out); };
    double v = 0;
    // Each condition tests the word, its argument count and its range together, so "speed 20"
    // falls through to the same message as an unknown word. A repeated step overwrites the earlier
    // value, except sox, whose arguments are appended in order. Pitch and speed drop any fraction:
    // "pitch 60.7" gives 60.
    if (op == "stereo" && w.size() == 1)
        clip.stereo = true;
    else if (op == "notrim" && w.size() == 1)
        clip.trim = false;
    else if (op == "gain" && number(v))
        clip.gainDb = v;
    else if (op == "length" && number(v) && v > 0)
        clip.length = v;
    else if (op == "loop" && number(v) && v > 0)
        clip.loopCrossfade = v;
    else if (op == "loopcut" && number(v) && v > 0)
        clip.loopCut = v;
    else if (op == "fadein" && number(v) && v >= 0)
        clip.fadeIn = v;
    else if (op == "fadeout" && number(v) && v >= 0)
        clip.fadeOut = v;
    else if (op == "pitch" && number(v) && v >= 0 && v <= 99)
        clip.pitch = static_cast<int>(v);
    else if (op == "speed" && number(v) && v >= 80 && v <= 450)
        clip.speed = static_cast<int>(v);
    else if (op == "sox" && w.size() > 1)
        clip.soxEffects.insert(clip.soxEffects.end(), w.begin() + 1, w.end());
    else
        return "bad processing step \"" + step + "\"";
    return "";
}

}   // namespace

std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Quotes have no special meaning: a quoted phrase is still split at its blanks and the quote marks
// stay in the words. Blank input gives an empty list.
std::vector<std::string> splitWords(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

const char* kindName(ClipKind kind) {
    switch (kind) {
        case ClipKind::SPEECH: return "speech";
        case ClipKind::SFX: return "sfx";
        case ClipKind::MUSIC: return "music";
    }
    return "?";
}

SoundTable parseSoundTable(const std::string& text, std::vector<std::string>& errors) {
    SoundTable table;
    std::set<std::string> seen;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Captures lineNo by reference, so each message carries the number of the line being read at
    // that moment.
    auto fail = [&](const std::string& what) { errors.push_back("line " + std::to_string(lineNo) + ": " + what); };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '@') {
            std::vector<std::string> w = splitWords(line);
            std::string key = w[0].substr(1);
            std::vector<std::string> rest(w.begin() + 1, w.end());
            double v = 0;
            // A directive given twice keeps the later value. A wrong argument count or an
            // out-of-range number ends in the "bad directive" branch, and such a line is not added
            // to directivesText.
            if (key == "speech" && !rest.empty())
                table.speechCommand = rest;
            else if (key == "colour")
                table.speechColour = rest;
            else if (key == "target" && rest.size() == 1 && parseNumber(rest[0], v) && v < 0)
                table.targetRmsDb = v;
            else if (key == "peak" && rest.size() == 1 && parseNumber(rest[0], v) && v <= 0)
                table.peakDb = v;
            else if (key == "soundfont" && rest.size() == 1)
                table.soundFont = rest[0];
            else if (key == "voice" && rest.size() == 2 && validLanguage(rest[0])) {
                bool twice = false;
                for (const LineVoice& known : table.voices) twice = twice || known.language == rest[0];
                if (twice)
                    fail("language " + rest[0] + " has two voices");
                else
                    table.voices.push_back({rest[0], rest[1], line});
                continue;   // a language's voice is part of that language's keys only
            } else {
                fail("bad directive \"" + line + "\"");
                continue;
            }
            // Lines are joined in table order, so reordering directives changes this text as well
            // as editing them does.
            table.directivesText += line + "\n";
            continue;
        }
        // Four columns need three bars even when there is no processing: "BEEP | sfx | synth 1 |"
        // is accepted, but without the last bar it is refused.
        std::vector<std::string> cols = splitOn(line, '|');
        if (cols.size() != 4) {
            fail("a clip line needs four columns separated by |");
            continue;
        }
        ClipRecipe clip;
        clip.name = cols[0];
        clip.line = lineNo;
        clip.rawLine = line;
        clip.text = cols[2];
        if (!validName(clip.name)) {
            fail("bad clip name \"" + clip.name + "\"");
            continue;
        }
        // The name is claimed before the remaining checks, so a second line with the same name is
        // reported as a duplicate even if the first is rejected further down.
        if (!seen.insert(clip.name).second) {
            fail("clip " + clip.name + " appears twice");
            continue;
        }
        if (cols[1] == "speech")
            clip.kind = ClipKind::SPEECH;
        else if (cols[1] == "sfx")
            clip.kind = ClipKind::SFX;
        else if (cols[1] == "music")
            clip.kind = ClipKind::MUSIC;
        else {
            fail(clip.name + ": unknown kind \"" + cols[1] + "\"");
            continue;
        }
        if (clip.text.empty()) {
            fail(clip.name + ": no text or score");
            continue;
        }
        if (clip.kind == ClipKind::SFX) {
            for (const std::string& layer : splitOn(clip.text, ';')) {
                std::vector<std::string> args = splitWords(layer);
                if (args.empty()) {
                    fail(clip.name + ": an empty layer");
                    break;
                }
                clip.layers.push_back(args);
            }
        }
        // Set before the steps run; no step switches stereo off, so a music clip stays stereo.
        if (clip.kind == ClipKind::MUSIC) clip.stereo = true;
        bool ok = true;
        if (!cols[3].empty()) {
            for (const std::string& step : splitOn(cols[3], ',')) {
                std::string problem = applyStep(clip, step);
                if (!problem.empty()) {
                    fail(clip.name + ": " + problem);
                    ok = false;
                    break;
                }
            }
        }
        // Checked after all steps, so the order in which the two were written does not matter.
        if (ok && clip.loopCrossfade && clip.loopCut) {
            fail(clip.name + ": loop and loopcut exclude each other");
            ok = false;
        }
        if (ok) table.clips.push_back(std::move(clip));
    }
    // These checks wait for the end of the table because directives may stand after the clips.
    // Their messages carry no line number.
    if (table.speechCommand.empty()) errors.push_back("the table has no @speech directive");
    for (const LineVoice& v : table.voices) {
        if (v.language == "en") errors.push_back("@voice en: the English lines are spoken by @speech");
    }
    bool hasVoiceOption = false;
    // A -v in last place has no value to replace and does not count. Writing i + 1 < size also
    // keeps an empty command from underflowing, as size() - 1 would.
    for (size_t i = 0; i + 1 < table.speechCommand.size(); ++i) hasVoiceOption = hasVoiceOption || table.speechCommand[i] == "-v";
    if (!table.voices.empty() && !hasVoiceOption)
        errors.push_back("@voice needs a -v option in @speech to replace");
    return table;
}

// Works on a copy, so the table's English command stays unchanged for the next language. With
// "espeak-ng -v en -s 120" and the voice "de+m3" the result is "espeak-ng -v de+m3 -s 120".
// Without a -v the command comes back as it was, a case parseSoundTable reports when there are
// voices.
std::vector<std::string> speechCommandFor(const SoundTable& table, const LineVoice& voice) {
    std::vector<std::string> argv = table.speechCommand;
    for (size_t i = 0; i + 1 < argv.size(); ++i) {
        if (argv[i] == "-v") argv[i + 1] = voice.voice;
    }
    return argv;
}

}   // namespace soundbuild
