// Clip rectangles in hit testing, drawing and drawn bounds; look-up by instance name; controls hit
// as a whole and text that takes no taps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/backend/VideoContext.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/DisplayQuery.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/render/Renderer.hpp"

namespace {

std::shared_ptr<rt::Shape> box(const std::string& name, double x, double y, double w, double h, uint32_t rgb = 0xFF0000) {
  auto s = std::make_shared<rt::Shape>();
  s->name = name;
  s->fillRect(x, y, w, h, rgb);
  return s;
}

// A window at (100, 100), scaled by 2, clipping its content to its own (0, 0, 100, 50), which is
// the stage rectangle 100..300 x 100..200. The content is a long strip (0..100 x -50..250 local)
// that the clip cuts at the top and the bottom.
class ClipRectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_shared<rt::Container>();
    window->name = "window";
    window->x = 100;
    window->y = 100;
    window->scaleX = window->scaleY = 2;
    window->clipRect = rt::Rect{0, 0, 100, 50};
    strip = box("strip", 0, -50, 100, 300, 0x00FF00);
    window->addChild(strip);
    runtime.stage().addChild(box("floor", 0, 0, 400, 700, 0x0000FF));
    runtime.stage().addChild(window);
  }
  rt::Runtime runtime;
  std::shared_ptr<rt::Container> window;
  std::shared_ptr<rt::Shape> strip;
};

TEST_F(ClipRectTest, WhatIsClippedAwayIsNotHit) {
  struct Case {
    double x, y;
    const char* hit;
  };
  const Case cases[] = {
      {150, 150, "strip"},   // inside the clip
      {100, 100, "strip"},   // its top-left corner is inside
      {299, 199, "strip"},   // the last pixel inside
      {300, 150, "floor"},   // the right edge is outside
      {150, 200, "floor"},   // the bottom edge is outside
      {150, 60, "floor"},    // the strip is there (y -50 local) but clipped away
      {150, 500, "floor"},   // and there, below the window
      {50, 150, "floor"},    // left of the window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    rt::DisplayObject* t = runtime.stage().hitTarget(c.x, c.y);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, c.hit);
  }
}

TEST_F(ClipRectTest, NestedClipsCutToTheirOverlapAndBoundsFollowTheClip) {
  // An inner clip that reaches past the window on the right: only the overlap counts.
  auto inner = std::make_shared<rt::Container>();
  inner->name = "inner";
  inner->x = 50;
  inner->clipRect = rt::Rect{0, 10, 200, 20};   // local x 50..250, y 10..30 of the window
  window->removeChild(strip.get());
  inner->addChild(box("wide", -100, -100, 400, 400));
  window->addChild(inner);
  EXPECT_EQ(runtime.stage().hitTarget(250, 130)->name, "wide");    // window local (75, 15)
  EXPECT_EQ(runtime.stage().hitTarget(250, 110)->name, "floor");   // above the inner clip
  EXPECT_EQ(runtime.stage().hitTarget(190, 130)->name, "floor");   // left of the inner clip
  EXPECT_EQ(runtime.stage().hitTarget(310, 130)->name, "floor");   // past the window's clip

  const rt::Rect r = rt::drawnBounds(*runtime.stage().findByName("wide"));
  EXPECT_DOUBLE_EQ(r.x, 200);
  EXPECT_DOUBLE_EQ(r.y, 120);
  EXPECT_DOUBLE_EQ(r.width, 100);   // cut by the window at 300
  EXPECT_DOUBLE_EQ(r.height, 40);

  window->clipRect = rt::Rect{0, 0, 10, 5};   // now nothing of the inner clip is left
  EXPECT_TRUE(rt::drawnBounds(*runtime.stage().findByName("wide")).empty());
  EXPECT_EQ(rt::topmostVisible(runtime.stage(), "wide"), nullptr);
}

TEST_F(ClipRectTest, TheRendererDrawsNothingOutsideTheClip) {
  rt::VideoContext video(400, 700, true, "clip test");
  if (!video.ok()) GTEST_SKIP() << "no offscreen drawing here: " << video.error();
  rt::Renderer& r = video.renderer();
  r.draw(runtime.stage(), runtime.assets());
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(r.readPixels(rgba));
  auto at = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * 400 + static_cast<size_t>(x)) * 4;
    return (static_cast<uint32_t>(rgba[i]) << 16) | (static_cast<uint32_t>(rgba[i + 1]) << 8) | rgba[i + 2];
  };
  EXPECT_EQ(at(150, 150), 0x00FF00u);   // the strip inside the clip
  EXPECT_EQ(at(100, 100), 0x00FF00u);
  EXPECT_EQ(at(299, 199), 0x00FF00u);
  EXPECT_EQ(at(150, 95), 0x0000FFu);   // the strip would be here without the clip
  EXPECT_EQ(at(150, 200), 0x0000FFu);
  EXPECT_EQ(at(300, 150), 0x0000FFu);
  EXPECT_EQ(at(150, 500), 0x0000FFu);
  // Objects after the clipped container draw everywhere again.
  runtime.stage().addChild(box("after", 0, 0, 20, 20, 0xFFFF00));
  r.draw(runtime.stage(), runtime.assets());
  ASSERT_TRUE(r.readPixels(rgba));
  EXPECT_EQ(at(5, 5), 0xFFFF00u);
}

TEST(FindByName, FindsAtAnyDepthInDrawingOrderAndPicksTheTopmostVisible) {
  rt::Runtime runtime;
  auto a = std::make_shared<rt::Container>();
  auto b = std::make_shared<rt::Container>();
  a->name = "a";
  b->name = "b";
  auto deep = std::make_shared<rt::Container>();
  a->addChild(deep);
  auto first = box("twin_btn", 0, 0, 50, 50);
  deep->addChild(first);
  auto second = box("twin_btn", 100, 0, 50, 50);
  b->addChild(second);
  runtime.stage().addChild(a);
  runtime.stage().addChild(b);

  EXPECT_EQ(runtime.stage().findByName("twin_btn"), first);   // the first in drawing order
  EXPECT_EQ(runtime.stage().findAllByName("twin_btn").size(), 2u);
  EXPECT_EQ(b->findByName("twin_btn"), second);
  EXPECT_EQ(runtime.stage().findByName("nothing"), nullptr);
  EXPECT_EQ(runtime.stage().find<rt::Shape>("twin_btn"), first);
  EXPECT_EQ(runtime.stage().find<rt::Container>("twin_btn"), nullptr);   // another kind

  EXPECT_EQ(rt::topmostVisible(runtime.stage(), "twin_btn"), second.get());   // drawn last
  b->visible = false;                                                         // an ancestor hidden
  EXPECT_EQ(rt::topmostVisible(runtime.stage(), "twin_btn"), first.get());
  first->scaleX = 0;   // shows nothing
  EXPECT_EQ(rt::topmostVisible(runtime.stage(), "twin_btn"), nullptr);
  a->removeChild(deep.get());   // off the stage
  first->scaleX = 1;
  EXPECT_EQ(rt::topmostVisible(runtime.stage(), "twin_btn"), nullptr);
}

TEST(Controls, ALabelOrNamedPartNeverStealsTheTapOfItsControl) {
  rt::Runtime runtime;
  auto button = std::make_shared<rt::Container>();
  button->name = "play_btn";
  button->addChild(box("face_mc", 0, 0, 100, 100));
  auto label = std::make_shared<rt::TextField>();
  label->name = "label_txt";
  label->text = "Play";
  label->x = 10;
  label->y = 30;
  button->addChild(label);
  runtime.stage().addChild(button);
  // A caption on its own, not on a control.
  auto caption = std::make_shared<rt::TextField>();
  caption->name = "caption_txt";
  caption->text = "Hello";
  caption->y = 300;
  runtime.stage().addChild(caption);

  EXPECT_EQ(runtime.stage().hitTarget(50, 50)->name, "face_mc");   // before: the part is the target
  EXPECT_EQ(rt::makeControls(runtime.stage(), {"play_btn", "missing_btn"}), 1);
  EXPECT_EQ(runtime.stage().hitTarget(50, 50)->name, "play_btn");
  EXPECT_EQ(runtime.stage().hitTarget(label->x + 5, label->y + 10)->name, "play_btn");
  EXPECT_EQ(runtime.stage().hitTarget(5, 310), nullptr);   // the caption takes no taps
  caption->mouseEnabled = true;                            // unless code makes it a target
  EXPECT_EQ(runtime.stage().hitTarget(5, 310), caption.get());
}

}   // namespace
