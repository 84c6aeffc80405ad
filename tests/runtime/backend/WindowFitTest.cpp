// The letterbox and the pointer mapping of the window, on ordinary and high-density displays,
// after a resize and after a turn to landscape.
#include <gtest/gtest.h>

#include "runtime/backend/WindowFit.hpp"

namespace {

using rt::PixelRect;
using rt::WindowGeometry;

TEST(WindowFit, LetterboxKeepsTheProportionsAndCentres) {
  struct Case {
    const char* what;
    int screenW, screenH, outW, outH;
    PixelRect box;
  };
  const Case cases[] = {
      {"same size", 540, 960, 540, 960, {0, 0, 540, 960}},
      {"doubled output", 1080, 1920, 1080, 1920, {0, 0, 1080, 1920}},
      {"wider window: bars left and right", 540, 960, 1000, 960, {230, 0, 540, 960}},
      {"taller window: bars above and below", 540, 960, 540, 1200, {0, 120, 540, 960}},
      {"turned to landscape", 540, 960, 960, 540, {328, 0, 304, 540}},
      {"shrunk to half", 1080, 1920, 540, 960, {0, 0, 540, 960}},
      {"no output yet", 540, 960, 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const PixelRect b = rt::fitLetterbox(c.screenW, c.screenH, c.outW, c.outH);
    EXPECT_EQ(b.x, c.box.x) << c.what;
    EXPECT_EQ(b.y, c.box.y) << c.what;
    EXPECT_EQ(b.w, c.box.w) << c.what;
    EXPECT_EQ(b.h, c.box.h) << c.what;
  }
}

TEST(WindowFit, PointerLandsOnTheScreenPixelUnderIt) {
  struct Case {
    const char* what;
    WindowGeometry g;
    double wx, wy;   // window points
    double sx, sy;   // expected screen pixels
  };
  const Case cases[] = {
      {"ordinary display", {540, 960, 540, 960, 540, 960}, 100, 200, 100, 200},
      // Scale factor 2: the screen is the output in pixels, events come in points.
      {"scale 2, centre", {540, 960, 1080, 1920, 1080, 1920}, 270, 480, 540, 960},
      {"scale 2, corner", {540, 960, 1080, 1920, 1080, 1920}, 540, 960, 1080, 1920},
      {"scale 1.5", {540, 960, 810, 1440, 810, 1440}, 100, 100, 150, 150},
      // Started at scale 2, then the window grew wider: bars of 460 pixels each side.
      {"scale 2, widened", {1000, 960, 2000, 1920, 1080, 1920}, 230 + 270, 480, 540, 960},
      {"scale 2, on the left bar", {1000, 960, 2000, 1920, 1080, 1920}, 115, 480, -230, 960},
      // Turned: the portrait screen is fitted to the landscape height.
      {"turned to landscape", {960, 540, 960, 540, 540, 960}, 480, 270, 270, 480},
      {"scale 2, shrunk to half", {270, 480, 540, 960, 1080, 1920}, 135, 240, 540, 960},
  };
  for (const Case& c : cases) {
    double sx = 0, sy = 0;
    rt::windowToScreen(c.g, c.wx, c.wy, sx, sy);
    EXPECT_NEAR(sx, c.sx, 1e-6) << c.what;
    EXPECT_NEAR(sy, c.sy, 1e-6) << c.what;
  }
}

}   // namespace
