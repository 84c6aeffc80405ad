/*
 * Hands out the current run's state object through rt::perRun.
 */
#include "app/controller/StateController.hpp"

#include "runtime/core/PerRun.hpp"

StateController& StateController::getInstance() { return rt::perRun<StateController>(); }
