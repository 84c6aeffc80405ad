// SvgPiece: what the art build needs to know about one art piece's SVG source.
//
// A piece is one SVG file; its name is the file stem and its viewBox is its extent in design units, with the SVG's
// (0, 0) as the piece's registration point. `SvgPiece::parse` reads the viewBox from the root <svg> element;
// `SvgPiece::forceOpaque` rewrites the text so that every opacity is 1, which is what the coverage mask is drawn from
// (a shape filled at opacity 0.001 must still take taps).
//
//   std::string err;
//   auto piece = SvgPiece::parse(path, text, err);   // std::nullopt and a message in err when the file is unusable
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace artbuild {

struct SvgPiece {
    std::string name;             // file stem, unique across all piece folders
    std::filesystem::path file;   // the source SVG
    double ox = 0, oy = 0;        // viewBox origin in design units (relative to the registration point)
    double w = 0, h = 0;          // viewBox size in design units, both > 0

    // Raster size in pixels at a density (pixels per design unit): ceil(w * d) x ceil(h * d).
    int pixelWidth(int density) const;
    int pixelHeight(int density) const;

    // Reads the viewBox of the root <svg> element; on failure returns nullopt and sets error (without the file name).
    static std::optional<SvgPiece> parse(const std::filesystem::path& file, const std::string& text,
                                         std::string& error);
    // The SVG text with opacity, fill-opacity, stroke-opacity and stop-opacity set to 1 wherever they appear
    // (attributes, style="..." and <style> sheets) and rgba()/hsla() colours made opaque.
    static std::string forceOpaque(const std::string& text);
};

}   // namespace artbuild
