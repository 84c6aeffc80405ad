// The voice detection in real rooms: the whole path from the headless microphone through the
// activity level (measured against the room's noise floor) to the Mic's start and stop rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/controller/androidtuner/Mic.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/audio/Microphone.hpp"
#include "runtime/audio/WavFile.hpp"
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

std::vector<float> scaled(std::vector<float> v, double db) {
  scaleTo(v, db);
  return v;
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

// A sung note: a voice (a fundamental at `hz` with falling harmonics) held for `seconds` with a
// 5 Hz vibrato of a quarter tone and a slight swell, scaled to `db` RMS.
std::vector<float> sung(double seconds, double db, double hz) {
  std::vector<float> v(size_t(seconds * RATE));
  double phase = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = double(i) / RATE;
    phase += 2 * std::numbers::pi * hz * (1.0 + 0.015 * std::sin(2 * std::numbers::pi * 5 * t)) / RATE;
    double s = 0;
    for (int h = 1; h <= 10; ++h) s += std::sin(h * phase) / h;
    const double swell = std::min({1.0, t / 0.05, (seconds - t) / 0.05}) * (1.0 + 0.2 * std::sin(2 * std::numbers::pi * 0.7 * t));
    v[i] = float(s * swell);
  }
  scaleTo(v, db);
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

// `add` mixed into `base` from `atS` on (to the end of either).
std::vector<float> mixedIn(std::vector<float> base, const std::vector<float>& add, double atS) {
  const size_t at = size_t(atS * RATE);
  for (size_t i = 0; i < add.size() && at + i < base.size(); ++i) base[at + i] += add[i];
  return base;
}

TEST(MicRoomTest, WhileHeldTheFloorFollowsASteadyNoiseButNeverTheSpeech) {
  rt::Runtime runtime;
  auto source = std::make_unique<rt::SimMicSource>();
  rt::SimMicSource* sim = source.get();
  runtime.microphone().attachSource(std::move(source));
  rt::Microphone& microphone = runtime.microphone();
  ASSERT_TRUE(microphone.open());
  // The room as learnt: pink noise at -40, with speech at -26 over it from 3.2 s to about 8 s.
  sim->speak(mixedIn(room(Room::Pink40, 20.0), voice(16, 0.2, -26, 220), 3.2), runtime.now64());
  runtime.advance(3200);
  EXPECT_NEAR(microphone.noiseFloorDb(), -40, 2.0);
  EXPECT_EQ(microphone.activityLevel(), 0);

  // Held from just after the speech begins (as a recording starts) to well after it: the floor
  // stays the room's, the speech keeps reading as speech, and what came before the hold is not
  // learnt either.
  runtime.advance(50);
  microphone.holdNoiseFloor(true);
  int loudest = 0;
  for (int ms = 0; ms < 6000; ms += 100) {
    runtime.advance(100);
    loudest = std::max(loudest, microphone.activityLevel());
    EXPECT_NEAR(microphone.noiseFloorDb(), -40, 2.0) << "at " << runtime.now() << " ms the speech was learnt as the room";
  }
  EXPECT_GT(loudest, 40);
  microphone.holdNoiseFloor(false);
  runtime.advance(1000);
  EXPECT_NEAR(microphone.noiseFloorDb(), -40, 2.0);

  // Held while the room becomes 15 dB louder for good (a vacuum cleaner next door): the steady
  // noise is followed within a second.
  microphone.holdNoiseFloor(true);
  sim->speak(scaled(room(Room::Pink40, 12.0), -25), runtime.now64());
  runtime.advance(1000);
  EXPECT_NEAR(microphone.noiseFloorDb(), -25, 2.5);
  EXPECT_LE(microphone.activityLevel(), 10);
  runtime.advance(3000);
  microphone.holdNoiseFloor(false);
  runtime.advance(3000);
  EXPECT_NEAR(microphone.noiseFloorDb(), -25, 2.0) << "what was learnt while held stays learnt";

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

    // While it records, a quieter room is not learnt (the follower is held) ...
    mic.recordStart(false);
    ASSERT_TRUE(mic.isRecording);
    sim->speak(scaled(room(Room::Pink40, 12.0), -50), runtime.now64());
    runtime.advance(3000);
    EXPECT_NEAR(microphone.noiseFloorDb(), -40, 2.0) << "the follower is held while the Mic records";
    // ... and once the recording is over, however, it is.
    (mic.*e.end)();
    runtime.advance(6000);
    EXPECT_NEAR(microphone.noiseFloorDb(), -50, 2.0) << "after the recording the room is learnt again";
  }
}

// The robot's replay, heard by a device's microphone, is not learnt as the room: the child's next
// words, right after it, start a recording as in a quiet room.
TEST(MicRoomTest, WhatTheMicrophoneHearsWhileTheAppSoundsIsNotLearntAsTheRoom) {
  rt::Runtime runtime;
  auto source = std::make_unique<rt::SimMicSource>();
  rt::SimMicSource* sim = source.get();
  runtime.microphone().attachSource(std::move(source));
  Mic mic;
  mic.isMuted = false;
  std::vector<uint32_t> begins;
  mic.liveRecordBegin.add([&] { begins.push_back(runtime.now()); });
  runtime.addFrameListener([&] { mic.detectLiveRecord(); });
  // The replay: 3.5 s of a voice played by the app from 4 s on, which the microphone hears over a
  // room with pink noise at -50, 4 dB louder than the child (the speaker is close), muted (as the
  // engine mutes it while it plays back). Then the child speaks at 9 s.
  const std::vector<float> replay = voice(12, 0.2, -20, 300);
  size_t played = 0;
  const std::vector<float> echo = scaled(replay, -24);
  sim->speak(mixedIn(mixedIn(room(Room::Pink50, 14.0), echo, 4.0), voice(6, 0.22, -28, 250), 9.0), runtime.now64());
  runtime.advance(4000);
  mic.isMuted = true;
  runtime.audio().startGenerated([&](float* frames, size_t capacity) {
    size_t n = 0;
    for (; n < capacity && played < replay.size(); ++n, ++played) frames[2 * n] = frames[2 * n + 1] = replay[played];
    return n;
  });
  runtime.advance(4000);
  mic.isMuted = false;
  runtime.advance(3000);
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_GE(begins[0], 9000u);
  EXPECT_LE(begins[0], 9100u) << "the child's words after the replay start a recording at once";
}

// ---- real rooms: recordings of real people, and noises that come and go

// Recordings of real people shipped by Debian packages (scripts/setup installs them): a game's
// Dutch dialogue spoken by a woman and a man, and syllables spoken by native speakers of several
// languages. Decoded by sox into mono 44,100 at test time.
const std::filesystem::path DIALOGUE = "/usr/share/games/fillets-ng/sound";
const std::filesystem::path SYLLABLES = "/usr/share/klettres";

std::vector<float> decode(const std::filesystem::path& file) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("gadgel-microom-" + std::to_string(::getpid()) + ".wav");
  const std::string command = "sox -D -V1 '" + file.string() + "' -r 44100 -c 1 -b 16 '" + out.string() + "'";
  rt::WavData wav;
  std::string error;
  const bool ok = std::system(command.c_str()) == 0 && rt::readWav(out, wav, &error);
  std::filesystem::remove(out);
  if (!ok) ADD_FAILURE() << "cannot decode " << file << " with sox (scripts/setup installs sox and the voices) " << error;
  return wav.samples;
}

// One speaker's recordings, the files under `dir` whose name contains `part`, in name order,
// joined end to end until `seconds` are reached (0: all of them).
std::vector<float> speaker(const std::filesystem::path& dir, const std::string& part, double seconds) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
    if (e.path().extension() == ".ogg" && e.path().string().find(part) != std::string::npos) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<float> v;
  for (const auto& f : files) {
    if (seconds > 0 && double(v.size()) >= seconds * RATE) break;
    const std::vector<float> d = decode(f);
    v.insert(v.end(), d.begin(), d.end());
  }
  if (v.empty()) ADD_FAILURE() << "no recordings matching " << part << " under " << dir;
  return v;
}

// Several people talking at once: six speakers (the two voices of the dialogue, four languages'
// syllables), each looped from its own starting point, overlapped and scaled to `db` RMS.
const std::vector<float>& babble() {
  static const std::vector<float> mixed = [] {
    const std::vector<std::vector<float>> voices = {
        speaker(DIALOGUE, "-m-", 30),
        speaker(DIALOGUE, "-v-", 30),
        speaker(SYLLABLES / "de", ".ogg", 30),
        speaker(SYLLABLES / "fr", ".ogg", 30),
        speaker(SYLLABLES / "it", ".ogg", 30),
        speaker(SYLLABLES / "es", ".ogg", 30)};
    std::vector<float> v(size_t(70 * RATE));
    for (size_t k = 0; k < voices.size(); ++k) {
      const std::vector<float>& s = voices[k];
      if (s.empty()) continue;
      const size_t from = size_t(double(k) * 2.3 * RATE) % s.size();
      for (size_t i = 0; i < v.size(); ++i) v[i] += s[(from + i) % s.size()];
    }
    return v;
  }();
  return mixed;
}

// `seconds` of mains hum at `db` RMS: `hz` and its next four harmonics, falling, over a quiet room.
std::vector<float> hum(double hz, double db, double seconds) {
  std::vector<float> v(size_t(seconds * RATE));
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = double(i) / RATE;
    double s = 0;
    for (int h = 1; h <= 5; ++h) s += std::sin(2 * std::numbers::pi * hz * h * t + h) / h;
    v[i] = float(s);
  }
  scaleTo(v, db);
  const std::vector<float> quiet = room(Room::Quiet, seconds);
  for (size_t i = 0; i < v.size(); ++i) v[i] += quiet[i];
  return v;
}

// Brown noise at `db` RMS, as sox makes it (seeded: the same samples on every run).
std::vector<float> brown(double db, double seconds) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("gadgel-microom-brown-" + std::to_string(::getpid()) + ".wav");
  const std::string command = "sox -R -D -V1 -n -r 44100 -c 1 -b 16 '" + out.string() + "' synth " +
                              std::to_string(seconds) + " brownnoise vol 0.5";
  rt::WavData wav;
  std::string error;
  const bool ok = std::system(command.c_str()) == 0 && rt::readWav(out, wav, &error);
  std::filesystem::remove(out);
  if (!ok) ADD_FAILURE() << "sox could not make brown noise " << error;
  scaleTo(wav.samples, db);
  return wav.samples;
}

// Where the words of a recording begin and end, in ms: from the first 10 ms whose RMS is within
// 30 dB of the loudest 10 ms and rises 6 dB above the room (`roomDb`: before, the words cannot be
// told from the room), to the last 10 ms within 30 dB of the loudest, however soft against the room.
std::pair<uint32_t, uint32_t> wordsOf(const std::vector<float>& speech, double roomDb) {
  const size_t block = size_t(RATE / 100);
  std::vector<double> db;
  for (size_t i = 0; i + block <= speech.size(); i += block) db.push_back(rmsDb(speech, i, i + block));
  const double loudest = *std::max_element(db.begin(), db.end());
  size_t first = 0, last = 0;
  for (size_t k = 0; k < db.size(); ++k)
    if (db[k] > loudest - 30) {
      if (first == 0 && db[k] > roomDb + 6) first = k;
      last = k + 1;
    }
  return {uint32_t(first * 10), uint32_t(last * 10)};
}

struct RoomCase {
  std::string name;
  std::vector<float> sound;       // all the microphone hears, from the start of the run
  enum Expect { NOTHING,          // no recording starts from `fromMs` on
                SWITCHED_ON,      // a noise switched on at `fromMs` starts at most one recording, soon over
                WORDS } expect;   // one recording, from the words' start to after their end
  uint32_t fromMs = 0;
  uint32_t wordsEndMs = 0;
  uint32_t endWithinMs = 1500;   // the recording ends this soon after the words (SWITCHED_ON: the switch)
};

// Spoken from `atS` into `roomSound` (the run lasts as long as the room).
RoomCase words(std::string name, std::vector<float> roomSound, const std::vector<float>& speech, double atS) {
  const size_t from = size_t(atS * RATE);
  const auto [begin, end] = wordsOf(speech, rmsDb(roomSound, from, from + speech.size()));
  const uint32_t at = uint32_t(atS * 1000);
  return {std::move(name), mixedIn(std::move(roomSound), speech, atS), RoomCase::WORDS, at + begin, at + end};
}

// The rooms a family's home has: each case as the listening must handle it.
TEST(MicRoomTest, RealRoomsStartRecordingsForTheChildOnlyAndEndThemWhenTheWordsEnd) {
  const std::vector<float> quiet = room(Room::Quiet, 20.0);
  const std::vector<float> sentence = speaker(DIALOGUE / "city" / "nl", "vit-m-jakze", 0);
  const std::vector<float> manSentence = speaker(DIALOGUE / "bathroom" / "nl", "br-v-lazen", 0);
  // A sentence that fades out slowly, its last syllable soft and unvoiced.
  const std::vector<float> fadingSentence = speaker(DIALOGUE / "city" / "nl", "vit-m-vecnost", 0);
  ASSERT_FALSE(sentence.empty());
  ASSERT_FALSE(manSentence.empty());
  ASSERT_FALSE(fadingSentence.empty());
  const std::vector<float> pinkFromTheStart = room(Room::Pink50, 20.0);
  auto babbleFor = [](double seconds, double db) {
    return scaled(std::vector<float>(babble().begin(), babble().begin() + size_t(seconds * RATE)), db);
  };

  std::vector<RoomCase> cases;
  // Steady noises switched on in a quiet room, while the app listens.
  cases.push_back({"pink noise at -40 switched on", mixedIn(quiet, room(Room::Pink40, 12.0), 8.0), RoomCase::SWITCHED_ON, 8000, 0, 2500});
  cases.push_back({"brown noise at -40 switched on", mixedIn(quiet, brown(-40, 12.0), 8.0), RoomCase::SWITCHED_ON, 8000, 0, 2500});
  cases.push_back({"50 Hz hum at -40 switched on", mixedIn(quiet, hum(50, -40, 12.0), 8.0), RoomCase::SWITCHED_ON, 8000, 0, 2500});
  // Noise, hum and babble alone for a minute, there from the start.
  cases.push_back({"pink noise at -40 alone", room(Room::Pink40, 60.0), RoomCase::NOTHING, 0});
  cases.push_back({"50 Hz hum at -40 alone", hum(50, -40, 60.0), RoomCase::NOTHING, 0});
  cases.push_back({"60 Hz hum at -35 alone", hum(60, -35, 60.0), RoomCase::NOTHING, 0});
  cases.push_back({"babble at -45 alone", babbleFor(60, -45), RoomCase::NOTHING, 0});
  // Babble 15 dB under normal speech, switched on while the app listens: nothing once it has run 3 s,
  // and the recording it started is over well before the 10 s limit.
  cases.push_back({"babble at -43 switched on", mixedIn(room(Room::Quiet, 38.0), babbleFor(30, -43), 8.0), RoomCase::NOTHING, 11000});
  cases.push_back({"babble at -43 switched on, its recording", mixedIn(room(Room::Quiet, 38.0), babbleFor(30, -43), 8.0),
                   RoomCase::SWITCHED_ON, 8000, 0, 7500});
  // Speech that starts together with a steady noise ends as in a quiet room.
  cases.push_back(words("speech starting with pink noise at -50", quiet, scaled(sentence, -28), 8.0));
  cases.back().sound = mixedIn(cases.back().sound, room(Room::Pink50, 12.0), cases.back().fromMs / 1000.0);
  cases.push_back(words("speech starting with brown noise at -50", quiet, scaled(manSentence, -28), 8.0));
  cases.back().sound = mixedIn(cases.back().sound, brown(-50, 12.0), cases.back().fromMs / 1000.0);
  // Soft speech, in a quiet room and over pink noise at -50: heard at once and kept to its end.
  cases.push_back(words("fading speech starting with pink noise at -50", quiet, scaled(fadingSentence, -28), 8.0));
  cases.back().sound = mixedIn(cases.back().sound, room(Room::Pink50, 12.0), cases.back().fromMs / 1000.0);
  for (const auto* s : {&sentence, &manSentence, &fadingSentence}) {
    const std::string who = s == &sentence ? "a woman's" : s == &manSentence ? "a man's"
                                                                             : "a fading";
    cases.push_back(words(who + " soft speech at -40 in a quiet room", quiet, scaled(*s, -40), 8.0));
    cases.push_back(words(who + " soft speech at -40 over pink noise at -50", pinkFromTheStart, scaled(*s, -40), 8.0));
  }
  // A note sung and held for 3 s (a voice with vibrato, never pausing) is the child's, not a noise.
  for (const auto& [name, roomSound] : {std::pair{"a note held for 3 s in a quiet room", quiet},
                                        std::pair{"a note held for 3 s over pink noise at -50", pinkFromTheStart}})
    cases.push_back(words(name, roomSound, sung(3.0, -28, 330), 8.0));
  // Normal speech over the babble it stands 17 dB above.
  cases.push_back(words("speech at -28 over babble at -45", babbleFor(20, -45), scaled(sentence, -28), 8.0));

  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = listen(c.sound, {}, 0);
    std::string seen;
    for (size_t k = 0; k < o.begins.size(); ++k)
      seen += " [" + std::to_string(o.begins[k]) + ", " + (k < o.stops.size() ? std::to_string(o.stops[k]) : "-") + "]";
    switch (c.expect) {
      case RoomCase::NOTHING:
        EXPECT_TRUE(std::none_of(o.begins.begin(), o.begins.end(), [&](uint32_t b) { return b >= c.fromMs; }))
            << "recordings (start, stop ms):" << seen;
        break;
      case RoomCase::SWITCHED_ON:
        ASSERT_LE(o.begins.size(), 1u) << "recordings (start, stop ms):" << seen;
        if (!o.begins.empty()) {
          ASSERT_EQ(o.stops.size(), 1u) << seen;
          EXPECT_GE(o.begins[0], c.fromMs) << seen;
          EXPECT_LE(o.stops[0], c.fromMs + c.endWithinMs) << "the noise's recording ends soon:" << seen;
        }
        break;
      case RoomCase::WORDS:
        ASSERT_EQ(o.begins.size(), 1u) << "recordings (start, stop ms):" << seen;
        ASSERT_EQ(o.stops.size(), 1u) << seen;
        EXPECT_GE(o.begins[0] + 20, c.fromMs) << seen;
        EXPECT_LE(o.begins[0], c.fromMs + 100) << "the recording starts within 100 ms of the words:" << seen;
        EXPECT_GT(o.stops[0], c.wordsEndMs) << "the words are kept to their end at " << c.wordsEndMs << " ms:" << seen;
        EXPECT_LE(o.stops[0], c.wordsEndMs + c.endWithinMs) << "the words end at " << c.wordsEndMs << " ms:" << seen;
        break;
    }
  }
}

}   // namespace
