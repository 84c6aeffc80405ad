#include "app/controller/EventController.hpp"

#include "runtime/core/PerRun.hpp"

EventController& EventController::getInstance() { return rt::perRun<EventController>(); }

void EventController::removeAllListeners() {
  playGADGELAnimation.removeAll();
  GADGELanimFinished.removeAll();
  GADGELIntroFinished.removeAll();
  playGADGELDance.removeAll();
  playGADGELChild.removeAll();
  GADGELChildStop.removeAll();
  powerDownGADGEL.removeAll();
  highFiveSelectedSignal.removeAll();
  highFiveSignal.removeAll();
}
