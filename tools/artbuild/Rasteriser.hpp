// Rasteriser: turns SVG files into PNG rasters by running rsvg-convert, several at once.
//
// Each job names an SVG, the PNG to write, the page size in whole pixels and the size the viewBox is drawn at
// (w * density, which may be fractional; the page is that rounded up, so the registration point lands exactly on
// -ox * density). rsvg-convert runs as a child process with an argument vector (no shell).
//
//   std::vector<Rasteriser::Job> jobs = ...;
//   auto errors = Rasteriser::run(jobs, 8);   // one line per failed job
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace artbuild {

class Rasteriser {
public:
    struct Job {
        std::filesystem::path svg;
        std::filesystem::path png;
        int pageWidth = 0, pageHeight = 0;      // output pixels
        double drawWidth = 0, drawHeight = 0;   // the viewBox's size in output pixels
        std::string label;                      // names the job in error lines (the source file)
    };

    // The argument vector of one job, starting with the program name.
    static std::vector<std::string> arguments(const Job& job);

    // Runs every job, at most `parallel` at a time; returns one line per job that failed.
    static std::vector<std::string> run(const std::vector<Job>& jobs, int parallel);
};

}   // namespace artbuild
