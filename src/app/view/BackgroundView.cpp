#include "app/view/BackgroundView.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/controller/EventController.hpp"
#include "app/controller/ParentSettings.hpp"
#include "app/controller/SoundAnimationController.hpp"
#include "lib/math/MathUtils.hpp"
#include "lib/templates/DeviceSettings.hpp"
#include "lib/timing/TimeOut.hpp"
#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

constexpr double CLOUD_SPEED = 0.5;   // design units per frame per unit of direction
constexpr double CLOUD_WRAP_MARGIN = 50;
constexpr double CLOUD_ENTRY_GAP = 20;
constexpr uint32_t NIGHTFALL_FRAME = 2;
constexpr uint32_t DAYBREAK_FRAME = 52;
// The garden's bob while a dance plays: a gentle bounce at about two beats a second.
constexpr double BOB_UNITS = 6;
constexpr double BOB_BEATS_PER_SECOND = 2.0;

double newDirection() { return 1 + rt::Runtime::get().random().next(); }

void playCoordinated(const std::string& key) { SoundAnimationController::getInstance().playSoundMuteRecord(key); }

}   // namespace

BackgroundView::BackgroundView() = default;

BackgroundView::~BackgroundView() {
  if (_frameListener && rt::Runtime::exists()) rt::Runtime::get().removeFrameListener(_frameListener);
  auto& events = EventController::getInstance();
  events.powerDownGADGEL.removeOwner(this);
  events.playGADGELDance.removeOwner(this);
  ParentSettings::getInstance().changed.removeOwner(this);
  events.GADGELanimFinished.removeOwner(this);
}

void BackgroundView::init() {
  if (isInitiated) return;
  auto& runtime = rt::Runtime::get();
  // 1. The scenery.
  _graphics = runtime.assets().createSymbol("BackgroundGraphics");
  if (!_graphics) rt::log("BackgroundView: the scenery BackgroundGraphics is missing");
  if (_graphics) {
    // 2. The robot at its house and the bird wait hidden; the house clips stand still.
    for (const char* n : {"gadgel1_mc", "gadgel2_mc", "gadgel3_mc", "birdGadgel_mc"})
      if (auto c = _graphics->getChildByName(n)) c->visible = false;
    for (const char* n : {"gadgel1_mc", "gadgel2_mc", "gadgel3_mc"})
      if (auto c = _graphics->getChild<rt::Clip>(n)) c->stop();
    // 3. Each cloud drifts at its own speed.
    for (const char* n : {"cloud1", "cloud2", "cloud3"}) {
      if (auto c = _graphics->getChildByName(n)) {
        _clouds.push_back(c);
        _directions.push_back(newDirection());
      }
    }
    // The dancing wrappers: each flower and mushroom goes into a container of its own, at the
    // same place in the drawing order, so a bob never touches the prop's own timeline.
    for (const char* n : {"mushroom1_mc", "mushroom2_mc", "flower1_mc", "flower2_mc"}) {
      auto prop = _graphics->getChildByName(n);
      if (!prop) continue;
      const int at = _graphics->getChildIndex(prop.get());
      auto wrapper = std::make_shared<rt::Container>();
      wrapper->name = std::string(n) + "_dance";
      _graphics->addChildAt(wrapper, static_cast<size_t>(at));
      wrapper->addChild(prop);
      _bobbers.push_back({wrapper, 0, static_cast<double>(_bobbers.size()) * 0.8});
    }
  }
  // 4. Clouds every frame, night and day with the robot's sleep, and the garden's dance.
  _frameListener = runtime.addFrameListener([this] {
    moveClouds();
    if (_dancing) danceAlong();
  });
  auto& events = EventController::getInstance();
  events.powerDownGADGEL.add([this](bool on) { switchTimeModes(on); }, this);
  events.playGADGELDance.add([this] {
    if (!_dancing) _danceStart = rt::Runtime::get().now64();
    _dancing = true;
  },
                             this);
  events.GADGELanimFinished.add([this] { stopDancing(); }, this);
  // 5.
  isInitiated = true;
  // 6. Centred on the visible area; the same vertical offset as the props' tap regions.
  if (_graphics) {
    const DeviceSettings& d = DeviceSettings::getInstance();
    _graphics->x = d.left() - (SCENERY_WIDTH - (d.right() - d.left())) * 0.5;
    _graphics->y = d.top() / d.appScale();
    addChild(_graphics);
  }
  // 7. The "not listening" sign, in the grass at the lower left, in front of the scenery; it
  //    takes no taps (the gesture layer above hears them as before).
  _listeningOff = runtime.assets().createSymbol("ListeningOffSign");
  if (_listeningOff) {
    const DeviceSettings& d = DeviceSettings::getInstance();
    _listeningOff->x = d.left() + 64;
    _listeningOff->y = d.bottom() - 120;
    _listeningOff->mouseEnabled = false;
    _listeningOff->mouseChildren = false;
    addChild(_listeningOff);
  }
  showListening();
  ParentSettings::getInstance().changed.add([this] { showListening(); }, this);
}

void BackgroundView::showListening() {
  if (_listeningOff) _listeningOff->visible = !ParentSettings::getInstance().listening();
}

void BackgroundView::addToDump(nlohmann::json& dump) const { dump["garden"] = {{"listeningOffShown", listeningOffShown()}}; }

void BackgroundView::transitionIn() {
  View::transitionIn();
  shown.dispatch();
}

rt::ClipPtr BackgroundView::findClip(const std::string& clipName) const {
  // Props may sit in their dancing wrappers: look one level down as well.
  if (!_graphics) return nullptr;
  if (auto c = _graphics->getChild<rt::Clip>(clipName)) return c;
  for (const Bobber& b : _bobbers)
    if (auto c = b.wrapper->getChild<rt::Clip>(clipName)) return c;
  return nullptr;
}

void BackgroundView::moveClouds() {
  const DeviceSettings& d = DeviceSettings::getInstance();
  for (size_t i = 0; i < _clouds.size(); ++i) {
    rt::DisplayObject& c = *_clouds[i];
    c.x += _directions[i] * CLOUD_SPEED;
    if (c.x > d.right() + CLOUD_WRAP_MARGIN) {
      c.x = d.left() - c.width() - CLOUD_ENTRY_GAP;
      _directions[i] = newDirection();
      c.alpha = 1;
      c.y = MathUtils::randInteger(0, 200) - 20;
    }
  }
}

void BackgroundView::switchTimeModes(bool on) {
  if (on) stopDancing();
  if (_graphics) _graphics->gotoAndPlay(on ? NIGHTFALL_FRAME : DAYBREAK_FRAME);
}

void BackgroundView::playAnim(const std::string& prop) {
  if (!_graphics) return;
  struct Prop {
    const char* name;
    const char* clip;
    uint32_t limit;   // the clip takes a tap while its frame is below this
  };
  static const Prop props[] = {
      {HOUSE, "house_mc", 42},
      {MUSHROOM1, "mushroom1_mc", 62},
      {MUSHROOM2, "mushroom2_mc", 68},
      {FLOWER1, "flower2_mc", 81},
      {FLOWER2, "flower1_mc", 81},
  };
  if (prop == TREEBIRD) {
    auto bird = findClip("birdGadgel_mc");
    if (bird && bird->currentFrame() == 1) {
      bird->visible = true;
      bird->gotoAndPlay(1);
    }
    return;
  }
  for (const Prop& p : props) {
    if (prop != p.name) continue;
    auto clip = findClip(p.clip);
    if (!clip || clip->currentFrame() >= p.limit) return;
    clip->gotoAndPlay("click");
    playCoordinated(prop == HOUSE ? "sfx_puff" : "sfx_boing");
    return;
  }
}

void BackgroundView::gadgelVisitHome() {
  if (!_graphics) return;
  for (const char* n : {"gadgel1_mc", "gadgel2_mc", "gadgel3_mc"})
    if (auto c = findClip(n)) c->visible = true;
  playCoordinated("sfx_weee");
  TimeOut::add(1300, [] { playCoordinated("sfx_yaay"); });
  TimeOut::add(2600, [] { playCoordinated("gadgel_hello_friend"); });
  for (const char* n : {"gadgel1_mc", "gadgel2_mc", "gadgel3_mc"})
    if (auto c = findClip(n)) c->gotoAndPlay(1);
}

void BackgroundView::danceAlong() {
  const double t = static_cast<double>(rt::Runtime::get().now64() - _danceStart) / 1000.0;
  for (Bobber& b : _bobbers) {
    // A bounce (the absolute value of a sine): up on every beat, never below the ground line.
    const double s = std::abs(std::sin(3.14159265358979323846 * BOB_BEATS_PER_SECOND * t + b.phase));
    b.wrapper->y = b.baseY - BOB_UNITS * s;
  }
}

void BackgroundView::stopDancing() {
  if (!_dancing) return;
  _dancing = false;
  for (Bobber& b : _bobbers) {
    b.wrapper->y = b.baseY;
  }
}
