/*
 * Drives the tween engine only through the runtime's clock: a test hands a spec to the engine,
 * steps the runtime to a chosen time, then reads the target's properties directly. Expected values
 * come from easing formulas restated here, so the engine is checked against independent arithmetic
 * instead of its own curves. Each test gets a new fixture, so its clock, stage and tweens are not
 * shared with the others. Within one test the clock only moves forward, and later phases count
 * from wherever earlier ones left it.
 */
#include "runtime/tween/TweenEngine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Runtime.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"

namespace {

constexpr double S = 1.70158;

// The easing curves, written out from their textbook forms.
double quadOut(double t) { return 1 - (1 - t) * (1 - t); }
double backOut(double t) { return 1 + (S + 1) * std::pow(t - 1, 3) + S * std::pow(t - 1, 2); }
double backIn(double t) { return (S + 1) * std::pow(t, 3) - S * std::pow(t, 2); }
double linear(double t) { return t; }

class TweenEngineTest : public ::testing::Test {
 protected:
  // The stage holds a second reference, so a test that wants the shape released must remove it
  // from the stage as well as drop its own pointer.
  std::shared_ptr<rt::Shape> makeTarget() {
    auto s = std::make_shared<rt::Shape>();
    s->fillRect(0, 0, 10, 10, 0xFFD93D);
    runtime.stage().addChild(s);
    return s;
  }
  // Frames fall on whole multiples of 50 ms (every third frame), so the samples below are exact.
  void advanceTo(uint32_t ms) { runtime.runUntil(ms); }

  rt::Runtime runtime;
  rt::TweenEngine& tweens() { return runtime.tweens(); }
};

TEST_F(TweenEngineTest, ValuesFollowEachEasing) {
  struct Case {
    const char* name;
    bool useDefault;
    rt::Easing easing;
    double (*curve)(double);
  };
  // The "default" row's easing field is never applied: useDefault leaves the spec's ease
  // untouched, which pins the engine's default to the quadOut curve.
  const Case cases[] = {
      {"default", true, rt::Easing::Linear, quadOut},
      {"linear", false, rt::Easing::Linear, linear},
      {"back out", false, rt::Easing::BackOut, backOut},
      {"back in", false, rt::Easing::BackIn, backIn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto target = makeTarget();
    target->x = 20;
    target->alpha = 1;
    rt::TweenSpec motion;
    motion.duration = 1000;
    if (!c.useDefault) motion.ease = c.easing;
    motion.to.x = 120;
    motion.to.alpha = 0;
    // The rows share one clock, so each samples relative to its own start; the second row starts
    // at 1000 ms, not 0.
    const uint32_t start = runtime.now();
    tweens().to(target, motion);
    for (uint32_t ms : {250u, 500u, 750u, 1000u}) {
      advanceTo(start + ms);
      const double e = c.curve(ms / 1000.0);
      EXPECT_NEAR(target->x, 20 + 100 * e, 1e-9) << "at " << ms << " ms";
      // Alpha must not be clamped on the way: halfway through "back in" it is expected at about
      // 1.0877, and halfway through "back out" at about -0.0877.
      EXPECT_NEAR(target->alpha, 1 - e, 1e-9) << "at " << ms << " ms";
    }
    EXPECT_EQ(target->x, 120);   // the end value exactly
    EXPECT_FALSE(tweens().isTweening(target.get()));
  }
}

TEST_F(TweenEngineTest, OnlyTheNamedPropertiesMove) {
  auto target = makeTarget();
  target->x = 5;
  target->y = 6;
  // A value other than the default, so a tween that reset unnamed properties would be caught.
  target->scaleX = 2;
  rt::TweenSpec motion;
  motion.duration = 500;
  motion.ease = rt::Easing::Linear;
  motion.to.y = 106;
  motion.to.scaleY = 3;
  tweens().to(target, motion);
  advanceTo(250);
  EXPECT_NEAR(target->y, 56, 1e-9);
  // scaleY was never set, so this also relies on a start value of 1: 1 + (3 - 1) * 0.5 = 2.
  EXPECT_NEAR(target->scaleY, 2, 1e-9);
  EXPECT_EQ(target->x, 5);
  EXPECT_EQ(target->scaleX, 2);
  EXPECT_EQ(target->alpha, 1);
}

TEST_F(TweenEngineTest, DelayWaitsAndStartValuesAreReadWhenItEnds) {
  auto target = makeTarget();
  rt::TweenSpec motion;
  motion.duration = 400;
  motion.delay = 200;
  motion.to.x = 100;
  int done = 0;
  tweens().to(target, motion, [&] { ++done; });
  advanceTo(100);
  EXPECT_EQ(target->x, 0);
  target->x = 50;   // moved by code while the tween waits: the tween starts from here
  advanceTo(200);
  EXPECT_EQ(target->x, 50);
  advanceTo(400);
  // The motion spans 200 to 600 ms, so 400 ms is its midpoint: 50 + 50 * 0.75 = 87.5. Had the
  // start been read when the tween was created, x would be 75.
  EXPECT_NEAR(target->x, 50 + 50 * quadOut(0.5), 1e-9);
  advanceTo(550);
  EXPECT_EQ(done, 0);
  advanceTo(600);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(target->x, 100);
}

TEST_F(TweenEngineTest, CompletionCallsBackOnce) {
  auto target = makeTarget();
  rt::TweenSpec motion;
  motion.duration = 100;
  motion.to.x = 10;
  std::vector<uint32_t> calls;
  rt::TweenSpec next;
  next.duration = 100;
  next.ease = rt::Easing::Linear;
  next.to.x = 0;
  tweens().to(target, motion, [&] {
    calls.push_back(runtime.now());
    // A callback may start the next tween of the same target.
    tweens().to(target, next, [&] { calls.push_back(runtime.now()); });
  });
  advanceTo(100);
  EXPECT_EQ(calls, (std::vector<uint32_t>{100}));
  // Starting the next tween inside the callback must not disturb the end value in that same frame.
  EXPECT_EQ(target->x, 10);
  advanceTo(150);
  EXPECT_NEAR(target->x, 5, 1e-9);
  advanceTo(1000);
  EXPECT_EQ(calls, (std::vector<uint32_t>{100, 200}));
  EXPECT_EQ(target->x, 0);
  EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenEngineTest, SequenceRunsItsStepsInOrderOnSchedule) {
  auto target = makeTarget();
  rt::TweenSpec moveOut, fade, moveBack;
  moveOut.duration = 300;
  moveOut.ease = rt::Easing::Linear;
  moveOut.to.x = 300;
  fade.duration = 300;
  fade.delay = 100;
  fade.ease = rt::Easing::Linear;
  fade.to.alpha = 0;
  moveBack.duration = 200;
  moveBack.ease = rt::Easing::Linear;
  moveBack.to.x = 100;
  int done = 0;
  // Timeline: move 0 to 300 ms, delay to 400, fade to 700, move back to 900. The callback belongs
  // to the whole sequence, not to each step.
  tweens().sequence(target, {moveOut, fade, moveBack}, [&] { ++done; });

  advanceTo(150);
  EXPECT_NEAR(target->x, 150, 1e-9);
  EXPECT_EQ(target->alpha, 1);
  advanceTo(350);   // the fade's delay runs from the end of the move
  EXPECT_EQ(target->x, 300);
  EXPECT_EQ(target->alpha, 1);
  advanceTo(550);
  EXPECT_NEAR(target->alpha, 0.5, 1e-9);
  advanceTo(800);   // the last step starts from where the first one left x
  EXPECT_NEAR(target->x, 200, 1e-9);
  EXPECT_EQ(target->alpha, 0);
  EXPECT_EQ(done, 0);
  advanceTo(900);
  EXPECT_EQ(target->x, 100);
  EXPECT_EQ(done, 1);
  advanceTo(2000);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenEngineTest, KillingStopsWithoutCallingBack) {
  auto a = makeTarget();
  auto b = makeTarget();
  rt::TweenSpec motion;
  motion.duration = 400;
  motion.ease = rt::Easing::Linear;
  motion.to.x = 400;
  int doneA = 0, doneB = 0;
  tweens().to(a, motion, [&] { ++doneA; });
  // Gives the same target a plain tween and a sequence at once, so one kill has to stop both and
  // silence both callbacks.
  tweens().sequence(a, {motion, motion}, [&] { ++doneA; });
  const rt::TweenId idB = tweens().to(b, motion, [&] { ++doneB; });
  advanceTo(200);
  EXPECT_TRUE(tweens().isTweening(a.get()));
  tweens().killTweensOf(a.get());
  EXPECT_FALSE(tweens().isTweening(a.get()));
  EXPECT_TRUE(tweens().isTweening(b.get()));   // another target's tween goes on
  const double frozen = a->x;
  advanceTo(1000);
  EXPECT_EQ(a->x, frozen);
  EXPECT_EQ(doneA, 0);
  EXPECT_EQ(doneB, 1);
  EXPECT_EQ(b->x, 400);

  // By id, and from inside another tween's callback.
  b->x = 0;
  const rt::TweenId second = tweens().to(b, motion, [&] { ++doneB; });
  rt::TweenSpec quick;
  quick.duration = 50;
  // With no end values, this tween serves as a 50 ms timer. It fires at 1050 ms, long before the
  // second tween would end at 1400 ms, so x stays well short of 400.
  tweens().to(a, quick, [&] { tweens().kill(second); });
  tweens().kill(idB);   // already finished: harmless
  advanceTo(2000);
  EXPECT_EQ(doneB, 1);
  EXPECT_LT(b->x, 400);
}

TEST_F(TweenEngineTest, ATweenKeepsItsTargetAliveOffTheTree) {
  auto target = makeTarget();
  std::weak_ptr<rt::Shape> watch = target;
  rt::TweenSpec motion;
  motion.duration = 500;
  motion.to.y = 200;
  // -1 means the callback never ran; -2, set below, means it ran after the target was gone.
  double yAtEnd = -1;
  // Captures the weak pointer because a captured shared one would itself keep the target alive and
  // prove nothing about the engine.
  tweens().to(target, motion, [&] {
    auto t = watch.lock();
    yAtEnd = t ? t->y : -2;
  });
  advanceTo(100);
  runtime.stage().removeChild(target.get());
  target.reset();
  advanceTo(300);
  ASSERT_FALSE(watch.expired());
  EXPECT_GT(watch.lock()->y, 0);   // still moving
  advanceTo(500);
  EXPECT_EQ(yAtEnd, 200);
  EXPECT_TRUE(watch.expired());   // released once it completed
}

}   // namespace
