/*
 * Hands out the flags object that rt::perRun holds.
 */
#include "app/model/device/AndroidSettings.hpp"

#include "runtime/core/PerRun.hpp"

AndroidSettings& AndroidSettings::getInstance() { return rt::perRun<AndroidSettings>(); }
