// The robot's controller, driven through the app-wide signals on a bare runtime with a small
// fixture of clips (so the tests do not depend on the real artwork's lengths).
#include "app/view/component/GADGEL.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/controller/EventController.hpp"
#include "app/controller/StateController.hpp"
#include "app/controller/androidtuner/AndroidTuner.hpp"
#include "app/model/AppSettings.hpp"
#include "lib/timing/TimeOut.hpp"
#include "runtime/art/AssetLibrary.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/audio/Microphone.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"
#include "support/TempDir.hpp"

namespace {

using nlohmann::json;

// Clips of the fixture: 30 frames that rest on their last one, with the frame rules the robot
// relies on (sleep steps, high-five wait before 180, soundboard rest before 23, listening loop).
json fixtureArt() {
  json symbols = json::object();
  symbols["GadgelGraphics"] = {{"frames", 1}, {"actions", {{"1", "stop"}}}};
  for (int id = 1; id <= 32; ++id) {
    // The ordinary clip has its only stop on frame 30, so the 31 frames the tests let pass are
    // enough to bring it to rest. The cases below replace this whole object, so each has to give
    // its own frame count and stops.
    json s = {{"frames", 30}, {"actions", {{"30", "stop"}}}};
    if (id == 6) s = {{"frames", 3}, {"actions", {{"1", "stop"}, {"2", "stop"}, {"3", "stop"}}}};
    // Frame 179 jumps back to 100, so the clip circles through 100 to 179 and cannot reach 180 by
    // playing. Only a jump made by code gets it past the loop and on to the stop at 200.
    if (id == 16 || id == 20)
      s = {{"frames", 200}, {"labels", {{"wait", 100}}}, {"actions", {{"179", {{"gotoAndPlay", "wait"}}}, {"200", "stop"}}}};
    if (id == 17) s = {{"frames", 40}, {"actions", {{"22", "stop"}, {"40", "stop"}}}};
    // Frames 1 to 30 repeat until code jumps to "endRecord" at 31. From there the clip runs on to
    // its stop at 60.
    if (id == 31)
      s = {{"frames", 60}, {"labels", {{"endRecord", 31}}}, {"actions", {{"30", {{"gotoAndPlay", 1}}}, {"60", "stop"}}}};
    symbols["GADGEL_" + std::to_string(id)] = s;
  }
  return {{"version", 1}, {"pages", {{"1", json::array()}}}, {"pieces", json::object()}, {"symbols", symbols}};
}

// A microphone that hears a steady level during the windows the test opens.
class ScriptedMic : public rt::MicSource {
 public:
  bool start() override { return true; }
  void stop() override {}
  size_t read(float* out, size_t max, uint64_t nowMs) override {
    // Samples owed since time zero at 44100 Hz: 10 ms gives 441, 100 ms gives 4410. It is worked
    // out from the absolute time on each call and multiplied before dividing, so the rounding (1
    // ms gives 44, not 44.1) never adds up over calls.
    const uint64_t due = nowMs * 441 / 10;
    size_t n = 0;
    // `_pos` carries over between calls. When `max` cuts a read short, the rest is handed out by
    // later calls, and a repeated call at the same time returns 0 once everything owed has been
    // delivered.
    while (_pos < due && n < max) {
      // Loudness is judged by the time of the call, not by each sample's own time, so one read is
      // either all tone or all silence. The window includes its start and excludes its end.
      const bool loud = nowMs >= _loudFrom && nowMs < _loudUntil;
      // A 300 Hz tone at about -12 dBFS: activity far above the speech threshold.
      out[n++] = loud ? static_cast<float>(0.35 * std::sin(_pos * 2 * 3.14159265358979 * 300 / 44100.0)) : 0.0f;
      ++_pos;
    }
    return n;
  }
  // Both times are on the clock that `read` receives as `nowMs`. A new call replaces the earlier
  // window, and the initial window of 0 to 0 is empty, so the source is silent until this is
  // called.
  void speak(uint64_t fromMs, uint64_t untilMs) {
    _loudFrom = fromMs;
    _loudUntil = untilMs;
  }

 private:
  uint64_t _pos = 0;
  uint64_t _loudFrom = 0, _loudUntil = 0;
};

class GADGELTest : public ::testing::Test {
 protected:
  testing_support::TempDir tmp{"robot"};   // first, so it goes last
  // The art index, the microphone source and the sound log are all in place before the robot is
  // constructed, so a sound played from its constructor would be recorded too.
  void SetUp() override {
    runtime.setStorageDir(tmp.path());
    ASSERT_TRUE(runtime.assets().loadIndex(fixtureArt(), 1));
    auto mic = std::make_unique<ScriptedMic>();
    // The plain pointer is taken before the move, since `mic` is empty afterwards. The source
    // belongs to the microphone from then on, and `micSource` only borrows it.
    micSource = mic.get();
    runtime.microphone().attachSource(std::move(mic));
    runtime.audio().setSoundLog([this](uint32_t ms, rt::SoundOp op, std::string_view key) {
      // Only starts of sounds are kept. A test that has to see stops installs a log of its own, as
      // the snoring test does.
      if (op == rt::SoundOp::Play) plays.push_back({ms, std::string(key)});
    });
    robot = std::make_unique<GADGEL>();
    runtime.stage().addChild(robot->gfx);
    events().GADGELanimFinished.add([this] { ++finished; });
  }
  EventController& events() { return EventController::getInstance(); }
  std::string state() { return StateController::getInstance().currentState; }
  void request(uint32_t id) { events().playGADGELAnimation.dispatch(id); }
  std::vector<std::string> playedKeys() const {
    std::vector<std::string> k;
    for (const auto& p : plays) k.push_back(p.second);
    return k;
  }
  // Plays the entrance and the greeting as the stage does, until listening is open.
  void greet() {
    request(GADGEL::ENTER);
    runtime.advanceFrames(31);
    request(GADGEL::WAVE_LEFT);
    // The two greeting lines have been added to `plays` by now, so a test that checks sounds after
    // `greet` has to clear the list first.
    runtime.advance(GADGEL::GREETING_LISTEN_MS + 20);
  }

  rt::Runtime runtime;
  ScriptedMic* micSource = nullptr;
  // Declared after `runtime`, so it is destroyed before it and the robot never outlives the stage
  // it was added to.
  std::unique_ptr<GADGEL> robot;
  std::vector<std::pair<uint32_t, std::string>> plays;
  int finished = 0;
};

TEST_F(GADGELTest, TapAnimationsWaitForReadyWhileForcedOnesInterrupt) {
  request(GADGEL::DANCE_ROBOT);
  EXPECT_EQ(state(), StateController::STATE_ANIMATING);
  EXPECT_EQ(robot->activeClip()->symbolName(), "GADGEL_11");
  request(GADGEL::POKE);   // refused: nothing changes, nothing is played
  EXPECT_EQ(robot->activeAnim(), GADGEL::DANCE_ROBOT);
  EXPECT_EQ(playedKeys(), (std::vector<std::string>{"music_robot"}));
  request(GADGEL::STILL);   // always accepted
  EXPECT_EQ(robot->activeAnim(), GADGEL::STILL);
  EXPECT_EQ(state(), StateController::STATE_READY);
  request(GADGEL::EXIT);
  EXPECT_TRUE(robot->isVisitingHouse());
  request(GADGEL::POKE);
  EXPECT_EQ(robot->activeAnim(), GADGEL::EXIT);
  runtime.advanceFrames(60);   // the exit clip's end is not handled while away
  // Sixty frames are twice the clip's length, so its end has passed. The count runs from SetUp, so
  // zero also shows that the dance cut short by STILL reported no finish.
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(state(), StateController::STATE_ANIMATING);
  request(GADGEL::ENTER);   // accepted during the visit
  EXPECT_FALSE(robot->isVisitingHouse());
  runtime.advanceFrames(31);
  EXPECT_EQ(state(), StateController::STATE_READY);
  EXPECT_GE(finished, 1);
}

TEST_F(GADGELTest, GreetingLinesAndListeningFollowTheFirstWave) {
  int introFinished = 0;
  events().GADGELIntroFinished.add([&] { ++introFinished; });
  request(GADGEL::ENTER);   // silent at start
  runtime.advanceFrames(31);
  EXPECT_TRUE(plays.empty());
  // Taken right before the request, as the delays of 100 and 2500 ms below are checked to the
  // exact millisecond from this moment.
  const uint32_t t0 = runtime.now();
  request(GADGEL::WAVE_LEFT);
  runtime.advance(GADGEL::GREETING_LISTEN_MS + 1);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0], std::make_pair(t0 + 100, std::string("sfx_gadgel_hiimgadgel")));
  EXPECT_EQ(plays[1], std::make_pair(t0 + 2500, std::string("sfx_gadgel_talktome")));
  EXPECT_EQ(introFinished, 1);
  EXPECT_TRUE(AndroidTuner::getInstance().isLiveRecording());
  EXPECT_FALSE(AndroidTuner::getInstance().isMicMuted());
  // The next wave is silent; later waves say one of seven hellos.
  plays.clear();
  request(GADGEL::WAVE_RIGHT);
  runtime.advanceFrames(31);
  EXPECT_TRUE(plays.empty());
  for (int i = 0; i < 20; ++i) {
    request(GADGEL::WAVE_LEFT);
    runtime.advanceFrames(31);
  }
  // Exactly one line per wave. The 31 frames after each request let the 30-frame clip end before
  // the next one is made.
  ASSERT_EQ(plays.size(), 20u);
  for (const auto& p : plays) {
    ASSERT_EQ(p.second.rfind("sfx_hello", 0), 0u) << p.second;
    // The prefix "sfx_hello" is 9 characters long, so "sfx_hello3" gives 3. A key with no number
    // after the prefix makes `stoi` throw, which fails the test as well.
    const int n = std::stoi(p.second.substr(9));
    EXPECT_TRUE(n >= 1 && n <= 7) << p.second;
  }
}

TEST_F(GADGELTest, IdleStartsAfterSixHundredReadyFramesWithDifferentLines) {
  // The boundary is checked from both sides: 599 ready frames leave the robot still, and the 600th
  // starts an idle.
  runtime.advanceFrames(599);
  EXPECT_EQ(robot->activeAnim(), GADGEL::STILL);
  runtime.advanceFrames(1);
  EXPECT_GE(robot->activeAnim(), GADGEL::IDLE1);
  EXPECT_LE(robot->activeAnim(), GADGEL::IDLE5);
  // Many idles in a row (with a poke between some): consecutive idle lines always differ.
  runtime.random().seed(11);
  std::string previous;
  for (int i = 0; i < 60; ++i) {
    // One round is 31 frames for the running clip to end plus the 600 ready frames that bring on
    // the next idle.
    runtime.advanceFrames(31 + 600);
    if (i % 7 == 0) {
      request(GADGEL::POKE);
      runtime.advanceFrames(31);
    }
  }
  std::vector<std::string> idleLines;
  for (const auto& k : playedKeys())
    if (k.rfind("sfx_gd", 0) == 0) idleLines.push_back(k);
  // Guards the loop below, which would pass on an empty or very short list. Other sounds have been
  // filtered out, so two idle lines count as neighbours even when something else played between
  // them.
  ASSERT_GT(idleLines.size(), 30u);
  for (size_t i = 1; i < idleLines.size(); ++i) EXPECT_NE(idleLines[i], idleLines[i - 1]);
}

TEST_F(GADGELTest, TimeInOtherStatesDoesNotCountTowardsIdle) {
  runtime.advanceFrames(500);
  request(GADGEL::DANCE_MONKEY);   // resets the count; 30 frames animating
  runtime.advanceFrames(31);
  EXPECT_EQ(state(), StateController::STATE_READY);
  // Ready frames now add up to 500 + 590 = 1090. Had the dance merely paused the count, an idle
  // would have begun about 100 frames after it; counting afresh, 590 is still short of 600.
  runtime.advanceFrames(590);
  EXPECT_EQ(robot->activeAnim(), GADGEL::IDLE);
}

TEST_F(GADGELTest, HighFiveSlapOnlyBeforeFrame180) {
  int offered = 0;
  events().highFiveSelectedSignal.add([&] { ++offered; });
  request(GADGEL::HIGHFIVE_RIGHT);
  EXPECT_EQ(offered, 1);
  // This leaves the clip inside its 100 to 179 waiting loop, where a slap is still taken.
  runtime.advanceFrames(120);
  events().highFiveSignal.dispatch();
  EXPECT_EQ(robot->activeClip()->currentFrame(), 180u);
  EXPECT_EQ(playedKeys().back(), "sfx_highfiveclap");
  // A second slap after 180: nothing.
  plays.clear();
  // No frame has passed since the first slap, so the clip stands exactly on 180, which shows that
  // 180 itself is already too late.
  events().highFiveSignal.dispatch();
  EXPECT_TRUE(plays.empty());
  runtime.advanceFrames(30);
  EXPECT_EQ(state(), StateController::STATE_READY);
  events().highFiveSignal.dispatch();   // after the end: nothing either
  EXPECT_TRUE(plays.empty());
}

TEST_F(GADGELTest, DelayedSoundsOfHeadSpinAndBird) {
  request(GADGEL::HEADSPIN_LEFT);
  const uint32_t t0 = runtime.now();
  runtime.advance(1600);
  ASSERT_EQ(plays.size(), 2u);
  // Only the start of the key is checked, so the test does not depend on which variant is spoken.
  EXPECT_EQ(plays[0].second.rfind("sfx_hs", 0), 0u);
  EXPECT_EQ(plays[1], std::make_pair(t0 + 1500, std::string("sfx_spin")));
  plays.clear();
  runtime.advanceFrames(40);
  request(GADGEL::BIRD);
  const uint32_t t1 = runtime.now();
  runtime.advance(1800);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0], std::make_pair(t1, std::string("sfx_birdsong")));
  EXPECT_EQ(plays[1].first, t1 + 1700);
  EXPECT_EQ(plays[1].second.rfind("sfx_hellobird", 0), 0u);
}

TEST_F(GADGELTest, SnoringStartsASecondAfterSleepUnlessTheWakeCancelsIt) {
  std::vector<std::string> ops;
  // This log takes the place of the fixture's and records stops and updates too, because the test
  // must see the snore end as well as begin.
  runtime.audio().setSoundLog([&](uint32_t, rt::SoundOp op, std::string_view key) {
    ops.push_back(std::string(op == rt::SoundOp::Play ? "play " : op == rt::SoundOp::Stop ? "stop "
                                                                                          : "update ") +
                  std::string(key));
  });
  events().powerDownGADGEL.dispatch(true);
  runtime.advance(999);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "play sfx_snoring"), 0);
  runtime.advance(1);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "play sfx_snoring"), 1);
  events().powerDownGADGEL.dispatch(false);
  EXPECT_EQ(ops.back(), "stop sfx_snoring");
  EXPECT_EQ(state(), StateController::STATE_READY);
  // Asleep again, woken within the second: waking cancels every delayed call, so no snore.
  ops.clear();
  events().powerDownGADGEL.dispatch(true);
  runtime.advance(500);
  // The test clears the pending calls itself before sending the wake signal, so this part covers
  // the two together, not the signal alone. The 500 + 2000 ms that pass run well beyond the 1000
  // ms at which the snore was due.
  TimeOut::removeAll();
  events().powerDownGADGEL.dispatch(false);
  runtime.advance(2000);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "play sfx_snoring"), 0);
}

TEST_F(GADGELTest, TalkBackSendsFinishedEveryFrameUntilTheVoiceEnds) {
  greet();
  ASSERT_EQ(state(), StateController::STATE_READY);
  // The child speaks for 1.5 s; the robot listens, then talks back while the voice plays.
  const uint64_t t0 = runtime.now64();
  micSource->speak(t0, t0 + 1500);
  std::vector<std::string> states;
  int finishedDuringTalk = 0;
  bool sawRecording = false, sawPlaying = false;
  // At most 12 seconds of frames. If the talk never ends, the loop runs out and the state check
  // after it fails instead of the test hanging.
  for (int f = 0; f < 60 * 12; ++f) {
    const int before = finished;
    runtime.advanceFrames(1);
    const std::string s = state();
    if (s == StateController::STATE_RECORDING_USER_AUDIO) {
      sawRecording = true;
      EXPECT_EQ(robot->activeAnim(), GADGEL::RECORDING);
    }
    if (s == StateController::STATE_PLAYING_USER_AUDIO) {
      sawPlaying = true;
      // The clip comes to rest on its last frame while the voice is still playing. On each such
      // frame the finished count must rise by exactly one, not only on arrival.
      if (robot->activeClip()->currentFrame() == robot->activeClip()->totalFrames()) {
        EXPECT_EQ(finished, before + 1) << "frame " << f;
        ++finishedDuringTalk;
      }
    }
    // The robot is also ready before it hears anything, so the loop may stop on that state only
    // once playback has been seen.
    if (sawPlaying && s == StateController::STATE_READY) break;
  }
  EXPECT_TRUE(sawRecording);
  EXPECT_TRUE(sawPlaying);
  // More than one such frame is required, since a single finish at the clip's end would also
  // satisfy the check inside the loop.
  EXPECT_GT(finishedDuringTalk, 1);
  EXPECT_EQ(state(), StateController::STATE_READY);
  EXPECT_FALSE(AndroidTuner::getInstance().isPlaying());
}

TEST_F(GADGELTest, ChildClipControlWithAndWithoutAFrame) {
  request(GADGEL::POWER_DOWN);
  // No time passes in this test, so the frame changes only through the signals. Without a frame,
  // the stop holds the clip where it stands: on 1 here, and on 2 after the play signal below.
  events().GADGELChildStop.dispatch();
  EXPECT_EQ(robot->activeClip()->currentFrame(), 1u);
  EXPECT_FALSE(robot->activeClip()->isPlaying());
  events().playGADGELChild.dispatch(2);
  events().GADGELChildStop.dispatch();
  EXPECT_EQ(robot->activeClip()->currentFrame(), 2u);
  // With a frame given, the stop moves the clip there first, from 2 to 3.
  events().GADGELChildStop.dispatch(3);
  EXPECT_EQ(robot->activeClip()->currentFrame(), 3u);
}

}   // namespace
