#include "runtime/display/TouchScroller.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/core/Runtime.hpp"
#include "runtime/input/InputRouter.hpp"

namespace rt {

namespace {
constexpr uint64_t VELOCITY_WINDOW_MS = 100;   // the finger's speed is measured over its last 100 ms
constexpr double FRAME_MS = 1000.0 / 60.0;
constexpr double BAR_WIDTH = 8;
constexpr double BAR_MARGIN = 4;
constexpr double BAR_MIN_LENGTH = 40;
constexpr uint32_t BAR_COLOR = 0x2D3047;
constexpr double BAR_OPACITY = 0.6;
}   // namespace

TouchScroller::TouchScroller(std::shared_ptr<Container> content, Rect window, Rect contentArea)
    : _content(std::move(content)), _window(window), _area(contentArea) {}

TouchScroller::~TouchScroller() { remove(); }

double TouchScroller::maxOffset() const {
  const double sy = _content ? _content->scaleY : 1;
  return std::max(0.0, _area.height * sy - _window.height);
}

void TouchScroller::start() {
  if (_viewport || !_content || !_content->parent()) return;
  _home = _content->parent();
  _homeIndex = _home->getChildIndex(_content.get());
  _homeX = _content->x;
  _homeY = _content->y;
  _viewport = std::make_shared<Container>();
  _viewport->name = VIEWPORT_NAME;
  _viewport->clipRect = _window;
  _surface = std::make_shared<Shape>();
  _surface->fillRect(_window.x, _window.y, _window.width, _window.height, 0x000000, 0.001);
  _viewport->addChild(_surface);
  _home->addChildAt(_viewport, static_cast<size_t>(_homeIndex));
  _viewport->addChild(_content);
  _bar = std::make_shared<Shape>();
  _bar->name = BAR_NAME;
  _bar->mouseEnabled = false;
  _viewport->addChild(_bar);
  _viewport->addListener(InputType::Press, [this](const InputEvent& e) { onPress(e); });
  _viewport->addListener(InputType::Move, [this](const InputEvent& e) { onMove(e); });
  _viewport->addListener(InputType::Release, [this](const InputEvent& e) { onRelease(e); });
  _viewport->addListener(InputType::Wheel, [this](const InputEvent& e) { onWheel(e); });
  _frameListener = Runtime::get().addFrameListener([this] { step(); });
  resetToTop();
}

void TouchScroller::remove() {
  if (!_viewport) return;
  if (Runtime::exists()) Runtime::get().removeFrameListener(_frameListener);
  _viewport->removeAllListeners();
  if (_home && _viewport->parent() == _home) {
    const int at = _home->getChildIndex(_viewport.get());
    _home->removeChild(_viewport.get());
    _home->addChildAt(_content, static_cast<size_t>(std::max(0, at)));
  } else {
    _viewport->removeChild(_content.get());
  }
  _content->x = _homeX;
  _content->y = _homeY;
  _viewport.reset();
  _surface.reset();
  _bar.reset();
  _home = nullptr;
  _pressed = _dragging = false;
}

void TouchScroller::resetToTop() {
  _offset = 0;
  _velocity = 0;
  _pressed = _dragging = false;
  _samples.clear();
  _stillFrames = BAR_FADE_FRAMES;
  apply();
}

bool TouchScroller::moving() const {
  if (_dragging) return true;
  if (std::abs(_velocity) > 0) return true;
  return _offset < 0 || _offset > maxOffset();
}

double TouchScroller::barAlpha() const {
  if (maxOffset() <= 0) return 0;
  if (_stillFrames <= 0) return BAR_OPACITY;
  return BAR_OPACITY * std::max(0.0, 1.0 - static_cast<double>(_stillFrames) / BAR_FADE_FRAMES);
}

double TouchScroller::localY(const InputEvent& e) const { return _viewport->globalToLocal({e.stageX, e.stageY}).y; }

void TouchScroller::onPress(const InputEvent& e) {
  _pressed = true;
  _dragging = false;
  _pressY = localY(e);
  _velocity = 0;   // a finger on moving content catches it
  // Content that was springing back stays where the finger caught it, inside the rubber band.
  _pressOffset = _offset;
  _samples.clear();
  _samples.push_back({Runtime::get().now64(), _pressY});
}

void TouchScroller::onMove(const InputEvent& e) {
  if (!_pressed) return;
  const double y = localY(e);
  const uint64_t now = Runtime::get().now64();
  _samples.push_back({now, y});
  while (_samples.size() > 2 && now - _samples.front().ms > VELOCITY_WINDOW_MS) _samples.pop_front();
  if (!_dragging) {
    if (std::abs(y - _pressY) < DRAG_START_UNITS) return;
    _dragging = true;   // before the claim: the claim's cancelled release must find the drag begun
    if (!Runtime::get().input().claimStroke(_viewport.get())) {
      _dragging = false;
      return;
    }
    _pressY = y;   // the content starts following from here, without a jump
    _pressOffset = _offset;
  }
  double target = _pressOffset - (y - _pressY);
  const double top = 0, bottom = maxOffset();
  if (target < top) target = top + (target - top) * OVERDRAG;
  if (target > bottom) target = bottom + (target - bottom) * OVERDRAG;
  const double limit = _window.height / 2;
  _offset = std::clamp(target, top - limit, bottom + limit);
  _stillFrames = 0;
  apply();
}

void TouchScroller::onRelease(const InputEvent& e) {
  // The cancelled release of the object whose stroke this scroller just claimed: not the end.
  if (e.cancelled && _dragging && e.target != _viewport.get()) return;
  if (!_pressed) return;
  _pressed = false;
  if (!_dragging) return;
  _dragging = false;
  // The finger's speed over its last moments, unless it stood still before lifting.
  _velocity = 0;
  const uint64_t now = Runtime::get().now64();
  if (!e.cancelled && _samples.size() >= 2 && now - _samples.back().ms < VELOCITY_WINDOW_MS) {
    const Sample& a = _samples.front();
    const Sample& b = _samples.back();
    if (b.ms > a.ms) _velocity = -(b.y - a.y) / static_cast<double>(b.ms - a.ms) * FRAME_MS;
  }
  _samples.clear();
}

void TouchScroller::onWheel(const InputEvent& e) {
  if (_dragging) return;
  e.stopPropagation();   // the window under the pointer took the wheel
  _velocity = 0;
  _offset = std::clamp(_offset - e.wheelSteps * WHEEL_STEP_UNITS, 0.0, maxOffset());
  _stillFrames = 0;
  apply();
}

void TouchScroller::step() {
  if (!_viewport || _dragging) return;   // a dragged content moves with the finger's moves
  const double alphaBefore = barAlpha();
  const double top = 0, bottom = maxOffset();
  bool moved = false;
  if (_velocity != 0) {
    _offset += _velocity;
    _velocity *= FRICTION;
    // Past an end the content is held back hard, then springs.
    if (_offset < top || _offset > bottom) _velocity *= 0.5;
    if (std::abs(_velocity) < STOP_SPEED) _velocity = 0;
    moved = true;
  }
  if (_velocity == 0 && !_pressed) {
    const double edge = _offset < top ? top : _offset > bottom ? bottom
                                                               : _offset;
    if (edge != _offset) {
      _offset += (edge - _offset) * SPRING;
      if (std::abs(edge - _offset) < 0.5) _offset = edge;
      moved = true;
    }
  }
  if (moved)
    _stillFrames = 0;
  else if (_stillFrames < BAR_FADE_FRAMES)
    ++_stillFrames;
  // Still content with its bar gone is left alone: nothing on screen changes.
  if (moved || barAlpha() != alphaBefore) apply();
}

void TouchScroller::apply() {
  if (!_content) return;
  // The content area's top-left at the window's top-left, moved up by the offset.
  _content->x = _window.x - _area.x * _content->scaleX;
  _content->y = _window.y - _area.y * _content->scaleY - _offset;
  drawBar();
}

void TouchScroller::drawBar() {
  if (!_bar) return;
  _bar->clear();
  const double range = maxOffset();
  const double alpha = barAlpha();
  if (range <= 0 || alpha <= 0) return;
  const double track = _window.height - 2 * BAR_MARGIN;
  const double total = range + _window.height;
  double length = std::max(BAR_MIN_LENGTH, track * _window.height / total);
  double pos = (track - length) * std::clamp(_offset / range, 0.0, 1.0);
  // Past an end the bar shrinks by the overshoot, as the content gives way.
  const double over = _offset < 0 ? -_offset : _offset > range ? _offset - range
                                                               : 0;
  length = std::max(BAR_WIDTH, length - over);
  if (_offset > range) pos = track - length;
  const double x = _window.x + _window.width - BAR_MARGIN - BAR_WIDTH;
  _bar->fillRoundRect(x, _window.y + BAR_MARGIN + pos, BAR_WIDTH, length, BAR_WIDTH / 2, BAR_COLOR, alpha);
}

}   // namespace rt
