/*
 * Pins the numeric values of the key constants, since code that compares them with incoming key
 * codes depends on the exact numbers. One test samples constants from each group against literal
 * values, and the other walks the letters, digits and function keys to show that each run is
 * contiguous.
 */
#include "lib/controls/keyboard/KeyCode.hpp"

#include <gtest/gtest.h>

namespace {

TEST(KeyCode, CodesFollowTheirRanges) {
  struct Case {
    uint32_t code, expected;
  };
  // Expected values are written as plain numbers rather than derived from other constants, so a
  // shifted range can't move both sides together. The punctuation codes have gaps, such as 190 to
  // 219, and therefore need their own rows.
  const Case cases[] = {
      {KeyCode::A, 65},
      {KeyCode::M, 77},
      {KeyCode::Z, 90},
      {KeyCode::ZERO, 48},
      {KeyCode::FIVE, 53},
      {KeyCode::NINE, 57},
      {KeyCode::ARROW_LEFT, 37},
      {KeyCode::ARROW_UP, 38},
      {KeyCode::ARROW_RIGHT, 39},
      {KeyCode::ARROW_DOWN, 40},
      {KeyCode::F1, 112},
      {KeyCode::F9, 120},
      {KeyCode::BACKSPACE, 8},
      {KeyCode::ENTER, 13},
      {KeyCode::SHIFT, 16},
      {KeyCode::BREAK, 19},
      {KeyCode::ESC, 27},
      {KeyCode::SPACE, 32},
      {KeyCode::INS, 45},
      {KeyCode::DEL, 46},
      {KeyCode::COLLON, 186},
      {KeyCode::PLUS, 187},
      {KeyCode::COMMA, 188},
      {KeyCode::MINUS, 189},
      {KeyCode::FULL_STOP, 190},
      {KeyCode::SQUARE_BRACKET_OPEN, 219},
      {KeyCode::SQUARE_BRACKET_CLOSE, 221},
      {KeyCode::HASH, 222},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, c.expected);
}

TEST(KeyCode, LettersAreInAlphabeticalOrder) {
  const uint32_t letters[] = {KeyCode::A, KeyCode::B, KeyCode::C, KeyCode::D, KeyCode::E, KeyCode::F, KeyCode::G,
                              KeyCode::H, KeyCode::I, KeyCode::J, KeyCode::K, KeyCode::L, KeyCode::M, KeyCode::N,
                              KeyCode::O, KeyCode::P, KeyCode::Q, KeyCode::R, KeyCode::S, KeyCode::T, KeyCode::U,
                              KeyCode::V, KeyCode::W, KeyCode::X, KeyCode::Y, KeyCode::Z};
  // With consecutive codes, a letter's index is its code less 65, as in Z: 90 - 65 = 25. The cast
  // prints the failing letter instead of a bare index.
  for (uint32_t i = 0; i < 26; ++i) EXPECT_EQ(letters[i], 65 + i) << static_cast<char>('A' + i);
  const uint32_t digits[] = {KeyCode::ZERO, KeyCode::ONE, KeyCode::TWO, KeyCode::THREE, KeyCode::FOUR,
                             KeyCode::FIVE, KeyCode::SIX, KeyCode::SEVEN, KeyCode::EIGHT, KeyCode::NINE};
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(digits[i], 48 + i);
  // The run ends at F9, which is 112 + 8 = 120.
  const uint32_t functions[] = {KeyCode::F1, KeyCode::F2, KeyCode::F3, KeyCode::F4, KeyCode::F5,
                                KeyCode::F6, KeyCode::F7, KeyCode::F8, KeyCode::F9};
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(functions[i], 112 + i);
}

}   // namespace
