// TouchScroller: vertical touch scrolling of a content container inside a clipped window.
//
// start() puts a viewport container where the content stood in its parent (same index, identity
// transform, so the window is given in the parent's coordinates) and moves the content into it. The
// viewport clips to the window, takes presses anywhere inside it (an almost transparent surface
// under the content) and draws a scroll bar at the window's right edge while the content moves.
//
// A press does nothing yet, so a button in the content still gets its tap. Once the finger has
// moved DRAG_START_UNITS vertically the scroller claims the stroke (InputRouter::claimStroke): the
// content follows the finger, and the stroke becomes no tap and no swipe for anyone. Letting go
// carries the content on with the finger's speed, slowing by FRICTION each frame; past either end
// the content gives way by half the finger's movement while dragged and springs back once let go.
// The wheel moves it WHEEL_STEP_UNITS a notch within the ends. Everything is stepped on the app's
// frames (60 a second of the app clock), so sessions and tests see the same motion every run.
//
// The content area is given in the content's own coordinates: at the top, its top-left corner
// stands at the window's top-left; the scroll range is its height (scaled) less the window's.
//
//   auto scroller = std::make_unique<rt::TouchScroller>(pane, rt::Rect{-286, -282, 542, 682},
//                                                       rt::Rect{-1, 0, 488, 742});
//   scroller->start();  ...  scroller->resetToTop();  ...  scroller->remove();
#pragma once
#include <cstdint>
#include <deque>
#include <memory>

#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/input/InputEvent.hpp"

namespace rt {

class TouchScroller {
 public:
  static constexpr double DRAG_START_UNITS = 10;   // vertical movement that makes a press a drag
  static constexpr double FRICTION = 0.95;         // inertia kept from one frame to the next
  static constexpr double STOP_SPEED = 0.1;        // units a frame under which inertia ends
  static constexpr double SPRING = 0.2;            // share of the overshoot taken back each frame
  static constexpr double OVERDRAG = 0.5;          // how far the content follows the finger past an end
  static constexpr double WHEEL_STEP_UNITS = 48;
  static constexpr int BAR_FADE_FRAMES = 20;   // the bar fades out over this many frames once still
  static constexpr const char* VIEWPORT_NAME = "scrollViewport";
  static constexpr const char* BAR_NAME = "scrollBar";

  TouchScroller(std::shared_ptr<Container> content, Rect window, Rect contentArea);
  ~TouchScroller();
  TouchScroller(const TouchScroller&) = delete;
  TouchScroller& operator=(const TouchScroller&) = delete;

  // Wraps the content in the clipping viewport and starts listening. Does nothing when the content
  // has no parent or the scroller is already started.
  void start();
  // Puts the content back where it was (same parent, index and transform) and stops everything.
  void remove();
  // The top of the content area at the window's top, at once, without motion or bar.
  void resetToTop();

  bool started() const { return _viewport != nullptr; }
  double offset() const { return _offset; }   // 0 at the top; maxOffset() at the bottom
  double maxOffset() const;
  bool dragging() const { return _dragging; }
  bool moving() const;                            // dragged, carried on, or springing back
  double velocity() const { return _velocity; }   // units a frame, positive scrolling down
  double barAlpha() const;
  std::shared_ptr<Container> viewport() const { return _viewport; }

  // One frame of motion; the scroller's own frame listener calls it.
  void step();

 private:
  void onPress(const InputEvent& e);
  void onMove(const InputEvent& e);
  void onRelease(const InputEvent& e);
  void onWheel(const InputEvent& e);
  double localY(const InputEvent& e) const;
  void apply();   // content position and bar from the offset
  void drawBar();

  std::shared_ptr<Container> _content;
  Rect _window, _area;
  std::shared_ptr<Container> _viewport;
  std::shared_ptr<Shape> _surface, _bar;
  Container* _home = nullptr;
  int _homeIndex = 0;
  double _homeX = 0, _homeY = 0;
  uint64_t _frameListener = 0;

  double _offset = 0;
  double _velocity = 0;
  bool _pressed = false;
  bool _dragging = false;
  double _pressY = 0, _pressOffset = 0;
  struct Sample {
    uint64_t ms;
    double y;
  };
  std::deque<Sample> _samples;
  int _stillFrames = BAR_FADE_FRAMES;   // frames since the content last moved
};

}   // namespace rt
