/*
 * Checks symbol timelines given as parsed JSON and returns a list of error strings, empty when
 * nothing is wrong. validate() goes through one timeline from the top: the frame count first,
 * since the other frame numbers are measured against it, then labels before the actions that may
 * jump to them, then each child through validateChild(). References to pieces and symbols are
 * looked up in the two name sets handed to the constructor. checkNesting() works across all
 * symbols at once, using nestedSymbols() to walk from each symbol to those it contains and report
 * loops.
 */
#include "artbuild/TimelineValidator.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <regex>

namespace artbuild {

namespace {

using Json = TimelineValidator::Json;

const std::set<std::string> TIMELINE_FIELDS = {"frames", "labels", "actions", "children"};
// In validateChild() every name here except "frame" and "ease" goes through the finite number
// check, so a new field that isn't a number needs a branch of its own there.
const std::set<std::string> KEY_FIELDS = {"frame", "x", "y", "sx", "sy", "r", "a", "ease"};
const std::set<std::string> EASES = {"linear", "in", "out", "inout", "hold"};
const std::set<std::string> ALIGNS = {"left", "center", "right"};
const std::set<std::string> CHILD_COMMON_FIELDS = {"name", "from", "to", "keys"};
// Allowed only on a child that has "text"; on a symbol or piece child they are unknown fields.
// This set only admits the name: the value's type and range are checked separately in
// validateChild(), so a new field needs an entry here and a check there.
const std::set<std::string> TEXT_FIELDS = {"text", "size", "color", "align", "width", "height", "min", "valign",
                                           "outline", "outlineWidth", "hit"};

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

bool isInt(const Json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

// A frame number as written: a JSON integer (not 1.0, not "1").
bool readFrame(const Json& v, long long& frame) {
    // On false, frame keeps the caller's value, which is why callers initialise it.
    if (!isInt(v)) return false;
    frame = v.get<long long>();
    return true;
}

std::string range(long long lo, long long hi) { return std::to_string(lo) + ".." + std::to_string(hi); }

}   // namespace

// Both sets must be complete before validate() is called, because a child naming a piece or symbol
// absent from them is an error, even if the symbol's own timeline is checked later.
TimelineValidator::TimelineValidator(std::set<std::string> pieces, std::set<std::string> symbols)
    : _pieces(std::move(pieces)), _symbols(std::move(symbols)) {}

// ---- one timeline

std::vector<std::string> TimelineValidator::validate(const std::string& file, const Json& timeline) const {
    std::vector<std::string> out;
    // Problems are collected instead of stopping at the first, so one run can show everything
    // wrong with a file. Only faults that make the following checks meaningless return early.
    auto fail = [&](const std::string& msg) { out.push_back(file + ": " + msg); };

    if (!timeline.is_object()) {
        fail("the timeline must be a JSON object");
        return out;
    }
    for (auto& [key, value] : timeline.items()) {
        (void)value;
        if (!TIMELINE_FIELDS.count(key)) fail("unknown field " + inQuotes(key));
    }

    long long frames = 0;
    if (!timeline.contains("frames")) {
        fail("missing \"frames\" (the number of frames, at least 1)");
        return out;
    }
    // Without a usable frame count there is no range to hold labels, actions, spans or keys
    // against, so checking ends here instead of adding an error for each of them.
    if (!readFrame(timeline["frames"], frames) || frames < 1) {
        fail("\"frames\" must be a whole number of at least 1, not " + timeline["frames"].dump());
        return out;
    }

    // Filled before the actions are read, so a gotoAndPlay can name any label wherever it sits in
    // the file.
    std::set<std::string> labels;
    if (timeline.contains("labels")) {
        const Json& l = timeline["labels"];
        if (!l.is_object()) {
            fail("\"labels\" must be an object of label -> frame");
        } else {
            for (auto& [name, frameValue] : l.items()) {
                long long f = 0;
                if (name.empty()) fail("labels: a label name is empty");
                if (!readFrame(frameValue, f))
                    fail("labels: " + inQuotes(name) + " must name a whole frame number, not " + frameValue.dump());
                else if (f < 1 || f > frames)
                    fail("labels: " + inQuotes(name) + " is on frame " + std::to_string(f) + ", outside 1.." +
                         std::to_string(frames));
                // Inserted even when its frame is wrong: the label does exist, and an action
                // jumping to it should not bring a second, misleading error.
                labels.insert(name);
            }
        }
    }

    if (timeline.contains("actions")) {
        const Json& a = timeline["actions"];
        if (!a.is_object()) {
            fail("\"actions\" must be an object of frame -> action");
        } else {
            // JSON object keys are strings, so the frame number is matched as text. Refusing a
            // leading zero leaves one spelling per frame ("1", not "01"), and the limit of nine
            // digits keeps the atoll below from overflowing.
            static const std::regex frameKey("[1-9][0-9]{0,8}");
            for (auto& [key, action] : a.items()) {
                std::string where = "actions[" + inQuotes(key) + "]: ";
                if (!std::regex_match(key, frameKey)) {
                    fail(where + "the key must be a frame number such as \"1\"");
                    continue;
                }
                long long f = std::atoll(key.c_str());
                // No continue here: an action on a frame outside the timeline still has its own
                // content checked.
                if (f > frames) fail(where + "frame " + key + " is outside 1.." + std::to_string(frames));
                if (action.is_string()) {
                    if (action.get<std::string>() != "stop")
                        fail(where + "unknown action " + action.dump() + " (use \"stop\" or {\"gotoAndPlay\": ...})");
                    continue;
                }
                // Exactly one member is required, so {"gotoAndPlay": 5, "x": 1} is refused as a
                // whole instead of having the extra member ignored.
                if (!action.is_object() || action.size() != 1 || !action.contains("gotoAndPlay")) {
                    fail(where + "an action is \"stop\" or {\"gotoAndPlay\": frame or label}, not " + action.dump());
                    continue;
                }
                const Json& target = action["gotoAndPlay"];
                long long tf = 0;
                if (target.is_string()) {
                    if (!labels.count(target.get<std::string>()))
                        fail(where + "gotoAndPlay target label " + target.dump() + " does not exist");
                } else if (readFrame(target, tf)) {
                    if (tf < 1 || tf > frames)
                        fail(where + "gotoAndPlay target frame " + std::to_string(tf) + " is outside 1.." +
                             std::to_string(frames));
                } else {
                    fail(where + "gotoAndPlay needs a label or a whole frame number, not " + target.dump());
                }
            }
        }
    }

    if (timeline.contains("children")) {
        const Json& c = timeline["children"];
        if (!c.is_array()) {
            fail("\"children\" must be an array (bottom first)");
        } else {
            // Kept apart from out because these lines lack the file name; fail() adds it when they
            // are copied over at the end.
            std::vector<std::string> childErrors;
            // Instance names must be unique among the children alive on the same frame, or code could not tell
            // them apart when it looks one up by name.
            struct Named {
                std::string name;
                long long from, to;
                size_t index;
            };
            std::vector<Named> named;
            for (size_t i = 0; i < c.size(); ++i) {
                const Json& child = c[i];
                std::string where = "children[" + std::to_string(i) + "]";
                if (child.is_object() && child.contains("name") && child["name"].is_string())
                    where += " (" + inQuotes(child["name"].get<std::string>()) + ")";
                // An unchanged count after validateChild() means this child has no errors. Only
                // then are its name, "from" and "to" known to have the right types, which the
                // unguarded get calls below rely on.
                size_t before = childErrors.size();
                validateChild(where, child, static_cast<int>(frames), childErrors);
                if (childErrors.size() == before && child.contains("name")) {
                    // These defaults must match those in validateChild(): a child with neither
                    // field lives from frame 1 to the last one.
                    long long from = child.contains("from") ? child["from"].get<long long>() : 1;
                    long long to = child.contains("to") ? child["to"].get<long long>() : frames;
                    named.push_back({child["name"].get<std::string>(), from, to, i});
                }
            }
            // Both ends of a span count as alive. With the same name, 1..10 and 10..20 clash on
            // frame 10, while 1..9 and 10..20 do not. The error goes to the later child of the
            // pair and points back to the earlier one.
            for (size_t i = 0; i < named.size(); ++i)
                for (size_t j = i + 1; j < named.size(); ++j)
                    if (named[i].name == named[j].name && named[i].from <= named[j].to &&
                        named[j].from <= named[i].to)
                        childErrors.push_back("children[" + std::to_string(named[j].index) + "]: instance name " +
                                              inQuotes(named[j].name) + " is already used by children[" +
                                              std::to_string(named[i].index) + "] on the same frames");
            for (auto& e : childErrors) fail(e);
        }
    }
    return out;
}

void TimelineValidator::validateChild(const std::string& where, const Json& child, int frames,
                                      std::vector<std::string>& out) const {
    auto fail = [&](const std::string& msg) { out.push_back(where + ": " + msg); };
    if (!child.is_object()) {
        fail("a child must be an object");
        return;
    }
    // Counts which of the three fields are present, whatever their values. Zero or several leaves
    // the child's kind undecided, and the field list and checks below depend on it, so the child
    // is given up here.
    int kinds = (child.contains("symbol") ? 1 : 0) + (child.contains("piece") ? 1 : 0) + (child.contains("text") ? 1 : 0);
    if (kinds != 1) {
        fail("a child has exactly one of \"symbol\", \"piece\" or \"text\"");
        return;
    }
    bool isText = child.contains("text");
    for (auto& [key, value] : child.items()) {
        (void)value;
        bool known = CHILD_COMMON_FIELDS.count(key) || (isText ? TEXT_FIELDS.count(key) > 0
                                                               : (key == "symbol" || key == "piece"));
        if (!known) fail("unknown field " + inQuotes(key));
    }

    if (child.contains("name") && (!child["name"].is_string() || child["name"].get<std::string>().empty()))
        fail("\"name\" must be a non-empty string");

    if (child.contains("symbol")) {
        const Json& s = child["symbol"];
        if (!s.is_string())
            fail("\"symbol\" must be a symbol name");
        else if (!_symbols.count(s.get<std::string>()))
            fail("symbol " + s.dump() + " does not exist");
    }
    if (child.contains("piece")) {
        const Json& p = child["piece"];
        if (!p.is_string())
            fail("\"piece\" must be a piece name");
        else if (!_pieces.count(p.get<std::string>()))
            fail("art piece " + p.dump() + " does not exist");
    }
    if (isText) {
        if (!child["text"].is_string()) fail("\"text\" must be a string");
        if (child.contains("size") && !(child["size"].is_number() && child["size"].get<double>() > 0))
            fail("\"size\" must be a positive number");
        // regex_match must cover the whole string, so the short form "#fff" and an eight-digit
        // form with alpha are both refused.
        static const std::regex colourRe("#[0-9A-Fa-f]{6}");
        if (child.contains("color") &&
            !(child["color"].is_string() && std::regex_match(child["color"].get<std::string>(), colourRe)))
            fail("\"color\" must be written #RRGGBB, not " + child["color"].dump());
        if (child.contains("align") &&
            !(child["align"].is_string() && ALIGNS.count(child["align"].get<std::string>())))
            fail("\"align\" must be \"left\", \"center\" or \"right\", not " + child["align"].dump());
        if (child.contains("width") && !(child["width"].is_number() && child["width"].get<double>() > 0))
            fail("\"width\" must be a positive number");
        for (const char* f : {"height", "min", "outlineWidth"})
            if (child.contains(f) && !(child[f].is_number() && child[f].get<double>() > 0))
                fail(std::string("\"") + f + "\" must be a positive number");
        // When "size" is missing or not a number, 32 is used in its place: "min": 40 with no
        // "size" fails, as 40 > 32. A "min" equal to the size passes.
        if (child.contains("min") && child["min"].is_number() &&
            child["min"].get<double>() > (child.contains("size") && child["size"].is_number() ? child["size"].get<double>() : 32))
            fail("\"min\" must not be above the text's size");
        if (child.contains("outline") &&
            !(child["outline"].is_string() && std::regex_match(child["outline"].get<std::string>(), colourRe)))
            fail("\"outline\" must be written #RRGGBB, not " + child["outline"].dump());
        if (child.contains("valign") && !(child["valign"] == "top" || child["valign"] == "middle"))
            fail("\"valign\" must be \"top\" or \"middle\", not " + child["valign"].dump());
        if (child.contains("hit") && !child["hit"].is_boolean()) fail("\"hit\" must be true or false");
    }

    // A missing end falls back to the timeline's own: with 20 frames, "from": 15 alone gives
    // 15..20, and "to": 25 alone gives 1..25, which is refused below.
    long long from = 1, to = frames;
    // Cleared when the span is unusable, so that the keys are not each reported as lying outside a
    // span that is itself the mistake. Their order is still checked.
    bool spanOk = true;
    for (const char* field : {"from", "to"}) {
        if (!child.contains(field)) continue;
        long long v = 0;
        if (!readFrame(child[field], v)) {
            fail(inQuotes(field) + " must be a whole frame number, not " + child[field].dump());
            spanOk = false;
        } else {
            (field[0] == 'f' ? from : to) = v;
        }
    }
    if (spanOk && (from < 1 || to > frames || from > to)) {
        fail("the span " + range(from, to) + " is not inside 1.." + std::to_string(frames));
        spanOk = false;
    }

    if (!child.contains("keys")) return;
    const Json& keys = child["keys"];
    if (!keys.is_array()) {
        fail("\"keys\" must be an array");
        return;
    }
    // Starting at 0 makes the first key pass the order check from frame 1 on, and fail at 0 or
    // below. Key frames must strictly increase, so two keys on the same frame are an error.
    long long previous = 0;
    for (size_t k = 0; k < keys.size(); ++k) {
        const Json& key = keys[k];
        std::string kw = "keys[" + std::to_string(k) + "]: ";
        if (!key.is_object()) {
            fail(kw + "a key must be an object");
            continue;
        }
        for (auto& [name, value] : key.items()) {
            if (!KEY_FIELDS.count(name)) {
                fail(kw + "unknown field " + inQuotes(name));
            } else if (name == "ease") {
                // "frame" is left out of this chain and read after the loop, where a missing one
                // is caught by the same test as a malformed one.
                if (!value.is_string() || !EASES.count(value.get<std::string>()))
                    fail(kw + "\"ease\" must be \"linear\", \"in\", \"out\", \"inout\" or \"hold\", not " +
                         value.dump());
            } else if (name != "frame") {
                if (!value.is_number() || !std::isfinite(value.get<double>()))
                    fail(kw + inQuotes(name) + " must be a number, not " + value.dump());
                else if (name == "a" && (value.get<double>() < 0 || value.get<double>() > 1))
                    fail(kw + "\"a\" (alpha) must be within 0..1, not " + value.dump());
            }
        }
        long long f = 0;
        if (!key.contains("frame") || !readFrame(key["frame"], f)) {
            fail(kw + "\"frame\" must be a whole frame number");
            // previous stays as it was, so the next key is compared with the last one that had a
            // readable frame.
            continue;
        }
        if (spanOk && (f < from || f > to))
            fail(kw + "frame " + std::to_string(f) + " is outside the child's span " + range(from, to));
        if (f <= previous)
            fail(kw + "frame " + std::to_string(f) + " does not come after the previous key's frame " +
                 std::to_string(previous));
        // Moves on even after an order error, so each key is measured against its direct
        // predecessor: for 5, 3, 4 only the 3 is reported.
        previous = f;
    }
}

// ---- nesting between symbols

std::vector<std::string> TimelineValidator::nestedSymbols(const Json& timeline) {
    // Names come back in order of first appearance, each once however many children use it.
    // Malformed parts are stepped over silently, since checkNesting() passes timelines in without
    // checking them and reporting such faults is validate()'s job.
    std::vector<std::string> out;
    if (!timeline.is_object() || !timeline.contains("children") || !timeline["children"].is_array()) return out;
    for (const Json& child : timeline["children"]) {
        if (!child.is_object() || !child.contains("symbol") || !child["symbol"].is_string()) continue;
        std::string s = child["symbol"].get<std::string>();
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    }
    return out;
}

std::vector<std::string> TimelineValidator::checkNesting(const std::map<std::string, Symbol>& symbols) {
    // Depth-first search; a symbol met again while it is still on the path closes a loop. Each symbol on a loop
    // is reported once, from the first loop found through it.
    std::vector<std::string> out;
    std::map<std::string, int> state;   // 0 unvisited, 1 on the path, 2 done
    std::set<std::string> reported;
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
        auto it = symbols.find(name);
        if (it == symbols.end()) return;   // missing symbols are reported by validate()
        // State and path change together: a symbol has state 1 exactly while it is in path. The
        // search for the loop's start below relies on this to find its entry.
        state[name] = 1;
        path.push_back(name);
        for (const std::string& next : nestedSymbols(it->second.timeline)) {
            // Example: a contains b and b contains a. Visiting a, then b, meets a again with state
            // 1, giving the chain "a -> b -> a", reported under a's file. Symbols on the path
            // before the loop's start are left out of the chain.
            if (state[next] == 1) {
                auto start = std::find(path.begin(), path.end(), next);
                std::string chain;
                for (auto p = start; p != path.end(); ++p) chain += *p + " -> ";
                chain += next;
                if (!reported.count(next)) {
                    reported.insert(next);
                    auto file = symbols.find(next);
                    out.push_back(file->second.file + ": symbol " + inQuotes(next) + " contains itself: " + chain);
                }
            } else if (state[next] == 0) {
                // A symbol with state 2 is not entered again, so one shared by many parents is
                // expanded only once.
                visit(next);
            }
        }
        path.pop_back();
        state[name] = 2;
    };
    for (auto& [name, symbol] : symbols) {
        (void)symbol;
        // One start is not enough, as symbols need not be connected to each other. The map
        // iterates in name order, so the same input gives the same errors in the same order.
        if (state[name] == 0) visit(name);
    }
    return out;
}

}   // namespace artbuild
