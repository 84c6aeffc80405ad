// IntroSequenceView: the title picture shown while the app starts.
// playIntro builds IntroGraphics at the centre of the visible area, makes the maker's logo
// fully opaque and waits 2 s (a tween that changes nothing and calls back when it completes).
#pragma once
#include <functional>

#include "lib/display/view/View.hpp"
#include "runtime/display/Clip.hpp"

class IntroSequenceView : public View {
 public:
  void playIntro();
  rt::ClipPtr graphics() const { return _graphics; }
  bool waitOver() const { return _waitOver; }

 private:
  void prepareTransitionOut();
  rt::ClipPtr _graphics;
  bool _waitOver = false;
};
