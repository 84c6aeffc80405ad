// GestureView: the invisible gesture layer over the robot and the scenery.
//
// A hit surface over the whole visible area takes every tap and swipe aimed at the scene. Taps
// are tested against the robot's regions (hands, chest, shoulders, head), the sun or moon and
// the props (house, mushrooms, flowers, trees) and become robot animations, prop reactions,
// sleep, wake-up or the house visit; swipes become head spins, dances, the house visit, sleep or
// a cheer; arrow down and arrow left are shortcuts for sleep and the house visit. Each tap on
// the robot or the scenery sends its analytics event and counts for the rating prompt. The
// layer keeps the child from piling up requests while the robot is busy.
//
// Sleep, wake-up and the house visit are timed sequences of the layer's own; a new one cancels
// the pending steps of the last (a wake-up stops the falling asleep), never another part's
// timers. While the robot is away on a screen (the soundboard or the game) the layer rests:
// nothing turns it back on until the robot is back in the garden (screenClosed).
//
// The layer drives the robot through EventController and tells the rest of the scene what
// happens through its own signals, which AppRootContainer joins to the HUD and the background:
//   robotBusy(true)     a dance, a high five, the bird or the house visit has begun: the HUD
//                       rests (disableHUD) until robotBusy(false)
//   robotAsleep(down)   the robot falls asleep (true: the HUD slides away and rests) or wakes up
//                       (false: it comes back and is enabled)
//   propTapped(prop)    a prop of the scenery was tapped (a BackgroundView prop name) and reacts
//   robotAtHouse()      the robot has walked off to its house: the house scene plays
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/display/view/View.hpp"
#include "lib/signals/Signal.hpp"
#include "lib/timing/TimerIds.hpp"
#include "runtime/display/Geometry.hpp"
#include "runtime/display/Shape.hpp"

class GestureView : public View {
 public:
  static constexpr const char* CATEGORY = "Gadgel Interaction";

  GestureView();
  ~GestureView() override;

  // Takes input again, unless the robot is away on a screen.
  void enableInteractions() { interactionsEnabled = !_screenUp; }
  void disableInteractions() { interactionsEnabled = false; }
  // The robot leaves for a screen: the layer rests until screenClosed, whatever step of a
  // sequence would turn it on meanwhile.
  void screenOpened();
  // The robot is back in the garden: enableInteractions works again (and is not called here).
  void screenClosed() { _screenUp = false; }
  bool screenUp() const { return _screenUp; }
  void transitionIn() override { View::transitionIn(); }
  void transitionOut() override {}

  // The inputs, in the layer's coordinates (design units); also called by tests.
  void onTap(double px, double py);
  void onSwipe(int dx, int dy, double px, double py);
  void onKeyUp(uint32_t keyCode);

  Signal<bool> robotBusy;
  Signal<bool> robotAsleep;
  Signal<const char*> propTapped;
  Signal<> robotAtHouse;

  bool interactionsEnabled = true;
  bool isPoweredDown = false;
  uint32_t homeClickCount() const { return _homeClickCount; }
  bool highFivePending() const { return _isHighFive; }
  uint32_t previousDanceInt() const { return _previousDanceInt; }

  // ---- the regions, computed once from the fitted screen
  rt::Rect _headSwipeGuestureBoundaries, _leftHeadTapGuestureBoundaries, _rightHeadTapGuestureBoundaries,
      _bodyTapGuestureBoundaries, _leftHandTapGuestureBoundaries, _rightHandTapGuestureBoundaries,
      _leftShoulderTapGuestureBoundaries, _rightShoulderTapGuestureBoundaries, _sunMoonGestureBoundaries,
      _houseTapGuestureBoundaries, _mushroom1GestureBoundaries, _mushroom2GestureBoundaries,
      _flower1GestureBoundaries, _flower2GestureBoundaries, _treesGestureBoundaries;

  static bool inRegion(const rt::Rect& r, double px, double py) {
    return r.x <= px && px < r.x + r.width && r.y <= py && py < r.y + r.height;
  }

 private:
  void powerDownApp();
  void powerUpApp();
  void gadgelVisitHouse();
  void playBackgroundAnim(const char* prop, const char* label);
  void checkDance(uint32_t dance);
  void touchEvent(const char* action, const char* label);
  void countRatingEvent();
  void disableHudUntilAnimationEnds();
  // A step of sleep, wake-up or the visit: cancelled by the next of those, and only by it.
  void addRobotStep(double delayMs, std::function<void()> step);
  void cancelRobotSteps();

  rt::ShapePtr _hitSurface;
  uint32_t _homeClickCount = 0;
  bool _isHighFive = false;
  uint32_t _previousDanceInt = 0;
  uint64_t _keyListener = 0;
  bool _screenUp = false;
  std::vector<TimeOutId> _robotSteps;   // the pending calls of sleep, wake-up and the visit
};
