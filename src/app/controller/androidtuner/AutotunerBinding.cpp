// The tuner's module interface on top of the app's pitch-correction module.
#include "app/controller/androidtuner/Tuner.hpp"
#include "autotuner/AutotunerModule.hpp"

namespace {

// Adapts the pitch-correction module to the TunerModule interface by forwarding each call to an
// instance it owns. Callers hold only the interface, which the factory function returns.
class AutotunerBinding : public TunerModule {
 public:
  uint32_t initByteArray(uint32_t numSamples, uint32_t sampleRate) override {
    return _module.initByteArray(numSamples, sampleRate);
  }
  void setSettings(const TunerProcessingValues& v) override {
    // Arguments go by position, in another order than a reader might expect, so a new setting must
    // be matched against the module's parameter list.
    _module.setSettings(v.pitchShift, v.key, v.pitchPull, v.strength, v.smooth, v.mix, v.lfoDepth, v.lfoRate,
                        v.lfoQuant, v.formCorr, v.formantWarp, v.fixedPitch, v.lfoShape, v.lfoSym, v.concertA,
                        v.outputRotate);
  }
  // The span does not own these bytes.
  std::span<uint8_t> memory() override { return {_module.memory().data(), _module.memory().size()}; }
  void writeData() override { _module.writeData(); }
  void clearByteArray() override { _module.clearByteArray(); }
  uint32_t latencySamples() const override { return _module.latencySamples(); }

 private:
  AutotunerModule _module;
};

}   // namespace

std::unique_ptr<TunerModule> makeAutotunerModule() { return std::make_unique<AutotunerBinding>(); }
