// WebBackend: the app in a browser page, built to WebAssembly with emscripten and SDL2.
//
// The same runtime as the window backend, with the browser's ways: the browser drives the loop
// (emscripten_set_main_loop, one turn per animation frame), so everything the loop uses lives on
// the heap and outlives the call that starts it; the app's screen is the canvas's CSS size times
// the device pixel ratio at start, and later resizes and rotations only re-letterbox the picture
// and remap the pointer; sound and the microphone go through SDL2's WebAudio driver; the private
// folder is /gadgel, an IndexedDB-backed folder the page mounts and fills before start, written
// back to IndexedDB after every file the app writes; addresses open through window.open; the
// keep-awake request goes to the page (Screen Wake Lock). No threads run in the page.
//
// Input and window events go through the shared SdlEventTranslator (SdlEvents.hpp), as in the window.
// Supports: left-button and touch strokes (a stroke cancelled when the button came up unseen or the
//   pointer left the canvas with it up), the wheel, key releases, focus, canvas resizes; the page
//   being hidden and shown comes from the page at once (gadgel_page_visible), not SDL's queue.
// Lacks: a close of its own (leaving the page ends everything), the app-background events of a
//   device (the page's visibility stands for them), other mouse buttons, multi-touch, text input.
//
// For the browser check the page may pass --manual-clock: the app's clock then moves only when
// the page calls gadgel_advance(ms), the mixer follows that clock without a sound device and the
// microphone hears silence, as in a headless session; --seed N seeds the random source. A page
// and a headless session of the same steps then draw the same frames.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace rt {

class SessionApp;

struct WebOptions {
  bool manualClock = false;             // the clock moves only through gadgel_advance
  std::optional<uint64_t> seed;         // the random source's seed (default: from the clock)
  std::string storageDir = "/gadgel";   // mounted on IndexedDB by the page before start
};

// Parses the page's arguments (--manual-clock, --seed N). False with a reason on a bad one.
bool parseWebArguments(int argc, char** argv, WebOptions* options, std::string* error);

// Starts the app in the page's canvas and hands the loop to the browser. Returns at once in the
// page (the loop goes on); returns an exit code only when the app could not start.
int runWeb(const WebOptions& options, std::unique_ptr<SessionApp> app);

}   // namespace rt
