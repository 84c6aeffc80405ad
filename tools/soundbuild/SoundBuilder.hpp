// SoundBuilder: turns the sound table into one OGG Vorbis file per clip.
//
// Each clip is rendered by its tool (espeak-ng for speech, sox for effects, abc2midi and
// fluidsynth for scores), finished in AudioBuffer (trim, loop, exact length, loudness, fades)
// and encoded with oggenc. A clip is rebuilt only when its rebuild key changes: the clip's
// line, the table's directives, its score file and the builder's own version. Clips are built
// in parallel; a clip that fails is reported by name and fails the build.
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
    };
    struct Report {
        std::vector<std::string> errors;   // "clip NAME: problem" or "TABLE: line N: problem"
        std::vector<std::string> built;    // clip names rebuilt this run
        size_t upToDate = 0;
    };
    static Report build(const Options& options);
};

}   // namespace soundbuild
