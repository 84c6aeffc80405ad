/*
 * Feeds timelines, the JSON that describes a symbol's frames, labels, actions and children, to the
 * validator and compares the error lines it returns. Checking happens in two ways: validate()
 * looks at one timeline against the known piece and symbol names, while checkNesting() follows the
 * references between a whole set of symbols to find loops. No errors means an empty list, and
 * problems are reported as text that starts with the file's name.
 */
#include "artbuild/TimelineValidator.hpp"

#include <gtest/gtest.h>

namespace artbuild {
namespace {

using Json = TimelineValidator::Json;

// The first list holds the known art pieces, the second the known symbols; the cases below refer
// to these names, and others such as moon or Nope must be reported as missing.
TimelineValidator validator() { return TimelineValidator({"sky", "badge"}, {"Logo", "Intro"}); }

// Gives an empty string for no errors, so a comparison with "" both checks for success and prints
// the unexpected lines when it fails.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (auto& l : lines) out += l + "\n";
    return out;
}

TEST(TimelineValidator, AcceptsAFullTimeline) {
    // Two children may share the name vexlo_mc because their spans do not meet: the first ends on
    // frame 30, the second starts on 31 and, without a "to", lasts until frame 40. Keys may sit on
    // both ends of a span, here 5 and 30, and an action may jump to a label or to a frame number.
    Json t = Json::parse(R"({
      "frames": 40, "labels": {"click": 10, "idle": 20},
      "actions": {"1": "stop", "39": {"gotoAndPlay": "idle"}, "40": {"gotoAndPlay": 3}},
      "children": [
        {"piece": "sky"},
        {"name": "vexlo_mc", "symbol": "Logo", "from": 5, "to": 30,
         "keys": [{"frame": 5, "x": 1, "y": -2.5, "sx": 2, "sy": 0.5, "r": 90, "a": 0, "ease": "inout"},
                  {"frame": 30, "a": 1, "ease": "hold"}]},
        {"name": "vexlo_mc", "piece": "badge", "from": 31},
        {"text": "GADGEL", "size": 64, "color": "#FFffFF", "align": "center", "width": 400}
      ]})");
    EXPECT_EQ(joined(validator().validate("Intro.json", t)), "");
}

TEST(TimelineValidator, ReportsEachProblemOnOneLineNamingTheFile) {
    struct Case {
        const char* json;
        const char* expected;   // a part of the error line
    };
    // Most cases hold a single mistake. Spans left open show their defaults in the messages: "to":
    // 6 alone is read as 1..6, and "from": 2 alone as 2..5 in five frames. Spans include both
    // ends, so in the last case 1..5 and 5..9 share frame 5 and the repeated name clashes.
    const Case cases[] = {
        {R"([1, 2])", "must be a JSON object"},
        {R"({})", "missing \"frames\""},
        {R"({"frames": 0})", "at least 1"},
        {R"({"frames": 2.5})", "at least 1"},
        {R"({"frames": 1, "frame": 2})", "unknown field \"frame\""},
        {R"({"frames": 5, "labels": {"click": 6}})", "\"click\" is on frame 6, outside 1..5"},
        {R"({"frames": 5, "labels": {"click": "3"}})", "whole frame number"},
        {R"({"frames": 5, "actions": {"0": "stop"}})", "must be a frame number"},
        {R"({"frames": 5, "actions": {"6": "stop"}})", "frame 6 is outside 1..5"},
        {R"({"frames": 5, "actions": {"2": "play"}})", "unknown action \"play\""},
        {R"({"frames": 5, "actions": {"2": {"gotoAndStop": 1}}})", "an action is \"stop\" or"},
        {R"({"frames": 5, "actions": {"2": {"gotoAndPlay": "nowhere"}}})", "label \"nowhere\" does not exist"},
        {R"({"frames": 5, "actions": {"2": {"gotoAndPlay": 9}}})", "target frame 9 is outside 1..5"},
        {R"({"frames": 5, "children": {}})", "must be an array"},
        {R"({"frames": 5, "children": [{"piece": "sky", "symbol": "Logo"}]})", "exactly one of"},
        {R"({"frames": 5, "children": [{"name": "x"}]})", "exactly one of"},
        {R"({"frames": 5, "children": [{"piece": "moon"}]})", "children[0]: art piece \"moon\" does not exist"},
        {R"({"frames": 5, "children": [{"symbol": "Nope"}]})", "symbol \"Nope\" does not exist"},
        {R"({"frames": 5, "children": [{"piece": "sky", "size": 3}]})", "unknown field \"size\""},
        {R"({"frames": 5, "children": [{"piece": "sky", "name": ""}]})", "non-empty string"},
        {R"({"frames": 5, "children": [{"piece": "sky", "from": 4, "to": 2}]})", "span 4..2 is not inside 1..5"},
        {R"({"frames": 5, "children": [{"piece": "sky", "to": 6}]})", "span 1..6 is not inside 1..5"},
        {R"({"frames": 5, "children": [{"piece": "sky", "from": 2, "keys": [{"frame": 1}]}]})",
         "keys[0]: frame 1 is outside the child's span 2..5"},
        {R"({"frames": 5, "children": [{"piece": "sky", "keys": [{"frame": 3}, {"frame": 3}]}]})",
         "does not come after"},
        {R"({"frames": 5, "children": [{"piece": "sky", "keys": [{"x": 3}]}]})", "\"frame\" must be"},
        {R"({"frames": 5, "children": [{"piece": "sky", "keys": [{"frame": 1, "rot": 3}]}]})",
         "unknown field \"rot\""},
        {R"({"frames": 5, "children": [{"piece": "sky", "keys": [{"frame": 1, "x": "3"}]}]})",
         "\"x\" must be a number"},
        {R"({"frames": 5, "children": [{"piece": "sky", "keys": [{"frame": 1, "a": 1.5}]}]})", "within 0..1"},
        {R"({"frames": 5, "children": [{"piece": "sky", "keys": [{"frame": 1, "ease": "bounce"}]}]})",
         "\"ease\" must be"},
        {R"({"frames": 5, "children": [{"text": "hi", "color": "white"}]})", "#RRGGBB"},
        {R"({"frames": 5, "children": [{"text": "hi", "align": "middle"}]})", "\"align\" must be"},
        {R"({"frames": 5, "children": [{"text": "hi", "size": 0}]})", "\"size\" must be a positive number"},
        {R"({"frames": 9, "children": [{"name": "a_mc", "piece": "sky", "to": 5},
                                       {"name": "a_mc", "piece": "badge", "from": 5}]})",
         "children[1]: instance name \"a_mc\" is already used by children[0]"},
    };
    for (const Case& c : cases) {
        auto errors = validator().validate("assets/art/symbols/X.json", Json::parse(c.json));
        // The file name is passed with its folders, and the loop below expects it back unchanged
        // at the start of each line.
        ASSERT_FALSE(errors.empty()) << c.json;
        std::string all = joined(errors);
        EXPECT_NE(all.find(c.expected), std::string::npos) << c.json << "\n"
                                                           << all;
        for (auto& line : errors) {
            // rfind with position 0 can match only at the very start, so this is a test for the
            // prefix.
            EXPECT_EQ(line.rfind("assets/art/symbols/X.json: ", 0), 0u) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        }
    }
}

TEST(TimelineValidator, FindsSymbolsThatNestThemselves) {
    // Builds a one-frame symbol that nests the given ones. Starting from Json::array() keeps
    // "children" an empty array, not null, for a symbol such as Leaf that nests nothing.
    auto symbol = [](const std::string& file, std::vector<std::string> nested) {
        Json children = Json::array();
        for (auto& n : nested) children.push_back({{"symbol", n}});
        return TimelineValidator::Symbol{file, {{"frames", 1}, {"children", children}}};
    };
    // A diamond (Top nests Left and Right, both nest Leaf) is fine.
    std::map<std::string, TimelineValidator::Symbol> diamond = {{"Top", symbol("Top.json", {"Left", "Right"})},
                                                                {"Left", symbol("Left.json", {"Leaf"})},
                                                                {"Right", symbol("Right.json", {"Leaf"})},
                                                                {"Leaf", symbol("Leaf.json", {})}};
    // Leaf is reached twice, through Left and through Right, but on no path does a symbol come
    // back to itself; having been visited before is therefore not enough to report a loop.
    EXPECT_TRUE(TimelineValidator::checkNesting(diamond).empty());

    std::map<std::string, TimelineValidator::Symbol> self = {{"Loop", symbol("Loop.json", {"Loop"})}};
    auto errors = TimelineValidator::checkNesting(self);
    // Must stop the test on a wrong count, since errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Loop.json: symbol \"Loop\" contains itself: Loop -> Loop");

    std::map<std::string, TimelineValidator::Symbol> indirect = {{"A", symbol("A.json", {"B"})},
                                                                 {"B", symbol("B.json", {"C"})},
                                                                 {"C", symbol("C.json", {"A"})}};
    errors = TimelineValidator::checkNesting(indirect);
    // All three symbols lie on the loop, yet it is reported once and not again from B and C. The
    // line belongs to A, the first key in the map's order, and the path ends with the symbol it
    // began with.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "A.json: symbol \"A\" contains itself: A -> B -> C -> A");
}

}   // namespace
}   // namespace artbuild
