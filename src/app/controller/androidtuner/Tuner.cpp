#include "app/controller/androidtuner/Tuner.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "runtime/core/Log.hpp"

// Defined beside the module binding: a fresh instance of the app's pitch-correction module.
std::unique_ptr<TunerModule> makeAutotunerModule();

namespace {

double number(const TunerSettings& settings, const char* name, double fallback) {
  auto it = settings.find(name);
  if (it == settings.end()) return fallback;
  if (const double* d = std::get_if<double>(&it->second)) return *d;
  return fallback;
}

}   // namespace

TunerProcessingValues TunerProcessingValues::fromSettings(const TunerSettings& settings) {
  TunerProcessingValues v;
  v.pitchShift = number(settings, "pitchShift", v.pitchShift);
  if (auto it = settings.find("key"); it != settings.end()) {
    if (const std::string* s = std::get_if<std::string>(&it->second)) v.key = *s;
  }
  v.pitchPull = number(settings, "pitchPull", v.pitchPull);
  v.strength = number(settings, "strength", v.strength);
  v.smooth = number(settings, "smooth", v.smooth);
  v.mix = number(settings, "mix", v.mix);
  v.lfoDepth = number(settings, "lfo_depth", v.lfoDepth);
  v.lfoRate = number(settings, "lfo_rate", v.lfoRate);
  v.lfoQuant = number(settings, "lfo_quant", v.lfoQuant);
  v.formCorr = number(settings, "form_corr", v.formCorr);
  v.formantWarp = number(settings, "formant_warp", v.formantWarp);
  v.fixedPitch = number(settings, "fixed_pitch", v.fixedPitch);
  v.lfoShape = number(settings, "lfo_shape", v.lfoShape);
  v.lfoSym = number(settings, "lfo_sym", v.lfoSym);
  v.concertA = number(settings, "concert_a", v.concertA);
  v.outputRotate = number(settings, "output_rotate", v.outputRotate);
  return v;
}

Tuner::Tuner() : Tuner(&makeAutotunerModule) {}

Tuner::Tuner(ModuleFactory factory) : _factory(std::move(factory)) {
  assert(_factory && "Tuner needs a module factory");
  _timer.setListener([this] { tick(); });
}

Tuner::~Tuner() {
  _timer.stop();
  finishModule();
}

void Tuner::TuneByteArray(std::vector<float> recording, const TunerSettings& settings) {
  if (running()) {
    // Only the newest recording is converted: the earlier run is dropped with its module, and
    // the caller hears a single complete, for this run.
    rt::log("Tuner: a new conversion replaces the one under way");
    cancel();
  }
  _input = std::move(recording);
  _inputFloats = _input.size();
  _readPosition = 0;

  _module = _factory();
  const auto numSamples = static_cast<uint32_t>(number(settings, "num_samples", BLOCK_SAMPLES));
  const auto sampleRate = static_cast<uint32_t>(number(settings, "sample_rate", 44100));
  if (numSamples != BLOCK_SAMPLES) rt::log("Tuner: num_samples %u ignored; blocks are %u samples", numSamples, BLOCK_SAMPLES);
  _blockOffset = _module->initByteArray(BLOCK_SAMPLES, sampleRate);
  _module->setSettings(TunerProcessingValues::fromSettings(settings));
  const std::span<uint8_t> memory = _module->memory();
  assert(_blockOffset + BLOCK_SAMPLES * sizeof(float) <= memory.size() && "the module's block lies outside its memory");
  (void)memory;
  _bands = std::make_unique<autotuner::HalfRateBands>(std::min(_module->latencySamples(), MAX_LATENCY));
  _delayLeft = _bands->delayFloats();
  _bands->learnHum(_input.data(), _inputFloats);
  _joined.resize(INPUT_FLOATS_PER_BLOCK);

  tunedBytes.clear();
  _written = 0;
  // The output never runs ahead of the input already fed (the delay only holds it back), and the flush
  // may overrun the result by a block.
  const size_t room = (blocksFor(_inputFloats) + 1) * INPUT_FLOATS_PER_BLOCK;
  // A recording handed over with room to spare takes the result over its own fed samples: a long file
  // then costs one buffer's fresh pages instead of two. Growing within the capacity only writes the tail.
  _inPlace = _input.capacity() >= room;
  if (_inPlace)
    _input.resize(room);
  else
    tunedBytes.reserve(room);
  _currentBlock = 0;
  _timer.reset();
  _timer.start();
}

void Tuner::cancel() {
  if (!running()) return;
  _timer.stop();
  finishModule();
  _input.clear();
  _inputFloats = 0;
  _readPosition = 0;
}

void Tuner::finishModule() {
  _bands.reset();
  if (!_module) return;
  _module->clearByteArray();
  _module.reset();
}

void Tuner::tick() {
  const uint64_t blocks = blocksFor(_inputFloats);
  progress.dispatch(blocks == 0 ? 0.0 : _currentBlock / static_cast<double>(blocks));
  if (!running()) return;   // a progress listener cancelled or restarted the run

  if (_currentBlock >= static_cast<double>(blocks)) {
    // The filters and the module still hold the last delay's worth of the voice: blocks of zeros push it out.
    const size_t length = blocks * INPUT_FLOATS_PER_BLOCK;
    static const std::vector<float> zeros(INPUT_FLOATS_PER_BLOCK, 0.0f);
    while (_written < length) runBlock(zeros.data(), zeros.size());
    if (_inPlace) {
      _input.resize(length);
      tunedBytes = std::move(_input);
    } else {
      tunedBytes.resize(length);
    }
    _readPosition = 0;
    finishModule();
    _timer.stop();
    _input.clear();
    _inputFloats = 0;
    complete.dispatch();
    return;
  }

  // The next 4096 floats, the last block padded with zeros.
  const size_t left = _inputFloats - _readPosition;
  const size_t taken = std::min<size_t>(INPUT_FLOATS_PER_BLOCK, left);
  const float* in = _input.data() + _readPosition;
  if (taken < INPUT_FLOATS_PER_BLOCK) {
    std::vector<float> last(INPUT_FLOATS_PER_BLOCK, 0.0f);
    std::copy(in, in + taken, last.begin());
    _readPosition += taken;
    runBlock(last.data(), last.size());
  } else {
    _readPosition += taken;
    runBlock(in, taken);
  }
  _currentBlock += 1;
}

void Tuner::runBlock(const float* in, size_t n) {
  float low[BLOCK_SAMPLES];
  _bands->split(in, n, low);
  std::memcpy(_module->memory().data() + _blockOffset, low, sizeof low);
  _module->writeData();
  // The module may have moved its memory.
  std::memcpy(low, _module->memory().data() + _blockOffset, sizeof low);
  _bands->join(low, BLOCK_SAMPLES, _joined.data());
  const uint32_t skip = std::min<uint32_t>(_delayLeft, INPUT_FLOATS_PER_BLOCK);
  _delayLeft -= skip;
  const size_t count = INPUT_FLOATS_PER_BLOCK - skip;
  float* out;
  if (_inPlace) {
    // Lands on input already split into the module's block, never on input still to come.
    assert(_written + count <= _input.size() && (_readPosition >= _inputFloats || _written + count <= _readPosition));
    out = _input.data() + _written;
  } else {
    tunedBytes.resize(_written + count);
    out = tunedBytes.data() + _written;
  }
  _written += count;
  std::copy(_joined.begin() + skip, _joined.end(), out);
}
