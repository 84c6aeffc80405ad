// Screens: the table of the app's views, one row a view, in drawing order (each row lies above
// the rows before it).
//
// A row says under which key the view is registered, how it is made, whether it shows from the
// start, and what its being up does to the garden around it:
//   coversGarden  while its artwork is up, no tap, swipe or arrow key reaches the garden
//                 (GardenCover::isCovered)
//   microphone    ShutWhileUp: while its artwork is up the microphone stays shut as well, the
//                 voice engine's policy answering "dialog" (GardenCover::isDialogUp); such a
//                 screen covers the garden too
//   gestures      what opening it from the HUD does to the gesture layer: PausedUntilHudBack, off
//                 until the HUD is enabled again; RestUntilRobotBack, resting (nothing turns it
//                 on) until the robot is back in the garden
//
// AppRootContainer registers the rows, hands the covering ones to GardenCover and joins the
// screens' signals; nothing else reads the table, so adding a screen is a row here and the
// screen's own files.
//
//   for (const ScreenRow& row : screens()) ViewManager::addView(row.key, base, row.make(), row.shownAtStart);
#pragma once
#include <span>
#include <string_view>

#include "lib/display/view/View.hpp"

struct ScreenRow {
  enum class Microphone { Untouched,
                          ShutWhileUp };
  enum class Gestures { Untouched,
                        PausedUntilHudBack,
                        RestUntilRobotBack };

  const char* key;
  ViewPtr (*make)();
  bool shownAtStart;
  bool coversGarden;
  Microphone microphone;
  Gestures gestures;
};

// Every row, bottom first.
std::span<const ScreenRow> screens();
// The row of a key; null for a key no row has.
const ScreenRow* screenRow(std::string_view key);
