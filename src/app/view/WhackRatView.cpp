#include "app/view/WhackRatView.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "app/controller/ButtonClickController.hpp"
#include "app/controller/GoogleAnalytics.hpp"
#include "app/model/AppSettings.hpp"
#include "app/model/SoundTypes.hpp"
#include "app/model/datastore/LocalStorage.hpp"
#include "lib/sound/SoundManager.hpp"
#include "lib/templates/DeviceSettings.hpp"
#include "lib/timing/TimeOut.hpp"
#include "lib/utils/Rndm.hpp"
#include "runtime/text/Language.hpp"
#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/tween/TweenEngine.hpp"

namespace {

constexpr const char* SCREEN_NAME = "Vorad E Vur View";
constexpr const char* CATEGORY = "Game";
constexpr uint32_t SLIDE_MS = 500;
constexpr uint32_t HAMMER_MOVE_MS = 100;
constexpr uint32_t HAMMER_HOME_MS = 200;
constexpr uint32_t HAMMER_HOME_DELAY_MS = 200;
constexpr uint32_t FANFARE_DELAY_MS = 500;
constexpr uint32_t ROBOT_BACK_MS = 1000;
constexpr double BOARD_Y_OFFSET = -2;   // the board hangs 2 units above the visible top

rt::Runtime& runtime() { return rt::Runtime::get(); }

std::string holeName(int index) { return "rat" + std::to_string(index + 1) + "_btn"; }

// The hole index of "rat1_btn" ... "rat9_btn", or -1.
int holeIndex(const std::string& name) {
  if (name.size() != 8 || name.compare(0, 3, "rat") != 0 || name.compare(4, 4, "_btn") != 0) return -1;
  const char d = name[3];
  return d >= '1' && d <= '9' ? d - '1' : -1;
}

bool isControlName(const std::string& name) {
  return holeIndex(name) >= 0 || name == "whackPlay_btn" || name == "whackPlayAgain_btn" || name == "whackBack_btn" ||
         name == "whackClose_btn" || name == "mute_btn";
}

// Art children are looked up by instance name; a missing one is logged once here and the game
// goes on without it.
template <class T>
std::shared_ptr<T> part(const rt::ClipPtr& parent, const char* name) {
  if (!parent) return nullptr;
  auto p = parent->getChild<T>(name);
  if (!p) rt::log("WhackRatView: %s has no %s", parent->symbolName().c_str(), name);
  return p;
}

}   // namespace

// The rules draw from the app's random source, as every other draw of the app does.
WhackRatView::WhackRatView() : _rules([](int32_t lo, int32_t hi) { return Rndm::num(lo, hi); }) {}

WhackRatView::~WhackRatView() {
  if (!rt::Runtime::exists()) return;
  if (_updateListener) runtime().removeFrameListener(_updateListener);
  if (_muteListener) runtime().removeFrameListener(_muteListener);
}

const char* WhackRatView::phaseName(Phase p) {
  switch (p) {
    case Phase::Intro: return "intro";
    case Phase::CountIn: return "count_in";
    case Phase::Playing: return "playing";
    case Phase::GameOver: return "game_over";
    case Phase::Leaving:
    case Phase::NotEntered: break;
  }
  return "not_entered";
}

// ---- entry and the board

void WhackRatView::transitionIn() {
  GoogleAnalytics::getInstance().trackScreenView(SCREEN_NAME);
  // Entered again while the last exit is still sliding: finish that exit first, so the board is
  // built fresh rather than left half torn down.
  if (_phase == Phase::Leaving) tearDown();
  if (!_board) build();
  View::transitionIn();
}

void WhackRatView::build() {
  AppSettings::getInstance().isPoweredDown = true;
  const DeviceSettings& d = DeviceSettings::getInstance();
  auto& assets = runtime().assets();
  _board = assets.createSymbol("WhackARatGraphics");
  if (!_board) {
    rt::log("WhackRatView: the board WhackARatGraphics is missing; the game stays closed");
    AppSettings::getInstance().isPoweredDown = false;
    return;
  }
  _board->x = 0;
  _board->y = d.top() + BOARD_Y_OFFSET;
  addChild(_board);

  _rules.newEntry();
  for (int i = 0; i < HOLES; ++i) {
    Hole& h = _holes[static_cast<size_t>(i)];
    h = Hole{};
    h.clip = part<rt::Clip>(_board, holeName(i).c_str());
    // A hole is hit as a whole: the rat, its hat and the mound all count as the hole. It draws
    // and takes taps only inside its cell, so a flying hat or a burst never reaches a neighbour.
    if (h.clip) {
      h.clip->mouseChildren = false;
      h.clip->clipRect = rt::Rect{-HOLE_CELL_W / 2, -HOLE_CELL_ABOVE, HOLE_CELL_W, HOLE_CELL_ABOVE + HOLE_CELL_BELOW};
    }
  }
  _hammer = part<rt::Clip>(_board, "hammer_mc");
  if (_hammer) {
    _hammer->gotoAndStop(1);
    _hammer->addFrameScript(HAMMER_IMPACT_FRAME, [this] { whack(); });
    // The hammer is a picture over the holes: taps go through it to the hole below.
    _hammer->mouseEnabled = false;
    _hammer->mouseChildren = false;
  }
  _timer = part<rt::Clip>(_board, "timer_mc");
  if (_timer) {
    _timer->x = d.centerPoint().x;
    _timer->mouseEnabled = false;
    _timer->mouseChildren = false;
  }
  if (auto t = part<rt::TextField>(_board, "timeLeft")) t->mouseEnabled = false;
  _count = part<rt::Clip>(_board, "whackGameCount_mc");
  if (_count) {
    _count->x = d.centerPoint().x;
    _count->y = d.centerPoint().y - _board->y;
    _count->visible = false;
    _count->mouseEnabled = false;
    _count->mouseChildren = false;
  }
  _overlay = _board->getChildByName("overlay_mc");
  if (_overlay) {
    _overlay->visible = true;
    _overlay->alpha = 1;
    // The cover stops taps on the holes while it is shown; it has no action of its own.
    if (auto c = std::dynamic_pointer_cast<rt::Container>(_overlay)) c->mouseChildren = false;
  } else {
    rt::log("WhackRatView: WhackARatGraphics has no overlay_mc");
  }
  _mute = part<rt::Clip>(_board, "mute_btn");
  if (_mute) {
    _mute->x = d.left() + 20;
    _mute->mouseChildren = false;
    _mute->gotoAndStop(1);
  }
  syncMuteButton();
  _muteListener = runtime().addFrameListener([this] { syncMuteButton(); });
  _tapListener = addListener(rt::InputType::Tap, [this](const rt::InputEvent& e) {
    // The tapped object, or the nearest ancestor that is one of the game's controls.
    for (rt::DisplayObject* o = e.target; o && o != this; o = o->parent()) {
      if (isControlName(o->name)) {
        onControl(o->name, o);
        return;
      }
    }
  });

  // The two cards, parked left of the screen; the intro card slides in.
  _intro = assets.createSymbol("WhackaRatMenuGraphics");
  _over = assets.createSymbol("WhackGoGraphics");
  if (!_intro || !_over) rt::log("WhackRatView: a card of the game is missing");
  for (auto* panel : {&_intro, &_over}) {
    if (!*panel) continue;
    (*panel)->y = d.centerPoint().y;
    (*panel)->x = panelParkedX(**panel);
    addChild(*panel);
  }
  if (_over) {
    _scoreTitle = part<rt::Clip>(_over, "scoreTitle_mc");
    _newBestBadge = part<rt::Clip>(_over, "newPersonalBest_mc");
    for (const char* f : {"whackScore_mc", "currentBest"})
      if (auto t = part<rt::TextField>(_over, f)) t->mouseEnabled = false;
  }
  slide(_intro, true);

  setText("bestScore_mc", rt::fillIn(rt::tr("BEST SCORE: {0}"),
                                     {std::to_string(LocalStorage::getInstance().saveFile.whackRatBestScore)}));
  showTimeLeft(GAME_MS);
  setText("score", "0");
  _target = -1;
  _phase = Phase::Intro;
}

void WhackRatView::tearDown() {
  cancelRoundTimers();
  for (Hole& h : _holes) cancelGoDown(h);
  if (_updateListener) runtime().removeFrameListener(_updateListener);
  _updateListener = 0;
  if (_muteListener) runtime().removeFrameListener(_muteListener);
  _muteListener = 0;
  auto& tweens = runtime().tweens();
  for (auto* o : {static_cast<rt::DisplayObject*>(_hammer.get()), _overlay.get(), static_cast<rt::DisplayObject*>(_intro.get()),
                  static_cast<rt::DisplayObject*>(_over.get())})
    if (o) tweens.killTweensOf(o);
  AppSettings::getInstance().isPoweredDown = false;
  if (_hammer) _hammer->addFrameScript(HAMMER_IMPACT_FRAME, nullptr);
  for (auto* p : {&_board, &_intro, &_over})
    if (*p) removeChild(p->get());
  removeListener(_tapListener);
  _tapListener = 0;
  SoundManager::stop(SoundTypes::WR_MUSIC);
  for (Hole& h : _holes) h = Hole{};
  _rules.clearHoles();
  _board.reset();
  _intro.reset();
  _over.reset();
  _hammer.reset();
  _count.reset();
  _mute.reset();
  _timer.reset();
  _scoreTitle.reset();
  _newBestBadge.reset();
  _overlay.reset();
  _strikePending = false;
  _phase = Phase::NotEntered;
}

// ---- taps

void WhackRatView::onControl(const std::string& control, rt::DisplayObject* target) {
  if (!_board) return;
  if (const int hole = holeIndex(control); hole >= 0) {
    if (!_rules.over() && _phase != Phase::Leaving) swingAt(hole);
    return;
  }
  if (control == "whackPlay_btn" || control == "whackPlayAgain_btn") {
    // Each card's button is taken only while its card is the one showing: a second tap, or a
    // tap on a card that is sliding away, starts nothing.
    const bool fromIntro = control == "whackPlay_btn";
    if (_phase != (fromIntro ? Phase::Intro : Phase::GameOver)) return;
    slide(fromIntro ? _intro : _over, false);
    ButtonClickController::getInstance().click(target);
    startCountIn();
    return;
  }
  if (control == "whackBack_btn" || control == "whackClose_btn") {
    if (_phase == Phase::Intro || _phase == Phase::GameOver) transitionOut();
    return;
  }
  if (control == "mute_btn") {
    SoundManager::mute(!SoundManager::mute());
    syncMuteButton();
  }
}

void WhackRatView::syncMuteButton() {
  // The button always shows the app's real mute state: coming back from the background
  // clears the mute without a tap on it.
  if (!_mute) return;
  const uint32_t frame = SoundManager::mute() ? 2 : 1;
  if (_mute->currentFrame() != frame) _mute->gotoAndStop(frame);
}

// ---- count-in and the round

void WhackRatView::startCountIn() {
  _phase = Phase::CountIn;
  showTimeLeft(GAME_MS);
  setText("score", "0");
  if (_overlay) {
    runtime().tweens().killTweensOf(_overlay.get());
    _overlay->visible = false;
  }
  if (!SoundManager::isSoundPlaying(SoundTypes::WR_MUSIC)) SoundManager::play(SoundTypes::WR_MUSIC);
  if (_count) {
    _count->visible = true;
    _count->gotoAndStop(1);
  }
  SoundManager::play(SoundTypes::SFX_COUNT3);
  _roundTimers.push_back(TimeOut::add(1000, [this] { countStep(2, SoundTypes::SFX_COUNT2); }));
  _roundTimers.push_back(TimeOut::add(2000, [this] { countStep(3, SoundTypes::SFX_COUNT1); }));
  _roundTimers.push_back(TimeOut::add(3000, [this] { beginGame(); }));
}

void WhackRatView::countStep(uint32_t frame, const char* sound) {
  if (_phase != Phase::CountIn) return;
  if (_count) _count->gotoAndStop(frame);
  SoundManager::play(sound);
}

void WhackRatView::beginGame() {
  if (_phase != Phase::CountIn || !_board) return;
  _roundTimers.clear();
  GoogleAnalytics::getInstance().trackEvent(CATEGORY, "Vorad e Vur Started");
  if (_count) _count->visible = false;
  for (Hole& h : _holes) {
    cancelGoDown(h);
    h.shownDown = false;
    if (h.clip) {
      h.clip->gotoAndStop(FRAME_EMPTY);
      h.clip->mouseChildren = false;
    }
  }
  _rules.begin(runtime().now64());
  _strikePending = false;
  showTimeLeft(GAME_MS);
  setText("score", "0");
  _phase = Phase::Playing;
  if (!_updateListener) _updateListener = runtime().addFrameListener([this] { update(); });
}

int64_t WhackRatView::timeLeftMs() const {
  return _phase == Phase::Playing ? _rules.timeLeftAt(runtime().now64()) : _rules.lastTimeLeft();
}

std::string WhackRatView::clockText(int64_t ms) {
  // Minutes and seconds, the seconds rounded up: the round opens on "0:45", shows "0:01" through
  // its last second and "0:00" only once it is over.
  const int64_t secs = ms <= 0 ? 0 : (ms + 999) / 1000;
  const int64_t s = secs % 60;
  return std::to_string(secs / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

void WhackRatView::showTimeLeft(int64_t ms) { setText("timeLeft", clockText(ms)); }

void WhackRatView::update() {
  if (_rules.over() || _phase != Phase::Playing) return;
  const WhackRules::Frame f = _rules.frame(runtime().now64());
  showTimeLeft(f.timeLeft);
  if (f.timeLeft < TICKING_MS && !SoundManager::isSoundPlaying(SoundTypes::WR_TICK)) SoundManager::play(SoundTypes::WR_TICK);
  if (f.popped >= 0) showPopUp(f.popped);
  if (f.timeUp) gameOver(false);
}

void WhackRatView::showPopUp(int index) {
  Hole& h = _holes[static_cast<size_t>(index)];
  h.shownDown = false;
  if (h.clip) {
    h.clip->gotoAndStop(_rules.pops().back().frame);
    if (auto* rat = ratClip(index)) rat->gotoAndStop(1);
  }
  scheduleGoDown(index, _rules.hole(index).upTime);
}

void WhackRatView::scheduleGoDown(int index, uint32_t delayMs) {
  Hole& h = _holes[static_cast<size_t>(index)];
  cancelGoDown(h);   // one pending go-down per hole: the new one replaces it
  h.downTimer = TimeOut::add(delayMs, [this, index] {
    _holes[static_cast<size_t>(index)].downTimer = {};
    hideRat(index);
  });
}

void WhackRatView::cancelGoDown(Hole& h) {
  if (h.downTimer) TimeOut::remove(h.downTimer);
  h.downTimer = {};
}

void WhackRatView::hideRat(int index) {
  if (index < 0 || index >= HOLES) return;
  Hole& h = _holes[static_cast<size_t>(index)];
  const bool hat = _rules.hole(index).hits == 2;
  // A hole already down stays as it is.
  if (!_rules.goDown(index)) return;
  cancelGoDown(h);
  // A rat already shown ducking (the round ended meanwhile) is not shown ducking again.
  if (h.shownDown) return;
  if (auto* rat = ratClip(index)) {
    rat->gotoAndPlay(hat ? "DOWN_HAT" : "DOWN");
    h.shownDown = true;
  }
}

// ---- the hammer and the whack

void WhackRatView::swingAt(int index) {
  if (!_hammer) return;
  // A swing still on its way to another hole (or to this one) is cut short: its strike lands
  // now, so a quick second tap never takes the first tap's hit away. The hammer then goes on to
  // the new hole.
  if (_strikePending) strike();
  Hole& h = _holes[static_cast<size_t>(index)];
  _target = index;
  _strikePending = true;
  auto& tweens = runtime().tweens();
  tweens.killTweensOf(_hammer.get());
  // The hammer holds its pose while it moves; the swing goes on once it is over the hole.
  _hammer->stop();
  rt::TweenSpec move;
  move.duration = HAMMER_MOVE_MS;
  move.to.x = h.clip ? h.clip->x : _hammer->x;
  move.to.y = h.clip ? h.clip->y : _hammer->y;
  tweens.to(_hammer, move, [this] {
    if (!_hammer || !_strikePending) return;
    SoundManager::play(SoundTypes::WR_WHOOSH);
    // A swing that has not reached its impact frame goes on from where it is; a hammer past it
    // (coming back, or at rest) swings again from the top.
    const uint32_t f = _hammer->currentFrame();
    _hammer->gotoAndPlay(f >= HAMMER_IMPACT_FRAME || f == _hammer->totalFrames() ? 1 : f);
  });
}

void WhackRatView::hammerHome() {
  if (!_hammer) return;
  rt::TweenSpec home;
  home.duration = HAMMER_HOME_MS;
  home.delay = HAMMER_HOME_DELAY_MS;
  home.to.x = HAMMER_REST_X;
  home.to.y = HAMMER_REST_Y;
  runtime().tweens().to(_hammer, home);
}

void WhackRatView::whack() {
  // The impact frame of a swing: it strikes the hole it was aimed at, unless that strike was
  // already taken when a later tap cut the swing short.
  if (_strikePending) strike();
  hammerHome();
}

void WhackRatView::strike() {
  _strikePending = false;
  // Only a running round scores: a swing that lands after the round ended strikes nothing.
  if (_phase != Phase::Playing || _target < 0) return;
  const WhackRules::Strike result = _rules.strike(_target, runtime().now64());
  if (result == WhackRules::Strike::Missed) return;
  SoundManager::play(SoundTypes::WR_HIT);
  rt::Clip* rat = ratClip(_target);
  switch (result) {
    case WhackRules::Strike::Missed:
    case WhackRules::Strike::Thud: break;   // knocked out already and not gone down yet: a thud, nothing more
    case WhackRules::Strike::Robot:
      SoundManager::play(SoundTypes::OOOOPS);
      if (rat) rat->gotoAndPlay("WHACK");
      gameOver(true);
      break;
    case WhackRules::Strike::HatOff:
      if (rat) rat->gotoAndPlay("WHACK_HAT");
      scheduleGoDown(_target, WhackRules::HAT_OFF_MS);
      break;
    case WhackRules::Strike::KnockedOut:
      SoundManager::play(Rndm::num(1, 2) == 1 ? SoundTypes::WR_HIT1 : SoundTypes::WR_HIT2);
      if (rat) rat->gotoAndPlay("WHACK");
      setText("score", std::to_string(_rules.score()));
      scheduleGoDown(_target, WhackRules::KNOCKED_OUT_MS);
      break;
  }
}

// ---- game over

void WhackRatView::gameOver(bool robotHit) {
  if (_phase != Phase::Playing) return;
  if (_overlay) {
    _overlay->visible = true;
    _overlay->alpha = 0;
    rt::TweenSpec fade;
    fade.duration = SLIDE_MS;
    fade.ease = rt::Easing::Linear;
    fade.to.alpha = 1;
    runtime().tweens().to(_overlay, fade);
  }
  GoogleAnalytics::getInstance().trackEvent(CATEGORY, "Vorad e Vur Ended");
  _rules.end(robotHit, runtime().now64());
  _phase = Phase::GameOver;
  if (_scoreTitle) _scoreTitle->gotoAndStop(robotHit ? 2 : 1);
  if (!robotHit) showTimeLeft(0);
  if (_updateListener) runtime().removeFrameListener(_updateListener);
  _updateListener = 0;
  const uint32_t score = _rules.score();
  setText("whackScore_mc", std::to_string(score));
  slide(_over, true);
  for (int i = 0; i < HOLES; ++i) {
    Hole& h = _holes[static_cast<size_t>(i)];
    const WhackRules::Hole& rule = _rules.hole(i);
    if (!h.clip || h.clip->currentFrame() == FRAME_EMPTY || rule.robot || h.shownDown) continue;
    if (auto* rat = ratClip(i)) {
      rat->gotoAndPlay(rule.hits == 2 ? "DOWN_HAT" : "DOWN");
      h.shownDown = true;
    }
  }
  SaveFile& save = LocalStorage::getInstance().saveFile;
  if (score > save.whackRatBestScore) {
    setText("bestScore_mc", rt::fillIn(rt::tr("BEST SCORE: {0}"), {std::to_string(score)}));
    save.whackRatBestScore = score;
    LocalStorage::getInstance().writeFile();
    if (_newBestBadge) _newBestBadge->visible = true;
    setText("currentBest", "");
    _roundTimers.push_back(TimeOut::add(FANFARE_DELAY_MS, [] { SoundManager::play(SoundTypes::WR_SCORE_BEST); }));
  } else {
    if (_newBestBadge) _newBestBadge->visible = false;
    setText("currentBest", rt::fillIn(rt::tr("CURRENT BEST: {0}"), {std::to_string(save.whackRatBestScore)}));
  }
}

bool WhackRatView::newBest() const { return _newBestBadge && _newBestBadge->visible && _phase == Phase::GameOver; }

// ---- leaving

void WhackRatView::transitionOut() {
  if (!_board || _phase == Phase::Leaving || _phase == Phase::NotEntered) return;
  _phase = Phase::Leaving;
  SoundManager::mute(false);
  syncMuteButton();
  SoundManager::stop(SoundTypes::WR_MUSIC);
  SoundManager::stop(SoundTypes::WR_TICK);
  // Nothing of the round may go on behind the cards: no count-in step, no go-down, no hammer.
  cancelRoundTimers();
  for (Hole& h : _holes) cancelGoDown(h);
  if (_updateListener) runtime().removeFrameListener(_updateListener);
  _updateListener = 0;
  if (_hammer) {
    runtime().tweens().killTweensOf(_hammer.get());
    _hammer->gotoAndStop(1);
  }
  slide(_over, false);
  if (_intro)
    slide(_intro, false, [this] { tearDown(); });
  else
    tearDown();
  TimeOut::add(ROBOT_BACK_MS, [self = weak_from_this()] {
    if (auto view = self.lock()) static_cast<WhackRatView&>(*view).robotWanted.dispatch();
  });
}

void WhackRatView::cancelRoundTimers() {
  for (TimeOutId id : _roundTimers) TimeOut::remove(id);
  _roundTimers.clear();
}

// ---- helpers

void WhackRatView::slide(const rt::ClipPtr& panel, bool in, std::function<void()> done) {
  if (!panel) {
    if (done) done();
    return;
  }
  auto& tweens = runtime().tweens();
  tweens.killTweensOf(panel.get());
  rt::TweenSpec motion;
  motion.duration = SLIDE_MS;
  motion.ease = in ? rt::Easing::BackOut : rt::Easing::BackIn;
  motion.to.x = in ? panelInX() : panelParkedX(*panel);
  tweens.to(panel, motion, std::move(done));
}

double WhackRatView::panelInX() const { return DeviceSettings::getInstance().centerPoint().x; }

double WhackRatView::panelParkedX(const rt::Clip& panel) const {
  return DeviceSettings::getInstance().left() - panel.width();
}

rt::Clip* WhackRatView::ratClip(int index) const {
  const Hole& h = _holes[static_cast<size_t>(index)];
  if (!h.clip) return nullptr;
  auto rat = h.clip->getChild<rt::Clip>("rat_mc");
  return rat.get();
}

std::string WhackRatView::holeLabel(int index) const {
  if (index < 0 || index >= HOLES) return "";
  rt::Clip* rat = ratClip(index);
  if (!rat) return "";
  std::string best;
  uint32_t bestFrame = 0;
  for (const char* l : {"WHACK", "WHACK_HAT", "DOWN", "DOWN_HAT"}) {
    const uint32_t f = rat->frameOfLabel(l);
    if (f && f <= rat->currentFrame() && f > bestFrame) {
      bestFrame = f;
      best = l;
    }
  }
  return best;
}

// The game's text fields lie on the board, in the timer and on the game-over card.
rt::TextField* WhackRatView::textField(const char* field) const {
  for (const rt::ClipPtr& parent : {_board, _timer, _over}) {
    if (!parent) continue;
    if (auto t = parent->getChild<rt::TextField>(field)) return t.get();
  }
  return nullptr;
}

void WhackRatView::setText(const char* field, const std::string& value) {
  if (rt::TextField* t = textField(field)) t->text = value;
}

std::string WhackRatView::text(const char* field) const {
  const rt::TextField* t = textField(field);
  return t ? t->text : "";
}

// ---- headless dump

namespace {

nlohmann::json screenPoint(const rt::DisplayObject& o, double localX, double localY) {
  const rt::Point p = o.localToGlobal({localX, localY});
  return {{"x", std::lround(p.x)}, {"y", std::lround(p.y)}};
}

}   // namespace

void WhackRatView::addToDump(nlohmann::json& dump) const {
  nlohmann::json g;
  g["state"] = phaseName(_phase);
  g["score"] = _rules.score();
  g["startTime"] = _rules.startTime();
  g["timeLeftMs"] = timeLeftMs();
  g["ratsUp"] = _rules.ratsUp();
  g["gap"] = _rules.gap();
  g["texts"] = {{"timeLeft", text("timeLeft")},
                {"score", text("score")},
                {"bestScore", text("bestScore_mc")},
                {"currentBest", text("currentBest")}};
  g["countInFrame"] = _count && _count->visible ? _count->currentFrame() : 0;
  g["overlayVisible"] = _overlay && _overlay->visible;
  g["newBest"] = newBest();
  g["muted"] = SoundManager::mute();
  nlohmann::json hammer = nullptr;
  if (_hammer && _hammer->parent()) {
    hammer = screenPoint(*_hammer->parent(), _hammer->x, _hammer->y);
    hammer["frame"] = _hammer->currentFrame();
    hammer["target"] = _target >= 0 ? nlohmann::json(holeName(_target)) : nlohmann::json(nullptr);
  }
  g["hammer"] = hammer;
  nlohmann::json holes = nlohmann::json::array();
  if (_board) {
    for (int i = 0; i < HOLES; ++i) {
      const Hole& h = _holes[static_cast<size_t>(i)];
      const WhackRules::Hole& rule = _rules.hole(i);
      if (!h.clip) continue;
      // The middle of the hole's tap area, which reaches from the mound up over a rat's head.
      nlohmann::json j = screenPoint(*h.clip, 0, HOLE_TAP_Y);
      j["name"] = h.clip->name;
      j["status"] = rule.up ? ACTIVE : READY;
      j["frame"] = h.clip->currentFrame();
      j["hitsLeft"] = rule.hits;
      j["robot"] = rule.robot;
      j["label"] = holeLabel(i);
      j["downAt"] = h.downTimer ? nlohmann::json(rule.downAt) : nlohmann::json(nullptr);
      holes.push_back(j);
    }
  }
  g["holes"] = holes;
  dump["game"] = g;
}
