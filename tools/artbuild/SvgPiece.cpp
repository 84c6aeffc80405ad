/*
 * Extracts a piece's extent from SVG text and rewrites such text to full opacity, using plain text
 * search and regular expressions rather than an XML parser. parse() isolates the root start tag
 * first, so that a viewBox on a nested element cannot be taken for the piece's own, then turns the
 * attribute into four checked numbers. forceOpaque() is independent of parse() and works on the
 * whole text.
 */
#include "artbuild/SvgPiece.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <vector>

namespace artbuild {

// Subtracting 1e-9 stops rounding noise from adding a pixel: a product of 300.0000000001 gives
// 300, while 300.5 still gives 301.
int SvgPiece::pixelWidth(int density) const { return static_cast<int>(std::ceil(w * density - 1e-9)); }
int SvgPiece::pixelHeight(int density) const { return static_cast<int>(std::ceil(h * density - 1e-9)); }

namespace {

// Finds the start tag of the root <svg> element, skipping the XML prolog, comments and doctype.
bool findRootTag(const std::string& text, std::string& tag) {
    size_t pos = 0;
    while (true) {
        pos = text.find('<', pos);
        if (pos == std::string::npos) return false;
        // This test must come before the "<!" one, which would also match a comment but end it at
        // the first '>', possibly inside the commented text.
        if (text.compare(pos, 4, "<!--") == 0) {
            size_t end = text.find("-->", pos + 4);
            if (end == std::string::npos) return false;
            pos = end + 3;
            continue;
        }
        if (text.compare(pos, 2, "<?") == 0 || text.compare(pos, 2, "<!") == 0) {
            size_t end = text.find('>', pos);
            if (end == std::string::npos) return false;
            pos = end + 1;
            continue;
        }
        size_t nameEnd = pos + 1;
        while (nameEnd < text.size() && !std::isspace(static_cast<unsigned char>(text[nameEnd])) &&
               text[nameEnd] != '>' && text[nameEnd] != '/')
            ++nameEnd;
        std::string name = text.substr(pos + 1, nameEnd - pos - 1);
        // The first real element decides: any other name ends the search, so an <svg> embedded
        // deeper in another document is not accepted.
        if (name != "svg" && name != "svg:svg") return false;
        size_t end = text.find('>', nameEnd);
        if (end == std::string::npos) return false;
        tag = text.substr(pos, end - pos + 1);
        return true;
    }
}

}   // namespace

std::optional<SvgPiece> SvgPiece::parse(const std::filesystem::path& file, const std::string& text,
                                        std::string& error) {
    std::string tag;
    if (!findRootTag(text, tag)) {
        error = "not an SVG document (no root <svg> element)";
        return std::nullopt;
    }
    // Requiring whitespace before the name keeps a longer attribute name that merely ends in
    // viewBox from matching. Group 2 holds a double-quoted value and group 3 a single-quoted one.
    static const std::regex viewBoxRe(R"re((?:^|\s)viewBox\s*=\s*("([^"]*)"|'([^']*)'))re");
    std::smatch m;
    if (!std::regex_search(tag, m, viewBoxRe)) {
        error = "the root <svg> element has no viewBox (it gives the piece's extent in design units)";
        return std::nullopt;
    }
    std::string value = m[2].matched ? m[2].str() : m[3].str();
    // Commas count as separators just like spaces, so "0,0,100,50" and "0 0 100 50" read the same.
    for (char& c : value)
        if (c == ',') c = ' ';
    std::vector<double> numbers;
    const char* p = value.c_str();
    while (true) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // end == p means no number starts here, as at "abc" in "12abc", where 12 has already been
        // read. strtod also accepts "inf" and "nan", which the finite check turns away.
        if (end == p || !std::isfinite(v)) {
            error = "viewBox \"" + value + "\" is not four numbers";
            return std::nullopt;
        }
        numbers.push_back(v);
        p = end;
    }
    if (numbers.size() != 4) {
        error = "viewBox \"" + value + "\" is not four numbers";
        return std::nullopt;
    }
    if (numbers[2] <= 0 || numbers[3] <= 0) {
        error = "viewBox \"" + value + "\" has a width or height that is not positive";
        return std::nullopt;
    }
    SvgPiece piece;
    piece.name = file.stem().string();
    piece.file = file;
    piece.ox = numbers[0];
    piece.oy = numbers[1];
    piece.w = numbers[2];
    piece.h = numbers[3];
    return piece;
}

std::string SvgPiece::forceOpaque(const std::string& text) {
    // Attribute form: fill-opacity="0.2" or fill-opacity='0.2'.
    static const std::regex attrRe(R"re(\b((?:fill-|stroke-|stop-)?opacity)\s*=\s*("[^"]*"|'[^']*'))re");
    // Property form, inside style="..." and in <style> sheets: fill-opacity: 0.2
    static const std::regex propRe(R"(\b((?:fill-|stroke-|stop-)?opacity)\s*:\s*[^;"'}<]*)");
    // Colours with their own alpha: rgba(r, g, b, a) and hsla(h, s, l, a).
    static const std::regex rgbaRe(R"(\b(rgb|hsl)a\(\s*([^,()]+),\s*([^,()]+),\s*([^,()]+),\s*[^,()]+\))");
    // The captured name is kept and the value replaced: fill-opacity='0.2' becomes
    // fill-opacity="1". The word boundary also falls after a hyphen, so other names ending in
    // -opacity are set to 1 too.
    std::string out = std::regex_replace(text, attrRe, "$1=\"1\"");
    // The match ends before ';', a quote, '}' or '<', leaving the neighbouring text intact:
    // "opacity:.5;fill:red" becomes "opacity:1;fill:red".
    out = std::regex_replace(out, propRe, "$1:1");
    // Dropping the alpha argument makes the colour opaque: rgba(0, 0, 0, 0.1) becomes rgb(0,0,0).
    out = std::regex_replace(out, rgbaRe, "$1($2,$3,$4)");
    return out;
}

}   // namespace artbuild
