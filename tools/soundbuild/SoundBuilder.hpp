// SoundBuilder: turns the sound table into one OGG Vorbis file per clip.
//
// Each clip is rendered by its tool (espeak-ng for speech, sox for effects, abc2midi and
// fluidsynth for scores), finished in AudioBuffer (trim, loop, exact length, loudness, fades)
// and encoded with oggenc. A clip is rebuilt only when its rebuild key changes: the clip's
// line, the table's directives, its score file and the builder's own version. Clips are built
// in parallel; a clip that fails is reported by name and fails the build.
//
// The spoken lines are built once more for every language of the table's @voice lines: the text is
// the translation in linesDir/LANG.po, spoken with that language's voice, finished the same way, and
// written to outputDir/lines/LANG/NAME.ogg. A line without a translation gets no clip in that language
// (the app then plays the English one) and is listed in `untranslated`. Every spoken line's loudness is
// measured as it is built; the table of them is written to tempDir/loudness.tsv, and a line of another
// language whose loudness lies outside the English lines' range fails the build.
//
//   soundbuild::SoundBuilder::Report r = soundbuild::SoundBuilder::build(options);
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace soundbuild {

class SoundBuilder {
public:
    struct Options {
        std::filesystem::path tablePath;   // assets/sounds/sounds.table
        std::filesystem::path outputDir;   // build/assets/sounds
        std::filesystem::path tempDir;     // work files and rebuild keys
        int jobs = 0;                      // 0: one per core
        bool force = false;                // rebuild every clip
        std::vector<std::string> only;     // build only these clips (empty: all)
        std::filesystem::path linesDir;    // po/lines: LANG.po for every @voice language
    };
    struct Report {
        std::vector<std::string> errors;   // "clip NAME: problem" or "TABLE: line N: problem"
        std::vector<std::string> built;    // clip names rebuilt this run
        size_t upToDate = 0;
        std::vector<std::string> untranslated;      // "LANG: NAME \"English text\""
        std::vector<std::string> loudnessSummary;   // one line a language
    };
    static Report build(const Options& options);
};

// The measured loudness of one built spoken line.
struct LineLoudness {
    std::string language;   // "en" for the table's own text
    std::string clip;
    double lufs = 0;     // integrated loudness
    double rmsDb = 0;    // the set's gated RMS
    double peakDb = 0;   // sample peak
    double seconds = 0;
};

// The problems of lines of other languages louder or quieter than every English line (integrated loudness
// outside the English lines' lowest .. highest), or with a peak above the table's ceiling, one text each;
// nothing when there are no English lines to compare with.
std::vector<std::string> loudnessOutsideEnglish(const std::vector<LineLoudness>& lines, double peakCeilingDb);
// The table as tab-separated text with a header line, in the order given.
std::string loudnessTable(const std::vector<LineLoudness>& lines);

}   // namespace soundbuild
