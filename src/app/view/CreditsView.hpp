// CreditsView: the credits: who made the app (the maker, Nimb, for the client, Vexlo) and the open
// components it ships with their licences, in a list that scrolls inside the panel. Both firms'
// buttons open their pages through the parental gate and send their click-through event at once.
//
// The list (scrollPane_mc) scrolls by touch, with inertia and a spring at its ends, and by the
// mouse wheel, inside a window of the panel. Its height is measured when the artwork is built, so a
// longer list still scrolls to its end; each entry starts at the top.
#pragma once
#include <memory>

#include "app/view/InfoScreenView.hpp"
#include "runtime/display/TouchScroller.hpp"

class CreditsView : public InfoScreenView {
 public:
  // The window in the panel's coordinates: it fits the narrowest phone, where only x -262..262 shows.
  static constexpr rt::Rect WINDOW{-246, -282, 492, 646};
  // The list's area in its own coordinates, at least this tall.
  static constexpr rt::Rect CONTENT_AREA{-1, 0, 488, 742};
  static constexpr double BOTTOM_MARGIN = 24;   // below the last line, so it never ends at the window's edge

  CreditsView();
  ~CreditsView() override;

  rt::TouchScroller* scroller() const { return _scroller.get(); }
  nlohmann::json dumpSection() const override;

 protected:
  bool onScreenButton(const std::string& id, rt::DisplayObject* control) override;
  void afterClientLink() override;
  void onArtworkBuilt() override;
  void onEntry() override;
  void beforeTearDown() override;

 private:
  static void stackLines(rt::Container& pane);
  std::unique_ptr<rt::TouchScroller> _scroller;
  double _contentHeight = 0;
};
