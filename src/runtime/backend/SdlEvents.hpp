// SdlEvents: the one translation of SDL's events into the app's input, shared by the window (sdl/)
// and the page (web/).
//
// Pointer presses, moves and releases of the left button, the wheel and key releases go to the
// input router in the app's screen pixels. A stroke whose release the app cannot see ends as a
// cancelled release: the pointer moves with the button already up (it came up outside, with no
// capture), or the pointer leaves with the button up. Everything else that matters to a backend
// comes back as a WindowChange for the backend to act on (quit, going inactive or active, a
// picture to show again); events the app has no use for are ignored.
//
// The pointer's state the events do not carry (where the pointer is for a wheel step, whether the
// button is down when the pointer leaves) is read through PointerState, which tests replace.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>

#include "runtime/backend/WindowFit.hpp"

namespace rt {

class InputRouter;

enum class WindowChange {
  None,        // input (already passed on) or an event the app does not use
  Quit,        // the user closed the window
  Inactive,    // focus lost, minimised or sent to the background
  Active,      // focus back, restored or back in the foreground
  ShowAgain,   // the window lost its picture or changed size: present again, letterboxed anew
};

// What SDL knows of the pointer beyond the event in hand.
struct PointerState {
  std::function<void(int& x, int& y)> position;   // in window points (SDL_GetMouseState)
  std::function<bool()> leftButtonDown;           // anywhere on the desktop (SDL_GetGlobalMouseState)

  static PointerState fromSdl();
};

class SdlEventTranslator {
 public:
  // `geometry` is read at each event: the window may be resized or turned while the app runs.
  SdlEventTranslator(InputRouter& input, std::function<WindowGeometry()> geometry,
                     PointerState pointer = PointerState::fromSdl());

  WindowChange translate(const SDL_Event& e);

 private:
  void toScreen(int wx, int wy, double& sx, double& sy) const;
  InputRouter& _input;
  std::function<WindowGeometry()> _geometry;
  PointerState _pointer;
};

}   // namespace rt
