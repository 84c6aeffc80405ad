#include "runtime/display/Clip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"

namespace {

// A small art index: one piece and a handful of timelines, each showing one rule of playback.
const char* const INDEX = R"({
  "pieces": {
    "dot": {"ox": -5, "oy": -5, "w": 10, "h": 10, "1": {"page": 0, "x": 0, "y": 0, "w": 10, "h": 10}}
  },
  "symbols": {
    "Looper":    {"frames": 3},
    "Stopper":   {"frames": 5, "actions": {"3": "stop"}},
    "RestOne":   {"frames": 4, "actions": {"1": "stop"}},
    "GotoFrame": {"frames": 6, "actions": {"2": {"gotoAndPlay": 5}, "5": "stop"}},
    "GotoLabel": {"frames": 6, "labels": {"end": 5}, "actions": {"2": {"gotoAndPlay": "end"}, "5": "stop"}},
    "Bouncer":   {"frames": 6, "actions": {"4": {"gotoAndPlay": 2}}},
    "Labelled":  {"frames": 6, "labels": {"intro": 1, "click": 4}},
    "Spans": {"frames": 4, "children": [
      {"name": "early",  "piece": "dot", "from": 1, "to": 2},
      {"name": "always", "piece": "dot"},
      {"name": "late",   "piece": "dot", "from": 3, "to": 4}
    ]},
    "Eased": {"frames": 11, "children": [
      {"name": "linear", "piece": "dot", "keys": [
        {"frame": 1, "x": 0, "y": 100, "sx": 1, "sy": 2, "r": 0, "a": 0, "ease": "linear"},
        {"frame": 11, "x": 100, "y": 200, "sx": 3, "sy": 4, "r": 90, "a": 1}]},
      {"name": "in",    "piece": "dot", "keys": [{"frame": 1, "x": 0, "ease": "in"},    {"frame": 11, "x": 100}]},
      {"name": "out",   "piece": "dot", "keys": [{"frame": 1, "x": 0, "ease": "out"},   {"frame": 11, "x": 100}]},
      {"name": "inout", "piece": "dot", "keys": [{"frame": 1, "x": 0, "ease": "inout"}, {"frame": 11, "x": 100}]},
      {"name": "hold",  "piece": "dot", "keys": [{"frame": 1, "x": 0, "ease": "hold"},  {"frame": 11, "x": 100}]},
      {"name": "inner", "piece": "dot", "keys": [{"frame": 3, "x": 10, "y": 40}, {"frame": 6, "x": 40}]}
    ]},
    "Inner": {"frames": 3},
    "InnerStops": {"frames": 5, "actions": {"2": "stop"}},
    "Outer": {"frames": 2, "children": [
      {"name": "whole", "symbol": "Inner"},
      {"name": "brief", "symbol": "InnerStops", "from": 2, "to": 2}
    ]},
    "Long": {"frames": 100}
  }
})";

class ClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(runtime.assets().loadIndex(nlohmann::json::parse(INDEX), 1, &error)) << error;
  }

  rt::ClipPtr onStage(const std::string& symbol) {
    rt::ClipPtr clip = runtime.assets().createSymbol(symbol);
    EXPECT_TRUE(clip) << symbol;
    if (clip) runtime.stage().addChild(clip);
    return clip;
  }

  // The current frame after each of n app frames.
  std::vector<uint32_t> framesSeen(const rt::Clip& clip, int n) {
    std::vector<uint32_t> seen;
    for (int i = 0; i < n; ++i) {
      runtime.advanceFrames(1);
      seen.push_back(clip.currentFrame());
    }
    return seen;
  }

  rt::Runtime runtime;
};

// ---- playback by the art's own actions

struct PlaybackCase {
  const char* symbol;
  std::vector<uint32_t> frames;   // current frame after each app frame
  bool playingAfter;
};

TEST_F(ClipTest, PlaysByTheAuthoredActions) {
  const PlaybackCase cases[] = {
      {"Looper", {2, 3, 1, 2, 3, 1, 2}, true},   // loops from the last frame to frame 1
      {"Stopper", {2, 3, 3, 3}, false},          // a stop takes effect when arriving by playing
      {"RestOne", {1, 1, 1}, false},             // a stop on frame 1 holds a new clip there
      {"GotoFrame", {5, 5, 5}, false},           // the go-to counts as playing: the stop on 5 holds
      {"GotoLabel", {5, 5, 5}, false},           // the same by label
      {"Bouncer", {2, 3, 2, 3, 2, 3}, true},     // frame 4 moves on to 2 before it is ever shown
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    rt::ClipPtr clip = onStage(c.symbol);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->currentFrame(), 1u);
    EXPECT_EQ(framesSeen(*clip, static_cast<int>(c.frames.size())), c.frames);
    EXPECT_EQ(clip->isPlaying(), c.playingAfter);
    runtime.stage().removeChild(clip.get());
  }
}

TEST_F(ClipTest, CodeGotoAndPlayOntoAStopPlaysOn) {
  rt::ClipPtr clip = onStage("Stopper");
  clip->gotoAndPlay(3);
  EXPECT_EQ(clip->currentFrame(), 3u);
  EXPECT_TRUE(clip->isPlaying());
  // It plays on, loops, and the stop holds again when frame 3 is reached by playing.
  EXPECT_EQ(framesSeen(*clip, 6), (std::vector<uint32_t>{4, 5, 1, 2, 3, 3}));
  EXPECT_FALSE(clip->isPlaying());
}

TEST_F(ClipTest, ClipRestingOnAStoppedFrameOneStartsWithGotoAndPlayOne) {
  rt::ClipPtr clip = onStage("RestOne");
  runtime.advanceFrames(3);
  ASSERT_EQ(clip->currentFrame(), 1u);
  ASSERT_FALSE(clip->isPlaying());
  clip->gotoAndPlay(1);
  EXPECT_EQ(framesSeen(*clip, 4), (std::vector<uint32_t>{2, 3, 4, 1}));
  EXPECT_FALSE(clip->isPlaying());   // back on frame 1 by playing: the stop holds again
}

TEST_F(ClipTest, CodeGotoOntoAnAuthoredGoto) {
  rt::ClipPtr clip = onStage("Bouncer");
  // Playing from frame 4 runs its go-to at once, as when the playhead arrives there.
  clip->gotoAndPlay(4);
  EXPECT_EQ(clip->currentFrame(), 2u);
  EXPECT_TRUE(clip->isPlaying());
  // gotoAndStop stays where it was sent.
  clip->gotoAndStop(4);
  EXPECT_EQ(clip->currentFrame(), 4u);
  EXPECT_FALSE(clip->isPlaying());
  runtime.advanceFrames(2);
  EXPECT_EQ(clip->currentFrame(), 4u);
}

TEST_F(ClipTest, StopAndPlayFromCode) {
  rt::ClipPtr clip = onStage("Looper");
  clip->stop();
  runtime.advanceFrames(2);
  EXPECT_EQ(clip->currentFrame(), 1u);
  clip->play();
  EXPECT_EQ(framesSeen(*clip, 2), (std::vector<uint32_t>{2, 3}));
  clip->gotoAndStop(99);   // out of range: the nearest real frame
  EXPECT_EQ(clip->currentFrame(), 3u);
}

// ---- children on their spans

TEST_F(ClipTest, ChildrenLiveOnTheirSpans) {
  rt::ClipPtr clip = onStage("Spans");
  auto early = clip->getChildByName("early");
  auto always = clip->getChildByName("always");
  ASSERT_TRUE(early);
  ASSERT_TRUE(always);
  EXPECT_FALSE(clip->getChildByName("late"));
  // Code adds a child of its own: timeline children are created beneath it.
  auto badge = std::make_shared<rt::Shape>();
  badge->name = "badge";
  clip->addChild(badge);

  runtime.advanceFrames(2);   // frame 3: "early" left its span, "late" entered its own
  ASSERT_EQ(clip->currentFrame(), 3u);
  EXPECT_FALSE(clip->getChildByName("early"));
  EXPECT_EQ(early->parent(), nullptr);
  auto late = clip->getChildByName("late");
  ASSERT_TRUE(late);
  EXPECT_EQ(clip->getChildByName("always"), always);   // its span holds both frames: kept as it is
  EXPECT_EQ(clip->getChildIndex(always.get()), 0);
  EXPECT_EQ(clip->getChildIndex(late.get()), 1);
  EXPECT_EQ(clip->getChildIndex(badge.get()), 2);

  runtime.advanceFrames(2);   // loops to 1: "late" goes, a new "early" comes
  ASSERT_EQ(clip->currentFrame(), 1u);
  EXPECT_FALSE(clip->getChildByName("late"));
  auto earlyAgain = clip->getChildByName("early");
  ASSERT_TRUE(earlyAgain);
  EXPECT_NE(earlyAgain, early);
  EXPECT_EQ(clip->getChildByName("always"), always);
  EXPECT_EQ(clip->getChildIndex(earlyAgain.get()), 0);
  EXPECT_EQ(clip->getChildIndex(badge.get()), 2);
}

TEST_F(ClipTest, AGotoTakesEffectAtOnce) {
  rt::ClipPtr clip = onStage("Spans");
  clip->gotoAndStop(3);
  EXPECT_TRUE(clip->getChildByName("late"));
  EXPECT_FALSE(clip->getChildByName("early"));
  clip->gotoAndPlay(2);
  EXPECT_TRUE(clip->getChildByName("early"));
  EXPECT_FALSE(clip->getChildByName("late"));
  // Off the stage too: gotos do not wait for a frame.
  rt::ClipPtr offStage = runtime.assets().createSymbol("Spans");
  offStage->gotoAndStop(4);
  EXPECT_TRUE(offStage->getChildByName("late"));
}

// ---- labels

TEST_F(ClipTest, Labels) {
  rt::setLogQuiet(true);
  rt::ClipPtr clip = onStage("Labelled");
  EXPECT_EQ(clip->currentLabel(), "intro");
  runtime.advanceFrames(1);
  EXPECT_EQ(clip->currentLabel(), "");
  clip->gotoAndStop("click");
  EXPECT_EQ(clip->currentFrame(), 4u);
  EXPECT_EQ(clip->currentLabel(), "click");
  EXPECT_FALSE(clip->isPlaying());
  clip->gotoAndPlay("intro");
  EXPECT_EQ(clip->currentFrame(), 1u);
  EXPECT_TRUE(clip->isPlaying());

  // An unknown label changes nothing.
  clip->gotoAndStop("nowhere");
  EXPECT_EQ(clip->currentFrame(), 1u);
  EXPECT_TRUE(clip->isPlaying());
  clip->stop();
  clip->gotoAndPlay("nowhere");
  EXPECT_FALSE(clip->isPlaying());
  EXPECT_EQ(clip->frameOfLabel("nowhere"), 0u);
  EXPECT_EQ(clip->frameOfLabel("click"), 4u);
  rt::setLogQuiet(false);
}

// ---- frame scripts

TEST_F(ClipTest, FrameScriptsRunRightAfterTheirFrameIsEntered) {
  rt::ClipPtr clip = onStage("Spans");
  std::vector<std::string> log;
  clip->addFrameScript(3, [&] {
    // The frame is already entered: its children exist and the old ones are gone.
    log.push_back("3:" + std::to_string(clip->currentFrame()) + (clip->getChildByName("late") ? "+late" : "") +
                  (clip->getChildByName("early") ? "+early" : ""));
  });
  runtime.advanceFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"3:3+late"}));
  clip->gotoAndStop(1);
  clip->gotoAndStop(3);
  clip->gotoAndPlay(3);
  EXPECT_EQ(log.size(), 3u);   // both gotos ran it
  runtime.advanceFrames(4);    // 4, 1, 2, 3
  EXPECT_EQ(log.size(), 4u);
  clip->addFrameScript(3, nullptr);
  runtime.advanceFrames(4);
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(ClipTest, FrameScriptsOnAuthoredGotoChains) {
  rt::ClipPtr clip = onStage("GotoFrame");
  std::vector<uint32_t> ran;
  clip->addFrameScript(2, [&] { ran.push_back(2); });
  clip->addFrameScript(5, [&] { ran.push_back(5); });
  runtime.advanceFrames(1);
  // Frame 2's script runs before its go-to moves on; frame 5's runs when the go-to lands.
  EXPECT_EQ(ran, (std::vector<uint32_t>{2, 5}));
  EXPECT_EQ(clip->currentFrame(), 5u);
}

TEST_F(ClipTest, AFrameScriptCanMoveThePlayhead) {
  rt::ClipPtr clip = onStage("Looper");
  clip->addFrameScript(2, [&] { clip->gotoAndStop(1); });
  runtime.advanceFrames(1);
  EXPECT_EQ(clip->currentFrame(), 1u);
  EXPECT_FALSE(clip->isPlaying());
  // A script that takes its clip off the stage does not break the step.
  rt::ClipPtr other = onStage("Looper");
  other->addFrameScript(2, [&] { runtime.stage().removeChild(other.get()); });
  runtime.advanceFrames(3);
  EXPECT_EQ(other->currentFrame(), 2u);
  EXPECT_FALSE(other->onStage());
}

TEST_F(ClipTest, AScriptThatSendsItsClipToItsOwnFrameRunsOnce) {
  rt::ClipPtr clip = onStage("Looper");
  int runs = 0;
  clip->addFrameScript(2, [&] {
    ++runs;
    clip->gotoAndStop(2);
  });
  runtime.advanceFrames(1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(clip->currentFrame(), 2u);
  EXPECT_FALSE(clip->isPlaying());

  // The script's goto wins over the frame's authored go-to.
  rt::ClipPtr bouncer = onStage("Bouncer");
  bouncer->addFrameScript(4, [&] { bouncer->gotoAndStop(4); });
  runtime.advanceFrames(3);
  EXPECT_EQ(bouncer->currentFrame(), 4u);
  EXPECT_FALSE(bouncer->isPlaying());

  // Two scripts sending the playhead to each other's frame settle.
  rt::ClipPtr pair = onStage("Looper");
  pair->addFrameScript(2, [&] { pair->gotoAndStop(3); });
  pair->addFrameScript(3, [&] { pair->gotoAndStop(2); });
  runtime.advanceFrames(1);
  EXPECT_FALSE(pair->isPlaying());
}

// ---- keyframed transforms

TEST_F(ClipTest, KeyedTransformsInterpolateWithEachEase) {
  rt::ClipPtr clip = onStage("Eased");
  struct Ease {
    const char* name;
    double (*shape)(double);
  };
  const Ease eases[] = {
      {"linear", [](double t) { return t; }},
      {"in", [](double t) { return std::pow(t, 2); }},
      {"out", [](double t) { return 1 - std::pow(1 - t, 2); }},
      {"inout", [](double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }},
      {"hold", [](double t) { return t < 1 ? 0.0 : 1.0; }},
  };
  for (uint32_t frame : {1u, 3u, 5u, 6u, 8u, 10u, 11u}) {
    clip->gotoAndStop(frame);
    const double t = (frame - 1) / 10.0;
    for (const Ease& e : eases) {
      SCOPED_TRACE(std::string(e.name) + " at frame " + std::to_string(frame));
      auto child = clip->getChildByName(e.name);
      ASSERT_TRUE(child);
      EXPECT_NEAR(child->x, 100 * e.shape(t), 1e-9);
    }
  }
  // Every property of a key moves.
  clip->gotoAndStop(6);
  auto lin = clip->getChildByName("linear");
  EXPECT_NEAR(lin->y, 150, 1e-9);
  EXPECT_NEAR(lin->scaleX, 2, 1e-9);
  EXPECT_NEAR(lin->scaleY, 3, 1e-9);
  EXPECT_NEAR(lin->rotation, 45, 1e-9);
  EXPECT_NEAR(lin->alpha, 0.5, 1e-9);
}

TEST_F(ClipTest, KeysHoldOutsideTheirRangeAndInheritMissingFields) {
  rt::ClipPtr clip = onStage("Eased");
  auto inner = clip->getChildByName("inner");   // keys on frames 3 (x 10, y 40) and 6 (x 40)
  const std::pair<uint32_t, double> xs[] = {{1, 10}, {3, 10}, {4, 20}, {6, 40}, {11, 40}};
  for (auto [frame, x] : xs) {
    clip->gotoAndStop(frame);
    EXPECT_NEAR(inner->x, x, 1e-9) << "frame " << frame;
    EXPECT_NEAR(inner->y, 40, 1e-9) << "frame " << frame;
  }
  // Playing moves them frame by frame as well.
  clip->gotoAndPlay(3);
  runtime.advanceFrames(2);
  EXPECT_NEAR(inner->x, 30, 1e-9);
}

// ---- nested clips and the stage

TEST_F(ClipTest, NestedClipsPlayOnTheirOwn) {
  rt::ClipPtr outer = onStage("Outer");
  auto whole = outer->getChild<rt::Clip>("whole");
  ASSERT_TRUE(whole);
  EXPECT_FALSE(outer->getChildByName("brief"));

  runtime.advanceFrames(1);   // outer 2, inner 2; "brief" has just been created at its frame 1
  EXPECT_EQ(outer->currentFrame(), 2u);
  EXPECT_EQ(whole->currentFrame(), 2u);
  auto brief = outer->getChild<rt::Clip>("brief");
  ASSERT_TRUE(brief);
  EXPECT_EQ(brief->currentFrame(), 1u);

  runtime.advanceFrames(1);   // outer loops to 1 and "brief" is gone; "whole" goes on to 3
  EXPECT_EQ(outer->currentFrame(), 1u);
  EXPECT_EQ(outer->getChild<rt::Clip>("whole"), whole);
  EXPECT_EQ(whole->currentFrame(), 3u);
  EXPECT_FALSE(outer->getChildByName("brief"));

  // A stopped parent does not stop its children; a new "brief" starts again from its frame 1.
  runtime.advanceFrames(1);
  outer->stop();
  brief = outer->getChild<rt::Clip>("brief");
  ASSERT_TRUE(brief);
  EXPECT_EQ(brief->currentFrame(), 1u);
  EXPECT_EQ(whole->currentFrame(), 1u);
  runtime.advanceFrames(3);
  EXPECT_EQ(outer->currentFrame(), 2u);
  EXPECT_EQ(whole->currentFrame(), 1u);   // 2, 3, 1
  EXPECT_EQ(brief->currentFrame(), 2u);   // its own stop on frame 2 holds
  EXPECT_FALSE(brief->isPlaying());
}

TEST_F(ClipTest, ClipsAdvanceOnlyOnTheStageOneFramePerAppFrame) {
  rt::ClipPtr clip = runtime.assets().createSymbol("Long");
  runtime.advanceFrames(5);
  EXPECT_EQ(clip->currentFrame(), 1u);

  auto holder = std::make_shared<rt::Container>();
  holder->addChild(clip);
  runtime.advanceFrames(5);
  EXPECT_EQ(clip->currentFrame(), 1u);   // in a tree, but not the stage's

  runtime.stage().addChild(holder);
  runtime.advance(1000);   // one second: 60 frames
  EXPECT_EQ(clip->currentFrame(), 61u);
  holder->visible = false;   // hidden clips still play
  runtime.advanceFrames(3);
  EXPECT_EQ(clip->currentFrame(), 64u);

  runtime.stage().removeChild(holder.get());
  runtime.advanceFrames(5);
  EXPECT_EQ(clip->currentFrame(), 64u);
}

}   // namespace
