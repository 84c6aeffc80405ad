// EventController: the app-wide signals through which the parts drive the robot and hear back.
//
// Nine typed signals, created with the holder; each has add, addOnce, remove and dispatch
// (see Signal). A dispatch calls its listeners at once, in the order they were added.
//   playGADGELAnimation(code)   an animation or state code for the robot (GADGEL constants)
//   GADGELanimFinished()        the robot's current animation has reached its last frame
//   GADGELIntroFinished()       the robot's first greeting has started live listening
//   playGADGELDance()           a dance was picked (at once and again when it loops)
//   playGADGELChild(frame)      the robot's current clip plays on from `frame`
//   GADGELChildStop(frame)      the robot's current clip stops at `frame`
//   powerDownGADGEL(down)       true: power down; false: power up
//   highFiveSelectedSignal()    a high five has started and waits for the child's tap
//   highFiveSignal()            the child's tap that completes the high five
// The two frame signals may be dispatched without a frame: listeners then get NO_FRAME
// (4294967295), which means "where the clip stands". A new run (a new rt::Runtime) starts
// with no listeners.
//
//   auto& events = EventController::getInstance();
//   events.GADGELanimFinished.addOnce([this] { startWave(); });
//   events.playGADGELAnimation.dispatch(GADGEL::ENTER);
//   events.playGADGELChild.dispatch();        // play on from where it stands
#pragma once
#include <cstdint>

#include "lib/signals/Signal.hpp"

// A signal carrying a frame number that may be left out.
class FrameSignal : public Signal<uint32_t> {
 public:
  static constexpr uint32_t NO_FRAME = 4294967295u;

  using Signal<uint32_t>::dispatch;
  void dispatch() { Signal<uint32_t>::dispatch(NO_FRAME); }
};

namespace rt {
struct PerRunAccess;
}

class EventController {
 public:
  static constexpr uint32_t NO_FRAME = FrameSignal::NO_FRAME;

  static EventController& getInstance();

  EventController(const EventController&) = delete;
  EventController& operator=(const EventController&) = delete;

  Signal<uint32_t> playGADGELAnimation;
  Signal<> GADGELanimFinished;
  Signal<> GADGELIntroFinished;
  Signal<> playGADGELDance;
  FrameSignal playGADGELChild;
  FrameSignal GADGELChildStop;
  Signal<bool> powerDownGADGEL;
  Signal<> highFiveSelectedSignal;
  Signal<> highFiveSignal;

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  EventController() = default;
};
