#include "app/controller/StateController.hpp"

#include "lib/utils/RunEpoch.hpp"

StateController& StateController::getInstance() {
  static StateController instance;
  // Every run begins from the start value: nothing of an earlier runtime's run carries over.
  const uint64_t epoch = RunEpoch::current();
  if (instance._epoch != epoch) {
    instance.currentState = STATE_READY;
    instance._epoch = epoch;
  }
  return instance;
}
