// Every text of every screen in every language fits its box and has its letters in the font: the
// art's text children (each symbol made in each language, the words the code puts in the game's
// boxes included), then every screen opened in each language on the three phone and tablet shapes,
// each visible text inside the visible screen. The checker itself is shown to fail on a text too
// long for its box and on a letter the font lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GardenScene.hpp"
#include "app/Screens.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/art/AssetLibrary.hpp"
#include "runtime/display/DisplayQuery.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/render/Font.hpp"
#include "runtime/render/GlyphAtlas.hpp"
#include "runtime/services/RatePrompt.hpp"
#include "runtime/text/Language.hpp"

namespace {

// What is wrong with one text field: it does not fit its box, or it has a letter the font or the
// baked glyphs lack; "" when nothing is.
std::string problemOf(const rt::TextField& t) {
  if (t.text.empty()) return "";
  std::string out;
  if (t.boxWidth <= 0)
    out += " has no box to fit;";
  else if (!t.fits())
    out += " does not fit its " + std::to_string(static_cast<int>(t.boxWidth)) + " x " +
           std::to_string(static_cast<int>(t.boxHeight)) + " box even at size " +
           std::to_string(t.fitted().size) + ";";
  for (uint32_t cp : rt::Font::decodeUtf8(t.text))
    if (!rt::Font::app().hasGlyph(cp) || rt::glyphIndex(cp) < 0) out += " has U+" + std::to_string(cp) + ", a letter the app cannot draw;";
  return out.empty() ? "" : "\"" + t.text + "\"" + out;
}

// Every text field under root (visible ones only, when asked) with a problem.
void collect(const rt::DisplayObject& o, bool visibleOnly, std::vector<const rt::TextField*>& out) {
  if (visibleOnly && !o.visible) return;
  if (auto* t = dynamic_cast<const rt::TextField*>(&o)) out.push_back(t);
  if (auto* c = dynamic_cast<const rt::Container*>(&o))
    for (const auto& child : c->children())
      if (child) collect(*child, visibleOnly, out);
}

bool clippedByAnAncestor(const rt::DisplayObject& o) {
  for (const rt::Container* p = o.parent(); p; p = p->parent())
    if (p->clipRect) return true;
  return false;
}

class Catalogues : public testing::Test {
 protected:
  void TearDown() override { GardenScene::startLocale.clear(); }
};

TEST_F(Catalogues, TheCheckerFindsATextTooLongForItsBoxAndALetterTheFontLacks) {
  GardenScene s(540, 960);
  auto menu = s.runtime.assets().createSymbol("InfoMenuPanel");
  ASSERT_TRUE(menu);
  std::vector<const rt::TextField*> texts;
  collect(*menu, false, texts);
  ASSERT_FALSE(texts.empty());
  auto* label = const_cast<rt::TextField*>(texts.front());
  EXPECT_EQ(problemOf(*label), "");
  label->text = "Donaudampfschifffahrtsgesellschaftskapitänsmützenabzeichen";
  EXPECT_NE(problemOf(*label).find("does not fit"), std::string::npos) << problemOf(*label);
  label->text = "Info 日本";
  EXPECT_NE(problemOf(*label).find("cannot draw"), std::string::npos) << problemOf(*label);
  label->text = "Łódź „Größe“ …";
  EXPECT_EQ(problemOf(*label), "");
}

TEST_F(Catalogues, EveryTextOfTheArtFitsItsBoxInEveryLanguage) {
  GardenScene s(540, 960);
  // The words the code puts into the art's boxes, at their longest.
  struct Composed {
    const char *symbol, *field, *pattern;
  };
  const Composed composed[] = {{"WhackTimer", "bestScore_mc", "BEST SCORE: {0}"},
                               {"WhackGoGraphics", "currentBest", "CURRENT BEST: {0}"}};
  // The Credits list's lines, which name people and components.
  std::set<std::string> credited;
  if (auto list = s.runtime.assets().createSymbol("CreditsList")) {
    std::vector<const rt::TextField*> lines;
    collect(*list, false, lines);
    for (const rt::TextField* t : lines) credited.insert(t->source);
  }
  ASSERT_FALSE(credited.empty());
  for (const rt::LanguageInfo& lang : rt::languages()) {
    SCOPED_TRACE(lang.code);
    ASSERT_TRUE(rt::setLanguage(lang.code));
    std::vector<std::string> untranslated;
    for (const std::string& name : s.runtime.assets().symbolNames()) {
      auto symbol = s.runtime.assets().createSymbol(name);
      if (!symbol) continue;
      std::vector<const rt::TextField*> texts;
      collect(*symbol, false, texts);
      for (const rt::TextField* t : texts) {
        EXPECT_EQ(problemOf(*t), "") << name;
        // Names read the same in every language and are in no catalogue: the firms', the robot's, the game's,
        // the languages' own, and the people and components the Credits list names.
        static const std::set<std::string> NAMES = {"GADGEL", "Vexlo", "Nimb", "Twitter", "Facebook", "VORAD E VUR"};
        const bool isName = NAMES.count(t->source) || credited.count(t->source) ||
                            std::any_of(rt::languages().begin(), rt::languages().end(),
                                        [&](const rt::LanguageInfo& l) { return t->source == l.name; });
        if (!t->source.empty() && !isName && !rt::isTranslated(t->source)) untranslated.push_back(name + ": " + t->source);
      }
      for (const Composed& c : composed) {
        if (name != c.symbol) continue;
        auto field = symbol->find<rt::TextField>(c.field);
        ASSERT_TRUE(field) << c.field;
        field->text = rt::fillIn(rt::tr(c.pattern), {"999999"});
        EXPECT_EQ(problemOf(*field), "") << name;
      }
    }
    // Every other text of the art has its words in every catalogue (po/CODE.po).
    EXPECT_EQ(untranslated, std::vector<std::string>{});
  }
}

struct Shape {
  int w, h;
};

TEST_F(Catalogues, EveryScreenInEveryLanguageShowsItsTextsWholeOnEveryShape) {
  for (const Shape shape : {Shape{540, 960}, Shape{384, 512}, Shape{1080, 2340}}) {
    for (const rt::LanguageInfo& lang : rt::languages()) {
      SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + " " + lang.code);
      GardenScene::startLocale = lang.code;
      GardenScene s(shape.w, shape.h);
      ASSERT_EQ(rt::language(), lang.code);
      ASSERT_TRUE(s.playable());
      const rt::Rect screen{0, 0, static_cast<double>(shape.w), static_cast<double>(shape.h)};
      size_t shown = 0;   // texts with words that were looked at, so that an empty walk cannot pass
      auto check = [&](const std::string& what, const rt::DisplayObject& root) {
        std::vector<const rt::TextField*> texts;
        collect(root, true, texts);
        for (const rt::TextField* t : texts) {
          if (!t->text.empty()) ++shown;
          EXPECT_EQ(problemOf(*t), "") << what;
          if (t->text.empty() || clippedByAnAncestor(*t)) continue;
          const rt::Rect b = rt::drawnBounds(*t);
          EXPECT_TRUE(b.x >= screen.x - 0.5 && b.y >= screen.y - 0.5 && b.x + b.width <= screen.width + 0.5 &&
                      b.y + b.height <= screen.height + 0.5)
              << what << ": \"" << t->text << "\" is cut by the screen's edge at " << b.x << "," << b.y << " "
              << b.width << "x" << b.height;
        }
      };
      for (const ScreenRow& row : screens()) {
        if (row.shownAtStart) continue;
        ViewPtr view = ViewManager::getView(row.key);
        if (!view) continue;
        view->transitionIn();
        s.runtime.advance(1200);
        check(row.key, *view);
        view->transitionOut();
        s.runtime.advance(1200);
      }
      auto& prompt = rt::RatePrompt::get();
      prompt.showRatingPrompt("Rate Dirovid GADGEL", "Do you want to rate Dirovid GADGEL?", false);
      s.runtime.advance(600);
      check("the rating dialog", s.runtime.stage());
      EXPECT_GT(shown, 60u);
    }
  }
}

}   // namespace
