// KeyCode: named key codes, as carried by the runtime's key releases; never instantiated.
//
// Letters and digits are their upper-case ASCII codes; the rest follow the usual browser-style
// numbering (arrows 37 to 40, F1 at 112, punctuation from 186).
//
//   if (code == KeyCode::ARROW_DOWN) ...
#pragma once
#include <cstdint>

class KeyCode {
 public:
  KeyCode() = delete;

  static constexpr uint32_t A = 65, B = 66, C = 67, D = 68, E = 69, F = 70, G = 71, H = 72, I = 73, J = 74,
                            K = 75, L = 76, M = 77, N = 78, O = 79, P = 80, Q = 81, R = 82, S = 83, T = 84,
                            U = 85, V = 86, W = 87, X = 88, Y = 89, Z = 90;

  static constexpr uint32_t ZERO = 48, ONE = 49, TWO = 50, THREE = 51, FOUR = 52, FIVE = 53, SIX = 54, SEVEN = 55,
                            EIGHT = 56, NINE = 57;

  static constexpr uint32_t ARROW_LEFT = 37, ARROW_UP = 38, ARROW_RIGHT = 39, ARROW_DOWN = 40;

  static constexpr uint32_t F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118, F8 = 119,
                            F9 = 120;

  static constexpr uint32_t BACKSPACE = 8, ENTER = 13, SHIFT = 16, BREAK = 19, ESC = 27, SPACE = 32;
  static constexpr uint32_t INS = 45, DEL = 46;

  // COLLON is spelt with two L: the name is the one the rest of the code base uses.
  static constexpr uint32_t COLLON = 186, PLUS = 187, COMMA = 188, MINUS = 189, FULL_STOP = 190;
  static constexpr uint32_t SQUARE_BRACKET_OPEN = 219, SQUARE_BRACKET_CLOSE = 221, HASH = 222;
};
