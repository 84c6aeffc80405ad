/*
 * Turns the command line into one of three kinds of run: a voice file conversion, a scripted
 * headless session or the app in its window. One pass over the arguments gathers the options into
 * locals, while help and the conversion return from inside that pass. Which options go together is
 * checked only after the loop, so --script may come before --headless. Usage mistakes return 2 and
 * a failed conversion 1; otherwise the exit code is whatever the session or window run returns.
 */
#include "app/AppEntry.hpp"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/Main.hpp"
#include "app/GadgelSessionApp.hpp"
#include "app/controller/androidtuner/RobotVoice.hpp"
#include "app/model/GadgelIdentity.hpp"
#include "runtime/backend/sdl/SdlBackend.hpp"
#include "runtime/backend/sdl/SessionBus.hpp"
#include "runtime/core/Allocator.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/session/SessionRunner.hpp"

namespace {

// Goes to stdout when asked for and to stderr after an unknown option. The 64 to 8192 limits are
// written out here and again in the --window-size check, so change both together.
const char* const HELP =
    "GADGEL: a talking robot in a garden.\n"
    "\n"
    "usage:\n"
    "  gadgel                                        the app in a window (540 x 960, resizable)\n"
    "  gadgel --window-size WxH                      the window at W x H points (64 to 8192 each)\n"
    "  gadgel --headless --script FILE --out DIR     play a session script without a display\n"
    "  gadgel --robot-voice IN.wav OUT.wav           turn a recording into the robot's voice (44,100 WAV)\n"
    "  gadgel --help                                 this text\n"
    "\n"
    "In the window the mouse is the finger: a click is a tap, a quick drag is a swipe.\n"
    "Session scripts and their outputs are described in docs/headless.md.\n";

}   // namespace

int gadgelMain(int argc, char** argv) {
  handGadgelIdentity();   // the runtime learns who we are before it makes anything
  rt::keepLargeBlocksApart();
  rt::leaveAbsentSessionBusAlone();   // before anything calls SDL
  bool headless = false;
  std::string script, out;
  rt::WindowOptions window;
  bool sized = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(HELP, stdout);
      return 0;
    } else if (a == "--robot-voice") {
      // A conversion on its own: anything before or after the two paths is a mistake.
      if (i != 1 || argc != 4) {
        std::fprintf(stderr, "gadgel: --robot-voice takes exactly IN.wav and OUT.wav and nothing else\n");
        return 2;
      }
      std::string error;
      if (convertRobotVoiceFile(argv[i + 1], argv[i + 2], &error) != 0) {
        std::fprintf(stderr, "gadgel: %s\n", error.c_str());
        return 1;
      }
      return 0;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--script" || a == "--out") {
      // Both options share this branch; the reference picks which string is filled.
      std::string& value = a == "--script" ? script : out;
      // Refusing an empty path lets an empty string mean "not given" in the duplicate check below
      // and in the checks after the loop.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        std::fprintf(stderr, "gadgel: %s needs a path\n", a.c_str());
        return 2;
      }
      if (!value.empty()) {
        std::fprintf(stderr, "gadgel: %s is given twice\n", a.c_str());
        return 2;
      }
      value = argv[++i];
    } else if (a == "--window-size" && i + 1 < argc) {
      int w = 0, h = 0;
      char tail = 0;
      // The extra %c catches leftovers: "800x600" converts two items and passes, "800x600p"
      // converts three and is refused, "800" converts only one.
      if (std::sscanf(argv[++i], "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192) {
        std::fprintf(stderr, "gadgel: --window-size needs WxH, each 64 to 8192 (got %s)\n", argv[i]);
        return 2;
      }
      window.width = w;
      window.height = h;
      // Remembered apart from the size, so that headless mode refuses the option even when it
      // repeats the default size.
      sized = true;
    } else {
      std::fprintf(stderr, "gadgel: unknown option %s\n\n%s", a.c_str(), HELP);
      return 2;
    }
  }
  if (headless) {
    if (sized) {
      std::fprintf(stderr, "gadgel: --window-size is for the window (a session's screen line sizes it headless)\n");
      return 2;
    }
    if (script.empty() || out.empty()) {
      std::fprintf(stderr, "gadgel: --headless needs --script FILE and --out DIR\n");
      return 2;
    }
    return rt::runSessionFile(script, out, [] { return std::make_unique<GadgelSessionApp>(); });
  }
  if (!script.empty() || !out.empty()) {
    std::fprintf(stderr, "gadgel: --script and --out need --headless\n");
    return 2;
  }
  // Declared outside the callback so that the app stays owned here until runWindow has returned.
  std::shared_ptr<Main> app;
  return rt::runWindow(window, [&](std::string* error) {
    app = std::make_shared<Main>();
    rt::Runtime::get().stage().addChild(app);
    return app->start(error);
  });
}
