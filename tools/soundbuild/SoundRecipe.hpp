// SoundRecipe: the parsed form of the sound table, assets/sounds/sounds.table.
//
// The table holds directives (lines starting with "@": the robot's voice, the voice colour,
// the loudness target, the sound font) and one clip a line with four columns separated by "|":
//
//   NAME | kind | text or score | processing
//
// kind is speech (the text is spoken by the robot), sfx (layers of sox arguments separated by
// ";", each rendered from silence and then mixed) or music (an ABC score, a path relative to
// the table). Processing is a comma-separated list of steps such as "length 12.0", "loop 0.8",
// "loopcut 6.4", "stereo", "gain -3", "pitch 60", "speed 120", "fadein 0.02", "fadeout 0.4",
// "notrim" and "sox EFFECT ARGS..." (docs: assets/sounds/README.md).
//
//   soundbuild::SoundTable table = soundbuild::parseSoundTable(text, errors);
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace soundbuild {

enum class ClipKind { SPEECH,
                      SFX,
                      MUSIC };

struct ClipRecipe {
    std::string name;
    ClipKind kind = ClipKind::SFX;
    std::string text;                               // speech text, sfx layers or score path
    std::vector<std::vector<std::string>> layers;   // sfx: the sox arguments of each layer
    int line = 0;                                   // line in the table, for messages
    std::string rawLine;                            // the line as written (part of the rebuild key)
    // processing
    bool stereo = false;
    bool trim = true;
    double gainDb = 0;                     // offset from the loudness target
    std::optional<double> length;          // exact length in seconds (trim or pad)
    std::optional<double> loopCrossfade;   // seamless loop: tail crossfaded into the head
    std::optional<double> loopCut;         // seamless loop: the second pass of this length
    std::optional<int> pitch;              // speech: voice pitch instead of the table's
    std::optional<int> speed;              // speech: words a minute instead of the table's
    double fadeIn = 0.005;
    double fadeOut = 0.02;
    std::vector<std::string> soxEffects;   // extra sox effects after the render
};

// @voice LANG VOICE: the robot's lines in another language are spoken by the same command with
// espeak-ng's voice for that language (the -v value of @speech replaced by VOICE).
struct LineVoice {
    std::string language;    // the catalogue's name: po/lines/LANG.po
    std::string voice;       // e.g. "de+m3"
    std::string directive;   // the line as written (part of that language's rebuild keys)
};

struct SoundTable {
    std::vector<std::string> speechCommand;   // @speech: the synthesiser and its voice (the English lines)
    std::vector<std::string> speechColour;    // @colour: sox effects every spoken line gets
    double targetRmsDb = -20;                 // @target: gated RMS of every clip, dBFS
    double peakDb = -1;                       // @peak: highest sample peak, dBFS
    std::string soundFont;                    // @soundfont: General MIDI font for the scores
    std::vector<LineVoice> voices;            // @voice: the other languages of the spoken lines
    std::vector<ClipRecipe> clips;
    std::string directivesText;   // the directives as written but @voice (part of every rebuild key)
};

// The synthesiser's command for the spoken lines of `voice`: @speech with its -v value replaced.
std::vector<std::string> speechCommandFor(const SoundTable& table, const LineVoice& voice);

// Parses the table; every problem is appended to `errors` as "line N: problem".
SoundTable parseSoundTable(const std::string& text, std::vector<std::string>& errors);

// Splits on runs of blanks.
std::vector<std::string> splitWords(const std::string& s);
// Without the blanks (spaces, tabs, carriage returns) at either end.
std::string trimmed(const std::string& s);

const char* kindName(ClipKind kind);

}   // namespace soundbuild
