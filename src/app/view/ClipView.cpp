/*
 * Runs the screen that shows a single filmed clip in a sliding panel, with buttons to play, keep,
 * throw away or share it. showClip() and watch() choose the clip by setting `_id`, `_file` and
 * `_fromList`; transitionIn() then builds the artwork, opens the player and slides the panel in.
 * From there a frame listener calls step(), which drives the player and redraws the progress bar
 * and play button from its state. Taps arrive in onControlTap(), and most of its actions end in
 * leave(), which runs transitionOut(). The end of that slide tears the artwork down and clears the
 * clip, so a later opening starts without one.
 */
#include "app/view/ClipView.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "app/controller/ButtonClickController.hpp"
#include "app/controller/GoogleAnalytics.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Clip.hpp"
#include "runtime/display/Container.hpp"

#include "runtime/clips/ClipPlayer.hpp"

namespace {

// onControlTap() compares against these same strings, so a control added here also needs a branch
// there; without one its tap clicks and does nothing else.
const std::vector<std::string> CONTROLS = {"play_btn", "bin_btn", "keep_btn", "clips_btn", "share_btn",
                                           "removeOldest_btn", "fullBack_btn"};

// Places `pic` over `window` (a piece of the same parent), as large as fits with the picture's shape.
void fitInto(rt::Picture& pic, const rt::DisplayObject& window, int pixelW, int pixelH) {
  const rt::Rect b = window.boundsInParent();
  // An unknown picture size leaves the box untouched, which step() relies on to try again later;
  // it also keeps the divisions below away from zero.
  if (pixelW <= 0 || pixelH <= 0 || b.empty()) return;
  // The tighter side decides. A 640 by 480 picture in a 300 by 300 window gets k = min(0.469,
  // 0.625), so it becomes 300 by 225 and sits 37.5 below the window's top edge.
  const double k = std::min(b.width / pixelW, b.height / pixelH);
  const double w = pixelW * k, h = pixelH * k;
  pic.setBox(w, h);
  pic.x = b.x + (b.width - w) / 2;
  pic.y = b.y + (b.height - h) / 2;
}

// The window's size in screen pixels: the clip is decoded no larger than it is shown.
void windowPixels(const rt::DisplayObject& window, int& w, int& h) {
  const rt::Matrix m = window.globalMatrix();
  // The root of the determinant is the mean scale of both axes and is unaffected by rotation: a
  // plain doubling (a = d = 2, b = c = 0) gives 2, so a window 200 wide asks for 400 pixels.
  const double scale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
  const rt::Rect b = window.localBounds();
  w = std::max(16, static_cast<int>(std::ceil(b.width * scale)));
  h = std::max(16, static_cast<int>(std::ceil(b.height * scale)));
}

}   // namespace

ClipView::ClipView() : PanelView("ClipGraphics", CONTROLS) {}

ClipView::~ClipView() {
  if (!rt::Runtime::exists()) return;
  if (_frameListener) rt::Runtime::get().removeFrameListener(_frameListener);
}

rt::ClipStore ClipView::store() const { return rt::ClipStore(rt::Runtime::get().storageDir()); }

rt::Container* ClipView::panelContainer() const { return dynamic_cast<rt::Container*>(_panel.get()); }

void ClipView::showClip(const std::string& id) {
  rt::ClipStore s = store();
  // An empty id means the last clip in the store. `c` points at a clip obtained from `s`, so the
  // id and file are copied out while `s` still lives. When nothing is found, the members keep
  // their earlier clip.
  const rt::KeptClip* c = id.empty() ? (s.clips().empty() ? nullptr : &s.clips().back()) : s.find(id);
  if (!c) {
    rt::log("Clip: there is no clip %s to show", id.empty() ? "at all" : id.c_str());
    return;
  }
  _id = c->id;
  _file = c->file;
  _fromList = false;
  transitionIn();
}

// `_fromList` is what later tells keep() and throwAway() to lead back to the list. Unlike in
// showClip(), an empty id gets no newest-clip fallback here.
void ClipView::watch(const std::string& id) {
  rt::ClipStore s = store();
  const rt::KeptClip* c = s.find(id);
  if (!c) {
    rt::log("Clip: there is no clip %s to watch", id.c_str());
    return;
  }
  _id = c->id;
  _file = c->file;
  _fromList = true;
  transitionIn();
}

void ClipView::transitionIn() {
  if (_id.empty()) {
    // Opened by key alone (a session's "open clip"): the newest clip, as if just filmed; with no
    // clip at all the screen shows an empty window and its buttons only lead out.
    rt::ClipStore s = store();
    if (!s.clips().empty()) {
      _id = s.clips().back().id;
      _file = s.clips().back().file;
    }
  }
  if (isLeaving()) tearDownArtwork();
  // The old picture must leave the panel while its player still exists: openPlayer() replaces
  // `_player` without removing the picture the former one put there.
  if (isBuilt()) closePlayer();
  if (!buildArtwork()) return;
  GoogleAnalytics::getInstance().trackScreenView(SCREEN_NAME);
  rt::log("Clip: %s comes in (%s)", _id.empty() ? "no clip" : _id.c_str(), _fromList ? "from the list" : "just filmed");
  View::transitionIn();
  if (auto black = _graphics->getChildByName("black_mc")) {
    black->alpha = 0;
    fade(black, 1, 0);
  }
  openPlayer();
  // The clip starts once the panel is in place (an exit stops the slide, and so the start).
  if (_panel) {
    // A slide still running would go on moving x, so it is stopped before the panel is put at its
    // starting place.
    rt::Runtime::get().tweens().killTweensOf(_panel.get());
    _panel->x = PANEL_BEFORE_X;
  }
  slidePanel(PANEL_IN_X, rt::Easing::BackOut, [this] {
    if (_player && !isLeaving()) _player->play();
  });
}

void ClipView::onArtworkBuilt() {
  _leavingToList = false;
  showFullCard(false);
  if (!_frameListener) _frameListener = rt::Runtime::get().addFrameListener([this] { step(); });
}

// The player goes first because closePlayer() needs the panel to take the picture out of. Setting
// the listener handle to 0 lets onArtworkBuilt() register a new one and keeps the destructor from
// removing it twice.
void ClipView::beforeTearDown() {
  closePlayer();
  if (_frameListener) rt::Runtime::get().removeFrameListener(_frameListener);
  _frameListener = 0;
  _oldestPicture = nullptr;
}

void ClipView::openPlayer() {
  if (_file.empty()) return;
  rt::Container* panel = panelContainer();
  auto window = panel ? panel->getChildByName("screen_mc") : nullptr;
  if (!window) return;
  int w = 0, h = 0;
  windowPixels(*window, w, h);
  _player = std::make_unique<rt::ClipPlayer>(_file, w, h);
  if (!_player->ok()) {
    // A clip that will not play is still the child's: the screen stays, with its buttons.
    rt::log("Clip: %s does not play: %s", _id.c_str(), _player->error().c_str());
    return;
  }
  const rt::PicturePtr& pic = _player->picture();
  pic->name = "clipPicture_mc";
  pic->mouseEnabled = false;
  fitInto(*pic, *window, _player->pictureWidth(), _player->pictureHeight());
  // One place above the window in the drawing order, so whatever was in front of the window also
  // stays in front of the picture.
  panel->addChildAt(pic, static_cast<size_t>(panel->getChildIndex(window.get())) + 1);
}

void ClipView::closePlayer() {
  if (!_player) return;
  if (rt::Container* panel = panelContainer()) panel->removeChild(_player->picture().get());
  _player.reset();
}

bool ClipView::isPlaying() const { return _player && _player->playing(); }

// Calling step() at once brings the play button up to date without waiting for the next frame.
void ClipView::pause() {
  if (_player) _player->pause();
  step();
}

void ClipView::step() {
  rt::Container* panel = panelContainer();
  if (!panel) return;
  if (_player) {
    // In the page the picture's size is known once the video element has read the clip.
    const rt::PicturePtr& pic = _player->picture();
    // A box without width means fitInto() had no size to work with when the player was opened.
    if (pic->boxWidth() <= 0)
      if (auto window = panel->getChildByName("screen_mc")) fitInto(*pic, *window, _player->pictureWidth(), _player->pictureHeight());
    _player->step();
  }
  const double progress = _player ? _player->progress() : 0.0;
  // The bar grows by horizontal scale: a quarter of the clip played gives 0.25. Without a player
  // it stands at 0.
  if (auto fill = panel->getChildByName("progressFill_mc")) fill->scaleX = std::clamp(progress, 0.0, 1.0);
  if (auto play = panel->getChild<rt::Clip>("play_btn")) {
    const uint32_t want = isPlaying() ? 2 : 1;   // "pause" while it plays, "play" while it stands
    if (play->currentFrame() != want) play->gotoAndStop(want);
  }
}

void ClipView::onControlTap(const std::string& id, rt::DisplayObject* control) {
  if (id.empty()) return;
  ButtonClickController::getInstance().click(control, id != "play_btn");
  if (id == "play_btn") {
    togglePlay();
  } else if (id == "keep_btn") {
    keep();
  } else if (id == "bin_btn") {
    throwAway();
  } else if (id == "removeOldest_btn") {
    removeOldestAndKeep();
  } else if (id == "fullBack_btn") {
    showFullCard(false);
  } else if (id == "clips_btn") {
    // Leads to the list even when the clip was just filmed, whatever `_fromList` says.
    leave(true);
  } else if (id == "share_btn") {
    if (_file.empty()) return;
    pause();
    shareWanted.dispatch(_file.string());
  }
}

void ClipView::togglePlay() {
  if (!_player) return;
  if (_player->playing())
    _player->pause();
  else
    _player->play();
  step();
}

// KEPT and MISSING both leave the screen. FULL stays and raises the card, from which
// removeOldestAndKeep() comes back here or fullBack_btn returns to the clip.
void ClipView::keep() {
  if (_id.empty()) {
    leave(_fromList);
    return;
  }
  rt::ClipStore s = store();
  switch (s.keep(_id)) {
    case rt::ClipStore::Keep::KEPT:
      GoogleAnalytics::getInstance().trackEvent("Film", "Clip Kept");
      leave(_fromList);
      return;
    case rt::ClipStore::Keep::FULL: showFullCard(true); return;
    case rt::ClipStore::Keep::MISSING: leave(_fromList); return;
  }
}

void ClipView::throwAway() {
  pause();
  // The event is tracked only when the store reports a removal, but the screen is left either way.
  if (store().remove(_id)) GoogleAnalytics::getInstance().trackEvent("Film", "Clip Thrown Away");
  leave(_fromList);
}

void ClipView::removeOldestAndKeep() {
  rt::ClipStore s = store();
  const auto oldest = s.oldest(_id);
  if (oldest) s.remove(oldest->id);
  // The card is hidden before keep() runs, since keep() may raise it again with the next oldest
  // clip; in the other order that new card would vanish.
  showFullCard(false);
  keep();   // again: another card if still more than twelve
}

bool ClipView::fullCardShown() const {
  rt::Container* panel = panelContainer();
  auto card = panel ? panel->getChildByName("full_mc") : nullptr;
  return card && card->visible;
}

void ClipView::showFullCard(bool shown) {
  rt::Container* panel = panelContainer();
  auto card = panel ? std::dynamic_pointer_cast<rt::Container>(panel->getChildByName("full_mc")) : nullptr;
  if (!card) return;
  card->visible = shown;
  // The clip's own picture steps aside for the card (in the page a video element lies over it).
  if (_player) _player->picture()->visible = !shown;
  // The former thumbnail is dropped on showing and hiding alike, so repeated calls do not stack
  // pictures on the card.
  if (_oldestPicture) {
    card->removeChild(_oldestPicture.get());
    _oldestPicture = nullptr;
  }
  // Hiding the card does not resume the clip; it stays paused until play is tapped.
  if (!shown) return;
  pause();
  // The oldest clip's first picture, so the child sees which one would go.
  const auto oldest = store().oldest(_id);
  auto window = card->getChildByName("oldestScreen_mc");
  // Without a thumbnail the card still shows, just with an empty window.
  if (!oldest || !window || oldest->thumbnail.rgba.empty()) return;
  _oldestPicture = std::make_shared<rt::Picture>();
  _oldestPicture->name = "oldestPicture_mc";
  _oldestPicture->mouseEnabled = false;
  _oldestPicture->setPixels(oldest->thumbnail.width, oldest->thumbnail.height, oldest->thumbnail.rgba);
  fitInto(*_oldestPicture, *window, oldest->thumbnail.width, oldest->thumbnail.height);
  card->addChildAt(_oldestPicture, static_cast<size_t>(card->getChildIndex(window.get())) + 1);
}

void ClipView::leave(bool toList) {
  // A second tap during the exit must not change where the first one leads.
  if (isLeaving()) return;
  _leavingToList = toList;
  transitionOut();
}

void ClipView::transitionOut() {
  if (!beginExit()) return;
  if (_player) _player->pause();
  // The wish is taken and reset here, so an exit that did not come through leave() does not open
  // the list.
  const bool toList = _leavingToList;
  _leavingToList = false;
  slidePanel(PANEL_GONE_X, rt::Easing::BackOut, [this] {
    tearDownArtwork();
    // Cleared only once the panel is gone; an empty `_id` is what makes transitionIn() fall back
    // to the newest clip.
    _id.clear();
    _file.clear();
  });
  fade(_graphics->getChildByName("black_mc"), 0, 0);
  // Sent right after the slide is started, not from its end callback, so the list need not wait
  // for this panel to be gone.
  if (toList) listWanted.dispatch();
}

void ClipView::addToDump(nlohmann::json& dump) const {
  nlohmann::json j = panelDump();
  j["clip"] = _id;
  j["fromList"] = _fromList;
  j["playing"] = isPlaying();
  j["positionMs"] = _player ? _player->positionMs() : 0;
  j["durationMs"] = _player ? _player->durationMs() : 0;
  j["ended"] = _player && _player->ended();
  j["fullCard"] = fullCardShown();
  // Null until the player has a picture with content, so a dump can tell an opened clip from one
  // that has shown something.
  j["picture"] = _player && !_player->picture()->empty()
                     ? nlohmann::json{{"width", _player->picture()->pixelWidth()}, {"height", _player->picture()->pixelHeight()}, {"ptsMs", _player->shownPtsMs()}}
                     : nlohmann::json(nullptr);
  dump["clip"] = j;
}
