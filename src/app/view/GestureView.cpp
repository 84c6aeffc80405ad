/*
 * Turns taps, swipes and key releases over the garden into robot animations, prop animations,
 * sleep and house visits. Input passes the same gates before it acts: no cover over the garden,
 * interactions enabled, and for touches a sleeping robot is woken instead of obeying. Most actions
 * switch interactions off and rely on a timer or on GADGELanimFinished to switch them on again.
 * The timed parts of sleep, wake-up and house visit share one list, _robotSteps, so that a wake-up
 * or a new visit can cancel what is still due. Other parts learn of it through signals such as
 * robotBusy and robotAsleep.
 */
#include "app/view/GestureView.hpp"

#include "app/controller/EventController.hpp"
#include "app/controller/GoogleAnalytics.hpp"
#include "app/controller/RatePromptController.hpp"
#include "app/model/AppSettings.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "app/view/BackgroundView.hpp"
#include "app/view/component/GADGEL.hpp"
#include "app/controller/GardenCover.hpp"
#include "lib/controls/keyboard/KeyCode.hpp"
#include "lib/display/view/InputBlocker.hpp"
#include "lib/math/MathUtils.hpp"
#include "lib/templates/DeviceSettings.hpp"
#include "lib/timing/TimeOut.hpp"
#include "lib/utils/Rndm.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"

namespace {

void request(uint32_t id) { EventController::getInstance().playGADGELAnimation.dispatch(id); }

// Dances get extra handling in onTap(): checkDance() sends their signals besides the animation
// request.
bool isDance(uint32_t id) {
  return id == GADGEL::DANCE_BODYPOP || id == GADGEL::DANCE_MONKEY || id == GADGEL::DANCE_NIGHTFEVER ||
         id == GADGEL::DANCE_ROBOT;
}

}   // namespace

GestureView::GestureView() {
  const DeviceSettings& d = DeviceSettings::getInstance();
  // The hit surface: the whole visible area, filled so faintly that it shows nothing.
  _hitSurface = InputBlocker::create();
  addChild(_hitSurface);

  const double cx = d.left() + (d.right() - d.left()) * 0.5;
  // The background's regions hang from the visible top edge through t, while the robot's use fixed
  // heights; most of both are placed from the horizontal centre cx.
  const double t = d.top() / d.appScale();
  // Each region is x, y, width, height. With cx at 320 the head spans x 145 to 495, and its left
  // half ends at 320, where the right half begins.
  _headSwipeGuestureBoundaries = {cx - 175, 215, 350, 200};
  _leftHeadTapGuestureBoundaries = {cx - 175, 215, 175, 200};
  _rightHeadTapGuestureBoundaries = {cx, 215, 175, 200};
  _bodyTapGuestureBoundaries = {cx - 150, 450, 300, 650};
  _leftHandTapGuestureBoundaries = {cx - 245, 760, 110, 220};
  _rightHandTapGuestureBoundaries = {cx + 135, 760, 110, 220};
  _leftShoulderTapGuestureBoundaries = {cx - 265, 450, 120, 180};
  _rightShoulderTapGuestureBoundaries = {cx + 145, 450, 120, 180};
  _sunMoonGestureBoundaries = {cx - 290, t + 50, 118, 118};
  _houseTapGuestureBoundaries = {d.right() - 180, t + 230, 180, 250};
  _mushroom1GestureBoundaries = {cx - 354, t + 720, 166, 170};
  _mushroom2GestureBoundaries = {cx + 231, t + 675, 96, 114};
  _flower1GestureBoundaries = {cx + 187, t + 793, 140, 146};
  _flower2GestureBoundaries = {cx - 310, t + 623, 64, 70};
  _treesGestureBoundaries = {cx - 426, t + 375, 225, 164};

  addListener(rt::InputType::Tap, [this](const rt::InputEvent& e) {
    const rt::Point p = globalToLocal({e.stageX, e.stageY});
    onTap(p.x, p.y);
  });
  addListener(rt::InputType::Swipe, [this](const rt::InputEvent& e) {
    const rt::Point p = globalToLocal({e.stageX, e.stageY});
    onSwipe(e.directionX, e.directionY, p.x, p.y);
  });
  // Key releases are heard app-wide.
  _keyListener = rt::Runtime::get().stage().addListener(rt::InputType::KeyUp, [this](const rt::InputEvent& e) {
    onKeyUp(e.keyCode);
  });
  auto& events = EventController::getInstance();
  // Registered with this as owner, so that the destructor can take both off with removeOwner()
  // before their lambdas point at a dead view.
  events.GADGELanimFinished.add([this] { enableInteractions(); }, this);
  events.highFiveSelectedSignal.add([this] { _isHighFive = true; }, this);
}

GestureView::~GestureView() {
  // The stage is reached through the runtime, so it is left alone when the runtime has already
  // gone.
  if (rt::Runtime::exists()) rt::Runtime::get().stage().removeListener(_keyListener);
  auto& events = EventController::getInstance();
  events.GADGELanimFinished.removeOwner(this);
  events.highFiveSelectedSignal.removeOwner(this);
}

// ---- taps

void GestureView::onTap(double px, double py) {
  // Nothing reaches the robot under a screen, the gate or the rating dialog.
  if (GardenCover::getInstance().isCovered()) return;
  // 1. The first tap after a high five was offered is the slap, whenever and wherever it comes.
  if (_isHighFive) {
    // A high five picked in step 7 switches interactions off, so the slap has to be taken before
    // that check. The flag is cleared first, so one offer takes one slap.
    _isHighFive = false;
    EventController::getInstance().highFiveSignal.dispatch();
    return;
  }
  // 2.-3.
  if (!interactionsEnabled) return;
  if (isPoweredDown) {
    powerUpApp();
    return;
  }
  // 4. The robot's regions: each one that holds the point replaces the list; the last decides.
  std::vector<uint32_t> list;
  // Regions overlap, so the order of the calls below matters. With cx at 320 the left hand covers
  // x 75 to 185 and the body 170 to 470: a tap at (180, 800) fills the list for the hand, then the
  // body replaces it. Both touches are still tracked and counted.
  auto robotRegion = [&](const rt::Rect& r, std::vector<uint32_t> ids, const char* label) {
    if (!inRegion(r, px, py)) return;
    list = std::move(ids);
    touchEvent("Touch Gadgel", label);
    countRatingEvent();
  };
  using G = GADGEL;
  robotRegion(_leftHandTapGuestureBoundaries, {G::WAVE_LEFT, G::DANCE_NIGHTFEVER, G::HIGHFIVE_LEFT}, "Hand Tap Left");
  robotRegion(_rightHandTapGuestureBoundaries, {G::WAVE_RIGHT, G::DANCE_ROBOT, G::HIGHFIVE_RIGHT}, "Hand Tap Right");
  // An id repeated in a list is picked more often: POKE has 3 of the 11 entries here, and the
  // shoulder budges below have 2 of 3.
  robotRegion(_bodyTapGuestureBoundaries,
              {G::POKE, G::POKE, G::POKE, G::DANCE_BODYPOP, G::DANCE_MONKEY, G::DANCE_NIGHTFEVER, G::DANCE_ROBOT,
               G::WAVE_LEFT, G::WAVE_RIGHT, G::HIGHFIVE_LEFT, G::HIGHFIVE_RIGHT},
              "Chest Tap");
  robotRegion(_leftShoulderTapGuestureBoundaries, {G::SHOULDER_BUDGE_LEFT, G::SHOULDER_BUDGE_LEFT, G::DANCE_MONKEY},
              "Shoulder Tap Left");
  robotRegion(_rightShoulderTapGuestureBoundaries, {G::SHOULDER_BUDGE_RIGHT, G::SHOULDER_BUDGE_RIGHT, G::DANCE_MONKEY},
              "Shoulder Tap Right");
  if (inRegion(_headSwipeGuestureBoundaries, px, py)) {
    // The head's outer region has matched already, so whatever is not in the left half counts as
    // the right.
    if (inRegion(_leftHeadTapGuestureBoundaries, px, py))
      list = {G::HEADPOKE_CENTER, G::HEADPOKE_LEFT, G::HEADSPIN_LEFT};
    else
      list = {G::HEADPOKE_CENTER, G::HEADPOKE_RIGHT, G::HEADSPIN_RIGHT};
    touchEvent("Touch Gadgel", "Head Tap");
    countRatingEvent();
  }
  // 5. The sun or the moon puts the robot to sleep, whatever the list holds.
  if (inRegion(_sunMoonGestureBoundaries, px, py)) {
    touchEvent("Background Touch", "Sun/Moon");
    powerDownApp();
    countRatingEvent();
  }
  // 6. The props, first match only.
  if (list.empty()) {
    if (inRegion(_houseTapGuestureBoundaries, px, py)) {
      // The first five taps play the house's animation, the sixth makes the robot visit and starts
      // the count again. Taps on other things don't reset it, so the six need not follow each
      // other.
      if (++_homeClickCount > 5) {
        _homeClickCount = 0;
        gadgelVisitHouse();
      } else {
        playBackgroundAnim(BackgroundView::HOUSE, "House");
      }
    } else if (inRegion(_mushroom1GestureBoundaries, px, py)) {
      playBackgroundAnim(BackgroundView::MUSHROOM1, "Left Mushroom");
    } else if (inRegion(_mushroom2GestureBoundaries, px, py)) {
      playBackgroundAnim(BackgroundView::MUSHROOM2, "Right Mushroom");
    } else if (inRegion(_flower1GestureBoundaries, px, py)) {
      playBackgroundAnim(BackgroundView::FLOWER1, "Left Flower");
    } else if (inRegion(_flower2GestureBoundaries, px, py)) {
      playBackgroundAnim(BackgroundView::FLOWER2, "Right Flower");
    } else if (inRegion(_treesGestureBoundaries, px, py)) {
      playBackgroundAnim(BackgroundView::TREEBIRD, "Trees");
      // The trees are the one prop that also moves the robot: filling the list lets step 7 go on
      // and request BIRD.
      list = {G::BIRD};
    }
  }
  // 7. One pick from the list.
  if (list.empty()) return;
  // The index has to stay below the list's size, so with three entries the draw must give 0, 1 or
  // 2.
  const uint32_t pick = list[static_cast<size_t>(MathUtils::randInteger(0, static_cast<double>(list.size())))];
  disableInteractions();
  if (isDance(pick) || pick == G::HIGHFIVE_LEFT || pick == G::HIGHFIVE_RIGHT || pick == G::BIRD) {
    robotBusy.dispatch(true);
    if (isDance(pick)) checkDance(pick);
    // Hooked up before the request below, so that the end of the animation can't be missed;
    // addOnce drops the listener after that one call.
    EventController::getInstance().GADGELanimFinished.addOnce([this] { robotBusy.dispatch(false); });
  }
  request(pick);
}

// Props don't wait for GADGELanimFinished: interactions are asked back after a fixed 500 ms.
void GestureView::playBackgroundAnim(const char* prop, const char* label) {
  propTapped.dispatch(prop);
  touchEvent("Background Touch", label);
  disableInteractions();
  TimeOut::add(500, [this] { enableInteractions(); });
  countRatingEvent();
}

// Sends playGADGELDance twice, at once and again after a delay set for each dance, such as 4750 ms
// for DANCE_BODYPOP. An id that is not a dance gets the first signal alone. The second is not in
// _robotSteps, so cancelRobotSteps() doesn't stop it.
void GestureView::checkDance(uint32_t dance) {
  auto& events = EventController::getInstance();
  events.playGADGELDance.dispatch();
  double delay = 0;
  switch (dance) {
    case GADGEL::DANCE_BODYPOP: delay = 4750; break;
    case GADGEL::DANCE_MONKEY: delay = 4300; break;
    case GADGEL::DANCE_NIGHTFEVER: delay = 3410; break;
    case GADGEL::DANCE_ROBOT: delay = 4910; break;
    default: return;
  }
  TimeOut::add(delay, [] { EventController::getInstance().playGADGELDance.dispatch(); });
}

// ---- swipes and keys

void GestureView::onSwipe(int dx, int dy, double px, double py) {
  if (!interactionsEnabled) return;
  if (GardenCover::getInstance().isCovered()) return;
  if (isPoweredDown) {
    powerUpApp();
    return;
  }
  if (dx == -1 || dx == 1) {
    // Where the swipe was made matters for sideways moves alone: on the head they spin it,
    // elsewhere right means the house visit and left a dance. Up and down work anywhere.
    if (inRegion(_headSwipeGuestureBoundaries, px, py)) {
      touchEvent("Swipe Gesture", "Headspin");
      request(dx == -1 ? GADGEL::HEADSPIN_LEFT : GADGEL::HEADSPIN_RIGHT);
    } else if (dx == 1) {
      touchEvent("Swipe Gesture", "Visit House");
      gadgelVisitHouse();
    } else {
      disableHudUntilAnimationEnds();
      // Drawn again until it differs from the last swipe's dance, so the same one doesn't come
      // twice running. k counts from 1 and the two tables from 0: 2 means DANCE_MONKEY and its
      // label, so both tables must keep the same order.
      int k = Rndm::num(1, 4);
      while (static_cast<uint32_t>(k) == _previousDanceInt) k = Rndm::num(1, 4);
      _previousDanceInt = static_cast<uint32_t>(k);
      disableInteractions();
      static const uint32_t dances[] = {GADGEL::DANCE_BODYPOP, GADGEL::DANCE_MONKEY, GADGEL::DANCE_NIGHTFEVER,
                                        GADGEL::DANCE_ROBOT};
      static const char* labels[] = {"Play Body Pop Dance", "Play Monkey Dance", "Play Nigth Fever Dance",
                                     "Play Robot Dance"};
      request(dances[k - 1]);
      touchEvent("Swipe Gesture", labels[k - 1]);
    }
  } else if (dy == 1) {
    touchEvent("Swipe Gesture", "Power Down");
    powerDownApp();
  } else if (dy == -1) {
    touchEvent("Swipe Gesture", "Yay");
    request(GADGEL::YAY);
  }
}

void GestureView::onKeyUp(uint32_t keyCode) {
  // Before the layer is shown the robot has not greeted yet, and a sleep started then could
  // never be woken (only this layer wakes it): the shortcuts wait for the layer.
  if (!visible) return;
  if (!interactionsEnabled) return;
  if (GardenCover::getInstance().isCovered()) return;
  if (keyCode == KeyCode::ARROW_DOWN)
    powerDownApp();
  else if (keyCode == KeyCode::ARROW_LEFT)
    gadgelVisitHouse();
}

// ---- sleep, wake-up and the house visit

void GestureView::addRobotStep(double delayMs, std::function<void()> step) {
  // Steps that have run are dropped before a new one is added, so the list doesn't grow with every
  // sleep or visit.
  std::erase_if(_robotSteps, [](TimeOutId id) { return !TimeOut::pending(id); });
  _robotSteps.push_back(TimeOut::add(delayMs, std::move(step)));
}

// Stops just the timers started through addRobotStep(); a step that must survive a wake-up or a
// new visit should not be added there.
void GestureView::cancelRobotSteps() {
  for (TimeOutId id : _robotSteps) TimeOut::remove(id);
  _robotSteps.clear();
}

void GestureView::screenOpened() {
  _screenUp = true;
  disableInteractions();
}

void GestureView::powerDownApp() {
  AppSettings::getInstance().isPoweredDown = true;
  disableInteractions();
  // Set at once, though the robot takes time to fall asleep: when interactions come back, the next
  // tap or swipe goes to powerUpApp() instead of the regions.
  isPoweredDown = true;
  auto& events = EventController::getInstance();
  request(GADGEL::POWER_DOWN);
  events.GADGELChildStop.dispatch();
  addRobotStep(2000, [this] {
    auto& ev = EventController::getInstance();
    ev.playGADGELChild.dispatch(2);
    ev.GADGELChildStop.dispatch();
    enableInteractions();
  });
  events.powerDownGADGEL.dispatch(true);
  robotAsleep.dispatch(true);
}

void GestureView::powerUpApp() {
  // The falling asleep's last step must not run after the wake-up; the other parts' timers (a
  // screen's way back, the HUD's slides) are theirs and go on.
  cancelRobotSteps();
  AppSettings::getInstance().isPoweredDown = false;
  disableInteractions();
  isPoweredDown = false;
  auto& events = EventController::getInstance();
  events.playGADGELChild.dispatch(3);
  events.GADGELChildStop.dispatch();
  addRobotStep(300, [] { request(GADGEL::STILL); });
  addRobotStep(2000, [this] { enableInteractions(); });
  events.powerDownGADGEL.dispatch(false);
  robotAsleep.dispatch(false);
}

// Runs on one clock from the call: EXIT at 0, robotAtHouse at 2000 ms, ENTER at 7000, and at 8000
// interactions return and robotBusy goes false. Steps still due from before are cancelled first,
// so that two sequences don't mix.
void GestureView::gadgelVisitHouse() {
  cancelRobotSteps();
  request(GADGEL::EXIT);
  addRobotStep(2000, [this] { robotAtHouse.dispatch(); });
  addRobotStep(7000, [] { request(GADGEL::ENTER); });
  disableInteractions();
  addRobotStep(8000, [this] { enableInteractions(); });
  robotBusy.dispatch(true);
  addRobotStep(8000, [this] { robotBusy.dispatch(false); });
}

// For animations whose length isn't known here: robotBusy goes false at the next
// GADGELanimFinished, whichever animation sends it. Call it before the request.
void GestureView::disableHudUntilAnimationEnds() {
  robotBusy.dispatch(true);
  EventController::getInstance().GADGELanimFinished.addOnce([this] { robotBusy.dispatch(false); });
}

// ---- analytics and the rating prompt

void GestureView::touchEvent(const char* action, const char* label) {
  GoogleAnalytics::getInstance().trackEvent(CATEGORY, action, label);
}

void GestureView::countRatingEvent() {
  // Touches made before the rating prompt has been initiated are not counted.
  if (AndroidSettings::getInstance().isRatePromptInitiated) RatePromptController::countSignificantEvent();
}
