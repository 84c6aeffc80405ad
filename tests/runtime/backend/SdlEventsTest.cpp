// The one translation of SDL's events used by the window and the page: strokes, the wheel and
// keys reach the app in its screen pixels through the letterbox, unseen releases cancel the
// stroke, and window events come back as what the backend must do.
#include "runtime/backend/SdlEvents.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Runtime.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/input/InputRouter.hpp"

namespace {

SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.button = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event motion(int x, int y, bool leftDown) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = leftDown ? SDL_BUTTON_LMASK : 0;
  return e;
}

SDL_Event wheel(int y, bool flipped) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

SDL_Event windowEvent(Uint8 which) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  return e;
}

SDL_Event keyUp(SDL_Keycode sym) {
  SDL_Event e{};
  e.type = SDL_KEYUP;
  e.key.keysym.sym = sym;
  return e;
}

SDL_Event ofType(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// A window of 270 x 480 points showing a 540 x 960 screen (a scale factor of 2, no bars), with a
// button at screen pixels 0..200 x 0..200. The pointer rests at (50, 50) points; the left button
// is up anywhere on the desktop unless a case says otherwise.
class SdlEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_shared<rt::Shape>();
    b->name = "button";
    b->fillRect(0, 0, 200, 200, 0x7BC74D, 1);
    runtime.stage().addChild(b);
    for (auto type : {rt::InputType::Press, rt::InputType::Release, rt::InputType::Tap, rt::InputType::KeyUp,
                      rt::InputType::Move, rt::InputType::Wheel})
      runtime.stage().addListener(type, [this](const rt::InputEvent& e) { heard.push_back(describe(e)); });
  }

  static std::string describe(const rt::InputEvent& e) {
    const char* names[] = {"press", "release", "tap", "swipe", "key", "move", "wheel"};
    std::string s = names[static_cast<int>(e.type)];
    if (e.type == rt::InputType::KeyUp) return s + " " + std::to_string(e.keyCode);
    s += " " + std::to_string(static_cast<int>(e.stageX)) + "," + std::to_string(static_cast<int>(e.stageY));
    if (e.type == rt::InputType::Wheel) s += " x" + std::to_string(e.wheelSteps);
    if (e.cancelled) s += " cancelled";
    return s;
  }

  rt::PointerState pointer() {
    return {[](int& x, int& y) { x = y = 50; }, [this] { return buttonHeldElsewhere; }};
  }

  rt::Runtime runtime;
  std::vector<std::string> heard;
  bool buttonHeldElsewhere = false;
  rt::WindowGeometry geometry{270, 480, 540, 960, 540, 960};
};

TEST_F(SdlEventsTest, InputReachesTheAppInScreenPixels) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    bool heldElsewhere;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a tap", {button(SDL_MOUSEBUTTONDOWN, 20, 30), button(SDL_MOUSEBUTTONUP, 21, 30)}, false, {"press 40,60", "release 42,60", "tap 42,60"}},
      {"other buttons are not strokes",
       {button(SDL_MOUSEBUTTONDOWN, 20, 30, SDL_BUTTON_RIGHT), button(SDL_MOUSEBUTTONUP, 20, 30, SDL_BUTTON_RIGHT)},
       false,
       {}},
      {"a drag with the button held", {button(SDL_MOUSEBUTTONDOWN, 20, 30), motion(60, 30, true)}, false, {"press 40,60", "move 120,60"}},
      // The release happened outside with no capture: the next move shows the button up.
      {"the button came up unseen", {button(SDL_MOUSEBUTTONDOWN, 20, 30), motion(60, 30, false)}, false, {"press 40,60", "release 40,60 cancelled"}},
      {"left with the button up", {button(SDL_MOUSEBUTTONDOWN, 20, 30), windowEvent(SDL_WINDOWEVENT_LEAVE)}, false, {"press 40,60", "release 40,60 cancelled"}},
      // Held outside: the release will come through the capture, the stroke goes on.
      {"left with the button held", {button(SDL_MOUSEBUTTONDOWN, 20, 30), windowEvent(SDL_WINDOWEVENT_LEAVE)}, true, {"press 40,60"}},
      {"hovering is no stroke", {motion(60, 30, false)}, false, {}},
      {"the wheel, at the pointer", {wheel(2, false)}, false, {"wheel 100,100 x2"}},
      {"the wheel, flipped", {wheel(1, true)}, false, {"wheel 100,100 x-1"}},
      {"a sideways wheel", {wheel(0, false)}, false, {}},
      {"an arrow key", {keyUp(SDLK_LEFT)}, false, {"key 37"}},
      {"a key the app does not use", {keyUp(SDLK_F12)}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::SdlEventTranslator events(
        runtime.input(), [this] { return geometry; }, pointer());
    buttonHeldElsewhere = c.heldElsewhere;
    heard.clear();
    for (const SDL_Event& e : c.events) EXPECT_EQ(events.translate(e), rt::WindowChange::None);
    EXPECT_EQ(heard, c.expected);
    runtime.input().cancelStroke();   // no stroke carries over to the next case
  }
}

TEST_F(SdlEventsTest, ThePointerFollowsTheLetterboxOfTheMoment) {
  rt::SdlEventTranslator events(
      runtime.input(), [this] { return geometry; }, pointer());
  events.translate(button(SDL_MOUSEBUTTONDOWN, 135, 240));
  geometry = {540, 540, 540, 540, 540, 960};   // turned square: the screen shown at 0.5625, bars left and right
  events.translate(button(SDL_MOUSEBUTTONUP, 270, 270));
  EXPECT_EQ(heard, (std::vector<std::string>{"press 270,480", "release 270,480", "tap 270,480"}));
}

TEST_F(SdlEventsTest, WindowEventsTellTheBackendWhatToDo) {
  struct Case {
    const char* what;
    SDL_Event event;
    rt::WindowChange expected;
  };
  const Case cases[] = {
      {"closed", ofType(SDL_QUIT), rt::WindowChange::Quit},
      {"focus lost", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), rt::WindowChange::Inactive},
      {"minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED), rt::WindowChange::Inactive},
      {"to the background", ofType(SDL_APP_WILLENTERBACKGROUND), rt::WindowChange::Inactive},
      {"in the background", ofType(SDL_APP_DIDENTERBACKGROUND), rt::WindowChange::Inactive},
      {"focus back", windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), rt::WindowChange::Active},
      {"restored", windowEvent(SDL_WINDOWEVENT_RESTORED), rt::WindowChange::Active},
      {"back in front", ofType(SDL_APP_DIDENTERFOREGROUND), rt::WindowChange::Active},
      {"exposed", windowEvent(SDL_WINDOWEVENT_EXPOSED), rt::WindowChange::ShowAgain},
      {"resized", windowEvent(SDL_WINDOWEVENT_RESIZED), rt::WindowChange::ShowAgain},
      {"size changed", windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), rt::WindowChange::ShowAgain},
      {"moved", windowEvent(SDL_WINDOWEVENT_MOVED), rt::WindowChange::None},
      {"a key pressed", ofType(SDL_KEYDOWN), rt::WindowChange::None},
  };
  rt::SdlEventTranslator events(
      runtime.input(), [this] { return geometry; }, pointer());
  for (const Case& c : cases) EXPECT_EQ(events.translate(c.event), c.expected) << c.what;
  EXPECT_TRUE(heard.empty());
}

}   // namespace
