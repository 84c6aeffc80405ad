// WindowFit: where the app's screen lies in a window, and where a pointer in the window lands
// on that screen.
//
// The app's screen is a fixed rectangle of pixels (the renderer's output at start). A window
// may be resized or turned at any time, and on a high-density display its events come in
// points while the renderer draws in pixels (two or more pixels a point). The screen is scaled
// to fit the renderer's output, keeping its proportions, and centred (letterboxed); the pointer
// goes from points to output pixels, then back through the letterbox to screen pixels.
#pragma once

namespace rt {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The letterbox of a screenW x screenH picture in an outputW x outputH output, in output pixels.
PixelRect fitLetterbox(int screenW, int screenH, int outputW, int outputH);

struct WindowGeometry {
  int windowW = 0, windowH = 0;   // the window's size in points (what its pointer events use)
  int outputW = 0, outputH = 0;   // the renderer's output in pixels
  int screenW = 0, screenH = 0;   // the app's screen in pixels
};

// A pointer position in window points -> the app's screen pixels (may lie outside the screen
// when the pointer is on the letterbox's bars).
void windowToScreen(const WindowGeometry& g, double wx, double wy, double& sx, double& sy);

}   // namespace rt
