/*
 * Owns the robot and leads it through the start of the scene as a chain of one-time listeners: the
 * entrance ends, the wave is played, and the end of the wave announces the greeting and opens the
 * microphone. Call init before transitionIn, since it creates the robot. Later a screen may lift
 * the stage out of the base view; workOutIndex must have stored its place by then so that
 * bringRobotBack can restore it.
 */
#include "app/view/MainStageView.hpp"

#include "app/model/AppSettings.hpp"
#include <algorithm>

#include "app/controller/EventController.hpp"
#include "app/controller/GoogleAnalytics.hpp"
#include "app/controller/StateController.hpp"
#include "app/controller/VoiceEngine.hpp"
#include "app/model/ViewTypes.hpp"
#include "app/view/component/GADGEL.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "lib/templates/DeviceSettings.hpp"
#include "lib/timing/TimeOut.hpp"

// Defined here, where GADGEL is a complete type, because the unique_ptr must be able to delete it.
MainStageView::MainStageView() = default;
MainStageView::~MainStageView() = default;

void MainStageView::workOutIndex() {
  if (parent()) index = parent()->getChildIndex(this);
}

void MainStageView::placeRobot(double scale, double dx) {
  // A point p of the robot is drawn at origin + scale * (p - origin) + (dx, 0).
  const double ox = _gadgel && _gadgel->gfx ? _gadgel->gfx->x : DeviceSettings::getInstance().centerPoint().x;
  // With scale 0.8, y becomes 1180 * 0.2 = 236, and the feet are drawn at 236 + 0.8 * 1180 = 1180,
  // where they stood before.
  scaleX = scaleY = scale;
  x = ox * (1 - scale) + dx;
  y = ROBOT_Y * (1 - scale);
}

void MainStageView::bringRobotBack() {
  StateController::getInstance().currentState = StateController::STATE_READY;
  placeRobot(1, 0);
  if (auto base = ViewManager::getView(ViewTypes::BASE)) {
    const auto count = static_cast<int32_t>(base->numChildren());
    // The base view may have fewer children than when the index was stored: index 5 with 4
    // children becomes 3. The inner max keeps the upper bound at 0 for an empty view, as clamp
    // needs bounds in order.
    base->addChildAt(shared_from_this(), static_cast<size_t>(std::clamp(index, 0, std::max(0, count - 1))));
    mouseEnabled = true;
    mouseChildren = true;
  }
  EventController::getInstance().playGADGELAnimation.dispatch(GADGEL::ENTER);
  // The weak pointer lets the timer outlive the stage: if the stage is gone after the second,
  // nothing is sent.
  TimeOut::add(SCENE_BACK_MS, [self = weak_from_this()] {
    if (auto stage = self.lock()) static_cast<MainStageView&>(*stage).sceneBack.dispatch();
  });
  withVoiceEngine([](auto& e) {
    e.initialiseAudioSession();
    e.beginLiveRecord();
    e.muteMicrophone("stage");
  });
}

void MainStageView::init() {
  if (isInitiated) return;
  _gadgel = std::make_unique<GADGEL>();
  _gadgel->microphoneUnavailable.add([this] { microphoneUnavailable.dispatch(); });
  if (_gadgel->gfx) {
    addChild(_gadgel->gfx);
    _gadgel->gfx->x = DeviceSettings::getInstance().centerPoint().x;
    _gadgel->gfx->y = ROBOT_Y;
  }
  EventController::getInstance().GADGELanimFinished.addOnce([this] { initialGadgelAnimFinished = true; }, this);
  isInitiated = true;
}

void MainStageView::transitionIn() {
  withVoiceEngine([](auto& e) { e.init(); });
  withVoiceEngine([](auto& e) { e.initialiseAudioSession(); });
  withVoiceEngine([](auto& e) { e.beginLiveRecord(); });
  View::transitionIn();
  GoogleAnalytics::getInstance().trackScreenView("App Loaded");
  auto& events = EventController::getInstance();
  events.playGADGELAnimation.dispatch(GADGEL::ENTER);
  // Added for one call only, so animations that finish later do not start the greeting again.
  events.GADGELanimFinished.addOnce([this] { startIntroSequnce(); }, this);
}

void MainStageView::startIntroSequnce() {
  auto& events = EventController::getInstance();
  events.playGADGELAnimation.dispatch(GADGEL::WAVE_LEFT);
  events.GADGELIntroFinished.addOnce([this] { startSequenceOverHandler(); }, this);
}

void MainStageView::startSequenceOverHandler() {
  greetingOver.dispatch();
  withVoiceEngine([](auto& e) { e.init(); });
  withVoiceEngine([](auto& e) { e.initialiseAudioSession(); });
  AppSettings::getInstance().isListeningBegun = true;
  withVoiceEngine([](auto& e) { e.beginLiveRecord(); });
  // Unmuting comes last, once recording has begun, and uses the same "stage" name that
  // bringRobotBack mutes with.
  withVoiceEngine([](auto& e) { e.unMuteMicrophone("stage"); });
}
