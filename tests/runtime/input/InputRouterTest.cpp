#include "runtime/input/InputRouter.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Runtime.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"

namespace {

const char* typeName(rt::InputType t) {
  switch (t) {
    case rt::InputType::Press: return "press";
    case rt::InputType::Release: return "release";
    case rt::InputType::Tap: return "tap";
    case rt::InputType::Swipe: return "swipe";
    case rt::InputType::KeyUp: return "key";
    case rt::InputType::Move: return "move";
    case rt::InputType::Wheel: return "wheel";
  }
  return "?";
}

struct Heard {
  std::string type, target, current;
  int dx = 0, dy = 0;
  double x = 0, y = 0;
  uint32_t key = 0;
  bool outside = false, cancelled = false;
  int wheel = 0;
};

// Stage layout: a panel holding two buttons side by side and a large pad below them.
//   left  (0..100, 0..100)   right (100..200, 0..100)   pad (0..600, 200..600)
class InputRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel = std::make_shared<rt::Container>();
    panel->name = "panel";
    runtime.stage().addChild(panel);
    left = box("left", 0, 0, 100, 100);
    right = box("right", 100, 0, 100, 100);
    pad = box("pad", 0, 200, 600, 400);
    for (rt::DisplayObject* o : {static_cast<rt::DisplayObject*>(left.get()), static_cast<rt::DisplayObject*>(right.get()),
                                 static_cast<rt::DisplayObject*>(pad.get()), static_cast<rt::DisplayObject*>(panel.get()),
                                 static_cast<rt::DisplayObject*>(&runtime.stage())})
      listen(*o);
  }

  std::shared_ptr<rt::Shape> box(const std::string& name, double x, double y, double w, double h) {
    auto s = std::make_shared<rt::Shape>();
    s->name = name;
    s->fillRect(x, y, w, h, 0x7BC74D, 0.001);
    panel->addChild(s);
    return s;
  }

  void listen(rt::DisplayObject& o) {
    for (auto type : {rt::InputType::Press, rt::InputType::Release, rt::InputType::Tap, rt::InputType::Swipe,
                      rt::InputType::KeyUp, rt::InputType::Move, rt::InputType::Wheel})
      o.addListener(type, [this](const rt::InputEvent& e) {
        heard.push_back({typeName(e.type), e.target ? e.target->name : "(null)",
                         e.currentTarget ? e.currentTarget->name : "(null)", e.directionX, e.directionY, e.stageX,
                         e.stageY, e.keyCode, e.outside, e.cancelled, e.wheelSteps});
      });
  }

  // "type@target" of what the stage heard (every event reaches it unless stopped).
  std::vector<std::string> atStage() const {
    std::vector<std::string> out;
    for (const Heard& h : heard)
      if (h.current == "stage") out.push_back(h.type + "@" + h.target);
    return out;
  }
  const Heard* find(const std::string& type, const std::string& current = "stage") const {
    for (const Heard& h : heard)
      if (h.type == type && h.current == current) return &h;
    return nullptr;
  }

  // A stroke from (x0, y0) to (x1, y1) taking `ms` on the app clock.
  void stroke(double x0, double y0, double x1, double y1, uint32_t ms = 100) {
    input().pointerDown(x0, y0);
    runtime.advance(ms);
    input().pointerUp(x1, y1);
  }

  rt::InputRouter& input() { return runtime.input(); }

  rt::Runtime runtime;
  std::shared_ptr<rt::Container> panel;
  std::shared_ptr<rt::Shape> left, right, pad;
  std::vector<Heard> heard;
};

TEST_F(InputRouterTest, TapNeedsDownAndUpOnOneObjectWithLittleMovement) {
  struct Case {
    const char* what;
    double x0, y0, x1, y1;
    uint32_t ms;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"still", 50, 50, 50, 50, 100, {"press@left", "release@left", "tap@left"}},
      {"a small slip", 50, 50, 65, 60, 100, {"press@left", "release@left", "tap@left"}},
      {"a long hold", 50, 50, 50, 50, 3000, {"press@left", "release@left", "tap@left"}},
      {"moved too far for a tap, too little for a swipe", 20, 50, 70, 50, 100, {"press@left", "release@left"}},
      // The pressed object owns the stroke: it hears the release, but no tap comes of it.
      {"released on another object", 95, 50, 105, 50, 100, {"press@left", "release@left"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    heard.clear();
    stroke(c.x0, c.y0, c.x1, c.y1, c.ms);
    EXPECT_EQ(atStage(), c.expected);
  }
}

TEST_F(InputRouterTest, NoTapWhenThePressedObjectIsGone) {
  input().pointerDown(250, 300);
  panel->removeChild(pad.get());
  box("pad", 0, 200, 600, 400);   // a new object in its place
  heard.clear();
  input().pointerUp(250, 300);
  EXPECT_EQ(atStage(), (std::vector<std::string>{"release@pad"}));
}

TEST_F(InputRouterTest, SwipeDirectionOnTheDominantAxis) {
  struct Case {
    double dx, dy;
    int dirX, dirY;
  };
  const Case cases[] = {
      {60, 0, 1, 0},
      {-70, 10, -1, 0},
      {10, -80, 0, -1},
      {0, 65, 0, 1},
      {50, 40, 1, 0},
      {-30, -90, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stroke " << c.dx << ", " << c.dy);
    heard.clear();
    stroke(300, 400, 300 + c.dx, 400 + c.dy);
    EXPECT_EQ(atStage(), (std::vector<std::string>{"press@pad", "swipe@pad", "release@pad"}));
    const Heard* s = find("swipe");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->dx, c.dirX);
    EXPECT_EQ(s->dy, c.dirY);
    EXPECT_EQ(s->x, 300);   // where the stroke began
    EXPECT_EQ(s->y, 400);
  }
}

TEST_F(InputRouterTest, SwipeNeedsDistanceAndSpeed) {
  struct Case {
    const char* what;
    double dx;
    uint32_t ms;
    bool swipe;
  };
  const Case cases[] = {
      {"just short", 59, 100, false},
      {"just far enough", 60, 100, true},
      {"in exactly the time allowed", 100, 400, true},
      {"too slow", 100, 401, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    heard.clear();
    stroke(300, 400, 300 + c.dx, 400, c.ms);
    EXPECT_EQ(find("swipe") != nullptr, c.swipe);
    EXPECT_EQ(find("tap"), nullptr);
  }
}

TEST_F(InputRouterTest, SwipeFiresDuringTheStrokeAndIsNeverAlsoATap) {
  input().pointerDown(300, 400);
  input().pointerMove(330, 400);
  EXPECT_EQ(find("swipe"), nullptr);
  input().pointerMove(370, 400);
  ASSERT_NE(find("swipe"), nullptr);   // at once, before the finger lifts
  input().pointerMove(250, 400);       // further movement makes no second swipe
  input().pointerUp(300, 400);         // back where it began, on the same object
  EXPECT_EQ(atStage(), (std::vector<std::string>{"press@pad", "move@pad", "move@pad", "swipe@pad", "move@pad",
                                                 "release@pad"}));

  // A slow start does not count against a stroke begun afresh.
  heard.clear();
  input().pointerDown(300, 400);
  runtime.advance(500);
  input().pointerMove(380, 400);
  input().pointerUp(380, 400);
  EXPECT_EQ(find("swipe"), nullptr);
  stroke(300, 400, 380, 400);
  EXPECT_NE(find("swipe"), nullptr);
}

TEST_F(InputRouterTest, UnitScaleScalesTheThresholds) {
  input().setUnitScale(2);      // two pixels per design unit
  stroke(300, 400, 400, 400);   // 100 px = 50 units
  EXPECT_EQ(find("swipe"), nullptr);
  heard.clear();
  stroke(300, 400, 420, 400);   // 60 units
  EXPECT_NE(find("swipe"), nullptr);
  heard.clear();
  stroke(300, 400, 330, 400);   // 15 units: within the tap's slip
  EXPECT_NE(find("tap"), nullptr);
  heard.clear();
  input().setUnitScale(0);   // nonsense scales fall back to one
  stroke(300, 400, 360, 400);
  EXPECT_NE(find("swipe"), nullptr);
}

TEST_F(InputRouterTest, EventsBubbleFromTheTargetThroughItsAncestors) {
  stroke(50, 50, 50, 50);
  std::vector<std::string> taps;
  for (const Heard& h : heard)
    if (h.type == "tap") taps.push_back(h.current + " hears " + h.target);
  EXPECT_EQ(taps, (std::vector<std::string>{"left hears left", "panel hears left", "stage hears left"}));

  // A listener may stop the bubbling.
  panel->addListener(rt::InputType::Tap, [](const rt::InputEvent& e) { e.stopPropagation(); });
  heard.clear();
  stroke(150, 50, 150, 50);
  EXPECT_NE(find("tap", "panel"), nullptr);
  EXPECT_EQ(find("tap", "stage"), nullptr);
  EXPECT_NE(find("press", "stage"), nullptr);
}

TEST_F(InputRouterTest, HiddenViewsHearNothing) {
  panel->visible = false;
  stroke(50, 50, 50, 50);
  EXPECT_EQ(find("tap", "left"), nullptr);
  EXPECT_EQ(find("tap", "panel"), nullptr);
  EXPECT_EQ(atStage(), (std::vector<std::string>{"press@stage", "release@stage", "tap@stage"}));
}

TEST_F(InputRouterTest, WhenNothingIsHitTheStageHears) {
  stroke(700, 700, 700, 700);
  EXPECT_EQ(atStage(), (std::vector<std::string>{"press@stage", "release@stage", "tap@stage"}));
  heard.clear();
  stroke(700, 100, 700, 20);
  EXPECT_EQ(atStage(), (std::vector<std::string>{"press@stage", "swipe@stage", "release@stage"}));
  EXPECT_EQ(find("swipe")->dy, -1);
  // Down on nothing and up on an object is no tap, and neither is the reverse.
  heard.clear();
  stroke(205, 50, 195, 50);
  stroke(195, 50, 205, 50);
  EXPECT_EQ(find("tap"), nullptr);
}

TEST_F(InputRouterTest, KeyReleasesGoToTheStageWithTheirCode) {
  input().keyUp(37);
  input().keyUp(90);
  std::vector<uint32_t> codes;
  for (const Heard& h : heard) {
    EXPECT_EQ(h.current, "stage");
    EXPECT_EQ(h.target, "stage");
    codes.push_back(h.key);
  }
  EXPECT_EQ(codes, (std::vector<uint32_t>{37, 90}));
}

}   // namespace

namespace {

// "type@target" plus the markers of what the stage heard: "!" outside the pressed object, "x" cancelled.
std::vector<std::string> marked(const std::vector<Heard>& heard) {
  std::vector<std::string> out;
  for (const Heard& h : heard)
    if (h.current == "stage") out.push_back(h.type + "@" + h.target + (h.outside ? "!" : "") + (h.cancelled ? "x" : ""));
  return out;
}

}   // namespace

TEST_F(InputRouterTest, ThePressedObjectHearsMovesAndReleaseEvenOutsideTheWindow) {
  input().pointerMove(50, 50);   // a hovering mouse is no finger: nothing
  EXPECT_TRUE(heard.empty());
  input().pointerDown(50, 50);
  runtime.advance(500);           // slowly: no swipe
  input().pointerMove(150, 50);   // over the other button
  input().pointerMove(-40, 50);   // off the left edge of the window
  input().pointerMove(60, 60);    // back over itself
  input().pointerUp(-10, 2000);   // lifted outside the window
  EXPECT_EQ(marked(heard), (std::vector<std::string>{"press@left", "move@left!", "move@left!", "move@left",
                                                     "release@left!"}));
  EXPECT_EQ(heard.back().x, -10);
  EXPECT_EQ(heard.back().y, 2000);
}

TEST_F(InputRouterTest, AReleaseTheAppNeverSawStillEndsThePress) {
  struct Case {
    const char* what;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"the window lost the pointer", [&] { input().cancelStroke(); }},
      {"the app went to the background", [&] { runtime.notifyActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime.notifyActive(true);
    heard.clear();
    input().pointerDown(50, 50);
    input().pointerMove(52, 50);
    c.end();
    EXPECT_FALSE(input().strokeActive());
    input().pointerUp(50, 50);   // a late up from the platform: the stroke is already over
    EXPECT_EQ(marked(heard), (std::vector<std::string>{"press@left", "move@left", "release@left!x"}));
    // The next stroke is a plain tap again.
    heard.clear();
    input().pointerDown(150, 50);
    input().pointerUp(150, 50);
    EXPECT_EQ(atStage(), (std::vector<std::string>{"press@right", "release@right", "tap@right"}));
  }
}

TEST_F(InputRouterTest, AClaimedStrokeGoesToItsOwnerAndBecomesNoTapAndNoSwipe) {
  // The panel claims any stroke that moves: a drag that must not become a tap of the button.
  panel->addListener(rt::InputType::Move, [&](const rt::InputEvent&) { input().claimStroke(panel.get()); });
  input().pointerDown(50, 50);
  input().pointerMove(50, 58);
  input().pointerMove(50, 400);   // far and fast: a swipe if nobody had claimed the stroke
  input().pointerUp(50, 50);      // lifted where it began, on the button
  // The claim is heard at once: the button's cancelled release comes while the claiming move bubbles.
  EXPECT_EQ(marked(heard), (std::vector<std::string>{"press@left", "release@left!x", "move@left", "move@panel",
                                                     "release@panel"}));
  EXPECT_FALSE(input().claimStroke(panel.get()));   // no stroke under way
}

TEST_F(InputRouterTest, WheelStepsGoToTheObjectUnderThePointer) {
  input().wheel(250, 300, 3);
  input().wheel(50, 50, -1);
  input().wheel(50, 50, 0);   // nothing turned
  EXPECT_EQ(atStage(), (std::vector<std::string>{"wheel@pad", "wheel@left"}));
  EXPECT_EQ(heard.front().wheel, 3);
  EXPECT_EQ(heard.back().wheel, -1);
}
