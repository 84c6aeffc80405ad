// Tuner: turns a recording of the child's voice into the robot's voice, one block per 16 ms tick.
//
// TuneByteArray(recording, settings) starts a run and returns at once. Every 16 ms a tick
// feeds the next block to a fresh pitch-correction module: 4096 input floats (padded with zeros)
// are low-passed below 11 kHz and every second one kept (autotuner::HalfRateBands), 2048 module
// samples; the module's 2048 output samples are brought back to 4096 floats through the same
// low-pass, with the recording's own band above 11 kHz added back. So the module's half rate
// neither folds the highs into the voice nor mirrors the voice above 11 kHz. A run of N input
// floats yields ceil(N / 4096) * 4096 floats and lasts one tick more than it has blocks. progress
// is dispatched on every tick with blocks done / blocks (0 for an empty recording), and
// complete inside the last tick, when tunedBytes holds the whole result.
//
// The recording is copied when the run starts, so whatever happens to the caller's buffer the
// run reaches its end. A recording moved in with room for the result (its capacity at least
// (blocks + 1) * 4096 floats) gets the result written over its own samples once they are fed. Starting a run while one is under way abandons the earlier one (its
// module is released and it never completes): only the newest recording is converted, and the
// caller gets exactly one complete. cancel() ends a run without complete.
//
// The output lags the input by the module's latency and the two filters' delay; the tuner drops
// that leading delay and, on the completing tick, runs filters and module on blocks of zeros until
// the voice has come out whole. So output float k is the answer to input float k: the result keeps
// its length and holds the recording up to its very last sample, the end of the last word included.
//
//   tuner.complete.add([&] { play(tuner.tunedBytes); });
//   tuner.TuneByteArray(mic.liveData, engine.settings());
//
// The module is made through a factory so tests can look at exactly what it is fed; the
// default makes the app's AutotunerModule.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "autotuner/HalfRateBands.hpp"
#include "lib/signals/Signal.hpp"
#include "runtime/core/RepeatingTimer.hpp"

// The engine's named settings: numbers, and the one text `key`.
using TunerSettingValue = std::variant<double, std::string>;
using TunerSettings = std::map<std::string, TunerSettingValue>;

// The sixteen processing values handed to the module, in the module's order.
struct TunerProcessingValues {
  double pitchShift = 1;
  std::string key = "C";
  double pitchPull = 0.1;
  double strength = 1;
  double smooth = 0;
  double mix = 1;
  double lfoDepth = 0.1;
  double lfoRate = 1;
  double lfoQuant = 1;
  double formCorr = 0;
  double formantWarp = 0;
  double fixedPitch = 1;
  double lfoShape = 0;
  double lfoSym = 0;
  double concertA = 440;
  double outputRotate = 0;

  // Reads the values from an engine settings table; missing or mistyped entries keep the defaults.
  static TunerProcessingValues fromSettings(const TunerSettings& settings);
};

// What the tuner needs of a pitch-correction module: one instance per run, blocks in order.
class TunerModule {
 public:
  virtual ~TunerModule() = default;
  // Reserves a block of numSamples floats in the module memory; returns its byte offset.
  virtual uint32_t initByteArray(uint32_t numSamples, uint32_t sampleRate) = 0;
  virtual void setSettings(const TunerProcessingValues& values) = 0;
  virtual std::span<uint8_t> memory() = 0;   // the module's working memory (floats in host order)
  virtual void writeData() = 0;              // processes the block in place
  virtual void clearByteArray() = 0;         // releases the block; once, at the end of the run
  // How many samples the output lags the input (0 for a module that answers each sample at once).
  virtual uint32_t latencySamples() const { return 0; }
};

class Tuner {
 public:
  static constexpr uint32_t BLOCK_SAMPLES = 2048;   // module samples per block
  static constexpr uint32_t INPUT_FLOATS_PER_BLOCK = 2 * BLOCK_SAMPLES;
  static constexpr uint32_t TICK_MS = 1000 / 60;               // 16 ms
  static constexpr uint32_t CAPTURE_RATE = 44100;              // the rate of the recordings it converts
  static constexpr uint32_t MAX_LATENCY = 8 * BLOCK_SAMPLES;   // a longer claimed lag is cut to this

  using ModuleFactory = std::function<std::unique_ptr<TunerModule>()>;

  Tuner();   // uses the app's AutotunerModule
  explicit Tuner(ModuleFactory factory);
  ~Tuner();
  Tuner(const Tuner&) = delete;
  Tuner& operator=(const Tuner&) = delete;

  // Starts converting `recording`; the result arrives through complete.
  // The run keeps its own recording: pass it with std::move when the caller does not need it.
  void TuneByteArray(std::vector<float> recording, const TunerSettings& settings);
  void cancel();   // ends a run under way without complete
  bool running() const { return _timer.running(); }

  // Number of blocks for a recording of this many floats.
  static uint64_t blocksFor(size_t floats) { return (floats + INPUT_FLOATS_PER_BLOCK - 1) / INPUT_FLOATS_PER_BLOCK; }

  Signal<double> progress;
  Signal<> complete;
  std::vector<float> tunedBytes;   // the result of the last run

 private:
  void tick();
  void finishModule();
  void runBlock(const float* in, size_t n);   // n input floats through filters and module, keeping what follows the delay

  ModuleFactory _factory;
  std::unique_ptr<TunerModule> _module;
  uint32_t _blockOffset = 0;
  std::vector<float> _input;
  size_t _inputFloats = 0;   // the recording's length (in place, _input also holds the result and room)
  size_t _readPosition = 0;
  size_t _written = 0;     // output floats so far
  bool _inPlace = false;   // the result is written over _input's fed samples
  double _currentBlock = 0;
  uint32_t _delayLeft = 0;                            // leading output floats still to drop
  std::unique_ptr<autotuner::HalfRateBands> _bands;   // the run's rate change around the module
  std::vector<float> _joined;                         // one block's output floats before the delay is dropped
  rt::RepeatingTimer _timer{TICK_MS};
};
