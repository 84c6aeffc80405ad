// artbuild: builds the art atlas from assets/art (run by the gadgel_assets target).
//
//   artbuild --src assets/art --out build/assets/art --tmp build/artbuild-tmp [--jobs N] [--keep-tmp]
//
// Prints every problem as one line "FILE: problem" and exits with 1 when there is any.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "artbuild/ArtBuilder.hpp"

namespace {

int usage() {
    std::fprintf(stderr, "usage: artbuild --src DIR --out DIR --tmp DIR [--jobs N] [--keep-tmp]\n");
    return 2;
}

}   // namespace

int main(int argc, char** argv) {
    artbuild::ArtBuilder::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--src" && hasValue)
            options.sourceDir = argv[++i];
        else if (arg == "--out" && hasValue)
            options.outputDir = argv[++i];
        else if (arg == "--tmp" && hasValue)
            options.tempDir = argv[++i];
        else if (arg == "--jobs" && hasValue)
            options.jobs = std::atoi(argv[++i]);
        else if (arg == "--keep-tmp")
            options.keepTemp = true;
        else
            return usage();
    }
    if (options.sourceDir.empty() || options.outputDir.empty() || options.tempDir.empty()) return usage();

    auto start = std::chrono::steady_clock::now();
    artbuild::ArtBuilder::Report report = artbuild::ArtBuilder::build(options);
    for (const std::string& w : report.warnings) std::fprintf(stderr, "artbuild: warning: %s\n", w.c_str());
    for (const std::string& e : report.errors) std::fprintf(stderr, "artbuild: error: %s\n", e.c_str());
    if (!report.ok()) {
        std::fprintf(stderr, "artbuild: failed with %zu error(s)\n", report.errors.size());
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("artbuild: %d pieces, %d symbols -> %d page(s) at 1x, %d page(s) at 2x in %.2f s\n", report.pieces,
                report.symbols, report.pages1x, report.pages2x, seconds);
    return 0;
}
