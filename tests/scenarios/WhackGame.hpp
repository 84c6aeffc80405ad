// WhackGame: the whole app started in the garden, with the game entered and helpers to play it.
//
// It builds on GardenScene (sounds, requests and analytics recorded with their times; input
// through the runtime's input path). enter() opens the game as the HUD's button does in the
// end (transitionIn of the view); tapControl() taps a control where it is drawn, so covers,
// the hammer and the hit areas of the art take part; play() taps the play button and runs the
// count-in. The `game` section of the session dump is read as outside players read it.
//
//   WhackGame g(540, 960, 7);
//   g.enter();
//   g.play();                         // the round is running
//   g.tapHole(3);                     // rat4_btn
//   g.runUntil([&] { return g.game().phase() == WhackRatView::Phase::GameOver; }, 50000);
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/SessionDump.hpp"
#include "app/view/WhackRatView.hpp"
#include "GardenScene.hpp"

class WhackGame : public GardenScene {
 public:
  WhackGame(int w, int h, uint64_t seed = 1, const std::filesystem::path& storage = {})
      : GardenScene(w, h, seed, nullptr, storage) {}

  WhackRatView& game() const { return *ViewManager::getViewAs<WhackRatView>(ViewTypes::WHACK_RAT); }

  // Into the game from a playable garden through the HUD's game button (the HUD out, the robot
  // sent off, the game 1500 ms later). The intro card is in when this returns.
  void enter() {
    EXPECT_TRUE(playable());
    runtime.advance(1500);   // the HUD's buttons slide in after the greeting
    auto button = hud().findByName("playGame_mc");
    ASSERT_TRUE(button) << "the HUD has no game button";
    const rt::Rect b = button->localBounds();
    const rt::Point p = screenPointOf(*button, b.x + b.width / 2, b.y + b.height / 2);
    tapScreen(p.x, p.y);
    runtime.advance(1500);
    EXPECT_TRUE(game().built()) << "the game button did not open the game";
    runtime.advance(600);
  }
  // Taps the play button (or play-again) and runs the 3 s count-in.
  void play(const char* button = "whackPlay_btn") {
    EXPECT_TRUE(tapControl(button)) << button;
    runtime.advance(3000);
    runtime.advanceFrames(1);
  }

  // The screen point at the local point (lx, ly) of a display object.
  rt::Point screenPointOf(const rt::DisplayObject& o, double lx, double ly) const { return o.localToGlobal({lx, ly}); }

  // Taps the named control of the game at the middle of its drawn bounds (a hole at the middle
  // of its tap area); false if there is no such control.
  bool tapControl(const std::string& name) {
    rt::DisplayObject* o = find(name);
    if (!o) return false;
    rt::Point p;
    if (name.rfind("rat", 0) == 0) {
      p = screenPointOf(*o, 0, WhackRatView::HOLE_TAP_Y);
    } else {
      const rt::Rect b = o->localBounds();
      p = screenPointOf(*o, b.x + b.width / 2, b.y + b.height / 2);
    }
    tapScreen(p.x, p.y);
    return true;
  }
  void tapHole(int index) { tapControl("rat" + std::to_string(index + 1) + "_btn"); }
  void tapScreen(double x, double y) {
    runtime.input().pointerDown(x, y);
    runtime.input().pointerUp(x, y);
  }

  // The game's first display object of that name, depth first; null when there is none.
  rt::DisplayObject* find(const std::string& name) const { return game().findByName(name).get(); }

  // The game section of the session dump.
  nlohmann::json dumpGame() const { return sessionDump()["game"]; }

  // Runs frame by frame until done() holds; false if it does not within limitMs.
  bool runUntil(const std::function<bool()>& done, uint32_t limitMs) { return advanceUntil(done, limitMs); }

  // The first hole whose rat is up on one of the given frames and not hit yet, or -1.
  int holeShowing(const std::vector<uint32_t>& frames) const {
    for (int i = 0; i < WhackRatView::HOLES; ++i) {
      const auto& h = game().holes()[static_cast<size_t>(i)];
      if (!game().rules().hole(i).up || !h.clip || game().holeLabel(i) != "") continue;
      for (uint32_t f : frames)
        if (h.clip->currentFrame() == f) return i;
    }
    return -1;
  }
  // Runs until a rat of one of these frames is up (and newly popped); its hole, or -1.
  int waitForRat(const std::vector<uint32_t>& frames, uint32_t limitMs = 45000) {
    int found = -1;
    runUntil([&] {
      found = holeShowing(frames);
      return found >= 0 || game().phase() != WhackRatView::Phase::Playing;
    },
             limitMs);
    return found;
  }

  size_t countPlays(const std::string& key) const { return playsOf(key).size(); }
};
