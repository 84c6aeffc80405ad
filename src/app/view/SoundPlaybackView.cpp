#include "app/view/SoundPlaybackView.hpp"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/controller/ParentSettings.hpp"
#include "app/controller/ButtonClickController.hpp"
#include "app/controller/EventController.hpp"
#include "app/controller/GoogleAnalytics.hpp"
#include "app/controller/RatePromptController.hpp"
#include "app/controller/StateController.hpp"
#include "app/controller/VoiceEngine.hpp"
#include "app/model/AppSettings.hpp"
#include "app/model/ViewTypes.hpp"
#include "app/model/datastore/LocalStorage.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "app/view/MainStageView.hpp"
#include "app/view/component/GADGEL.hpp"
#include "lib/display/view/InputBlocker.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "lib/sound/SoundManager.hpp"
#include "lib/templates/DeviceSettings.hpp"
#include "lib/timing/TimeOut.hpp"
#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/tween/TweenEngine.hpp"

namespace {

constexpr uint32_t FADE_MS = 500;
constexpr uint32_t SLIDE_MS = 500;
constexpr uint32_t SLIDE_IN_DELAY_MS = 250;
constexpr uint32_t EXIT_DELAY_MS = 200;
constexpr uint32_t PAGE_TURN_MS = 500;
constexpr uint32_t BAR_FILL_MS = 500;
constexpr uint32_t ROBOT_BACK_MS = 500;
constexpr double PANEL_IN_X = 700;
constexpr double PANEL_OUT_X = -800;
constexpr uint32_t ROBOT_CHILD_FRAME = 23;   // the soundboard clip's way back down

rt::TweenEngine& tweens() { return rt::Runtime::get().tweens(); }
uint32_t now() { return rt::Runtime::get().now(); }
void track(const std::string& action, const std::string& label) {
  GoogleAnalytics::getInstance().trackEvent(SoundPlaybackView::CATEGORY, action, label);
}
void trackUserSound(const std::string& label) { track("User Generated Sound", label); }

// Art looks-ups that log what is missing, so a broken artwork shows in the log, not as a crash.
rt::ClipPtr clipIn(const rt::ContainerPtr& parent, const char* name) {
  if (!parent) return nullptr;
  rt::ClipPtr c = parent->find<rt::Clip>(name);
  if (!c) rt::log("SoundPlaybackView: the artwork has no clip %s", name);
  return c;
}

}   // namespace

const std::array<SoundPlaybackView::Line, 12> SoundPlaybackView::LINES = {{
    {"Yaaaay", "sfx_yaay"},
    {"Weeee", "sfx_weee"},
    {"Ouch", "sfx_ouch"},
    {"Bye Bye", "sfx_byebye"},
    {"TaDa", "sfx_tada"},
    {"VexloSting", "sfx_iknow"},
    {"ByeSmallPerson", "bye_small_person"},
    {"Pounds", "pounds"},
    {"Winning", "winning"},
    {"Ooops", "oooops"},
    {"Safe", "safe"},
    {"Bag", "bag"},
}};

SoundPlaybackView::SoundPlaybackView() {
  addListener(rt::InputType::Press, [this](const rt::InputEvent& e) { onPress(e); });
}

SoundPlaybackView::~SoundPlaybackView() {
  if (!rt::Runtime::exists()) return;
  if (_frameListener) rt::Runtime::get().removeFrameListener(_frameListener);
  if (_swipeListener) rt::Runtime::get().stage().removeListener(_swipeListener);
}

// ---- show and close

void SoundPlaybackView::transitionIn() {
  AppSettings::getInstance().isPoweredDown = true;
  // A show during the previous exit's fade-out starts from a fresh artwork.
  if (_artwork && _exiting) dispose();
  _exiting = false;
  if (!_artwork) build();
  _enabled = true;
  if (_overlay) _overlay->visible = false;

  GoogleAnalytics::getInstance().trackScreenView("Soundboard View");
  View::transitionIn();

  // Both the engine and the save file must say there is a recording, and 0 ms is none.
  const bool available = withVoiceEngine([](auto& e) { return e.isSoundboardAvailable(); });
  if (available) recoverLostRecordedTime();
  const uint32_t saved = LocalStorage::getInstance().saveFile.recordedTime;
  if (!available || saved == 0) {
    _recordState = RecordState::Blank;
  } else {
    _recordState = RecordState::SoundAvailable;
    _recordedTime = saved;
    updateSoundPercentage(1);
  }
  applyState();

  if (!_artwork || !_panel) {
    // Without its artwork the screen could never be closed: the robot comes straight back.
    transitionOut();
    return;
  }
  _panel->x = PANEL_IN_X;
  _artwork->alpha = 0;
  rt::TweenSpec fade;
  fade.duration = FADE_MS;
  fade.to.alpha = 1;
  tweens().to(_artwork, fade, [this] { bringRobotInFront(); });
  rt::TweenSpec slide;
  slide.duration = SLIDE_MS;
  slide.delay = SLIDE_IN_DELAY_MS;
  slide.ease = rt::Easing::BackOut;
  slide.to.x = 0;
  tweens().to(_panel, slide);
}

void SoundPlaybackView::transitionOut() {
  if (_exiting) return;   // one exit per show
  _exiting = true;
  if (_recordState == RecordState::Recording) {
    stopRecording();
  } else if (_recordState == RecordState::Playing) {
    stopPlaying();
  }
  EventController::getInstance().playGADGELChild.dispatch(ROBOT_CHILD_FRAME);
  TimeOut::add(ROBOT_BACK_MS, [self = weak_from_this()] {
    if (auto view = self.lock()) static_cast<SoundPlaybackView&>(*view).robotWanted.dispatch();
  });

  if (!_artwork) {
    dispose();
    return;
  }
  // The slide-in and the fade-in may still run: stopped here, they cannot pull the panel back
  // in or lift the robot after the close.
  tweens().killTweensOf(_artwork.get());
  if (_panel) tweens().killTweensOf(_panel.get());
  rt::TweenSpec fade;
  fade.duration = FADE_MS;
  fade.delay = EXIT_DELAY_MS;
  fade.to.alpha = 0;
  tweens().to(_artwork, fade, [this] { dispose(); });
  if (_panel) {
    rt::TweenSpec slide;
    slide.duration = SLIDE_MS;
    slide.delay = EXIT_DELAY_MS;
    slide.ease = rt::Easing::BackOut;
    slide.to.x = PANEL_OUT_X;
    tweens().to(_panel, slide);
  }
}

// ---- the artwork

void SoundPlaybackView::build() {
  rt::Runtime& runtime = rt::Runtime::get();
  _artwork = runtime.assets().createSymbol("SoundPopupGraphics");
  if (!_artwork) {
    rt::log("SoundPlaybackView: no SoundPopupGraphics in the art; the soundboard shows nothing");
    return;
  }
  // Nothing pressed or swiped on the soundboard reaches the garden under it.
  addChild(InputBlocker::create());
  addChild(_artwork);
  const rt::Point centre = DeviceSettings::getInstance().centerPoint();
  _artwork->x = centre.x;
  _artwork->y = centre.y;

  _panel = _artwork->find<rt::Container>("panel");
  if (!_panel) rt::log("SoundPlaybackView: the artwork has no panel");
  _closeButton = _artwork->findByName("close_btn");
  if (!_closeButton) rt::log("SoundPlaybackView: the artwork has no close_btn");
  _recordButton = clipIn(_panel, "record_btn");
  _deleteButton = clipIn(_panel, "delete_btn");
  _bar = clipIn(_panel, "bar_mc");
  _overlay = clipIn(_panel, "renderOverlay_mc");
  _pipets = clipIn(_panel, "pipets_mc");
  _page1 = clipIn(_panel, "soundboard1_mc");
  _page2 = clipIn(_panel, "soundboard2_mc");

  // Buttons are pressed as a whole: their pictures and faces never take the press.
  for (const rt::ClipPtr& control : {_recordButton, _deleteButton, _pipets})
    if (control) control->mouseChildren = false;
  if (auto close = std::dynamic_pointer_cast<rt::Container>(_closeButton)) close->mouseChildren = false;

  // The pages slide under a window: the art marks it with window_mc in the pages' parent.
  if (_page1 && _page1->parent()) {
    rt::Container* pages = _page1->parent();
    if (auto window = pages->getChildByName("window_mc")) {
      pages->clipRect = window->boundsInParent();
      window->visible = false;
    } else {
      rt::log("SoundPlaybackView: the artwork has no window_mc; the pages are not clipped");
    }
  }

  if (_pipets) _pipets->gotoAndStop(1);
  _currentPage = 1;
  if (_page1) _page1->x = 0;
  if (_page2) _page2->x = PAGE_OFFSET;

  _swipeListener = runtime.stage().addListener(rt::InputType::Swipe, [this](const rt::InputEvent& e) { onSwipe(e); });
  giveButtonsTheirLines();
  if (_overlay) _overlay->visible = false;
  updateSoundPercentage(0);
}

void SoundPlaybackView::giveButtonsTheirLines() {
  _lineButtons.fill(nullptr);
  for (size_t i = 0; i < LINES.size(); ++i) {
    const rt::ClipPtr& page = i < 6 ? _page1 : _page2;
    if (!page) continue;
    const std::string buttonName = "sound" + std::to_string(i < 6 ? i + 1 : i - 5) + "_mc";
    auto button = page->find<rt::Container>(buttonName);
    if (!button) {
      rt::log("SoundPlaybackView: page %zu has no %s", i < 6 ? size_t{1} : size_t{2}, buttonName.c_str());
      continue;
    }
    if (auto phrase = button->find<rt::Clip>("phrase_mc")) phrase->gotoAndStop(static_cast<uint32_t>(i + 1));
    button->mouseChildren = false;
    _lineButtons[i] = button.get();
  }
}

void SoundPlaybackView::dispose() {
  AppSettings::getInstance().isPoweredDown = false;
  stopFrameStep();
  if (_swipeListener && rt::Runtime::exists()) rt::Runtime::get().stage().removeListener(_swipeListener);
  _swipeListener = 0;
  if (_artwork) tweens().killTweensOf(_artwork.get());
  if (_panel) tweens().killTweensOf(_panel.get());
  removeChildren();
  _artwork.reset();
  _panel.reset();
  _recordButton.reset();
  _deleteButton.reset();
  _bar.reset();
  _overlay.reset();
  _pipets.reset();
  _page1.reset();
  _page2.reset();
  _closeButton.reset();
  _lineButtons.fill(nullptr);
}

// The record button's frame and the delete button, by record state.
bool SoundPlaybackView::recordDimmed() const {
  return _recordState == RecordState::Blank && !ParentSettings::getInstance().listening();
}

void SoundPlaybackView::applyState() {
  uint32_t frame = 1;
  bool deletable = false;
  if (_recordState == RecordState::Recording) {
    frame = 2;
  } else if (_recordState == RecordState::SoundAvailable) {
    frame = 3;
    deletable = true;
  } else if (_recordState == RecordState::Playing) {
    frame = 2;
    deletable = true;
  }
  if (_recordButton) {
    _recordButton->gotoAndStop(frame);
    // With listening switched off nothing can be recorded: the record button shows it dimmed.
    _recordButton->alpha = recordDimmed() ? RECORD_DIMMED_ALPHA : 1.0;
  }
  if (_deleteButton) _deleteButton->visible = deletable;
  if (_recordState == RecordState::Blank) {
    if (_bar) tweens().killTweensOf(_bar.get());
    updateSoundPercentage(0);
  }
}

bool SoundPlaybackView::overlayVisible() const { return _overlay && _overlay->visible; }

void SoundPlaybackView::updateSoundPercentage(double fraction) {
  if (_bar) _bar->x = BAR_EMPTY_X + (BAR_FULL_X - BAR_EMPTY_X) * fraction;
}

void SoundPlaybackView::animateToFullBar() {
  if (!_bar) return;
  tweens().killTweensOf(_bar.get());
  rt::TweenSpec fill;
  fill.duration = BAR_FILL_MS;
  fill.to.x = BAR_FULL_X;
  tweens().to(_bar, fill);
}

// ---- presses and swipes

void SoundPlaybackView::onPress(const rt::InputEvent& e) {
  if (!_enabled || !_artwork || !e.target) return;
  rt::DisplayObject* target = e.target;
  if (target == _closeButton.get()) {
    _enabled = false;
    ButtonClickController::getInstance().click(target, true);
    GoogleAnalytics::getInstance().trackScreenView("GADGEL Interaction View");
    transitionOut();
    return;
  }
  if (target == _recordButton.get()) {
    if (overlayVisible()) return;   // the recording is still being finished
    ButtonClickController::getInstance().click(target, false);
    handleRecordPlayButton();
    return;
  }
  if (target == _deleteButton.get()) {
    if (overlayVisible()) return;
    deleteRecording(target);
    return;
  }
  if (target == _pipets.get()) {
    turnToPage(_currentPage == 1 ? 2 : 1);
    return;
  }
  for (size_t i = 0; i < _lineButtons.size(); ++i) {
    if (_lineButtons[i] == target) {
      pressLine(i, target);
      return;
    }
  }
}

void SoundPlaybackView::onSwipe(const rt::InputEvent& e) {
  if (!_artwork) return;
  if (e.directionX == -1) {
    turnToPage(2);
  } else if (e.directionX == 1) {
    turnToPage(1);
  }
}

void SoundPlaybackView::pressLine(size_t line, rt::DisplayObject* button) {
  SoundManager::play(LINES[line].key);
  ButtonClickController::getInstance().click(button, false);
  track("Pre-Recorded Sound", LINES[line].name);
  if (AndroidSettings::getInstance().isRatePromptInitiated) RatePromptController::countSignificantEvent();
}

void SoundPlaybackView::deleteRecording(rt::DisplayObject* button) {
  ButtonClickController::getInstance().click(button, true);
  if (_recordState == RecordState::Playing) withVoiceEngine([](auto& e) { e.stopPlayback(); });
  _recordState = RecordState::Blank;
  applyState();
  withVoiceEngine([](auto& e) { e.deleteSoundboardFile(); });
  _recordedTime = 0;
  saveRecordedTime();
}

void SoundPlaybackView::turnToPage(int page) {
  _currentPage = page;
  const double first = page == 2 ? -PAGE_OFFSET : 0;
  rt::TweenSpec turn;
  turn.duration = PAGE_TURN_MS;
  if (_page1) {
    turn.to.x = first;
    tweens().to(_page1, turn);
  }
  if (_page2) {
    turn.to.x = first + PAGE_OFFSET;
    tweens().to(_page2, turn);
  }
  if (_pipets) _pipets->gotoAndStop(static_cast<uint32_t>(page));
}

// ---- recording and playing

void SoundPlaybackView::handleRecordPlayButton() {
  if (_recordState == RecordState::Blank) {
    // With listening switched off by a grown-up the microphone is not used at all.
    if (!ParentSettings::getInstance().listening()) {
      rt::log("SoundPlaybackView: listening is off; the record button does nothing");
      return;
    }
    // A recording the engine holds without a saved length cannot be offered; it must not stand
    // in the way of the new one either (the engine keeps only the first recording it stores).
    withVoiceEngine([](auto& e) {
      if (e.isSoundboardAvailable()) e.deleteSoundboardFile();
    });
    _recordState = RecordState::Recording;
    _recordStart = now();
    startFrameStep();
    withVoiceEngine([](auto& e) {
      e.initialiseAudioSession();
      e.unMuteMicrophone("soundboard");
      e.beginSoundboardRecord();
    });
    trackUserSound("Record");
  } else if (_recordState == RecordState::Recording) {
    stopRecording();
    trackUserSound("Stop Recording");
  } else if (_recordState == RecordState::SoundAvailable) {
    _recordStart = now();
    _recordState = RecordState::Playing;
    startFrameStep();
    withVoiceEngine([](auto& e) { e.playSoundboardFile(); });
    trackUserSound("Play");
  } else if (_recordState == RecordState::Playing) {
    stopPlaying();
    trackUserSound("Stop Playing");
  }
  applyState();
}

void SoundPlaybackView::stopRecording() {
  if (_overlay) _overlay->visible = true;
  if (AndroidSettings::getInstance().isAndroid) withVoiceEngine([](auto& e) { e.muteMicrophone("soundboard"); });
  _recordState = RecordState::SoundAvailable;
  withVoiceEngine([](auto& e) { e.endSoundboardRecord(); });
  // The length the engine kept (the capture starts with the press), so the bar and the play
  // time match what is heard; the clock's count where the engine keeps none of its own.
  const uint32_t kept = withVoiceEngine([](auto& e) { return e.soundboardRecordedMs(); });
  _recordedTime = kept > 0 ? kept : now() - _recordStart;
  saveRecordedTime();
  animateToFullBar();
  applyState();
  // The overlay comes down once the engine has finished (on a frame of the frame step).
  startFrameStep();
}

void SoundPlaybackView::stopPlaying() {
  _recordState = RecordState::SoundAvailable;
  withVoiceEngine([](auto& e) { e.stopPlayback(); });
  animateToFullBar();
  applyState();
}

void SoundPlaybackView::saveRecordedTime() {
  LocalStorage& storage = LocalStorage::getInstance();
  storage.saveFile.recordedTime = _recordedTime;
  storage.writeFile();
}

// A stored recording whose saved length is 0 (the member was damaged or lost) would show as no
// recording, and the next record press would delete it; a saved length far beyond the longest
// recording (a damaged number) would keep the screen playing long after the sound has ended.
// The length is known from the recording itself, played at one float per frame of 44,100 a
// second, so the child's recording is offered with it.
void SoundPlaybackView::recoverLostRecordedTime() {
  LocalStorage& storage = LocalStorage::getInstance();
  const std::optional<size_t> bytes = storage.saveFile.recordedSoundBytes();
  const uint32_t saved = storage.saveFile.recordedTime;
  if ((saved != 0 && saved <= MAX_RECORD_TIME + LATE_STOP_MS) || !bytes || *bytes < 4) return;
  const uint64_t ms = static_cast<uint64_t>(*bytes / 4) * 1000 / REPLAY_RATE;
  _recordedTime = static_cast<uint32_t>(std::clamp<uint64_t>(ms, 1, MAX_RECORD_TIME));
  rt::log(
      "SoundPlaybackView: the stored recording's saved length %u ms cannot be right; taking %u ms from the "
      "recording",
      static_cast<unsigned>(saved), static_cast<unsigned>(_recordedTime));
  saveRecordedTime();
}

void SoundPlaybackView::startFrameStep() {
  if (_frameListener) return;
  _frameListener = rt::Runtime::get().addFrameListener([this] { frameStep(); });
}

void SoundPlaybackView::stopFrameStep() {
  if (_frameListener && rt::Runtime::exists()) rt::Runtime::get().removeFrameListener(_frameListener);
  _frameListener = 0;
}

void SoundPlaybackView::frameStep() {
  if (overlayVisible()) {
    // The engine converts a stopped recording before it is stored; the overlay stays up until
    // then, whether the engine reports it as recording or as converting.
    const bool busy =
        withVoiceEngine([](auto& e) { return e.isRecording() || e.isSoundboardConverting(); });
    if (busy) return;
    stopFrameStep();
    _overlay->visible = false;
    if (_recordState == RecordState::SoundAvailable && !withVoiceEngine([](auto& e) { return e.isSoundboardAvailable(); })) {
      // Nothing was stored (stopped before the engine began to capture): offer to record again
      // rather than a playback of nothing.
      rt::log("SoundPlaybackView: the recording stored nothing; the screen offers to record again");
      _recordState = RecordState::Blank;
      _recordedTime = 0;
      saveRecordedTime();
      applyState();
    }
    return;
  }
  const uint32_t elapsed = now() - _recordStart;
  if (_recordState == RecordState::Recording) {
    const double fraction = std::min(1.0, static_cast<double>(elapsed) / MAX_RECORD_TIME);
    updateSoundPercentage(fraction);
    if (fraction >= 1) stopRecording();
  } else if (_recordState == RecordState::Playing) {
    const double fraction =
        _recordedTime == 0 ? 1.0 : std::min(1.0, static_cast<double>(elapsed) / _recordedTime);
    updateSoundPercentage(fraction);
    if (fraction >= 1) stopPlaying();
  }
}

// ---- the robot

void SoundPlaybackView::bringRobotInFront() {
  auto stage = ViewManager::getViewAs<MainStageView>(ViewTypes::STAGE);
  if (stage) {
    ViewManager::changeParent(ViewTypes::STAGE, ViewTypes::BASE);
    // Drawn over the panel but not pressed: the buttons under the robot stay reachable.
    stage->mouseEnabled = false;
    stage->mouseChildren = false;
    fitRobotPose(*stage);
  }
  StateController::getInstance().currentState = StateController::STATE_READY;
  EventController::getInstance().playGADGELAnimation.dispatch(GADGEL::SOUNDBOARD);
}

void SoundPlaybackView::fitRobotPose(MainStageView& stage) {
  // The pose's extent about the robot's feet (design x 384, y 1180), from its soundboard clip: the
  // leftmost part (the resting hand) 327 units left of the feet, the head's right edge (the ear)
  // 64 units left of them, the head's lower edge 435 above. The head must stay left of the
  // record block (the panel's inner edge, design x 344, down to y 778).
  constexpr double POSE_LEFT = 327, HEAD_RIGHT = 64, BLOCK_LEFT = 344, GAP = 6, MARGIN = 10;
  const double feetX = DeviceSettings::getInstance().centerPoint().x;
  const double left = DeviceSettings::getInstance().left() + MARGIN;
  if (feetX - POSE_LEFT >= left) {
    stage.placeRobot(1, 0);
    return;
  }
  // Moved right until the hand is inside, and made smaller where the head would then reach the
  // block: with the left edge held at `left`, the head's right edge is left + (POSE_LEFT - HEAD_RIGHT) * scale.
  const double scale = std::clamp((BLOCK_LEFT - GAP - left) / (POSE_LEFT - HEAD_RIGHT), 0.5, 1.0);
  stage.placeRobot(scale, left - (feetX - POSE_LEFT * scale));
}

// ---- dump

const char* SoundPlaybackView::recordStateName(RecordState s) {
  switch (s) {
    case RecordState::Blank: return "blank_recording";
    case RecordState::Recording: return "recording";
    case RecordState::SoundAvailable: return "sound_available";
    case RecordState::Playing: return "playing";
    case RecordState::None: break;
  }
  return "";
}

void SoundPlaybackView::addToDump(nlohmann::json& dump) const {
  dump["soundboard"] = {
      {"built", _artwork != nullptr},
      {"recordState", recordStateName(_recordState)},
      {"enabled", _enabled},
      {"page", _currentPage},
      {"recordButtonFrame", _recordButton ? _recordButton->currentFrame() : 0},
      {"deleteVisible", _deleteButton && _deleteButton->visible},
      {"recordDimmed", _recordButton && recordDimmed()},
      {"overlayVisible", overlayVisible()},
      {"barX", _bar ? _bar->x : BAR_EMPTY_X},
      {"recordedTime", _recordedTime},
      {"panelX", _panel ? _panel->x : 0.0},
      {"pageX", nlohmann::json::array({_page1 ? _page1->x : 0.0, _page2 ? _page2->x : PAGE_OFFSET})},
  };
}
