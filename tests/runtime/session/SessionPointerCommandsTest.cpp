// The session commands that aim at controls by name, drag, turn the wheel and open views, and the
// outbound record, run through the session runner on a small app of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Runtime.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/services/Outbound.hpp"
#include "runtime/services/SystemBrowser.hpp"
#include "runtime/session/SessionRunner.hpp"
#include "support/RunSession.hpp"
#include "support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;

// Two panels ("left" and "right", also reachable as the views "lview" and "rview"), each with a
// 100 x 100 button named twin_btn; the right panel lies over the left one's right half, so a tap
// at the left button's centre lands on the right panel's cover. "popup" is a hidden view that
// `open popup` shows. Every pointer event the stage hears is kept as "type@target".
class PanelsApp : public rt::SessionApp {
 public:
  bool start(std::string*) override {
    rt::Stage& stage = rt::Runtime::get().stage();
    left = panel("left", 0);
    right = panel("right", 300);
    auto cover = std::make_shared<rt::Shape>();
    cover->name = "cover";
    cover->fillRect(0, 0, 60, 100, 0x222222);
    cover->x = -260;   // stage 40..100 x 100..200: over the right part of the left button
    cover->y = 100;
    right->addChild(cover);
    popup = std::make_shared<rt::Container>();
    popup->name = "popup";
    popup->visible = false;
    auto ok = std::make_shared<rt::Shape>();
    ok->name = "ok_btn";
    ok->fillRect(0, 0, 90, 90, 0x00FF00);
    ok->y = 500;
    popup->addChild(ok);
    stage.addChild(left);
    stage.addChild(right);
    stage.addChild(popup);
    for (auto type : {rt::InputType::Press, rt::InputType::Move, rt::InputType::Release, rt::InputType::Tap,
                      rt::InputType::Wheel})
      stage.addListener(type, [this, type](const rt::InputEvent& e) {
        static const std::map<rt::InputType, const char*> names = {{rt::InputType::Press, "press"},
                                                                   {rt::InputType::Move, "move"},
                                                                   {rt::InputType::Release, "release"},
                                                                   {rt::InputType::Tap, "tap"},
                                                                   {rt::InputType::Wheel, "wheel"}};
        std::string what = std::string(names.at(type)) + "@" + (e.target ? e.target->name : "?");
        if (type == rt::InputType::Wheel) what += ":" + std::to_string(e.wheelSteps);
        if (type == rt::InputType::Tap || type == rt::InputType::Press)
          what += "(" + std::to_string(static_cast<int>(e.stageX)) + "," + std::to_string(static_cast<int>(e.stageY)) + ")";
        heard.push_back(what);
      });
    return true;
  }
  std::shared_ptr<rt::Container> panel(const std::string& name, double x) {
    auto p = std::make_shared<rt::Container>();
    p->name = name;
    p->x = x;
    auto b = std::make_shared<rt::Shape>();
    b->name = "twin_btn";
    b->fillRect(0, 0, 100, 100, 0xFF0000);
    b->y = 100;
    p->addChild(b);
    return p;
  }
  nlohmann::json dump() override {
    nlohmann::json j;
    j["heard"] = heard;
    heard.clear();
    return j;
  }
  bool playAnimation(uint32_t, std::string*) override { return false; }
  bool openView(const std::string& key, std::string* error) override {
    if (key == "offscreen") {   // a button moved wholly off the screen's left edge
      auto away = std::make_shared<rt::Shape>();
      away->name = "away_btn";
      away->fillRect(-300, 0, 200, 100, 0xFF0000);
      rt::Runtime::get().stage().addChild(away);
      auto edge = std::make_shared<rt::Shape>();   // and one half off it
      edge->name = "edge_btn";
      edge->fillRect(-100, 0, 200, 100, 0x00FF00);
      rt::Runtime::get().stage().addChild(edge);
      return true;
    }
    if (key == "gapped") {   // a control drawn as two squares at opposite corners: its middle is a gap
      auto gapped = std::make_shared<rt::Container>();
      gapped->name = "gap_btn";
      gapped->x = 500;
      gapped->y = 300;
      for (double at : {0.0, 160.0}) {
        auto part = std::make_shared<rt::Shape>();
        part->fillRect(at, at, 40, 40, 0x0000FF);
        gapped->addChild(part);
      }
      gapped->mouseChildren = false;
      rt::Runtime::get().stage().addChild(gapped);
      return true;
    }
    if (key != "popup") {
      *error = "no view " + key;
      return false;
    }
    popup->visible = true;
    return true;
  }
  rt::DisplayObject* viewObject(const std::string& key) override {
    if (key == "lview") return left.get();
    if (key == "rview") return right.get();
    return nullptr;
  }
  std::shared_ptr<rt::Container> left, right, popup;
  std::vector<std::string> heard;
};

class SessionPointerCommands : public ::testing::Test {
 protected:
  int run(const std::string& script, std::string* error = nullptr) {
    return testing_support::runSession(
        out.path(), script, [] { return std::make_unique<PanelsApp>(); }, error);
  }
  std::vector<std::string> heard(const std::string& dumpName) {
    std::ifstream in(out / (dumpName + ".json"));
    return nlohmann::json::parse(in)["heard"].get<std::vector<std::string>>();
  }
  testing_support::TempDir out{"pointer"};
};

TEST_F(SessionPointerCommands, NameCommandsActAtTheCentreOfTheTopmostVisibleMatch) {
  // twin_btn: left at stage 0..100 x 100..200, right at 300..400 x 100..200. The right one is
  // drawn last, so the bare name aims at it; WITHIN picks by view key or ancestor name.
  ASSERT_EQ(run("start\ntapname twin_btn\ndump a\n"
                "tapname twin_btn lview\ndump b\n"
                "tapname twin_btn left\ndump c\n"
                "pressname twin_btn rview\nreleasename twin_btn rview\ndump d\n"),
            0);
  EXPECT_EQ(heard("a"), (std::vector<std::string>{"press@twin_btn(350,150)", "release@twin_btn", "tap@twin_btn(350,150)"}));
  // The cover over the left button's centre gets the plain pointer action aimed there.
  EXPECT_EQ(heard("b"), (std::vector<std::string>{"press@cover(50,150)", "release@cover", "tap@cover(50,150)"}));
  EXPECT_EQ(heard("c"), heard("b"));
  EXPECT_EQ(heard("d"), (std::vector<std::string>{"press@twin_btn(350,150)", "release@twin_btn", "tap@twin_btn(350,150)"}));
  // A control whose middle is a gap in its drawing is aimed at the drawn point nearest to it (a
  // finger on the gap would tap what lies under the control).
  ASSERT_EQ(run("start\nopen gapped\ntapname gap_btn\ndump a\n"), 0);
  const auto gap = heard("a");
  ASSERT_EQ(gap.size(), 3u);
  EXPECT_EQ(gap[0].substr(0, gap[0].find('(')), "press@gap_btn");
  EXPECT_EQ(gap[2].substr(0, gap[2].find('(')), "tap@gap_btn");
}

TEST_F(SessionPointerCommands, NoVisibleMatchStopsTheRunNamingTheLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"start\ntapname nothing_btn\n", "line 2: no visible object named nothing_btn"},
      {"start\nwait 10\ntapname ok_btn\n", "line 3: no visible object named ok_btn"},   // its popup is hidden
      {"start\ntapname twin_btn popup\n", "line 2: no visible object named popup"},
      {"start\nopen elsewhere\n", "line 2: open: no view elsewhere"},
      {"start\nopen offscreen\ntapname away_btn\n", "line 3: no visible object named away_btn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string error;
    EXPECT_EQ(run(c.script, &error), 2);
    EXPECT_EQ(error, c.error);
  }
  // Half off the screen, a control is aimed at in the middle of the half that shows.
  ASSERT_EQ(run("start\nopen offscreen\ntapname edge_btn\ndump a\n"), 0);
  EXPECT_EQ(heard("a"), (std::vector<std::string>{"press@edge_btn(50,50)", "release@edge_btn", "tap@edge_btn(50,50)"}));
  // Opened, the popup's button can be tapped by name.
  ASSERT_EQ(run("start\nopen popup\ntapname ok_btn\ndump a\n"), 0);
  EXPECT_EQ(heard("a"), (std::vector<std::string>{"press@ok_btn(45,545)", "release@ok_btn", "tap@ok_btn(45,545)"}));
}

TEST_F(SessionPointerCommands, DragMovesOncePerFrameAlongTheLineAndWheelTurns) {
  // 100 ms at 60 frames a second: six frames, one move each, the last one on the end point.
  ASSERT_EQ(run("start\ndrag 350 150 0 60 100\ndump a\nwheel 50 150 -2\ndump b\n"), 0);
  const auto a = heard("a");
  ASSERT_EQ(a.size(), 8u);
  EXPECT_EQ(a.front(), "press@twin_btn(350,150)");
  for (size_t i = 1; i < 7; ++i) EXPECT_EQ(a[i], "move@twin_btn");
  EXPECT_EQ(a.back(), "release@twin_btn");   // the button owns the stroke though it ends below it
  EXPECT_EQ(heard("b"), (std::vector<std::string>{"wheel@cover:-2"}));
}

// A drag moves the clock exactly MS, whether or not a frame falls on its end: one move for each
// frame due within it (frame n at ceil(n x 1000 / 60) ms), and a last one on the end point when
// no frame fell there.
TEST_F(SessionPointerCommands, DragMovesTheClockExactlyItsTime) {
  struct Case {
    uint32_t waitBefore, ms;
  };
  const Case cases[] = {{0, 0}, {0, 1}, {3, 17}, {7, 100}, {0, 250}, {5, 1003}};
  for (const Case& c : cases) {
    SCOPED_TRACE("wait " + std::to_string(c.waitBefore) + ", drag " + std::to_string(c.ms));
    ASSERT_EQ(run("start\nwait " + std::to_string(c.waitBefore) + "\ndump s\ndrag 350 150 0 60 " +
                  std::to_string(c.ms) + "\ndump a\n"),
              0);
    auto clock = [&](const char* name) {
      std::ifstream in(out / (std::string(name) + ".json"));
      return nlohmann::json::parse(in)["clock"].get<uint64_t>();
    };
    const uint64_t t0 = clock("s"), end = t0 + c.ms;
    EXPECT_EQ(clock("a"), end);
    size_t frames = 0;
    bool frameAtEnd = false;
    for (uint64_t n = 1;; ++n) {
      const uint64_t due = (n * 1000 + 59) / 60;
      if (due > end) break;
      if (due > t0 && c.ms > 0) {
        ++frames;
        frameAtEnd = due == end;
      }
    }
    const auto a = heard("a");
    ASSERT_GE(a.size(), 2u);
    EXPECT_EQ(a.size() - 2, frames + (frameAtEnd ? 0 : 1)) << "moves";
    EXPECT_EQ(a.back(), "release@twin_btn");
  }
}

TEST(OutboundRecord, EachOutboundActionIsOneLineWhetherItWorkedOrNot) {
  testing_support::TempDir dir("outbound");
  const fs::path file = dir / "outbound.jsonl";
  {
    rt::Runtime runtime;
    std::string why;
    ASSERT_TRUE(rt::Outbound::setSessionLog(file, &why)) << why;
    rt::SystemBrowser::setHandler([](const std::string&, const std::string&) { return true; });
    runtime.advance(40);
    rt::SystemBrowser::open("https://example.invalid/data.php?action=x", "_blank");
    rt::SystemBrowser::open("ftp://example.invalid/", "_blank");   // refused: still recorded, not ok
    rt::Outbound::ratePrompt("create", "Rate", "Please", {3, 5, 1, 0});
  }
  std::ifstream in(file);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].dump(), R"({"kind":"browser","ok":true,"t":40,"url":"https://example.invalid/data.php?action=x","window":"_blank"})");
  EXPECT_EQ(lines[1]["ok"], false);
  EXPECT_EQ(lines[2]["numbers"], (std::vector<int>{3, 5, 1, 0}));
  EXPECT_EQ(lines[2]["op"], "create");
}

}   // namespace
