// IntroSequenceView: the title picture shown while the app starts, and the start of the scene.
//
// playIntro builds IntroGraphics at the centre of the visible area, makes the maker's logo fully
// opaque and waits 2 s (a tween that changes nothing and calls back when it completes). Then it
// builds the scenery and the stage, and on the next frame on which both are ready it removes its
// picture, hides itself, starts the garden ambience and brings in the background.
//
// It reaches no other view: AppRootContainer joins `waited` (build the scenery and the stage)
// and `over` (the background comes in), and sets `gardenReady` (both are built and the robot's
// first animation is over).
#pragma once
#include <cstdint>
#include <functional>

#include "lib/display/view/View.hpp"
#include "lib/signals/Signal.hpp"
#include "runtime/display/Clip.hpp"

class IntroSequenceView : public View {
 public:
  Signal<> waited;
  Signal<> over;
  std::function<bool()> gardenReady;   // unset: never ready
  ~IntroSequenceView() override;
  void playIntro();
  rt::ClipPtr graphics() const { return _graphics; }
  bool waitOver() const { return _waitOver; }

  static constexpr uint32_t INTRO_WAIT_MS = 2000;

 private:
  void prepareTransitionOut();
  void checkReady();
  void destroy();
  rt::ClipPtr _graphics;
  bool _waitOver = false;
  uint64_t _frameListener = 0;
};
