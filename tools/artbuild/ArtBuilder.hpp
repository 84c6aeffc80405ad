// ArtBuilder: the whole art build, from the sources in assets/art to the atlas the runtime loads.
//
// Reads every piece (pieces/**/NAME.svg) and symbol timeline (symbols/**/NAME.json), checks them, rasterises the
// pieces at densities 1 and 2 plus an opaque copy for the coverage masks, packs the rasters onto pages and writes
// atlas@1x_N.png, atlas@2x_N.png and atlas.json into the output folder. docs/art-format.md describes the format.
//
//   ArtBuilder::Options o{.sourceDir = "assets/art", .outputDir = "build/assets/art", .tempDir = "build/artbuild"};
//   ArtBuilder::Report r = ArtBuilder::build(o);
//   for (auto& e : r.errors) fprintf(stderr, "%s\n", e.c_str());   // nothing is written when there are errors
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace artbuild {

class ArtBuilder {
public:
    static constexpr int DENSITIES[] = {1, 2};
    static constexpr const char* ATLAS_JSON = "atlas.json";

    struct Options {
        std::filesystem::path sourceDir;   // holds pieces/ and symbols/
        std::filesystem::path outputDir;   // receives the atlas
        std::filesystem::path tempDir;     // intermediate SVGs and PNGs; emptied at the start
        int jobs = 0;                      // rsvg-convert processes at once; 0: one per hardware thread
        bool keepTemp = false;             // leave the intermediate files for inspection
    };

    struct Report {
        std::vector<std::string> errors;     // one line each: "FILE: problem"
        std::vector<std::string> warnings;   // the build still succeeds
        int pieces = 0;
        int symbols = 0;
        int pages1x = 0;
        int pages2x = 0;
        bool ok() const { return errors.empty(); }
    };

    static Report build(const Options& options);
};

}   // namespace artbuild
