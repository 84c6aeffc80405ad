// The command line against bad paths, rates, lengths and arguments: each is refused with a
// message that says what is wrong and a non-zero exit, and a write that fails is reported as a
// failure, never as success.
#include "app/AppEntry.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/Log.hpp"
#include "support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// A mono 16-bit PCM WAV of `frames` frames of a soft tone at `rate`.
void writeWav(const fs::path& path, uint32_t rate, uint32_t frames) {
  std::vector<uint8_t> b;
  // Both helpers push the low byte first, as WAV requires, whatever the byte order of the host.
  auto u32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&b](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out the first 8 bytes: 36 remaining header bytes plus 2 per frame. 100
  // frames give 236 in a file of 244 bytes.
  u32(36 + frames * 2);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // The 16 bytes of the format chunk: PCM, one channel, the rate, bytes per second, bytes per
  // frame, bits per sample.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  u32(frames * 2);
  // A sawtooth that climbs from 0 to 7800 and restarts every 40 frames, well inside the signed
  // 16-bit range.
  for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i % 40) * 200));
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the app opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

struct Outcome {
  int code;
  std::string err;
};

// Runs the app's entry point inside the test process and returns its exit code with what it wrote
// to stderr. args is taken by value because argv points into its strings, which must stay alive
// and writable during the call.
Outcome runMain(std::vector<std::string> args) {
  // The program name goes in before any pointer is taken: inserting moves the strings, and
  // pointers to their characters could then dangle.
  args.insert(args.begin(), "gadgel");
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  // argv ends with a null pointer, as main's does; argc does not count it.
  argv.push_back(nullptr);
  rt::setLogQuiet(true);
  // googletest allows one stderr capture at a time, so this one has to be collected before the
  // next case starts.
  testing::internal::CaptureStderr();
  const int code = gadgelMain(static_cast<int>(args.size()), argv.data());
  Outcome r{code, testing::internal::GetCapturedStderr()};
  rt::setLogQuiet(false);
  return r;
}

// args is a function because the paths depend on a folder that exists only once the case runs;
// building the table itself creates no files.
struct Case {
  const char* name;
  std::function<std::vector<std::string>(const TempDir&)> args;   // makes its fixture, returns the arguments
  int code;                                                       // 0: must succeed
  const char* message;                                            // part of stderr when it fails
};

// Exit code 1 is expected when an input or output cannot be used, 2 when the arguments themselves
// are wrong.
TEST(CommandLine, RobotVoiceRefusesBadInputAndReportsFailedWrites) {
  auto conv = [](const std::string& in, const std::string& out) {
    return std::vector<std::string>{"--robot-voice", in, out};
  };
  // A fresh WAV of that rate and length, converted into o.wav.
  auto convWav = [conv](uint32_t rate, uint32_t frames) {
    // Captures by value: the returned function is called long after convWav has returned, when
    // references to rate and frames would dangle.
    return [conv, rate, frames](const TempDir& t) {
      writeWav(t / "in.wav", rate, frames);
      return conv((t / "in.wav").string(), (t / "o.wav").string());
    };
  };
  // The rate rows sit on both sides of each limit: 7999 and 8000, 192000 and 192001. The 1 Hz row
  // lasts only 100 s, so its length is within the 300 s limit. The length row has 8000 * 301
  // frames at 8000 Hz, one second too many at a valid rate.
  const Case cases[] = {
      {"a folder as input", [&](const TempDir& t) { return conv(t.path().string(), (t / "o.wav").string()); }, 1,
       "not a regular file"},
      {"an endless device as input", [&](const TempDir& t) { return conv("/dev/zero", (t / "o.wav").string()); }, 1,
       "not a regular file"},
      {"a missing input", [&](const TempDir& t) { return conv((t / "none.wav").string(), (t / "o.wav").string()); }, 1,
       "cannot read"},
      {"a rate of 1 Hz", convWav(1, 100), 1, "sample rate of 1 Hz is outside 8000 to 192000 Hz"},
      {"a rate just under 8 kHz", convWav(7999, 800), 1, "sample rate of 7999 Hz"},
      {"a rate just over 192 kHz", convWav(192001, 800), 1, "sample rate of 192001 Hz"},
      {"8 kHz is fine", convWav(8000, 4000), 0, ""},
      {"192 kHz is fine", convWav(192000, 20000), 0, ""},
      {"longer than five minutes", convWav(8000, 8000 * 301), 1, "lasts 301 s; at most 300 s are read"},
      {"a file too large to read",
       [&](const TempDir& t) {
         writeWav(t / "in.wav", 44100, 100);
         // Grows the file to 68157440 bytes while its header still declares 100 frames, so the
         // size on disk is the only thing that is too large.
         fs::resize_file(t / "in.wav", 65ull << 20);   // sparse
         return conv((t / "in.wav").string(), (t / "o.wav").string());
       },
       1, "too large"},
      {"a full disk for the output",
       [&](const TempDir& t) {
         writeWav(t / "in.wav", 44100, 4410);
         // On Linux this device opens normally and fails each write for lack of space, which
         // reaches the write error and not the open error of the next case.
         return conv((t / "in.wav").string(), "/dev/full");
       },
       1, "/dev/full: writing failed"},
      {"a folder as output",
       [&](const TempDir& t) {
         writeWav(t / "in.wav", 44100, 4410);
         return conv((t / "in.wav").string(), t.path().string());
       },
       1, "cannot be written"},
      {"an extra argument",
       [&](const TempDir& t) {
         // in.wav is never created here. The expected message is about the arguments, so the count
         // has to be checked before the input is read.
         std::vector<std::string> a = conv((t / "in.wav").string(), (t / "o.wav").string());
         a.push_back("more");
         return a;
       },
       2, "takes exactly IN.wav and OUT.wav"},
      {"after another option",
       [&](const TempDir& t) {
         std::vector<std::string> a = conv((t / "in.wav").string(), (t / "o.wav").string());
         // Here --robot-voice still has exactly two paths after it; the option in front is what
         // makes the command line wrong.
         a.insert(a.begin(), "--headless");
         return a;
       },
       2, "takes exactly IN.wav and OUT.wav"},
      {"only one path", [&](const TempDir& t) { return std::vector<std::string>{"--robot-voice", (t / "in.wav").string()}; },
       2, "takes exactly"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so an o.wav from an earlier case cannot satisfy or spoil the
    // checks below.
    TempDir tmp("command-line");
    const Outcome r = runMain(c.args(tmp));
    // EXPECT rather than ASSERT, so one failing case does not hide the others; the case's name and
    // stderr identify it.
    EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err;
    if (c.code != 0) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    } else {
      EXPECT_TRUE(fs::is_regular_file(tmp / "o.wav")) << c.name;
    }
    if (c.code != 0) {
      EXPECT_FALSE(fs::exists(tmp / "o.wav")) << c.name << ": no half-written output is left";
    }
  }
}

// Each row expects exit code 2, also when the trouble lies in a file that the script names, so the
// loop checks code and message without a success branch.
TEST(CommandLine, HeadlessRefusesBadScriptsAndArguments) {
  const Case cases[] = {
      {"a folder as the script",
       [](const TempDir& t) {
         return std::vector<std::string>{"--headless", "--script", t.path().string(), "--out", (t / "out").string()};
       },
       2, "not a regular file"},
      {"a FIFO as the script",
       [](const TempDir& t) {
         // Nothing writes to this FIFO, so an ordinary blocking open for reading would hang the
         // test. The refusal has to come from the file's type.
         mkfifo((t / "fifo").c_str(), 0600);
         return std::vector<std::string>{"--headless", "--script", (t / "fifo").string(), "--out", (t / "out").string()};
       },
       2, "not a regular file"},
      {"the script given twice",
       [](const TempDir& t) {
         // Neither a nor b is created: the repeated option has to be reported before either script
         // is opened.
         return std::vector<std::string>{"--headless", "--script", "a", "--script", "b", "--out", (t / "out").string()};
       },
       2, "--script is given twice"},
      {"an empty path", [](const TempDir&) { return std::vector<std::string>{"--headless", "--script", "", "--out", "o"}; },
       2, "--script needs a path"},
      {"a stray argument",
       [](const TempDir& t) {
         return std::vector<std::string>{"--headless", "--script", "s", "--out", (t / "out").string(), "extra"};
       },
       2, "unknown option extra"},
      {"a speak of a folder",
       [](const TempDir& t) {
         // The script is itself a regular file, so the expected message can only concern the
         // folder in its speak line.
         std::ofstream(t / "s.txt") << "start\nwait 100\nspeak " << t.path().string() << "\n";
         return std::vector<std::string>{"--headless", "--script", (t / "s.txt").string(), "--out", (t / "out").string()};
       },
       2, "not a regular file"},
      {"a speak of a WAV at 1 Hz",
       [](const TempDir& t) {
         // 50 frames at 1 Hz last 50 s, so the rate is refused here and not the length.
         writeWav(t / "slow.wav", 1, 50);
         std::ofstream(t / "s.txt") << "start\nwait 100\nspeak " << (t / "slow.wav").string() << "\n";
         return std::vector<std::string>{"--headless", "--script", (t / "s.txt").string(), "--out", (t / "out").string()};
       },
       2, "sample rate of 1 Hz"},
  };
  for (const Case& c : cases) {
    TempDir tmp("command-line");
    const Outcome r = runMain(c.args(tmp));
    EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
  }
}

}   // namespace
