/*
 * Checks how session script text becomes a list of commands, and how a bad script is reported. One
 * test parses a script that uses each command kind it lists and compares the kinds in order, then
 * looks at the arguments of selected commands by index. The other runs a table of faulty scripts
 * and compares the whole error message. Both call the same parser, whose result tests false when
 * the script is refused, with the reason left in the error string.
 */
#include "runtime/session/SessionScript.hpp"

#include <gtest/gtest.h>

namespace {

using K = rt::SessionCommand::Kind;

TEST(SessionScript, ParsesEveryCommandWithCommentsAndBlankLines) {
  // Comments, both on a line of their own and after a command, and the blank line must yield no
  // command, so the indexes used below count commands and not lines.
  const std::string src =
      "# a session\n"
      "screen 540 960\n"
      "seed 42   # fixed draws\n"
      "storage /tmp/x\n"
      "\n"
      "start\n"
      "wait 100\nframes 3\ntap 10 20\npress 1 2\nrelease 3 4\nswipe 5 6 -1 0\nkey 40\nanim 7\n"
      "analytics http://127.0.0.1:9/collect\nspeak voice.wav\nlevel 60 500\ndeactivate\nactivate\n"
      "snapshot day_1\ndump end\n"
      "tapname info_mc\npressname sound1_mc soundboard1_mc\nreleasename record_btn sound\n"
      "drag 100 800 0 -400 300\nwheel 384 600 -3\nopen no_mic\n";
  std::string error;
  auto s = rt::parseSessionScript(src, &error);
  ASSERT_TRUE(s) << error;
  std::vector<K> kinds;
  for (const auto& c : s->commands) kinds.push_back(c.kind);
  // Comparing the whole list catches a missing, extra or reordered command at once, before the
  // indexes below are relied on.
  EXPECT_EQ(kinds, (std::vector<K>{K::Screen, K::Seed, K::Storage, K::Start, K::Wait, K::Frames, K::Tap, K::Press,
                                   K::Release, K::Swipe, K::Key, K::Anim, K::Analytics, K::Speak, K::Level,
                                   K::Deactivate, K::Activate, K::Snapshot, K::Dump, K::TapName, K::PressName,
                                   K::ReleaseName, K::Drag, K::Wheel, K::Open}));
  EXPECT_EQ(s->commands[0].numbers, (std::vector<int64_t>{540, 960}));
  EXPECT_EQ(s->commands[1].line, 3);
  // Negative numbers are kept with their sign; here the last two are the swipe's direction.
  EXPECT_EQ(s->commands[9].numbers, (std::vector<int64_t>{5, 6, -1, 0}));
  EXPECT_EQ(s->commands[13].text, "voice.wav");
  EXPECT_EQ(s->commands[19].text, "info_mc");
  // The second name is optional, and leaving it out gives an empty string rather than an error.
  EXPECT_EQ(s->commands[19].within, "");
  EXPECT_EQ(s->commands[20].text, "sound1_mc");
  EXPECT_EQ(s->commands[20].within, "soundboard1_mc");
  EXPECT_EQ(s->commands[22].numbers, (std::vector<int64_t>{100, 800, 0, -400, 300}));
  EXPECT_EQ(s->commands[23].numbers, (std::vector<int64_t>{384, 600, -3}));
  EXPECT_EQ(s->commands[24].text, "no_mic");
}

// One row of the error table: a script with a single fault and the exact message it must produce.
struct BadLine {
  const char* script;
  const char* message;
};

class SessionScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(SessionScriptErrors, NameTheLineAndTheFault) {
  std::string error;
  EXPECT_FALSE(rt::parseSessionScript(GetParam().script, &error));
  // Equality rather than a substring search, so a change to the wording or to the line number in a
  // message has to be made in the table too.
  EXPECT_EQ(error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionScriptErrors,
    ::testing::Values(
        BadLine{"start\njump 3\n", "line 2: unknown command \"jump\""},
        BadLine{"start\nwait\n", "line 2: expected \"wait MS\""},
        BadLine{"start\nwait soon\n", "line 2: \"soon\" is not a whole number (wait MS)"},
        BadLine{"start\ntap 1 2 3\n", "line 2: expected \"tap X Y\""},
        BadLine{"start\nswipe 1 2 2 0\n", "line 2: swipe directions must be -1, 0 or 1"},
        BadLine{"start\nswipe 1 2 0 0\n", "line 2: a swipe needs a direction"},
        BadLine{"start\nscreen 100 100\n", "line 2: screen must come before start"},
        BadLine{"tap 1 1\n", "line 1: tap needs the app started first (add \"start\" above it)"},
        BadLine{"start\nstart\n", "line 2: start may appear only once"},
        BadLine{"start\nsnapshot ../evil\n", "line 2: \"../evil\" is not a plain file name (letters, digits, _ - .)"},
        BadLine{"start\ndump a/b\n", "line 2: \"a/b\" is not a plain file name (letters, digits, _ - .)"},
        BadLine{"screen 8 8\n", "line 1: screen size must be between 16 and 8192 pixels"},
        BadLine{"start\nlevel 101 10\n", "line 2: level L must be from 0 to 100"},
        BadLine{"start\nkey -1\n", "line 2: key needs an unsigned 32-bit number"},
        BadLine{"start\ntapname\n", "line 2: expected \"tapname NAME [WITHIN]\""},
        BadLine{"start\ntapname a b c\n", "line 2: expected \"tapname NAME [WITHIN]\""},
        BadLine{"start\ndrag 1 2 3 4\n", "line 2: expected \"drag X Y DX DY MS\""},
        BadLine{"start\ndrag 1 2 3 4 -5\n", "line 2: drag MS must be from 0 to 60000"},
        BadLine{"start\nwheel 1 2 0\n", "line 2: wheel N must be a non-zero count from -1000 to 1000"},
        BadLine{"start\nopen\n", "line 2: expected \"open KEY\""}));

}   // namespace
