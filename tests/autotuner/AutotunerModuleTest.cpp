#include "autotuner/AutotunerModule.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "AubioPitch.hpp"
#include "AutotunerTestSignals.hpp"
#include "autotuner/VoiceProcessor.hpp"

using namespace autotuner_test;

// ---- allocation counting: the global allocation functions are replaced for the test binary and count
// only while a test asks them to. Under AddressSanitizer the sanitizer owns them (libraries loaded
// later would mix its allocator with ours), so the counting test is skipped there.
#if defined(__SANITIZE_ADDRESS__)
#define GADGEL_COUNT_ALLOCATIONS 0
#else
#define GADGEL_COUNT_ALLOCATIONS 1
#endif
namespace {
std::atomic<bool> g_countAllocations{false};
std::atomic<int> g_allocations{0};
}   // namespace

#if GADGEL_COUNT_ALLOCATIONS
void* operator new(std::size_t size) {
  if (g_countAllocations.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace {

constexpr uint32_t BLOCK = 2048;
constexpr uint32_t RATE = 44100;

struct Knobs {
  double pitchShift = 1, pitchPull = 0.1, strength = 1, smooth = 0, mix = 1, lfoDepth = 0.1, lfoRate = 1,
         lfoQuant = 1, formCorr = 0, formantWarp = 0, fixedPitch = 1, lfoShape = 0, lfoSym = 0, concertA = 440,
         outputRotate = 0;
  std::string key = "C";
};

void apply(AutotunerModule& m, const Knobs& k) {
  m.setSettings(k.pitchShift, k.key, k.pitchPull, k.strength, k.smooth, k.mix, k.lfoDepth, k.lfoRate, k.lfoQuant,
                k.formCorr, k.formantWarp, k.fixedPitch, k.lfoShape, k.lfoSym, k.concertA, k.outputRotate);
}

// Runs the module samples as the module sees them (already halved where the app would halve them).
std::vector<float> run(AutotunerModule& m, const std::vector<float>& in) {
  std::vector<float> out;
  std::vector<uint8_t>& memory = m.memory();
  const uint32_t offset = m.blockOffset();
  for (size_t i = 0; i < in.size(); i += BLOCK) {
    float block[BLOCK] = {};
    const size_t n = std::min<size_t>(BLOCK, in.size() - i);
    std::memcpy(block, in.data() + i, n * sizeof(float));
    std::memcpy(memory.data() + offset, block, sizeof(block));
    m.writeData();
    std::memcpy(block, memory.data() + offset, sizeof(block));
    out.insert(out.end(), block, block + BLOCK);
  }
  return out;
}

std::vector<float> process(const Knobs& k, const std::vector<float>& in) {
  AutotunerModule m;
  m.initByteArray(BLOCK, RATE);
  apply(m, k);
  return run(m, in);
}

double midiHz(double midi) { return 440.0 * std::exp2((midi - 69.0) / 12.0); }

// The module's pitch lands where the settings say, as the module sees it (the app's halving only moves
// everything up an octave). Input pitches are chosen away from the middle between two notes.
TEST(AutotunerModuleTest, CorrectionLandsOnTheNoteTheSettingsName) {
  struct Case {
    const char* what;
    double inputHz;
    Knobs knobs;
    double expectedMidi;
  };
  auto with = [](auto change) {
    Knobs k;
    change(k);
    return k;
  };
  const Case cases[] = {
      {"app settings: A, one step up to B", 452, Knobs{}, 71},
      {"app settings: E pulled towards B flat rounds to F, then G", 335, Knobs{}, 67},
      {"plain snap to A", 452, with([](Knobs& k) { k.pitchShift = 0; k.pitchPull = 0; }), 69},
      {"plain snap down to G", 380, with([](Knobs& k) { k.pitchShift = 0; k.pitchPull = 0; }), 67},
      {"two steps up from E is G", 335, with([](Knobs& k) { k.pitchShift = 2; k.pitchPull = 0; }), 67},
      {"one step down from E is D", 335, with([](Knobs& k) { k.pitchShift = -1; k.pitchPull = 0; }), 62},
      {"strength 0 keeps the voice", 452, with([](Knobs& k) { k.pitchShift = 0; k.strength = 0; }), 69.46},
      {"strength 0 still shifts", 452, with([](Knobs& k) { k.strength = 0; }), 71.46},
      {"full pull to B wins over A", 452,
       with([](Knobs& k) { k.pitchShift = 0; k.pitchPull = 1; k.fixedPitch = 2; }), 71},
      {"rotated to C minor: E sings E flat", 335,
       with([](Knobs& k) { k.pitchShift = 0; k.pitchPull = 0; k.outputRotate = 5; }), 63},
      {"chromatic: one semitone up", 452, with([](Knobs& k) { k.key = "chromatic"; k.pitchPull = 0; }), 70},
      {"A minor, from C one step to D", 268, with([](Knobs& k) { k.key = "Am"; k.pitchPull = 0; }), 62},
      {"quantised LFO under half a step does nothing", 452,
       with([](Knobs& k) { k.pitchShift = 0; k.lfoDepth = 0.45; k.lfoRate = 3; }), 69},
      {"formants kept: pitch still lands", 452, with([](Knobs& k) { k.pitchShift = 0; k.formCorr = 1; }), 69},
      {"formants warped: pitch still lands", 452,
       with([](Knobs& k) { k.pitchShift = 0; k.formantWarp = 4; }), 69},
      {"concert A at 415 moves every note", 452,
       with([](Knobs& k) { k.pitchShift = 0; k.pitchPull = 0; k.concertA = 415; }), 71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = process(c.knobs, voiceTone(c.inputHz, RATE, RATE, 6));
    const AubioMeasured m = aubioPitch(out, RATE, 8192);
    EXPECT_GT(m.pitchedShare, 0.9);
    const double expectedHz = midiHz(c.expectedMidi) * (c.knobs.concertA / 440.0);
    EXPECT_NEAR(cents(m.hz, expectedHz), 0.0, 15.0);
  }
}

// A voice that moves within one note comes out on that note, period by period: a glide, vibratos slow
// and fast, each kept between G and B so that A is the note (plain snap, no step), within a few cents
// (a grain taken one tracked period after the last, rather than one true cycle, pulls the output off
// its note by the track's error: about 10 cents on the fast vibrato). And a voice that jumps from A to
// G changes note quickly and cleanly.
TEST(AutotunerModuleTest, AMovingVoiceIsHeldOnItsNoteAndChangesNoteQuickly) {
  Knobs plain;
  plain.pitchShift = 0;
  plain.pitchPull = 0;
  plain.lfoDepth = 0;
  const double a4 = midiHz(69), g4 = midiHz(67);
  struct Case {
    const char* what;
    double (*hzAt)(double seconds);
  };
  const Case cases[] = {
      {"glide 420 to 460 Hz", [](double t) { return 420.0 + 40.0 * t; }},
      {"vibrato of 60 cents at 5.5 Hz", [](double t) { return 440.0 * std::exp2(0.6 / 12 * std::sin(2 * M_PI * 5.5 * t)); }},
      {"fast rise and fall", [](double t) { return 440.0 * std::exp2(0.8 / 12 * std::sin(2 * M_PI * 2.0 * t)); }},
      {"fast vibrato of 90 cents at 12 Hz", [](double t) { return 440.0 * std::exp2(0.9 / 12 * std::sin(2 * M_PI * 12.0 * t)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = process(plain, gliding(c.hzAt, RATE, RATE));
    size_t pitched = 0, held = 0;
    double worst = 0.0;
    for (const AubioFrame& f : aubioTrack(out, RATE)) {
      if (f.time < 8192 || f.hz <= 0) continue;
      ++pitched;
      const double off = std::fabs(cents(f.hz, a4));
      worst = std::max(worst, off);
      if (off <= 3.0) ++held;
    }
    ASSERT_GT(pitched, 100u);
    EXPECT_GE(double(held) / double(pitched), 0.97) << "worst " << worst << " cents";
  }

  // From A to G: everything is on one of the two notes, and the output reaches G within 30 ms.
  const auto jump = process(plain, gliding([](double t) { return t < 0.5 ? 445.0 : 390.0; }, RATE, RATE));
  double reachedG = -1.0;
  size_t between = 0;
  for (const AubioFrame& f : aubioTrack(jump, RATE, 64)) {
    if (f.time < 8192 || f.hz <= 0) continue;
    const bool onA = std::fabs(cents(f.hz, a4)) <= 25.0, onG = std::fabs(cents(f.hz, g4)) <= 25.0;
    if (!onA && !onG) ++between;
    if (onG && reachedG < 0 && f.time > 0.5 * RATE) reachedG = f.time;
  }
  const double latency = AutotunerModule().latencySamples();
  ASSERT_GT(reachedG, 0.0);
  EXPECT_LT((reachedG - latency) / RATE - 0.5, 0.030) << "the output reached G late";
  EXPECT_LE(between, 12u) << "frames between the notes";
}

// A voice that sits on the middle between two notes and wobbles there (A sharp, its pitch jumping by up
// to 0.4 semitone every 4 ms, as a rough voice does) stays on one note: the note is chosen on the track
// around the moment, not on one hop of it. Choosing on each hop, it switched between A and B 25 times
// in two seconds, with 92 frames between the notes.
TEST(AutotunerModuleTest, AVoiceWobblingBetweenTwoNotesStaysOnOne) {
  Knobs plain;
  plain.pitchShift = 0;
  plain.pitchPull = 0;
  plain.lfoDepth = 0;
  auto wobbling = [](double t) {
    const unsigned step = unsigned(t * 250.0) * 2654435761u;   // a new random offset every 4 ms
    const double jitter = double((step >> 16) & 0xffff) / 65535.0 * 2.0 - 1.0;
    return 440.0 * std::exp2((1.0 + 0.4 * jitter) / 12.0);
  };
  const auto out = process(plain, gliding(wobbling, RATE, 2 * RATE));
  int changes = 0, between = 0, last = 0;
  size_t pitched = 0;
  for (const AubioFrame& f : aubioTrack(out, RATE, 128)) {
    if (f.time < 8192 || f.hz <= 0) continue;
    ++pitched;
    const int note = std::fabs(cents(f.hz, midiHz(69))) <= 25.0 ? 69 : std::fabs(cents(f.hz, midiHz(71))) <= 25.0 ? 71
                                                                                                                  : 0;
    if (note == 0) {
      ++between;
      continue;
    }
    if (last != 0 && note != last) ++changes;
    last = note;
  }
  ASSERT_GT(pitched, 500u);
  EXPECT_LE(changes, 1) << "note changes";
  EXPECT_LE(between, 3) << "frames between the notes";
}

TEST(AutotunerModuleTest, TargetPitchFollowsTheSettingUnits) {
  autotuner::Settings s;   // the app's values
  struct Case {
    const char* what;
    double detected;
    double lfoSteps;
    bool quant;
    double depthScale;
    double expected;
  };
  const Case cases[] = {
      {"app: snapped and one step up", 69.4, 0.0, true, 1, 71},
      {"pull leans a midway pitch towards B flat", 70.05, 0.0, true, 1, 72},   // 70.05 pulled to 70.045: B wins
      {"LFO rounds to whole steps", 69.0, 0.6, true, 1, 72},
      {"LFO below half a step rounds away", 69.0, 0.4, true, 1, 71},
      {"unquantised LFO sweeps between notes", 69.0, 0.5, false, 1, 72},   // halfway from B (71) to C (72)... 71.5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    autotuner::Settings t = s;
    t.lfoQuant = c.quant;
    int held = autotuner::VoiceProcessor::NO_DEGREE;
    const double got = autotuner::VoiceProcessor::targetPitch(t, c.detected, c.lfoSteps, held);
    if (c.quant)
      EXPECT_DOUBLE_EQ(got, c.expected);
    else
      EXPECT_DOUBLE_EQ(got, 71.5);
  }
  // A held note stays while the voice hovers near the middle between two notes.
  autotuner::Settings plain;
  plain.pitchShift = 0;
  plain.pitchPull = 0;
  int held = autotuner::VoiceProcessor::NO_DEGREE;
  EXPECT_EQ(autotuner::VoiceProcessor::targetPitch(plain, 69.9, 0, held), 69);
  EXPECT_EQ(autotuner::VoiceProcessor::targetPitch(plain, 70.1, 0, held), 69);
  EXPECT_EQ(autotuner::VoiceProcessor::targetPitch(plain, 70.5, 0, held), 71);
}

TEST(AutotunerModuleTest, LfoShapes) {
  using autotuner::VoiceProcessor;
  EXPECT_NEAR(VoiceProcessor::lfoValue(0.0, 0, 0), -1.0, 1e-12);
  EXPECT_NEAR(VoiceProcessor::lfoValue(0.5, 0, 0), 1.0, 1e-12);
  EXPECT_NEAR(VoiceProcessor::lfoValue(0.25, 1, 0), 0.0, 1e-12);   // triangle, rising
  EXPECT_NEAR(VoiceProcessor::lfoValue(0.125, 1, 0), -0.5, 1e-12);
  EXPECT_EQ(VoiceProcessor::lfoValue(0.2, -1, 0), -1.0);   // square
  EXPECT_EQ(VoiceProcessor::lfoValue(0.7, -1, 0), 1.0);
  EXPECT_NEAR(VoiceProcessor::lfoValue(0.75, 1, 0.5), 1.0, 1e-12);   // skewed: the peak comes at 3/4
}

TEST(AutotunerModuleTest, MixZeroGivesTheDelayedDrySignal) {
  auto in = voiceTone(400, RATE, RATE, 6);
  const auto hiss = noise(in.size(), 0.1f);
  for (size_t i = 0; i < in.size(); ++i) in[i] += hiss[i];
  Knobs k;
  k.mix = 0;
  AutotunerModule m;
  m.initByteArray(BLOCK, RATE);
  apply(m, k);
  const auto out = run(m, in);
  const size_t latency = m.latencySamples();
  ASSERT_GT(latency, 0u);
  for (size_t i = 0; i < out.size(); ++i) {
    const float expected = i < latency || i - latency >= in.size() ? 0.0f : in[i - latency];
    ASSERT_EQ(out[i], expected) << "at " << i;
  }
}

TEST(AutotunerModuleTest, UnvoicedSoundPassesUnchanged) {
  const auto in = noise(RATE, 0.3f);
  AutotunerModule m;
  m.initByteArray(BLOCK, RATE);
  apply(m, Knobs{});
  const auto out = run(m, in);
  const size_t latency = m.latencySamples();
  size_t changed = 0;
  for (size_t i = latency; i < in.size(); ++i)
    if (std::fabs(out[i] - in[i - latency]) > 1e-6f) ++changed;
  EXPECT_LT(double(changed) / double(in.size()), 0.01);
}

// A steady voice must not click at block edges: no sample-to-sample step there is larger than the largest
// step inside the blocks, and none exceeds what a tone of the output's pitch and level can make.
TEST(AutotunerModuleTest, NoClicksAtBlockEdges) {
  for (double hz : {180.0, 452.0, 900.0}) {
    SCOPED_TRACE(hz);
    std::vector<float> in(RATE * 2);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(0.5 * std::sin(2 * std::numbers::pi * hz * double(i) / RATE));
    const auto out = process(Knobs{}, in);
    double edge = 0.0, inside = 0.0;
    for (size_t i = 8192; i + 1 < in.size(); ++i) {
      const double step = std::fabs(double(out[i]) - out[i - 1]);
      (i % BLOCK == 0 ? edge : inside) = std::max(i % BLOCK == 0 ? edge : inside, step);
    }
    const double toneStep = 2 * std::numbers::pi * hz * 1.25 / RATE * 0.5;   // up to 1.25 times the pitch
    EXPECT_LE(edge, inside * 1.05);
    EXPECT_LE(inside, toneStep * 1.3);
  }
}

TEST(AutotunerModuleTest, WriteDataAllocatesNothing) {
  // Speech-like input: voiced stretches of changing pitch, hiss, and silence.
  std::vector<float> in;
  for (double hz : {250.0, 600.0, 900.0, 130.0}) {
    const auto tone = voiceTone(hz, RATE, RATE / 3, 6);
    in.insert(in.end(), tone.begin(), tone.end());
    const auto hiss = noise(RATE / 10, 0.2f);
    in.insert(in.end(), hiss.begin(), hiss.end());
    in.insert(in.end(), RATE / 10, 0.0f);
  }
  AutotunerModule m;
  m.initByteArray(BLOCK, RATE);
  Knobs k;
  k.smooth = 30;
  k.lfoQuant = 0;
  k.formCorr = 0.5;
  apply(m, k);
  const uint8_t* data = m.memory().data();
  const size_t size = m.memory().size();
  if (!GADGEL_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
  g_allocations = 0;
  g_countAllocations = true;
  for (size_t i = 0; i + BLOCK <= in.size(); i += BLOCK) {
    std::memcpy(m.memory().data() + m.blockOffset(), in.data() + i, BLOCK * sizeof(float));
    m.writeData();
  }
  g_countAllocations = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_EQ(m.memory().data(), data);
  EXPECT_EQ(m.memory().size(), size);
}

TEST(AutotunerModuleTest, BlockReservationAndBadInput) {
  AutotunerModule m;
  const size_t size = m.memory().size();
  struct Case {
    uint32_t samples, rate, expectSamples, expectRate;
  };
  const Case cases[] = {{2048, 44100, 2048, 44100},
                        {0, 44100, 1, 44100},
                        {100000, 22050, AutotunerModule::MAX_BLOCK_SAMPLES, 22050},
                        {512, 3, 512, 44100}};
  for (const Case& c : cases) {
    const uint32_t offset = m.initByteArray(c.samples, c.rate);
    EXPECT_EQ(offset % 16, 0u);
    EXPECT_EQ(m.blockSamples(), c.expectSamples);
    EXPECT_EQ(m.sampleRate(), c.expectRate);
    EXPECT_LE(offset + m.blockSamples() * sizeof(float), m.memory().size());
    EXPECT_EQ(m.memory().size(), size);
  }

  // Not-a-number settings keep the app's values; an unknown key is reported and falls back to C major.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  m.initByteArray(BLOCK, RATE);
  m.setSettings(nan, "Q minor", nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan);
  EXPECT_TRUE(m.unknownKey());
  const auto out = run(m, voiceTone(452, RATE, RATE, 6));
  EXPECT_NEAR(cents(aubioPitch(out, RATE, 8192).hz, midiHz(71)), 0.0, 15.0);

  // A NaN sample does not poison the state; after clearByteArray writeData leaves the memory alone.
  auto spoiled = voiceTone(300, RATE, BLOCK * 4, 4);
  spoiled[100] = std::numeric_limits<float>::quiet_NaN();
  for (float v : run(m, spoiled)) ASSERT_TRUE(std::isfinite(v));
  m.clearByteArray();
  EXPECT_EQ(m.blockSamples(), 0u);
  const float marker = 0.25f;
  std::memcpy(m.memory().data() + m.blockOffset(), &marker, sizeof marker);
  m.writeData();
  float back = 0;
  std::memcpy(&back, m.memory().data() + m.blockOffset(), sizeof back);
  EXPECT_EQ(back, marker);
}

}   // namespace
