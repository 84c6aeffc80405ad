// The voice detection in real rooms: the whole path from the headless microphone through the
// activity level (measured against the room's noise floor) to the Mic's start and stop rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "app/controller/androidtuner/Mic.hpp"
#include "runtime/audio/Microphone.hpp"
#include "runtime/backend/sim/SimMicSource.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

constexpr double RATE = 44100.0;

double rmsDb(const std::vector<float>& v, size_t from, size_t to) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = from; i < to && i < v.size(); ++i, ++n) sum += double(v[i]) * v[i];
  return 10 * std::log10(sum / double(std::max<size_t>(n, 1)) + 1e-30);
}

void scaleTo(std::vector<float>& v, double db) {
  if (v.empty()) return;
  const double gain = std::pow(10.0, (db - rmsDb(v, 0, v.size())) / 20.0);
  for (float& x : v) x = float(x * gain);
}

enum class Room { Quiet,
                  Pink50,
                  Pink40,
                  Fan };

// A room's sound: digital near-silence, pink noise (Paul Kellet's filter on white noise) at a
// steady RMS, or a fan (brown noise under a 100 Hz motor hum with its harmonics).
std::vector<float> room(Room kind, double seconds) {
  std::vector<float> v(size_t(seconds * RATE));
  std::mt19937 random(7);
  std::normal_distribution<double> white(0.0, 1.0);
  double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0, brown = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double w = white(random);
    switch (kind) {
      case Room::Quiet:
        v[i] = float(w);
        break;
      case Room::Pink50:
      case Room::Pink40: {
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        v[i] = float(b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362);
        b6 = w * 0.115926;
        break;
      }
      case Room::Fan: {
        brown = 0.995 * brown + 0.1 * w;
        const double t = double(i) / RATE;
        v[i] = float(brown + 0.3 * std::sin(2 * std::numbers::pi * 100 * t) + 0.1 * std::sin(2 * std::numbers::pi * 200 * t));
        break;
      }
    }
  }
  const double db = kind == Room::Quiet ? -70 : kind == Room::Pink50 ? -50
                                            : kind == Room::Pink40   ? -40
                                                                     : -42;
  scaleTo(v, db);
  return v;
}

// Speech-like syllables: a voiced tone (a fundamental gliding around `hz`, with falling
// harmonics) under a raised-cosine envelope, with short gaps between syllables and a longer pause
// after every fourth. Returns the voice scaled to `db` RMS over its syllables.
std::vector<float> voice(int syllables, double syllableS, double db, double hz) {
  const double gapS = 0.07, pauseS = 0.25;
  std::vector<float> v;
  double phase = 0;
  for (int k = 0; k < syllables; ++k) {
    const size_t n = size_t(syllableS * RATE);
    const double f0 = hz * (1.0 + 0.08 * std::sin(k * 1.7));
    for (size_t i = 0; i < n; ++i) {
      const double t = double(i) / double(n);
      const double env = std::sin(std::numbers::pi * t);
      phase += 2 * std::numbers::pi * f0 * (1.0 + 0.05 * (t - 0.5)) / RATE;
      double s = 0;
      for (int h = 1; h <= 8; ++h) s += std::sin(h * phase) / h;
      v.push_back(float(env * s));
    }
    const bool last = k + 1 == syllables;
    if (!last) v.resize(v.size() + size_t(((k % 4 == 3) ? pauseS : gapS) * RATE), 0.0f);
  }
  scaleTo(v, db + 1.0);   // about 1 dB is lost to the gaps: the syllables themselves sit near `db`
  return v;
}

struct Outcome {
  std::vector<uint32_t> begins, stops;
};

// Plays the room from the start of the run, with the voice mixed in from `voiceAtMs`, and runs
// one detection step per frame; listening opens LISTEN_FROM_MS after the start, as in the app
// (the microphone hears the room from the start, while the robot makes its entrance).
constexpr uint32_t LISTEN_FROM_MS = 4000;

Outcome listen(const std::vector<float>& roomSound, const std::vector<float>& voiceSound, uint32_t voiceAtMs) {
  rt::Runtime runtime;
  auto source = std::make_unique<rt::SimMicSource>();
  rt::SimMicSource* sim = source.get();
  runtime.microphone().attachSource(std::move(source));
  std::vector<float> heard = roomSound;
  const size_t at = size_t(voiceAtMs * RATE / 1000);
  for (size_t i = 0; i < voiceSound.size() && at + i < heard.size(); ++i) heard[at + i] += voiceSound[i];
  Mic mic;
  Outcome out;
  mic.liveRecordBegin.add([&] { out.begins.push_back(runtime.now()); });
  mic.liveRecordStop.add([&] {
    out.stops.push_back(runtime.now());
    mic.isMuted = false;   // as the engine does once the replay is over; lets a false start show
  });
  sim->speak(std::move(heard), runtime.now64());
  bool listening = false;
  runtime.addFrameListener([&] {
    if (!listening && runtime.now() >= LISTEN_FROM_MS) mic.isMuted = !(listening = true);
    mic.detectLiveRecord();
  });
  runtime.runUntil(uint64_t(roomSound.size() * 1000 / RATE));
  return out;
}

struct VoiceCase {
  const char* name;
  int syllables;
  double syllableS;
  double db;
  double hz;
};

TEST(MicRoomTest, SpeechStartsAndEndsRecordingsInEveryRoomAndTheNoiseAloneNever) {
  const struct {
    const char* name;
    Room kind;
  } rooms[] = {{"quiet", Room::Quiet}, {"pink -50", Room::Pink50}, {"pink -40", Room::Pink40}, {"fan", Room::Fan}};
  const VoiceCase voices[] = {
      {"loud", 6, 0.22, -20, 180},
      {"soft", 6, 0.22, -32, 300},
      {"short word", 1, 0.3, -26, 250},
      {"long sentence", 24, 0.2, -26, 220},
  };
  constexpr uint32_t VOICE_AT = 6000;   // the room is heard alone first, as before listening opens
  for (const auto& r : rooms) {
    const std::vector<float> sound = room(r.kind, 20.0);
    {
      SCOPED_TRACE(std::string(r.name) + ", no one speaks");
      const Outcome alone = listen(sound, {}, VOICE_AT);
      EXPECT_TRUE(alone.begins.empty()) << "the noise alone started a recording at " << alone.begins.at(0) << " ms";
    }
    for (const VoiceCase& v : voices) {
      SCOPED_TRACE(std::string(r.name) + " room, " + v.name + " voice");
      const std::vector<float> speech = voice(v.syllables, v.syllableS, v.db, v.hz);
      const uint32_t endMs = VOICE_AT + uint32_t(speech.size() * 1000 / RATE);
      const Outcome o = listen(sound, speech, VOICE_AT);
      ASSERT_EQ(o.begins.size(), 1u);
      ASSERT_EQ(o.stops.size(), 1u);
      EXPECT_GE(o.begins[0], VOICE_AT);
      EXPECT_LE(o.begins[0], VOICE_AT + 100) << "the recording starts within 100 ms of the speech";
      EXPECT_GT(o.stops[0], endMs);
      EXPECT_LE(o.stops[0], endMs + 1500) << "the silence rule ends it within 1.5 s of the speech's end";
    }
  }
}

TEST(MicRoomTest, SoftSpeechInAQuietRoomStillRecords) {
  const Outcome o = listen(room(Room::Quiet, 12.0), voice(4, 0.25, -40, 260), 6000);
  ASSERT_EQ(o.begins.size(), 1u);
  EXPECT_LE(o.begins[0], 6100u);
}

TEST(MicRoomTest, TheFloorIsLearntWhileNobodySpeaksAndHeldWhileRecording) {
  rt::Runtime runtime;
  auto source = std::make_unique<rt::SimMicSource>();
  rt::SimMicSource* sim = source.get();
  runtime.microphone().attachSource(std::move(source));
  rt::Microphone& microphone = runtime.microphone();
  ASSERT_TRUE(microphone.open());
  std::vector<float> sound = room(Room::Pink40, 12.0);
  sim->speak(sound, runtime.now64());
  runtime.advance(3000);
  EXPECT_NEAR(microphone.noiseFloorDb(), -40, 2.0);
  EXPECT_EQ(microphone.activityLevel(), 0);

  // Held, the floor does not follow a louder sound; released, it does.
  microphone.holdNoiseFloor(true);
  std::vector<float> louder = room(Room::Pink40, 12.0);
  scaleTo(louder, -30);
  sim->speak(louder, runtime.now64());
  runtime.advance(4000);
  EXPECT_NEAR(microphone.noiseFloorDb(), -40, 2.0);
  EXPECT_GT(microphone.activityLevel(), 25);
  microphone.holdNoiseFloor(false);
  runtime.advance(6000);
  EXPECT_NEAR(microphone.noiseFloorDb(), -30, 2.0);

  // A script's level reads exactly, whatever the floor has learnt.
  sim->level(18, 500, runtime.now64());
  runtime.advance(100);
  EXPECT_EQ(microphone.activityLevel(), 18);
}

TEST(MicRoomTest, TheMicHoldsTheFloorWhileItRecordsAndLetsGoHoweverTheRecordingEnds) {
  const struct {
    const char* name;
    void (Mic::*end)();
  } endings[] = {{"stopped", &Mic::recordStop}, {"discarded", &Mic::recordDiscard}};
  for (const auto& e : endings) {
    SCOPED_TRACE(e.name);
    rt::Runtime runtime;
    auto source = std::make_unique<rt::SimMicSource>();
    rt::SimMicSource* sim = source.get();
    runtime.microphone().attachSource(std::move(source));
    Mic mic;
    rt::Microphone& microphone = runtime.microphone();
    sim->speak(room(Room::Pink40, 14.0), runtime.now64());
    runtime.advance(3000);
    ASSERT_NEAR(microphone.noiseFloorDb(), -40, 2.0);

    mic.recordStart(false);
    ASSERT_TRUE(mic.isRecording);
    std::vector<float> louder = room(Room::Pink40, 12.0);
    scaleTo(louder, -30);
    sim->speak(louder, runtime.now64());
    runtime.advance(4000);
    EXPECT_NEAR(microphone.noiseFloorDb(), -40, 2.0) << "what is recorded is not learnt as the room";
    (mic.*e.end)();
    runtime.advance(6000);
    EXPECT_NEAR(microphone.noiseFloorDb(), -30, 2.0) << "after the recording the room is learnt again";
  }
}

}   // namespace
