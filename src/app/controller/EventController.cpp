/*
 * Hands out the one set of app-wide signals per run.
 */
#include "app/controller/EventController.hpp"

#include "runtime/core/PerRun.hpp"

EventController& EventController::getInstance() { return rt::perRun<EventController>(); }
