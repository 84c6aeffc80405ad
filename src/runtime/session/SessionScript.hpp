// SessionScript: the parsed form of a headless session script, one command a line.
//
//   screen W H | seed N | storage DIR | start | wait MS | frames N | tap X Y | press X Y |
//   release X Y | swipe X Y DX DY | key CODE | anim ID | analytics URL | speak FILE.wav |
//   level L MS | deactivate | activate | snapshot NAME | dump NAME | tapname NAME [WITHIN] |
//   pressname NAME [WITHIN] | releasename NAME [WITHIN] | drag X Y DX DY MS | wheel X Y N | open KEY |
//   film start | film stop | setting NAME VALUE | forget
//
// '#' starts a comment; blank lines are ignored. parse() checks every line before anything runs
// and reports the first bad one as "line N: ...".
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt {

struct SessionCommand {
  enum class Kind {
    Screen,
    Seed,
    Storage,
    Locale,
    Start,
    Wait,
    Frames,
    Tap,
    Press,
    Release,
    Swipe,
    Key,
    Anim,
    Analytics,
    Speak,
    Level,
    Deactivate,
    Activate,
    Snapshot,
    Dump,
    TapName,
    PressName,
    ReleaseName,
    Drag,
    Wheel,
    Open,
    Film,
    Setting,
    Forget
  };
  Kind kind;
  int line = 0;
  std::vector<int64_t> numbers;   // the numeric arguments in order
  std::string text;               // the text argument (DIR, URL, FILE, NAME, KEY, start or stop)
  std::string within;             // tapname, pressname, releasename: the optional WITHIN; setting: VALUE
};

struct SessionScript {
  std::vector<SessionCommand> commands;
};

// Parses a whole script. On error returns nullopt and sets `error` to "line N: what is wrong".
std::optional<SessionScript> parseSessionScript(const std::string& source, std::string* error);

}   // namespace rt
