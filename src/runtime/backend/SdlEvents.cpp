#include "runtime/backend/SdlEvents.hpp"

#include <utility>

#include "runtime/input/InputRouter.hpp"
#include "runtime/input/KeyMap.hpp"

namespace rt {

PointerState PointerState::fromSdl() {
  return {[](int& x, int& y) { SDL_GetMouseState(&x, &y); },
          [] { return (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0; }};
}

SdlEventTranslator::SdlEventTranslator(InputRouter& input, std::function<WindowGeometry()> geometry, PointerState pointer)
    : _input(input), _geometry(std::move(geometry)), _pointer(std::move(pointer)) {}

// Window points -> output pixels -> the app's screen pixels, through the letterbox.
void SdlEventTranslator::toScreen(int wx, int wy, double& sx, double& sy) const {
  windowToScreen(_geometry(), wx, wy, sx, sy);
}

WindowChange SdlEventTranslator::translate(const SDL_Event& e) {
  double sx = 0, sy = 0;
  switch (e.type) {
    case SDL_QUIT:
      return WindowChange::Quit;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      toScreen(e.button.x, e.button.y, sx, sy);
      _input.pointerDown(sx, sy);
      break;
    case SDL_MOUSEMOTION:
      // The button came up where the app could not see it (outside, with no capture): the
      // stroke is over, without a tap.
      if (_input.strokeActive() && !(e.motion.state & SDL_BUTTON_LMASK)) {
        _input.cancelStroke();
        break;
      }
      toScreen(e.motion.x, e.motion.y, sx, sy);
      _input.pointerMove(sx, sy);
      break;
    case SDL_MOUSEWHEEL: {
      int mx = 0, my = 0;
      _pointer.position(mx, my);
      toScreen(mx, my, sx, sy);
      const int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (steps != 0) _input.wheel(sx, sy, steps);
      break;
    }
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      toScreen(e.button.x, e.button.y, sx, sy);
      _input.pointerUp(sx, sy);
      break;
    case SDL_KEYUP:
      if (uint32_t code = appKeyCode(e.key.keysym.sym)) _input.keyUp(code);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          return WindowChange::Inactive;   // the runtime ends a stroke under way, as every deactivation does
        case SDL_WINDOWEVENT_LEAVE:
          // Left with the button already up: its release will not come to the app.
          if (_input.strokeActive() && !_pointer.leftButtonDown()) _input.cancelStroke();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          return WindowChange::Active;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          return WindowChange::ShowAgain;
        default:
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      return WindowChange::Inactive;
    case SDL_APP_DIDENTERFOREGROUND:
      return WindowChange::Active;
    default:
      break;
  }
  return WindowChange::None;
}

}   // namespace rt
