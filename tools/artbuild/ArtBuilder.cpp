/*
 * Turns a folder of SVG pieces and JSON timelines into atlas pages and one JSON index. The build
 * runs in stages: load and check all sources, rasterise through temporary PNG files, pack each
 * folder's pieces onto pages per density, derive a coverage mask per piece, and write the result.
 * Messages collect in one error list, and the build returns before the next stage when that list
 * is not empty, so several faults can be reported in one run. The sorted map of pieces, keyed by
 * file name without extension, sets the order of everything after it.
 */
#include "artbuild/ArtBuilder.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "artbuild/AtlasPacker.hpp"
#include "artbuild/CoverageMask.hpp"
#include "artbuild/Image.hpp"
#include "artbuild/Rasteriser.hpp"
#include "artbuild/SvgPiece.hpp"
#include "artbuild/TimelineValidator.hpp"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace artbuild {

namespace {

// ---- files

bool readFile(const fs::path& file, std::string& text) {
    // Returns false only if the file cannot be opened; an empty file gives an empty text and true.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

bool writeFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the state is tested, so an error in writing out buffered text still shows in
    // the result.
    out.flush();
    return static_cast<bool>(out);
}

// Files with the given extension under dir, sorted by path so the build is reproducible; others are warned about.
std::vector<fs::path> listSources(const fs::path& dir, const std::string& extension,
                                  std::vector<std::string>& warnings) {
    std::vector<fs::path> files;
    std::error_code ec;
    // A missing folder gives an empty list, not an error, so a source tree may have pieces without
    // symbols or the reverse.
    if (!fs::is_directory(dir, ec)) return files;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const fs::path& p = it->path();
        // The comparison is case-sensitive: Tree.SVG is not taken but warned about. Names that
        // start with a dot and do not match are passed over without a warning.
        if (p.extension() == extension)
            files.push_back(p);
        else if (p.filename().string().front() != '.')
            warnings.push_back(p.string() + ": ignored (only " + extension + " files belong in " + dir.string() + ")");
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Whole numbers are written as integers ("ox": -400), others as they are.
Json number(double v) {
    // The bound keeps the cast within long long and below the size at which doubles stop holding
    // every whole number. So -400.0 becomes -400, while 12.5, and anything infinite or NaN, is
    // returned as a double.
    if (v == std::floor(v) && std::fabs(v) < 1e15) return static_cast<long long>(v);
    return v;
}

std::string oversizeMessage(const SvgPiece& piece, int density) {
    // Padding is needed on both sides of a piece, hence twice. The limit in design units further
    // down is an integer division and rounds down, so a piece of the stated size fits.
    const int limit = AtlasPacker::MAX_PAGE_SIZE - 2 * AtlasPacker::PADDING;
    return piece.file.string() + ": the piece is " + std::to_string(piece.pixelWidth(density)) + " x " +
           std::to_string(piece.pixelHeight(density)) + " pixels at density " + std::to_string(density) +
           ", larger than an atlas page holds (" + std::to_string(limit) + " x " + std::to_string(limit) +
           " pixels, i.e. " + std::to_string(limit / density) + " x " + std::to_string(limit / density) +
           " design units at density " + std::to_string(density) +
           "): split it into smaller pieces, or draw it smaller and scale it up in its timeline";
}

// Removes the pages of an earlier build so that a build with fewer pages leaves none behind.
void removeOldPages(const fs::path& dir) {
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        // Only names that begin with atlas@ and end in .png are removed; the JSON and any other
        // file in the folder stay.
        if (name.rfind("atlas@", 0) == 0 && entry.path().extension() == ".png") fs::remove(entry.path(), ec);
    }
}

}   // namespace

// ---- the build

ArtBuilder::Report ArtBuilder::build(const Options& options) {
    Report report;
    // An alias into the report, so each early return below hands back whatever has been added so
    // far.
    auto& errors = report.errors;

    // ---- sources
    const fs::path piecesDir = options.sourceDir / "pieces";
    const fs::path symbolsDir = options.sourceDir / "symbols";
    if (!fs::is_directory(options.sourceDir)) {
        errors.push_back(options.sourceDir.string() + ": the art source folder does not exist");
        return report;
    }

    std::map<std::string, SvgPiece> pieces;
    for (const fs::path& file : listSources(piecesDir, ".svg", report.warnings)) {
        // The folder is not part of the name: Tree.svg in two subfolders is a clash. The atlas
        // keys and the flat temporary folders rely on names being unique.
        std::string name = file.stem().string();
        if (auto it = pieces.find(name); it != pieces.end()) {
            errors.push_back(it->second.file.string() + " and " + file.string() + ": both define the art piece \"" +
                             name + "\" (piece names must be unique across folders)");
            // Here and below a bad source is skipped rather than ending the build, so one run
            // reports the faults of the other files too.
            continue;
        }
        std::string text, error;
        if (!readFile(file, text)) {
            errors.push_back(file.string() + ": cannot read the file");
            continue;
        }
        auto piece = SvgPiece::parse(file, text, error);
        if (!piece) {
            errors.push_back(file.string() + ": " + error);
            continue;
        }
        pieces.emplace(name, *piece);
    }

    std::map<std::string, TimelineValidator::Symbol> symbols;
    std::map<std::string, std::string> symbolFiles;
    std::vector<fs::path> symbolSources = listSources(symbolsDir, ".json", report.warnings);
    std::set<std::string> symbolNames;
    // Collected before any file is parsed, so a symbol whose own file is broken still counts as
    // existing when other timelines refer to it.
    for (const fs::path& file : symbolSources) symbolNames.insert(file.stem().string());
    for (const fs::path& file : symbolSources) {
        std::string name = file.stem().string();
        if (auto it = symbolFiles.find(name); it != symbolFiles.end()) {
            errors.push_back(it->second + " and " + file.string() + ": both define the symbol \"" + name + "\"");
            continue;
        }
        // Recorded before reading, so a second file of the same name is reported even when the
        // first turns out to be unreadable or invalid.
        symbolFiles[name] = file.string();
        std::string text;
        if (!readFile(file, text)) {
            errors.push_back(file.string() + ": cannot read the file");
            continue;
        }
        Json timeline;
        try {
            // The arguments mean no callback, errors thrown as exceptions, and comments allowed.
            // Comments do not reach the atlas, since it is written from the parsed value.
            timeline = Json::parse(text, nullptr, true, /*ignore_comments=*/true);
        } catch (const Json::parse_error& e) {
            errors.push_back(file.string() + ": not valid JSON: " + e.what());
            continue;
        }
        symbols[name] = {file.string(), std::move(timeline)};
    }

    std::set<std::string> pieceNames;
    // Unlike symbolNames, this holds only the pieces that were read and parsed.
    for (auto& [name, piece] : pieces) pieceNames.insert(name);
    TimelineValidator validator(pieceNames, symbolNames);
    for (auto& [name, symbol] : symbols)
        for (std::string& e : validator.validate(symbol.file, symbol.timeline)) errors.push_back(std::move(e));
    // Nesting spans several symbols, so it is checked once over the whole map, after each timeline
    // has been checked alone.
    for (std::string& e : TimelineValidator::checkNesting(symbols)) errors.push_back(std::move(e));

    for (auto& [name, piece] : pieces)
        for (int d : DENSITIES)
            if (piece.pixelWidth(d) + 2 * AtlasPacker::PADDING > AtlasPacker::MAX_PAGE_SIZE ||
                piece.pixelHeight(d) + 2 * AtlasPacker::PADDING > AtlasPacker::MAX_PAGE_SIZE) {
                errors.push_back(oversizeMessage(piece, d));
                // One message per piece is enough: a piece too large at density 1 is too large at
                // density 2 as well.
                break;
            }
    // Nothing on disk has been touched up to here, so a build with faulty sources leaves the
    // previous atlas in place.
    if (!errors.empty()) return report;

    // ---- rasterise: densities 1 and 2, and the opaque copy for the mask
    std::error_code ec;
    // Deletes the whole temp folder with its contents, so it must be a folder that holds nothing
    // else. Starting empty also keeps rasters of an earlier build from being read back.
    fs::remove_all(options.tempDir, ec);
    for (const char* sub : {"d1", "d2", "mask", "opaque"}) fs::create_directories(options.tempDir / sub, ec);
    fs::create_directories(options.outputDir, ec);
    if (ec) {
        errors.push_back(options.outputDir.string() + ": cannot create the folder: " + ec.message());
        return report;
    }

    std::vector<Rasteriser::Job> jobs;
    for (auto& [name, piece] : pieces) {
        // One job per density. Each carries the pixel size, and the design size times the density:
        // a piece 50.5 units wide gives 101 at density 2. The file path at the end is the label.
        for (int d : DENSITIES)
            jobs.push_back({piece.file, options.tempDir / ("d" + std::to_string(d)) / (name + ".png"),
                            piece.pixelWidth(d), piece.pixelHeight(d), piece.w * d, piece.h * d,
                            piece.file.string()});
        std::string text;
        readFile(piece.file, text);
        fs::path opaque = options.tempDir / "opaque" / (name + ".svg");
        // The mask is made from a rewritten copy of the SVG; the source file itself is left alone.
        if (!writeFile(opaque, SvgPiece::forceOpaque(text))) {
            errors.push_back(opaque.string() + ": cannot write the opaque copy for the mask");
            return report;
        }
        // Rendered at density 1 only, since both densities share one mask. The label names the
        // source file rather than the copy, so a message leads to the file that has to be edited.
        jobs.push_back({opaque, options.tempDir / "mask" / (name + ".png"), piece.pixelWidth(1),
                        piece.pixelHeight(1), piece.w, piece.h, piece.file.string() + " (opaque copy for the mask)"});
    }
    // Zero or less means one job per hardware thread. hardware_concurrency may return 0 when the
    // number is unknown, hence the minimum of 1.
    int parallel = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Plain assignment loses no messages: the list is empty at this point, as every earlier error
    // has returned.
    errors = Rasteriser::run(jobs, parallel);
    if (!errors.empty()) return report;

    // ---- read the rasters back
    auto load = [&](const fs::path& png, const SvgPiece& piece, int density) -> std::optional<Image> {
        // Returns no image, and adds an error, if the PNG cannot be read or its size differs from
        // what the piece demands. A wrong size must not pass, because the design size stored in
        // the atlas would no longer match the pixels.
        std::string error;
        auto img = Image::readPng(png, error);
        if (!img) {
            errors.push_back(piece.file.string() + ": " + error);
        } else if (img->width() != piece.pixelWidth(density) || img->height() != piece.pixelHeight(density)) {
            errors.push_back(piece.file.string() + ": rsvg-convert made " + std::to_string(img->width()) + " x " +
                             std::to_string(img->height()) + " pixels instead of " +
                             std::to_string(piece.pixelWidth(density)) + " x " +
                             std::to_string(piece.pixelHeight(density)));
            img.reset();
        }
        return img;
    };

    Json atlasPieces = Json::object();
    std::map<int, std::vector<Image>> pagesByDensity;
    std::vector<std::string> names;
    for (auto& [name, piece] : pieces) names.push_back(name);

    for (const std::string& name : names) {
        const SvgPiece& piece = pieces.at(name);
        Json entry;
        // Origin and size are in design units and hold for all densities. The page rectangles and
        // the mask are added to this same entry further down.
        entry["ox"] = number(piece.ox);
        entry["oy"] = number(piece.oy);
        entry["w"] = number(piece.w);
        entry["h"] = number(piece.h);
        atlasPieces[name] = entry;
    }

    // Pieces of one folder share pages and no other folder's pieces are on them: the app uploads a page when a
    // piece on it is first drawn, so the garden's pages hold no screen's art and a screen never opened costs
    // nothing.
    std::map<std::string, std::vector<std::string>> groups;
    for (const std::string& name : names)
        groups[pieces.at(name).file.parent_path().lexically_relative(piecesDir).generic_string()].push_back(name);

    for (int d : DENSITIES) {
        std::vector<Image>& pages = pagesByDensity[d];
        for (const auto& [group, members] : groups) {
            std::vector<Image> rasters;
            std::vector<AtlasPacker::Size> sizes;
            for (const std::string& name : members) {
                auto img = load(options.tempDir / ("d" + std::to_string(d)) / (name + ".png"), pieces.at(name), d);
                if (!img) continue;
                sizes.push_back({img->width(), img->height()});
                rasters.push_back(std::move(*img));
            }
            // members, sizes and rasters are matched by index from here on. A skipped raster would
            // shift all that follow it, so a failed load has to end the build before packing.
            if (!errors.empty()) return report;
            AtlasPacker::Layout layout = AtlasPacker::pack(sizes);
            for (int i : layout.oversized) errors.push_back(oversizeMessage(pieces.at(members[i]), d));
            if (!errors.empty()) return report;

            // The packer numbers pages from 0 for each group, while the atlas numbers them across
            // the whole density. If earlier groups filled three pages, this group's page 0 becomes
            // page 3.
            const int first = static_cast<int>(pages.size());
            // All pages of the group must exist, at the size the layout gives them, before pieces
            // are copied onto them.
            for (const AtlasPacker::Size& s : layout.pages) pages.emplace_back(s.w, s.h);
            for (size_t i = 0; i < members.size(); ++i) {
                const AtlasPacker::Place& p = layout.places[i];
                const int page = first + p.page;
                pages[static_cast<size_t>(page)].blit(rasters[i], p.x, p.y);
                // The density is the key, as a string. The page number indexes this density's file
                // list in the atlas, and the rectangle is in pixels and covers the piece without
                // its padding.
                atlasPieces[members[i]][std::to_string(d)] = {{"page", page},
                                                              {"x", p.x},
                                                              {"y", p.y},
                                                              {"w", rasters[i].width()},
                                                              {"h", rasters[i].height()}};
            }
        }
    }

    for (const std::string& name : names) {
        // The 1 is the density the mask raster was made at, against which load checks its size.
        auto img = load(options.tempDir / "mask" / (name + ".png"), pieces.at(name), 1);
        if (!img) continue;
        CoverageMask mask = CoverageMask::fromImage(*img);
        atlasPieces[name]["mask"] = {{"w", mask.width}, {"h", mask.height}, {"bits", CoverageMask::base64(mask.bits)}};
    }
    // Last stop before the output folder's old pages are removed; load errors from all masks are
    // reported together.
    if (!errors.empty()) return report;

    // ---- write the atlas: pages first, the JSON last (renamed into place), so a reader never sees a JSON that
    // points at pages of another build
    removeOldPages(options.outputDir);
    Json atlas;
    atlas["version"] = 1;
    atlas["pages"] = Json::object();
    for (int d : DENSITIES) {
        Json files = Json::array();
        const auto& pages = pagesByDensity[d];
        for (size_t n = 0; n < pages.size(); ++n) {
            std::string file = "atlas@" + std::to_string(d) + "x_" + std::to_string(n) + ".png";
            std::string error;
            if (!pages[n].writePng(options.outputDir / file, error)) {
                errors.push_back(error);
                return report;
            }
            files.push_back(file);
        }
        atlas["pages"][std::to_string(d)] = files;
    }
    atlas["pieces"] = atlasPieces;
    Json atlasSymbols = Json::object();
    // Timelines go in as parsed; the ordered JSON type keeps their keys in the order of the
    // source.
    for (auto& [name, symbol] : symbols) atlasSymbols[name] = symbol.timeline;
    atlas["symbols"] = atlasSymbols;

    fs::path json = options.outputDir / ATLAS_JSON;
    // Placed in the output folder itself, because a rename cannot cross file systems. It replaces
    // the old JSON only once the new text has been written.
    fs::path partial = options.outputDir / (std::string(ATLAS_JSON) + ".partial");
    if (!writeFile(partial, atlas.dump() + "\n")) {   // compact: read at every start
        errors.push_back(partial.string() + ": cannot write");
        return report;
    }
    fs::rename(partial, json, ec);
    if (ec) {
        errors.push_back(json.string() + ": cannot write: " + ec.message());
        return report;
    }
    // Reached only on success: a build that fails after rasterising leaves its temporary files
    // behind for inspection, until the next build that gets past the source checks clears them.
    if (!options.keepTemp) fs::remove_all(options.tempDir, ec);

    report.pieces = static_cast<int>(pieces.size());
    report.symbols = static_cast<int>(symbols.size());
    report.pages1x = static_cast<int>(pagesByDensity[1].size());
    report.pages2x = static_cast<int>(pagesByDensity[2].size());
    return report;
}

}   // namespace artbuild
