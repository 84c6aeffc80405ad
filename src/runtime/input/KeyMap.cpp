/*
 * Turns an SDL keycode into the app's own number for that key, shifting the contiguous runs by an
 * offset and looking up the rest in a switch.
 */
#include "runtime/input/KeyMap.hpp"

namespace rt {

uint32_t appKeyCode(SDL_Keycode key) {
  // SDL's letter keycodes are the lowercase ASCII values, so SDLK_c is 2 past SDLK_a and gives 67.
  if (key >= SDLK_a && key <= SDLK_z) return 65u + static_cast<uint32_t>(key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return 48u + static_cast<uint32_t>(key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F9) return 112u + static_cast<uint32_t>(key - SDLK_F1);
  switch (key) {
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_BACKSPACE: return 8;
    case SDLK_RETURN:
    // Keypad Enter shares 13 with Return, so callers cannot tell them apart.
    case SDLK_KP_ENTER: return 13;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 16;
    case SDLK_PAUSE: return 19;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    default: return 0;
  }
}

}   // namespace rt
