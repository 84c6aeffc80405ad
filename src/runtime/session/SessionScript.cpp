/*
 * Turns the text of a session script into a list of commands that can be run in order without
 * checking their shape again. A table gives each command word its kind, its argument counts and
 * its place relative to start. The parser takes one line at a time: it strips the comment, splits
 * on blanks, looks up the word, converts the arguments, checks their ranges and finally checks the
 * order around start. The first bad line ends the parse with a message naming it, so a caller gets
 * the whole script or nothing.
 */
#include "runtime/session/SessionScript.hpp"

#include <map>
#include <sstream>

namespace rt {

namespace {

// One row of the command table. Arguments come in a fixed order: the numbers, then the text, then
// the optional second text, and the parser computes word positions from that order.
struct Grammar {
  SessionCommand::Kind kind;
  int numbers;   // how many numeric arguments
  bool text;     // one text argument (after the numbers)
  const char* usage;
  bool beforeStart;            // must come before start
  bool optionalText = false;   // a second, optional text argument (WITHIN)
};

// The table is built on the first call and lives until the process ends, so references to its rows
// stay valid while parsing.
const std::map<std::string, Grammar>& grammar() {
  using K = SessionCommand::Kind;
  static const std::map<std::string, Grammar> g = {
      {"screen", {K::Screen, 2, false, "screen W H", true}},
      {"seed", {K::Seed, 1, false, "seed N", true}},
      {"storage", {K::Storage, 0, true, "storage DIR", true}},
      {"locale", {K::Locale, 0, true, "locale CODE", true}},
      {"start", {K::Start, 0, false, "start", false}},
      {"wait", {K::Wait, 1, false, "wait MS", false}},
      {"frames", {K::Frames, 1, false, "frames N", false}},
      {"tap", {K::Tap, 2, false, "tap X Y", false}},
      {"press", {K::Press, 2, false, "press X Y", false}},
      {"release", {K::Release, 2, false, "release X Y", false}},
      {"swipe", {K::Swipe, 4, false, "swipe X Y DX DY", false}},
      {"key", {K::Key, 1, false, "key CODE", false}},
      {"anim", {K::Anim, 1, false, "anim ID", false}},
      {"analytics", {K::Analytics, 0, true, "analytics URL", false}},
      {"speak", {K::Speak, 0, true, "speak FILE.wav", false}},
      {"level", {K::Level, 2, false, "level L MS", false}},
      {"deactivate", {K::Deactivate, 0, false, "deactivate", false}},
      {"activate", {K::Activate, 0, false, "activate", false}},
      {"snapshot", {K::Snapshot, 0, true, "snapshot NAME", false}},
      {"dump", {K::Dump, 0, true, "dump NAME", false}},
      {"tapname", {K::TapName, 0, true, "tapname NAME [WITHIN]", false, true}},
      {"pressname", {K::PressName, 0, true, "pressname NAME [WITHIN]", false, true}},
      {"releasename", {K::ReleaseName, 0, true, "releasename NAME [WITHIN]", false, true}},
      {"drag", {K::Drag, 5, false, "drag X Y DX DY MS", false}},
      {"wheel", {K::Wheel, 3, false, "wheel X Y N", false}},
      {"open", {K::Open, 0, true, "open KEY", false}},
      {"film", {K::Film, 0, true, "film start|stop", false}},
      {"setting", {K::Setting, 0, true, "setting NAME VALUE", false, true}},
      {"forget", {K::Forget, 0, false, "forget", false}},
  };
  return g;
}

// Accepts a word only if all of it is a decimal number, with an optional sign. For "12ab" the
// conversion stops at position 2 of 4, so the result is false, though out has already been
// written.
bool parseInt(const std::string& s, int64_t& out) {
  if (s.empty()) return false;
  size_t pos = 0;
  try {
    out = std::stoll(s, &pos, 10);
  } catch (...) {
    // stoll throws both for a word without leading digits and for a value beyond 64 bits; either
    // one is simply not a number here.
    return false;
  }
  return pos == s.size();
}

// Output names become files in the output folder: plain names only, no folders or "..".
bool plainName(const std::string& s) {
  // The two dot names need their own test because the character check below lets dots through; a
  // slash fails that check, so "a/b" is refused.
  if (s.empty() || s == "." || s == "..") return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

}   // namespace

std::optional<SessionScript> parseSessionScript(const std::string& source, std::string* error) {
  SessionScript script;
  std::istringstream in(source);
  std::string raw;
  int lineNo = 0;
  bool started = false;
  // Reads lineNo by reference, so the message names the line being parsed at the time of the call.
  auto fail = [&](const std::string& msg) -> std::optional<SessionScript> {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + msg;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    // Cuts at the first # wherever it stands, even inside an argument, so no name or address in a
    // script can contain one.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    // Splitting on white space also drops the carriage return of a Windows line ending. There is
    // no quoting, so an argument cannot contain a blank.
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;
    auto it = grammar().find(w[0]);
    if (it == grammar().end()) return fail("unknown command \"" + w[0] + "\"");
    const Grammar& g = it->second;
    // The word count without the optional argument, command word included: drag gives 1 + 5 + 0 =
    // 6, tapname gives 1 + 0 + 1 = 2, and a third word after tapname is its WITHIN.
    const size_t want = 1 + static_cast<size_t>(g.numbers) + (g.text ? 1 : 0);
    const bool withOptional = g.optionalText && w.size() == want + 1;
    if (w.size() != want && !withOptional) return fail("expected \"" + std::string(g.usage) + "\"");
    // The line number travels with the command so that a failure while running can still name its
    // line.
    SessionCommand cmd{g.kind, lineNo, {}, {}};
    for (int i = 0; i < g.numbers; ++i) {
      int64_t v = 0;
      if (!parseInt(w[1 + static_cast<size_t>(i)], v))
        return fail("\"" + w[1 + static_cast<size_t>(i)] + "\" is not a whole number (" + g.usage + ")");
      cmd.numbers.push_back(v);
    }
    // Indexed by want rather than taken from the end, since the optional word may follow: "tapname
    // ok menu" gives text "ok" and within "menu".
    if (g.text) cmd.text = w[want - 1];
    if (withOptional) cmd.within = w.back();
    using K = SessionCommand::Kind;
    // The runner narrows many of these numbers to 32 bits without testing them, so a limit
    // loosened here must still fit the type used there.
    switch (g.kind) {
      case K::Screen:
        if (cmd.numbers[0] < 16 || cmd.numbers[1] < 16 || cmd.numbers[0] > 8192 || cmd.numbers[1] > 8192)
          return fail("screen size must be between 16 and 8192 pixels");
        break;
      case K::Wait:
      case K::Frames:
        if (cmd.numbers[0] < 0 || cmd.numbers[0] > 86400000) return fail(w[0] + " needs a count from 0 to 86400000");
        break;
      case K::Swipe:
        // Each axis is checked by itself, so a diagonal such as 1 -1 is accepted; only 0 0 is
        // refused, just below.
        for (int i = 2; i < 4; ++i)
          if (cmd.numbers[static_cast<size_t>(i)] < -1 || cmd.numbers[static_cast<size_t>(i)] > 1)
            return fail("swipe directions must be -1, 0 or 1");
        if (cmd.numbers[2] == 0 && cmd.numbers[3] == 0) return fail("a swipe needs a direction");
        break;
      case K::Key:
      case K::Anim:
        if (cmd.numbers[0] < 0 || cmd.numbers[0] > 4294967295LL) return fail(w[0] + " needs an unsigned 32-bit number");
        break;
      case K::Level:
        if (cmd.numbers[0] < 0 || cmd.numbers[0] > 100) return fail("level L must be from 0 to 100");
        if (cmd.numbers[1] < 0) return fail("level MS must not be negative");
        break;
      case K::Drag:
        if (cmd.numbers[4] < 0 || cmd.numbers[4] > 60000) return fail("drag MS must be from 0 to 60000");
        break;
      case K::Wheel:
        if (cmd.numbers[2] < -1000 || cmd.numbers[2] > 1000 || cmd.numbers[2] == 0)
          return fail("wheel N must be a non-zero count from -1000 to 1000");
        break;
      case K::Locale: {
        // what a locale variable may hold: de, de_DE.UTF-8, sr_RS@latin, fr-CA
        const bool plain = !cmd.text.empty() && cmd.text.size() <= 64 &&
                           cmd.text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.@-") ==
                               std::string::npos;
        if (!plain) return fail("\"" + cmd.text + "\" is not a locale (letters, digits, _ . @ -; such as de or de_DE.UTF-8)");
        break;
      }
      case K::Film:
        // The runner treats any word other than start as stop, so a misspelling has to be caught
        // here.
        if (cmd.text != "start" && cmd.text != "stop") return fail("expected \"film start\" or \"film stop\"");
        break;
      case K::Setting:
        // The table marks VALUE as optional only to get a second text slot; it is required, and
        // reaches the runner in the within field.
        if (!withOptional) return fail("expected \"" + std::string(g.usage) + "\"");
        break;
      case K::Snapshot:
      case K::Dump:
        if (!plainName(cmd.text)) return fail("\"" + cmd.text + "\" is not a plain file name (letters, digits, _ - .)");
        break;
      // The remaining kinds have no limits of their own here: tap coordinates may be negative, and
      // a view key or sound file is judged when the command runs.
      default:
        break;
    }
    // The runner calls the app without a null test in commands such as open and dump, and relies
    // on this order. Analytics is exempt and may stand on either side of start. A script with no
    // start at all still parses if it holds only set-up and analytics lines.
    if (g.kind == K::Start) {
      if (started) return fail("start may appear only once");
      started = true;
    } else if (g.beforeStart && started) {
      return fail(w[0] + " must come before start");
    } else if (!g.beforeStart && !started && g.kind != K::Analytics) {
      return fail(w[0] + " needs the app started first (add \"start\" above it)");
    }
    script.commands.push_back(std::move(cmd));
  }
  return script;
}

}   // namespace rt
