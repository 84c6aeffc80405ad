// Runtime: the app's one event loop and the services every layer above stands on.
//
// One Runtime exists at a time (Runtime::get()). It owns the millisecond clock, the repeating
// timers, the random source, the frame listeners, the display root, the tweens and the input
// router, and knows the private storage directory. A backend (SDL or sim) feeds it events and
// tells it the time; tests construct a bare Runtime and move its virtual clock by hand.
//
// runUntil runs one turn at each event time (a due timer, a due frame, a sound's end), in this
// order: the mix up to now (when no device pulls it); microphone blocks; sample requests of
// generated sounds; sound completions; the turn hooks; due timers (in due-time order, the clock
// showing each one's due time); when a 1/60 s frame is due: advance every playing clip one
// frame, frame listeners, tweens, draw. Input and lifecycle events come from the backend
// between turns, before it moves the clock on. Frame n (n = 1, 2, ...) is due at
// ceil(n * 1000 / 60) ms: exactly 60 a second of the clock.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/core/ListenerId.hpp"
#include "runtime/core/ListenerList.hpp"
#include "runtime/core/Random.hpp"
#include "runtime/core/RepeatingTimer.hpp"

namespace rt {

class Stage;
class TweenEngine;
class InputRouter;
class AssetLibrary;
class AudioEngine;
class Microphone;

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& get();   // the current runtime (asserts that one exists)
  static bool exists();
  // Numbers the runtimes of this process from 1: state kept for one run can tell a new run began.
  uint64_t runId() const { return _runId; }

  // ---- clock
  uint32_t now() const { return static_cast<uint32_t>(_now); }   // ms since start, wraps at 2^32
  uint64_t now64() const { return _now; }
  uint64_t framesRun() const { return _frame; }

  // ---- services
  TimerScheduler& timers() { return _timers; }
  Random& random() { return _random; }
  Stage& stage() { return *_stage; }
  TweenEngine& tweens() { return *_tweens; }
  InputRouter& input() { return *_input; }
  AssetLibrary& assets() { return *_assets; }
  AudioEngine& audio() { return *_audio; }
  Microphone& microphone() { return *_microphone; }

  const std::filesystem::path& storageDir() const { return _storageDir; }
  void setStorageDir(std::filesystem::path dir) { _storageDir = std::move(dir); }

  // ---- frame listeners: called once per frame, after clips advanced, before tweens
  ListenerId addFrameListener(std::function<void()> fn);
  void removeFrameListener(ListenerId id);

  // ---- hooks of the loop turn that later subsystems fill in (audio, microphone)
  // Each runs once per turn, in registration order, before the timers.
  ListenerId addTurnHook(std::function<void()> fn);
  void removeTurnHook(ListenerId id);

  // Called after each frame's tweens to draw (the backend's renderer); empty = no drawing.
  void setDrawHook(std::function<void()> fn) { _draw = std::move(fn); }

  // ---- moving the clock
  // Runs everything due up to `target` ms: turn hooks, timers and frames, in loop order.
  void runUntil(uint64_t target);
  void advance(uint32_t ms) { runUntil(_now + ms); }
  void advanceFrames(uint32_t n);   // runs until n more frames have run
  uint64_t nextFrameDue() const;

  // ---- lifecycle: the backends report foreground and background; repeats are dropped
  void setLifecycleHandlers(std::function<void()> onActivate, std::function<void()> onDeactivate);
  void notifyActive(bool active);
  bool isActive() const { return _active; }

  // Keep-awake: while set, the screen does not dim or lock by itself (the backend applies it).
  void setKeepAwake(bool on);
  bool keepAwake() const { return _keepAwake; }
  void setKeepAwakeHook(std::function<void(bool)> fn) { _keepAwakeHook = std::move(fn); }

  void runTurnHooks();

 private:
  void runAudioSteps();
  void runFrame();

  uint64_t _runId;
  uint64_t _now = 0;
  uint64_t _frame = 0;   // frames run so far
  TimerScheduler _timers;
  Random _random;
  std::shared_ptr<Stage> _stage;
  std::unique_ptr<TweenEngine> _tweens;
  std::unique_ptr<InputRouter> _input;
  std::unique_ptr<AssetLibrary> _assets;
  std::unique_ptr<AudioEngine> _audio;
  std::unique_ptr<Microphone> _microphone;
  std::filesystem::path _storageDir;
  // Odd ids for frame listeners, even ones for turn hooks: one kind's id never removes the other.
  ListenerList<> _frameListeners{1, 2};
  ListenerList<> _turnHooks{2, 2};
  std::function<void()> _draw;
  std::function<void()> _onActivate, _onDeactivate;
  bool _active = true;
  bool _keepAwake = false;
  std::function<void(bool)> _keepAwakeHook;
};

}   // namespace rt
