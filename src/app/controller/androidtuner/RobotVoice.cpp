#include "app/controller/androidtuner/RobotVoice.hpp"

#include <limits>
#include <memory>

#include "app/controller/androidtuner/AndroidTuner.hpp"
#include "app/controller/androidtuner/Tuner.hpp"
#include "runtime/audio/WavFile.hpp"
#include "runtime/core/Runtime.hpp"

std::vector<float> robotVoice(std::vector<float> mono44100) {
  std::unique_ptr<rt::Runtime> own;
  if (!rt::Runtime::exists()) own = std::make_unique<rt::Runtime>();
  rt::Runtime& runtime = rt::Runtime::get();

  Tuner tuner;
  bool done = false;
  tuner.complete.add([&] { done = true; });
  tuner.TuneByteArray(std::move(mono44100), AndroidTuner::defaultSettings());
  // The ticks are timer events: jump the clock from one to the next. On a runtime of its own nothing
  // else is there (no stage to draw, no sound to mix), so only its timers run; on the caller's runtime
  // everything else runs along as usual.
  if (own) {
    rt::TimerScheduler& timers = runtime.timers();
    while (!done) {
      const uint64_t due = timers.nextDue();
      if (due == std::numeric_limits<uint64_t>::max()) break;   // no tick left to come
      timers.setNow(due);
      timers.fireDue(due, nullptr);
    }
  } else {
    while (!done) runtime.runUntil(runtime.timers().nextDue());
  }
  return std::move(tuner.tunedBytes);
}

int convertRobotVoiceFile(const std::filesystem::path& in, const std::filesystem::path& out, std::string* error) {
  rt::WavData wav;
  std::string why;
  // Room for the tuner to write the result over the recording (see Tuner: at most two blocks more).
  rt::WavLimits limits;
  limits.spareSamples = 2 * Tuner::INPUT_FLOATS_PER_BLOCK;
  if (!rt::readWav(in, wav, &why, limits)) {
    if (error) *error = why;
    return 1;
  }
  // A mono recording at 44,100 is already what the tuner takes: its samples are handed over, not copied.
  std::vector<float> mono =
      (wav.channels == 1 && wav.rate == Tuner::CAPTURE_RATE) ? std::move(wav.samples) : rt::toMono44100(wav);
  wav = rt::WavData();   // whatever is left of the file is not needed any more
  const std::vector<float> voice = robotVoice(std::move(mono));
  rt::WavWriter writer;
  const bool opened = writer.open(out, 44100, 1);
  const bool written = opened && writer.write(voice.data(), voice.size());
  if (!writer.close() || !written) {
    if (error) *error = out.string() + (opened ? ": writing failed (is the disk full?)" : ": cannot be written");
    std::error_code ec;
    if (opened && std::filesystem::is_regular_file(out, ec)) std::filesystem::remove(out, ec);   // no half file
    return 1;
  }
  return 0;
}
