// TweenEngine: property tweens of display objects (position, scale, alpha) on the app clock.
//
//   rt::TweenSpec motion;
//   motion.duration = 500; motion.delay = 200; motion.ease = rt::Easing::BackOut;
//   motion.to.x = 0;
//   runtime.tweens().to(panel, motion, [] { ... done ... });
//
// A tween reads its start values when its delay has passed, then moves the properties that its
// TweenSpec names to their end values over the duration. Tweens advance once per frame, after the
// frame listeners. A tween keeps its target alive until it completes or is killed, so a tween
// whose target has left the display tree still runs and calls back. A sequence runs its steps
// one after another. killTweensOf stops every tween and sequence step of a target without
// calling back. Easing: the default is quadratic ease-out; back ease-out and back ease-in use
// s = 1.70158.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/core/Handle.hpp"
#include "runtime/display/DisplayObject.hpp"

namespace rt {

enum class Easing { QuadOut,
                    Linear,
                    QuadIn,
                    QuadInOut,
                    BackOut,
                    BackIn };

double ease(Easing e, double t);   // t in [0, 1] -> eased progress

struct TweenProps {
  std::optional<double> x, y, scaleX, scaleY, alpha;
};

struct TweenSpec {
  uint32_t duration = 0;   // ms
  uint32_t delay = 0;      // ms
  Easing ease = Easing::QuadOut;
  TweenProps to;
};

// A tween's id, for kill; the null id names no tween.
using TweenId = Handle<struct TweenTag>;

class TweenEngine {
 public:
  explicit TweenEngine(std::function<uint64_t()> clock);

  TweenId to(const DisplayObjectPtr& target, const TweenSpec& motion, std::function<void()> onComplete = {});
  // Steps run one after another; onComplete runs after the last.
  TweenId sequence(const DisplayObjectPtr& target, std::vector<TweenSpec> steps, std::function<void()> onComplete = {});
  void kill(TweenId id);
  void killTweensOf(const DisplayObject* target);
  void killAll();
  bool isTweening(const DisplayObject* target) const;
  size_t activeCount() const { return _tweens.size(); }

  void update();   // advance every tween to the clock's time (called once per frame)

 private:
  struct Tween {
    TweenId id;
    DisplayObjectPtr target;
    std::vector<TweenSpec> steps;
    size_t step = 0;
    uint64_t stepStart;     // clock time the current step (with its delay) began
    bool started = false;   // start values read
    TweenProps from;
    std::function<void()> onComplete;
  };
  bool advance(Tween& t, uint64_t now);   // true when finished
  std::function<uint64_t()> _clock;
  std::vector<std::shared_ptr<Tween>> _tweens;
  uint64_t _nextId = 1;
};

}   // namespace rt
