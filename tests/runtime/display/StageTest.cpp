#include "runtime/display/Stage.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Clip.hpp"
#include "runtime/display/Shape.hpp"

namespace {

// A coverage mask as the art index stores it: rows of '#' (covered) and '.', packed MSB first,
// each row padded to whole bytes, in base64.
nlohmann::json mask(const std::vector<std::string>& rows) {
  std::vector<uint8_t> bytes;
  const size_t w = rows.front().size();
  for (const std::string& row : rows) {
    std::vector<uint8_t> line((w + 7) / 8, 0);
    for (size_t x = 0; x < w; ++x)
      if (row[x] == '#') line[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    bytes.insert(bytes.end(), line.begin(), line.end());
  }
  static const char* const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= bytes[i + 2];
    out += ALPHABET[(v >> 18) & 63];
    out += ALPHABET[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? ALPHABET[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? ALPHABET[v & 63] : '=';
  }
  return {{"w", static_cast<int>(w)}, {"h", static_cast<int>(rows.size())}, {"bits", out}};
}

nlohmann::json piece(double ox, double oy, double w, double h, const std::vector<std::string>& rows) {
  return {{"ox", ox}, {"oy", oy}, {"w", w}, {"h", h}, {"1", {{"page", 0}, {"x", 0}, {"y", 0}, {"w", 10}, {"h", 10}}}, {"mask", mask(rows)}};
}

class StageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nlohmann::json index;
    // 8 x 2 units: the left half is drawn, the right half is transparent.
    index["pieces"]["half"] = piece(0, 0, 8, 2, {"####....", "####...."});
    // 7.5 units wide: bit 6 covers [6, 7) and bit 7 the last half unit [7, 7.5).
    index["pieces"]["sliver"] = piece(0, 0, 7.5, 1, {"......#."});
    index["pieces"]["full"] = piece(-10, -10, 20, 20, std::vector<std::string>(20, std::string(20, '#')));
    index["symbols"]["Arm"] = nlohmann::json::parse(R"({"children": [{"piece": "full"}]})");
    index["symbols"]["Robot"] = nlohmann::json::parse(R"({"children": [
        {"symbol": "Arm", "keys": [{"frame": 1, "x": 100}]},
        {"name": "hand_mc", "piece": "full", "keys": [{"frame": 1, "x": 200}]}]})");
    std::string error;
    ASSERT_TRUE(runtime.assets().loadIndex(index, 1, &error)) << error;
  }

  // A shape filled over (x, y, w, h), added to `parent` (the stage when null).
  rt::ShapePtr box(const std::string& name, double x, double y, double w, double h, rt::Container* parent = nullptr,
                   double fillAlpha = 1.0) {
    auto s = std::make_shared<rt::Shape>();
    s->name = name;
    s->fillRect(x, y, w, h, 0x5EC4C9, fillAlpha);
    (parent ? *parent : stage()).addChild(s);
    return s;
  }

  rt::BitmapPtr bitmap(const std::string& pieceName, const std::string& name) {
    auto b = std::make_shared<rt::Bitmap>(runtime.assets().piece(pieceName));
    b->name = name;
    stage().addChild(b);
    return b;
  }

  std::string targetAt(double x, double y) {
    rt::DisplayObject* t = stage().hitTarget(x, y);
    return t ? t->name : "(none)";
  }

  rt::Stage& stage() { return runtime.stage(); }
  rt::Runtime runtime;
};

TEST_F(StageTest, HitFollowsTheShapeNotItsOpacity) {
  auto surface = box("surface", 0, 0, 100, 100, nullptr, 0.001);
  EXPECT_EQ(targetAt(50, 50), "surface");
  surface->alpha = 0;   // a fully transparent object still takes taps
  EXPECT_EQ(targetAt(1, 99), "surface");
  EXPECT_EQ(targetAt(100, 50), "(none)");   // just outside

  auto ball = std::make_shared<rt::Shape>();
  ball->name = "ball";
  ball->fillCircle(300, 300, 50, 0xFF6B6B);
  auto pill = std::make_shared<rt::Shape>();
  pill->name = "pill";
  pill->fillRoundRect(500, 0, 100, 40, 20, 0xFFD93D);
  stage().addChild(ball);
  stage().addChild(pill);
  EXPECT_EQ(targetAt(300, 340), "ball");
  EXPECT_EQ(targetAt(260, 260), "(none)");   // inside the bounding square, outside the circle
  EXPECT_EQ(targetAt(550, 20), "pill");
  EXPECT_EQ(targetAt(502, 2), "(none)");   // the rounded corner
  EXPECT_EQ(targetAt(520, 2), "pill");
}

TEST_F(StageTest, ArtPiecesAreHitByTheirCoverageMask) {
  box("below", 0, 0, 1000, 1000);
  auto half = bitmap("half", "half");
  half->x = 100;
  half->y = 100;
  EXPECT_EQ(targetAt(101, 101), "half");
  EXPECT_EQ(targetAt(103.9, 100.5), "half");
  EXPECT_EQ(targetAt(104.1, 100.5), "below");   // the transparent half lets the tap through
  EXPECT_EQ(targetAt(107.5, 101.5), "below");

  // Each mask bit covers one design unit, also in a piece of fractional width.
  auto sliver = bitmap("sliver", "sliver");
  sliver->x = 300;
  EXPECT_EQ(targetAt(306.1, 0.5), "sliver");
  EXPECT_EQ(targetAt(306.9, 0.5), "sliver");
  EXPECT_EQ(targetAt(307.2, 0.5), "below");
  EXPECT_EQ(targetAt(305.9, 0.5), "below");
}

TEST_F(StageTest, InvisibleAndDisabledObjects) {
  box("floor", 0, 0, 1000, 1000);
  auto top = box("top", 0, 0, 100, 100);
  auto panel = std::make_shared<rt::Container>();
  panel->name = "panel";
  stage().addChild(panel);
  box("button", 200, 0, 100, 100, panel.get());

  EXPECT_EQ(targetAt(50, 50), "top");
  EXPECT_EQ(targetAt(250, 50), "button");

  top->visible = false;
  panel->visible = false;   // hides its children from taps too
  EXPECT_EQ(targetAt(50, 50), "floor");
  EXPECT_EQ(targetAt(250, 50), "floor");

  top->visible = true;
  panel->visible = true;
  top->mouseEnabled = false;     // passes through to what lies below
  panel->mouseEnabled = false;   // a disabled container's children still take taps
  EXPECT_EQ(targetAt(50, 50), "floor");
  EXPECT_EQ(targetAt(250, 50), "button");
}

TEST_F(StageTest, ContainerWithoutMouseChildrenIsHitAsAWhole) {
  box("floor", 0, 0, 1000, 1000);
  auto panel = std::make_shared<rt::Container>();
  panel->name = "panel";
  stage().addChild(panel);
  box("a", 0, 0, 50, 50, panel.get());
  box("b", 100, 0, 50, 50, panel.get());
  panel->mouseChildren = false;
  EXPECT_EQ(targetAt(25, 25), "panel");
  EXPECT_EQ(targetAt(125, 25), "panel");
  EXPECT_EQ(targetAt(75, 25), "floor");   // between its children: not the container
  panel->mouseEnabled = false;
  EXPECT_EQ(targetAt(25, 25), "floor");
}

TEST_F(StageTest, UnnamedArtResolvesToItsNearestNamedAncestor) {
  rt::ClipPtr robot = runtime.assets().createSymbol("Robot");
  ASSERT_TRUE(robot);
  robot->name = "robot";
  stage().addChild(robot);
  // The arm: an unnamed clip holding an unnamed piece; the hand: a named piece.
  EXPECT_EQ(targetAt(100, 0), "robot");
  EXPECT_EQ(targetAt(200, 0), "hand_mc");
  EXPECT_EQ(targetAt(150, 0), "(none)");

  // Nothing named above the piece: the clip holding it is the target.
  robot->name.clear();
  rt::DisplayObject* t = stage().hitTarget(100, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->isAnonymousArt());

  // A piece placed by code with a name is its own target; without one, on the stage, it is none.
  auto b = bitmap("full", "placed");
  b->x = 500;
  EXPECT_EQ(targetAt(505, 5), "placed");
  b->name.clear();
  EXPECT_EQ(stage().hitTarget(505, 5), nullptr);
}

TEST_F(StageTest, TheTopmostChildWins) {
  auto under = box("under", 0, 0, 100, 100);
  box("over", 50, 50, 100, 100);
  EXPECT_EQ(targetAt(75, 75), "over");
  EXPECT_EQ(targetAt(25, 25), "under");
  stage().setChildIndex(under.get(), 1);
  EXPECT_EQ(targetAt(75, 75), "under");
  EXPECT_EQ(targetAt(125, 125), "over");
}

TEST_F(StageTest, TransformedObjectsAreHitByTheirTransformedShape) {
  // A 100 x 20 bar from its origin to the right, turned a quarter clockwise: it now hangs down.
  auto bar = box("bar", 0, 0, 100, 20);
  bar->x = 300;
  bar->y = 300;
  bar->rotation = 90;
  EXPECT_EQ(targetAt(290, 380), "bar");
  EXPECT_EQ(targetAt(350, 310), "(none)");   // where it lay before turning
  EXPECT_EQ(targetAt(310, 380), "(none)");   // the wrong side

  // Scales compose through the tree.
  auto holder = std::make_shared<rt::Container>();
  holder->x = 600;
  holder->scaleX = 2;
  holder->scaleY = 0.5;
  stage().addChild(holder);
  auto tile = box("tile", 0, 0, 50, 50, holder.get());
  tile->scaleX = -1;                      // mirrored: covers local x -50..0
  EXPECT_EQ(targetAt(510, 20), "tile");   // 600 + 2 * (-45), 0.5 * 40
  EXPECT_EQ(targetAt(610, 10), "(none)");
  EXPECT_EQ(targetAt(510, 30), "(none)");   // below the squashed height of 25
}

TEST_F(StageTest, AnObjectScaledToNothingTakesNoTaps) {
  box("floor", 0, 0, 1000, 1000);
  auto dot = box("dot", -10, -10, 20, 20);
  dot->x = 500;
  dot->y = 500;
  dot->scaleX = 0;
  EXPECT_EQ(targetAt(500, 500), "floor");
  EXPECT_EQ(targetAt(50, 50), "floor");
  auto holder = std::make_shared<rt::Container>();
  holder->scaleY = 0;
  stage().addChild(holder);
  box("inside", -10, -10, 20, 20, holder.get());
  EXPECT_EQ(targetAt(0, 0), "floor");
}

}   // namespace
