// KeyMap: SDL key symbols to the app's key codes (letters 65..90, digits 48..57, arrows 37..40,
// F1..F9 112..120, and the punctuation codes the app's keyboard table names). 0: not mapped.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace rt {

uint32_t appKeyCode(SDL_Keycode key);

}   // namespace rt
