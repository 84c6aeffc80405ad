// soundbuild: builds the app's sound clips from assets/sounds/sounds.table (run by the gadgel_sounds target).
//
//   soundbuild --table assets/sounds/sounds.table --out build/assets/sounds --tmp build/soundbuild
//              [--lines po/lines] [--jobs N] [--force] [--only NAME]... [--stamp FILE]
//
// Prints every failing clip as one line "soundbuild: error: clip NAME ...: problem" and exits with 1 when any
// failed. --stamp writes FILE after a build without errors (the build system's output).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "soundbuild/SoundBuilder.hpp"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: soundbuild --table FILE --out DIR --tmp DIR [--lines DIR] [--jobs N] [--force] [--only NAME]... "
                 "[--stamp FILE]\n");
    return 2;
}

}   // namespace

int main(int argc, char** argv) {
    soundbuild::SoundBuilder::Options options;
    std::string stamp;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--table" && hasValue)
            options.tablePath = argv[++i];
        else if (arg == "--out" && hasValue)
            options.outputDir = argv[++i];
        else if (arg == "--tmp" && hasValue)
            options.tempDir = argv[++i];
        else if (arg == "--lines" && hasValue)
            options.linesDir = argv[++i];
        else if (arg == "--jobs" && hasValue)
            options.jobs = std::atoi(argv[++i]);
        else if (arg == "--only" && hasValue)
            options.only.push_back(argv[++i]);
        else if (arg == "--stamp" && hasValue)
            stamp = argv[++i];
        else if (arg == "--force")
            options.force = true;
        else
            return usage();
    }
    if (options.tablePath.empty() || options.outputDir.empty() || options.tempDir.empty()) return usage();

    auto start = std::chrono::steady_clock::now();
    soundbuild::SoundBuilder::Report report = soundbuild::SoundBuilder::build(options);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const std::string& u : report.untranslated)
        std::fprintf(stderr, "soundbuild: warning: no translation, the English line is played: %s\n", u.c_str());
    for (const std::string& e : report.errors) std::fprintf(stderr, "soundbuild: error: %s\n", e.c_str());
    for (const std::string& l : report.loudnessSummary) std::printf("soundbuild: loudness of the spoken lines, %s\n", l.c_str());
    std::printf("soundbuild: %zu clips built, %zu up to date, %zu failed in %.1f s\n", report.built.size(),
                report.upToDate, report.errors.size(), seconds);
    if (!report.errors.empty()) return 1;
    if (!stamp.empty()) std::ofstream(stamp, std::ios::trunc) << "ok\n";
    return 0;
}
