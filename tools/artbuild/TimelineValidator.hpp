// TimelineValidator: checks the timeline files of the art symbols before they go into the atlas.
//
// Every symbol is one JSON timeline (frames, labels, actions, children with spans and keys). The validator reports
// each problem as one line "FILE: where: what" so that the art build can print them all and fail; a timeline with
// no errors is copied into the atlas as it is. Usage:
//
//   TimelineValidator v(pieceNames, symbolNames);
//   auto errors = v.validate("assets/art/symbols/IntroGraphics.json", json);   // fields, ranges, references
//   auto more = TimelineValidator::checkNesting(symbols);                      // no symbol may contain itself
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace artbuild {

class TimelineValidator {
public:
    using Json = nlohmann::ordered_json;

    // A symbol as the nesting check sees it: the file it came from and its parsed timeline.
    struct Symbol {
        std::string file;
        Json timeline;
    };

    TimelineValidator(std::set<std::string> pieces, std::set<std::string> symbols);

    // All problems of one timeline; empty when it is valid. `file` opens every line.
    std::vector<std::string> validate(const std::string& file, const Json& timeline) const;

    // Names of the symbols a timeline nests directly (children with "symbol"), in order, without repeats.
    static std::vector<std::string> nestedSymbols(const Json& timeline);

    // One line per symbol that contains itself, directly or through others, with the chain that closes the loop.
    static std::vector<std::string> checkNesting(const std::map<std::string, Symbol>& symbols);

private:
    void validateChild(const std::string& where, const Json& child, int frames, std::vector<std::string>& out) const;

    std::set<std::string> _pieces;
    std::set<std::string> _symbols;
};

}   // namespace artbuild
