/*
 * Gets the settings object from rt::perRun, so callers within a run share one.
 */
#include "app/model/AppSettings.hpp"

#include "runtime/core/PerRun.hpp"

AppSettings& AppSettings::getInstance() { return rt::perRun<AppSettings>(); }
