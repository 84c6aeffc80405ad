// Every screen on the four screen shapes we ship for (a phone, a small tablet window, a tall phone,
// a tablet): each control, each panel's border and the robot standing in front of the soundboard
// lie inside the visible area, and no text runs out of its box. The places are read from the
// display tree (drawn bounds in screen pixels), not guessed from pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "InfoScene.hpp"
#include "WhackGame.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "app/view/SoundPlaybackView.hpp"
#include "lib/templates/DeviceSettings.hpp"
#include "runtime/art/ArtDefs.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/render/Font.hpp"
#include "runtime/services/RatePrompt.hpp"

namespace {

// Half a pixel of rounding either way is not a cut.
constexpr double SLACK = 0.5;

struct Shape {
  int w, h;
};
const Shape SHAPES[] = {{540, 960}, {384, 512}, {1080, 2340}, {1536, 2048}};

std::string describe(const rt::Rect& r) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f to %.1f, %.1f)", r.x, r.y, r.x + r.width, r.y + r.height);
  return buf;
}

bool inside(const rt::Rect& r, const rt::Rect& screen) {
  return r.x >= screen.x - SLACK && r.y >= screen.y - SLACK && r.x + r.width <= screen.x + screen.width + SLACK &&
         r.y + r.height <= screen.y + screen.height + SLACK;
}

// A panel's face: the pieces that draw a panel's or a card's border.
bool isPanelPiece(const std::string& piece) {
  return piece.find("panel") != std::string::npos || piece.find("card") != std::string::npos ||
         piece.find("frame") != std::string::npos;
}

// A rectangle inside a panel face whose edge runs onto the face's border (a button sitting on the
// outline hides it). One that stands out past the face (a close button over a corner) is placed
// over the edge on purpose.
bool onBorder(const rt::Rect& r, const rt::Rect& face, double border) {
  if (!inside(r, face)) return false;
  return r.x < face.x + border - SLACK || r.y < face.y + border - SLACK ||
         r.x + r.width > face.x + face.width - border + SLACK || r.y + r.height > face.y + face.height - border + SLACK;
}

// Walks the visible tree under `o` and notes, under `where`, every control (a named container hit
// as a whole), panel face and text field drawn partly outside `screen`, every control and text
// that covers the border of a panel face of its own container or one above, and every text line
// wider than its box. `faces` are those panel faces; `border` their outline's width in pixels.
void findMisfits(const rt::DisplayObject& o, const rt::Rect& screen, double border, const std::string& where,
                 std::vector<rt::Rect> faces, std::vector<std::string>& out) {
  if (!o.visible) return;
  const auto* container = dynamic_cast<const rt::Container*>(&o);
  const auto* bitmap = dynamic_cast<const rt::Bitmap*>(&o);
  const auto* text = dynamic_cast<const rt::TextField*>(&o);
  const bool control = container && !container->name.empty() && !container->mouseChildren;
  const bool panel = bitmap && isPanelPiece(bitmap->piece().name);
  const rt::Rect r = rt::drawnBounds(o);
  if ((control || panel || text) && !r.empty()) {
    const std::string what = control ? "control " + o.name
                             : panel ? "panel " + bitmap->piece().name
                                     : "text \"" + text->text + "\"";
    // Wholly off the screen is not shown (a card parked beside it); covering all of it is a backdrop.
    const bool seen = !r.intersect(screen).empty();
    const bool cover = r.x <= screen.x && r.y <= screen.y && r.x + r.width >= screen.x + screen.width &&
                       r.y + r.height >= screen.y + screen.height;
    if (seen && !cover && !inside(r, screen)) out.push_back(where + ": " + what + " at " + describe(r) + " is off the screen");
    if (seen && !panel)
      for (const rt::Rect& face : faces)
        if (onBorder(r, face, border))
          out.push_back(where + ": " + what + " at " + describe(r) + " covers the border of the panel at " +
                        describe(face));
  }
  if (text && text->boxWidth > 0 && !r.empty())
    for (const auto& line : rt::Font::app().layout(text->text, text->size, text->boxWidth))
      if (line.width > text->boxWidth + SLACK)
        out.push_back(where + ": text \"" + line.text + "\" is " + std::to_string(line.width) + " wide in a box of " +
                      std::to_string(text->boxWidth));
  if (!container) return;
  for (const auto& child : container->children())
    if (const auto* face = dynamic_cast<const rt::Bitmap*>(child.get());
        face && face->visible && isPanelPiece(face->piece().name)) {
      const rt::Rect f = rt::drawnBounds(*face);
      if (!f.empty() && !f.intersect(screen).empty()) faces.push_back(f);
    }
  for (const auto& child : container->children()) findMisfits(*child, screen, border, where, faces, out);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += "\n  " + l;
  return s;
}

class ScreenFit : public ::testing::TestWithParam<Shape> {
 protected:
  rt::Rect screen() const { return {0, 0, static_cast<double>(GetParam().w), static_cast<double>(GetParam().h)}; }
  void check(const rt::DisplayObject* root, const std::string& where) {
    ASSERT_TRUE(root) << where << " is not there";
    // The panels' navy outline, 4 design units wide.
    findMisfits(*root, screen(), 4 * DeviceSettings::getInstance().appScale(), where, {}, misfits);
  }
  // The robot inside the screen's sides and top (it stands on the bottom edge: its legs run below
  // the screen on every shape, in the garden as well).
  void checkRobot(const rt::DisplayObject* o, const std::string& where) {
    ASSERT_TRUE(o) << where << " is not there";
    const rt::Rect r = rt::drawnBounds(*o);
    const rt::Rect s = screen();
    if (r.x < s.x - SLACK || r.y < s.y - SLACK || r.x + r.width > s.x + s.width + SLACK)
      misfits.push_back(where + " at " + describe(r) + " is off the screen");
  }
  std::vector<std::string> misfits;
};

TEST_P(ScreenFit, TheHudTheSoundboardTheInfoScreensTheGateAndTheRatingPanelFitTheScreen) {
  InfoScene s(GetParam().w, GetParam().h);
  ASSERT_TRUE(s.playable());
  ASSERT_TRUE(s.settle());

  // The garden's HUD, its buttons in.
  ASSERT_TRUE(s.advanceUntil([&] { return s.hud().isEnabled() && s.control("interactionPanel_mc", ViewTypes::HUD); },
                             5000));
  s.runtime.advance(800);
  check(&s.hud(), "garden, the HUD");

  // The soundboard, with the robot in its pose in front of it.
  s.tapName("interactionPanel_mc", ViewTypes::HUD);
  s.runtime.advance(4500);
  auto& board = *ViewManager::getViewAs<SoundPlaybackView>(ViewTypes::SOUND);
  ASSERT_TRUE(board.hasArtwork());
  check(board.artwork().get(), "soundboard");
  checkRobot(s.robot().gfx.get(), "soundboard: the robot");
  s.tapName("close_btn", ViewTypes::SOUND);
  ASSERT_TRUE(s.advanceUntil([&] { return !board.hasArtwork(); }, 5000));
  ASSERT_TRUE(s.settle());
  ASSERT_TRUE(s.advanceUntil([&] { return s.hud().isEnabled(); }, 5000));
  s.runtime.advance(1000);

  // The menu and its screens; the share screen of the other platforms, whose buttons ask the gate.
  AndroidSettings::getInstance().isAndroid = false;
  s.openMenu();
  check(s.menu().graphics().get(), "info menu");
  const std::pair<const char*, const char*> screens[] = {{"howToPlay_btn", ViewTypes::HOWTOPLAY},
                                                         {"visitGadgel_btn", ViewTypes::VISITGADGEL},
                                                         {"rateApp_btn", ViewTypes::RATEAPP},
                                                         {"credits_btn", ViewTypes::CREDITS},
                                                         {"shareApp_btn", ViewTypes::SHAREAPP}};
  for (const auto& [button, key] : screens) {
    s.tapName(button, ViewTypes::INFO);
    s.runtime.advance(InfoScene::SETTLE_MS);
    ASSERT_TRUE(s.panelView(key).hasArtwork()) << key;
    check(s.panelView(key).graphics().get(), key);
    if (std::string(key) == ViewTypes::SHAREAPP) break;
    s.tapName("back_mc", key);
    s.runtime.advance(InfoScene::SETTLE_MS);
  }
  s.tapName("facebook_btn", ViewTypes::SHAREAPP);
  s.runtime.advance(InfoScene::SETTLE_MS);
  ASSERT_EQ(s.gate().phase(), ParentalGateView::Phase::WAITING);
  check(s.gate().graphics().get(), "gate");
  s.pressName("continue_btn", ViewTypes::PARENTAL_GATE);
  s.runtime.advance(1500);
  ASSERT_EQ(s.gate().phase(), ParentalGateView::Phase::HOLDING);
  check(s.gate().graphics().get(), "gate, held");
  s.releaseAtPixel(1, 1);
  s.tapName("close_btn", ViewTypes::PARENTAL_GATE);
  s.runtime.advance(InfoScene::SETTLE_MS);
  s.tapName("close_btn", ViewTypes::SHAREAPP);
  s.runtime.advance(1500);

  ViewManager::getView(ViewTypes::NO_MIC)->transitionIn();
  s.runtime.advance(InfoScene::SETTLE_MS);
  check(s.panelView(ViewTypes::NO_MIC).graphics().get(), "no_mic");
  s.tapName("continue_btn", ViewTypes::NO_MIC);
  s.runtime.advance(1500);

  auto& prompt = rt::RatePrompt::get();
  prompt.showRatingPrompt(ParentalGateView::RATE_TITLE, ParentalGateView::RATE_SHOW_MESSAGE);
  s.runtime.advance(InfoScene::SETTLE_MS);
  ASSERT_TRUE(prompt.isShowing());
  check(prompt.dialog().get(), "rating panel");

  EXPECT_TRUE(misfits.empty()) << GetParam().w << " x " << GetParam().h << ":" << joined(misfits);
}

TEST_P(ScreenFit, TheGamesCardsFitTheScreen) {
  WhackGame g(GetParam().w, GetParam().h, 7);
  g.enter();
  check(&g.game(), "game, intro card");
  g.play();
  const int hole = g.waitForRat({2, 3});
  ASSERT_GE(hole, 0);
  g.tapHole(hole);
  ASSERT_TRUE(g.runUntil([&] { return g.game().phase() == WhackRatView::Phase::GameOver; }, 50000));
  g.runtime.advance(1500);
  ASSERT_TRUE(g.game().newBest());
  check(&g.game(), "game, game over with a new best");
  EXPECT_TRUE(misfits.empty()) << GetParam().w << " x " << GetParam().h << ":" << joined(misfits);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenFit, ::testing::ValuesIn(SHAPES),
                         [](const ::testing::TestParamInfo<Shape>& p) {
                           return std::to_string(p.param.w) + "x" + std::to_string(p.param.h);
                         });

}   // namespace
