// SdlBackend: the app in a real window. SDL2 window and renderer, mouse and touch, keys,
// window and app lifecycle, the private storage folder (SDL_GetPrefPath) and keep-awake.
//
// The window opens at the given size in points (portrait 540 x 960 by default); the app's screen
// is the renderer's output in pixels at start (1080 x 1920 at a scale factor of 2). The fit is
// computed once, so when the window is resized or turned the whole picture is scaled and
// letterboxed, and the pointer is mapped through the same letterbox (WindowFit).
// Touches arrive as SDL's synthesized mouse events, so a finger and the mouse behave alike.
//
// Input and window events go through the shared SdlEventTranslator (SdlEvents.hpp).
// Supports: left-button strokes (a release outside the window through SDL's capture; a stroke
//   cancelled when the button came up unseen or the pointer left with it up), the wheel, key
//   releases, focus, minimise and restore, the app going to the background and back, exposure
//   and resizes (the picture shown again, letterboxed), keep-awake, the private folder.
// Lacks: other mouse buttons, multi-touch (one finger at a time, as SDL's mouse), text input.
#pragma once
#include <functional>
#include <string>

namespace rt {

struct WindowOptions {
  int width = 540;
  int height = 960;
  std::string title = "GADGEL";
};

// Exit codes of runWindow besides the app's own.
constexpr int EXIT_NO_DISPLAY = 3;     // no window could be opened (no display)
constexpr int EXIT_CANNOT_START = 4;   // the app refused to start (its assets are missing)

// Opens the window, runs `start` (the app's start-up) and loops until the window is closed.
int runWindow(const WindowOptions& options, const std::function<bool(std::string*)>& start);

}   // namespace rt
