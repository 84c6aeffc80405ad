#include "app/controller/EventController.hpp"

#include "lib/utils/RunEpoch.hpp"

EventController& EventController::getInstance() {
  static EventController instance;
  // Listeners belong to the run that added them: their objects are gone once its runtime is.
  const uint64_t epoch = RunEpoch::current();
  if (instance._epoch != epoch) {
    instance.removeAllListeners();
    instance._epoch = epoch;
  }
  return instance;
}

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
