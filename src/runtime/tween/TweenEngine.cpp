/*
 * Keeps a list of running tweens and moves each one's target on every update. to() is a one-step
 * sequence(), and sequence() only appends a record, so nothing moves before the next update().
 * update() reads the clock once and hands that time to advance(), which works through the due
 * steps and writes eased values into the target. A tween leaves the list when its last step ends,
 * or earlier through the kill methods, which drop it without calling onComplete.
 */
#include "runtime/tween/TweenEngine.hpp"

#include <algorithm>

namespace rt {

double ease(Easing e, double t) {
  t = std::clamp(t, 0.0, 1.0);
  constexpr double s = 1.70158;
  switch (e) {
    case Easing::Linear: return t;
    case Easing::QuadIn: return t * t;
    case Easing::QuadOut: return t * (2 - t);
    case Easing::QuadInOut: return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Easing::BackOut: {
      // u runs from -1 to 0, so the curve passes 1 and settles back: t = 0.5 gives about 1.088, t
      // = 1 gives 1.
      const double u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    case Easing::BackIn: return t * t * ((s + 1) * t - s);
  }
  return t;
}

TweenEngine::TweenEngine(std::function<uint64_t()> clock) : _clock(std::move(clock)) {}

TweenId TweenEngine::to(const DisplayObjectPtr& target, const TweenSpec& motion, std::function<void()> onComplete) {
  return sequence(target, {motion}, std::move(onComplete));
}

TweenId TweenEngine::sequence(const DisplayObjectPtr& target, std::vector<TweenSpec> steps, std::function<void()> onComplete) {
  auto t = std::make_shared<Tween>();
  t->id = TweenId(_nextId++);
  t->target = target;
  t->steps = std::move(steps);
  t->stepStart = _clock();
  t->onComplete = std::move(onComplete);
  _tweens.push_back(t);
  return t->id;
}

void TweenEngine::kill(TweenId id) {
  _tweens.erase(std::remove_if(_tweens.begin(), _tweens.end(), [id](const auto& t) { return t->id == id; }), _tweens.end());
}

void TweenEngine::killTweensOf(const DisplayObject* target) {
  _tweens.erase(std::remove_if(_tweens.begin(), _tweens.end(), [target](const auto& t) { return t->target.get() == target; }),
                _tweens.end());
}

void TweenEngine::killAll() { _tweens.clear(); }

bool TweenEngine::isTweening(const DisplayObject* target) const {
  return std::any_of(_tweens.begin(), _tweens.end(), [target](const auto& t) { return t->target.get() == target; });
}

bool TweenEngine::advance(Tween& t, uint64_t now) {
  // One late update can finish several steps: with two 100 ms steps and no delays, an update at
  // 150 ms ends the first and brings the second halfway. An empty step list finishes at once.
  while (t.step < t.steps.size()) {
    const TweenSpec& s = t.steps[t.step];
    const uint64_t begin = t.stepStart + s.delay;
    if (now < begin) return false;
    DisplayObject& o = *t.target;
    if (!t.started) {
      t.from = {o.x, o.y, o.scaleX, o.scaleY, o.alpha};
      t.started = true;
    }
    // A zero duration counts as finished, which also avoids dividing by zero.
    const double p = s.duration == 0 ? 1.0 : std::min(1.0, static_cast<double>(now - begin) / s.duration);
    const double e = ease(s.ease, p);
    auto lerp = [e](double a, double b) { return a + (b - a) * e; };
    // At the end the value is copied rather than interpolated, so no rounding error stays in the
    // target.
    if (s.to.x) o.x = p >= 1 ? *s.to.x : lerp(*t.from.x, *s.to.x);
    if (s.to.y) o.y = p >= 1 ? *s.to.y : lerp(*t.from.y, *s.to.y);
    if (s.to.scaleX) o.scaleX = p >= 1 ? *s.to.scaleX : lerp(*t.from.scaleX, *s.to.scaleX);
    if (s.to.scaleY) o.scaleY = p >= 1 ? *s.to.scaleY : lerp(*t.from.scaleY, *s.to.scaleY);
    if (s.to.alpha) o.alpha = p >= 1 ? *s.to.alpha : lerp(*t.from.alpha, *s.to.alpha);
    if (p < 1) return false;
    // The next step starts where this one ended in time, so a sequence keeps its schedule.
    t.stepStart = begin + s.duration;
    t.started = false;
    ++t.step;
  }
  return true;
}

void TweenEngine::update() {
  const uint64_t now = _clock();
  // Work on a copy: callbacks may start or kill tweens.
  auto current = _tweens;
  for (auto& t : current) {
    // An earlier callback in this pass may have killed this tween. One started by a callback is
    // not in the copy and waits for the next update.
    const bool alive = std::find(_tweens.begin(), _tweens.end(), t) != _tweens.end();
    if (!alive) continue;
    if (!advance(*t, now)) continue;
    // Removed before its callback, so the callback no longer finds it in the list. The copy keeps
    // t valid meanwhile.
    kill(t->id);
    if (t->onComplete) t->onComplete();
  }
}

}   // namespace rt
