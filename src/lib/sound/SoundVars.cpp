/*
 * Turns loosely typed options records into checked settings, for both the first build and later
 * merges. The constructor and merge both go through apply, whose building flag decides what a
 * missing key does: take the default, or leave the field alone. Each key has a step that checks
 * the kind before storing, and the take helpers hold the shared pattern. The steps run in one of
 * two fixed orders, which matters because a fault stops the run part-way.
 */
#include "lib/sound/SoundVars.hpp"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

// Null counts as not given, so in a merge a null value normally leaves the old setting standing
// rather than clearing it.
const SoundValue* counted(const SoundRecord& r, const std::string& key) {
  auto it = r.find(key);
  if (it == r.end() || it->second.isNull()) return nullptr;
  return &it->second;
}

[[noreturn]] void fault(const std::string& key, const char* required, const SoundValue& given) {
  throw SoundTypeError("[SoundManager] " + key + " is not of type " + required + " instead recieved " +
                       given.descriptor());
}

// The kind is checked before the field is written, so a fault leaves this field at its old value.
// The fallback is used only while building.
void takeNumber(const SoundRecord& r, const std::string& key, double& field, bool building, double fallback) {
  if (const SoundValue* v = counted(r, key)) {
    if (!v->isNumber()) fault(key, SoundKind::NUMBER, *v);
    field = v->number();
  } else if (building) {
    field = fallback;
  }
}

void takeBool(const SoundRecord& r, const std::string& key, bool& field, bool building, bool fallback) {
  if (const SoundValue* v = counted(r, key)) {
    if (!v->isBool()) fault(key, SoundKind::BOOLEAN, *v);
    field = v->boolean();
  } else if (building) {
    field = fallback;
  }
}

void takeText(const SoundRecord& r, const std::string& key, std::string& field, bool building) {
  if (const SoundValue* v = counted(r, key)) {
    if (!v->isText()) fault(key, SoundKind::TEXT, *v);
    field = v->text();
  } else if (building) {
    field.clear();
  }
}

void takeList(const SoundRecord& r, const std::string& key, std::optional<SoundList>& field, bool building) {
  if (const SoundValue* v = counted(r, key)) {
    if (!v->isList()) fault(key, SoundKind::LIST, *v);
    // The list is copied, so later changes to the caller's list do not reach the stored
    // parameters. An empty list still counts as set and is passed to the callback, unlike a
    // missing one.
    field = v->list();
  } else if (building) {
    field.reset();
  }
}

// A callback that must be a bound method whenever it is given.
void takeMethod(const SoundRecord& r, const std::string& key, SoundCallbackFn& field, bool building) {
  if (const SoundValue* v = counted(r, key)) {
    if (!v->isMethod()) fault(key, SoundKind::METHOD, *v);
    field = v->function();
  } else if (building) {
    field = nullptr;
  }
}

// "onComplete" and "onLoop": a function must be bound; a value that is no function is ignored.
void takeLenientMethod(const SoundRecord& r, const std::string& key, SoundCallbackFn& field, bool building) {
  // A number given as onComplete raises no fault: it counts as missing, giving no callback while
  // building and keeping the old one in a merge. An unbound function still throws.
  const SoundValue* v = counted(r, key);
  if (v && v->isFunction()) {
    if (!v->isMethod()) fault(key, SoundKind::METHOD, *v);
    field = v->function();
  } else if (building) {
    field = nullptr;
  }
}

}   // namespace

// Examples: 2.9 gives 2, -1 gives 4294967295, 4294967296 gives 0, and NaN or infinity gives 0.
uint32_t SoundVars::toLoopCount(double value) {
  if (!std::isfinite(value)) return 0;
  // Brought into range before the cast, since converting an out-of-range double to uint32_t is
  // undefined behaviour.
  double whole = std::fmod(std::trunc(value), 4294967296.0);
  if (whole < 0) whole += 4294967296.0;
  return static_cast<uint32_t>(whole);
}

SoundVars::SoundVars(const SoundOptions& options) {
  // Lets a null options pointer take the same path as an empty record, so the defaults are set in
  // one place.
  static const SoundRecord EMPTY;
  apply(options ? *options : EMPTY, true);
}

SoundVars& SoundVars::merge(const SoundOptions& options) {
  if (options) apply(*options, false);
  return *this;
}

void SoundVars::apply(const SoundRecord& r, bool building) {
  // "loop" and "looping" are one step: "looping" true means endless, false means the given "loop" or none.
  auto loopStep = [&] {
    double loopValue = 0;
    const bool hasLoop = counted(r, "loop") != nullptr;
    // Read into a local through the merge path, so the number is checked here but the field is set
    // only by the lines below.
    takeNumber(r, "loop", loopValue, false, 0);
    if (hasLoop)
      loop = toLoopCount(loopValue);
    else if (building)
      loop = 0;
    if (const SoundValue* v = counted(r, "looping")) {
      if (!v->isBool()) fault("looping", SoundKind::BOOLEAN, *v);
      // Has the last word over "loop": true with loop 3 is endless, false with loop 3 gives 3, and
      // false alone gives 0, which ends endless looping in a merge.
      loop = v->boolean() ? LOOP_FOREVER : (hasLoop ? toLoopCount(loopValue) : 0);
    }
  };
  auto onLoopStep = [&] {
    // Looks the key up directly because counted cannot tell a null from a missing key, and here
    // the two differ.
    auto it = r.find("onLoop");
    if (it != r.end() && it->second.isNull()) {
      onLoop = nullptr;   // a null onLoop clears the loop callback, in a merge too
    } else {
      takeLenientMethod(r, "onLoop", onLoop, building);
    }
    takeList(r, "onLoopParams", onLoopParams, building);
  };
  auto fadeStep = [&] {
    const SoundValue* v = counted(r, "fade");
    if (!v) {
      if (building) fade = nullptr;
      return;
    }
    if (!v->isRecord()) fault("fade", SoundKind::RECORD, *v);
    // Shares the caller's record instead of copying it, so the default duration and the removal of
    // a null "to" below show up on the caller's side.
    fade = v->record();
    SoundRecord& f = *fade;
    for (const char* key : {"panFrom", "panTo", "from", "to"}) {
      if (const SoundValue* n = counted(f, key); n && !n->isNumber()) fault(std::string("fade.") + key, SoundKind::NUMBER, *n);
    }
    if (const SoundValue* d = counted(f, "duration")) {
      if (!d->isNumber()) fault("fade.duration", SoundKind::NUMBER, *d);
    } else {
      // With a duration of 0, startFade sets the start values but runs no timer.
      f["duration"] = 0.0;
    }
    if (!counted(f, "to")) f.erase("to");
  };
  auto startTimeStep = [&] { takeNumber(r, "startTime", startTime, building, 0); };
  auto pauseTimeStep = [&] { takeNumber(r, "pauseTime", pauseTime, building, 0); };
  auto volumeStep = [&] { takeNumber(r, "volume", volume, building, 1); };
  auto panningStep = [&] { takeNumber(r, "panning", panning, building, 0); };
  auto onCompleteStep = [&] {
    takeLenientMethod(r, "onComplete", onComplete, building);
    takeList(r, "onCompleteParams", onCompleteParams, building);
  };
  auto onStopStep = [&] {
    takeMethod(r, "onStop", onStop, building);
    takeList(r, "onStopParams", onStopParams, building);
  };
  auto onInitStep = [&] {
    takeMethod(r, "onInit", onInit, building);
    takeList(r, "onInitParams", onInitParams, building);
  };
  auto onErrorStep = [&] {
    takeMethod(r, "onError", onError, building);
    takeList(r, "onErrorParams", onErrorParams, building);
  };
  auto stopAllStep = [&] { takeBool(r, "stopAll", stopAll, building, true); };
  auto muteStep = [&] { takeBool(r, "mute", mute, building, false); };
  auto muteAllStep = [&] { takeBool(r, "muteAll", muteAll, building, false); };
  auto loopFromStartStep = [&] { takeBool(r, "loopFromStart", loopFromStart, building, true); };
  auto overwriteStep = [&] { takeBool(r, "overwrite", overwrite, building, false); };
  auto groupStep = [&] { takeText(r, "group", group, building); };

  // The order decides which fault is reported and which keys are already stored. If both "loop"
  // and "group" have the wrong kind, building reports "group", as it comes first there, while a
  // merge reports "loop" and never reaches "group".
  if (building) {
    using Step = std::function<void()>;
    for (const Step& step :
         std::initializer_list<Step>{groupStep, startTimeStep, pauseTimeStep, loopStep, volumeStep, panningStep, onCompleteStep, onLoopStep,
                                     loopFromStartStep, onErrorStep, onInitStep, onStopStep, fadeStep, stopAllStep, muteStep, muteAllStep,
                                     overwriteStep})
      step();
  } else {
    using Step = std::function<void()>;
    // Differs from the building order, for instance with the fade step before onLoop and the group
    // step last; moving a step changes what survives a failed merge.
    for (const Step& step :
         std::initializer_list<Step>{startTimeStep, pauseTimeStep, loopStep, volumeStep, panningStep, onCompleteStep, onStopStep, fadeStep,
                                     onLoopStep, onInitStep, onErrorStep, stopAllStep, muteStep, muteAllStep, loopFromStartStep, overwriteStep,
                                     groupStep})
      step();
  }
}
