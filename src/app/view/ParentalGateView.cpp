#include "app/view/ParentalGateView.hpp"

#include "BuildSettings.hpp"
#include "app/controller/ButtonClickController.hpp"
#include "app/controller/GardenCover.hpp"
#include "app/controller/GoogleAnalytics.hpp"
#include "app/controller/RatePromptController.hpp"
#include "app/model/ShareTexts.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "lib/services/Browser.hpp"
#include "lib/services/OutboundLinks.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/services/ClipExport.hpp"
#include "runtime/services/Outbound.hpp"
#include "runtime/services/RatePrompt.hpp"
#include "runtime/services/ShareExtension.hpp"

namespace {

const char* actionName(ParentalGateView::Action a) {
  using A = ParentalGateView::Action;
  switch (a) {
    case A::WEB: return "web";
    case A::FACEBOOK: return "facebook";
    case A::TWEET: return "tweet";
    case A::RATING: return "rating";
    case A::EMAIL: return "email";
    case A::SHARE_SHEET: return "shareSheet";
    case A::CLIP: return "clip";
    case A::SCREEN: return "screen";
    case A::NONE: break;
  }
  return "none";
}

}   // namespace

// ---- set-up and what the gate guards

ParentalGateView::ParentalGateView() : PanelView("ParentalGateGraphics", {"continue_btn", "close_btn"}) {
  // A prompt that came up by itself sends its rate choice through the gate before the store opens.
  rt::RatePrompt::get().setRateHandler([this](const std::string& storeAddress) {
    rt::log("ParentalGate: the rating prompt's store page waits for the gate");
    showParentalGate(storeAddress);
  });
}

ParentalGateView::~ParentalGateView() {
  // Without a runtime there is no frame listener left to remove.
  if (!rt::Runtime::exists()) return;
  stopCheck();
  // The handler captures this, so an empty one takes its place before the view is gone.
  rt::RatePrompt::get().setRateHandler({});
}

// Kept until success sends it or transitionOut drops it; a second call replaces the first.
void ParentalGateView::addClickThroughTrack(const std::string& label) { _clickThroughLabel = label; }

void ParentalGateView::addSocialTrack(const std::string& network, const std::string& action) {
  _socialNetwork = network;
  _socialAction = action;
}

bool ParentalGateView::isInForce() const { return AndroidSettings::getInstance().isParentalGateEnabled; }

void ParentalGateView::showParentalGate(const std::string& url, bool facebook, bool tweet, bool rating) {
  _isURL = false;
  _isEmail = _isShareSheet = _isClip = false;
  _screen.clear();
  _isFacebook = facebook;
  _isTweet = tweet;
  _isRating = rating;
  if (!url.empty()) {
    _isURL = true;
    _url = url;
  }
  holdOrRun();
}

void ParentalGateView::holdOrRun() {
  // The gate holds on every platform while it is enabled: a child's one tap must not leave the app.
  if (!isInForce()) {
    // The action runs inside the caller's own call, and no artwork is built for it.
    success();
    return;
  }
  transitionIn();
}

void ParentalGateView::requestAction(Action action) {
  switch (action) {
    case Action::FACEBOOK: showParentalGate("", true); return;
    case Action::TWEET: showParentalGate("", false, true); return;
    case Action::RATING: showParentalGate("", false, false, true); return;
    case Action::WEB:   // a web page needs its address: showParentalGate(url)
    case Action::NONE: showParentalGate(); return;
    case Action::SCREEN:   // a screen needs its key: requestScreen(key)
    case Action::CLIP:     // a clip needs its file: requestClipExport(path)
    case Action::EMAIL:
    case Action::SHARE_SHEET: break;
  }
  _isURL = _isFacebook = _isTweet = _isRating = _isClip = false;
  _screen.clear();
  _isEmail = action == Action::EMAIL;
  _isShareSheet = action == Action::SHARE_SHEET;
  holdOrRun();
}

void ParentalGateView::requestScreen(const std::string& key) {
  _isURL = _isFacebook = _isTweet = _isRating = _isEmail = _isShareSheet = _isClip = false;
  _screen = key;
  holdOrRun();
}

void ParentalGateView::requestClipExport(const std::filesystem::path& clip) {
  _isURL = _isFacebook = _isTweet = _isRating = _isEmail = _isShareSheet = false;
  _screen.clear();
  _isClip = true;
  _clip = clip;
  holdOrRun();
}

ParentalGateView::Action ParentalGateView::pendingAction() const {
  if (_isURL) return Action::WEB;
  if (_isFacebook) return Action::FACEBOOK;
  if (_isTweet) return Action::TWEET;
  if (_isRating) return Action::RATING;
  if (_isEmail) return Action::EMAIL;
  if (_isShareSheet) return Action::SHARE_SHEET;
  if (_isClip) return Action::CLIP;
  if (!_screen.empty()) return Action::SCREEN;
  return Action::NONE;
}

ParentalGateView::Phase ParentalGateView::phase() const {
  // The phase is worked out from the artwork, the leaving flag and the frame listener instead of
  // being stored. A listener id other than 0 is what marks a hold.
  if (!isBuilt()) return Phase::IDLE;
  if (isLeaving()) return Phase::LEAVING;
  return _frameListener ? Phase::HOLDING : Phase::WAITING;
}

// ---- showing and hiding

void ParentalGateView::onArtworkBuilt() {
  if (_panel) _panel->mouseEnabled = false;   // only its button takes presses
  showHoldDots(0);
  // A fresh backdrop fades in from clear; one still shown fades on from where it is.
  if (auto black = _graphics->getChildByName("black_mc")) black->alpha = 0;
}

void ParentalGateView::transitionIn() {
  // A request while the gate goes out brings it back: the old exit must not tear the new one down.
  if (isLeaving()) tearDownArtwork();
  if (!buildArtwork()) return;
  // Above every other view: the rating prompt can ask for the gate over the intro or the game, which are drawn
  // above the info views.
  if (rt::Container* p = parent()) p->setChildIndex(this, p->numChildren() - 1);
  GoogleAnalytics::getInstance().trackScreenView(SCREEN_NAME);
  rt::log("ParentalGate: in; the %s action waits for a hold of more than %u ms", actionName(pendingAction()), HOLD_MS);
  View::transitionIn();
  if (auto black = _graphics->getChildByName("black_mc")) fade(black, 1, 0);
  slidePanelIn();
  // Nothing of the garden listens while the gate is up: the voice engine's microphone gate asks
  // GardenCover::isDialogUp before every detection step.
}

void ParentalGateView::transitionOut() {
  if (!beginExit()) return;
  stopCheck();
  _screen.clear();
  scaleButton(1);
  _clickThroughLabel.clear();
  _socialNetwork.clear();
  _socialAction.clear();
  _url.clear();
  _isClip = false;
  _clip.clear();
  slidePanel(PANEL_GONE_X, rt::Easing::BackOut, [this] { tearDownArtwork(); });
  fade(_graphics->getChildByName("black_mc"), 0, 0);
}

// ---- the hold

void ParentalGateView::onPress(const std::string& id, rt::DisplayObject*) {
  if (id == "continue_btn") startHold();
}

void ParentalGateView::onRelease(const rt::InputEvent&) {
  // A release anywhere ends the hold; a hold that ends before the time does nothing.
  if (!_frameListener) return;
  endHold();
}

void ParentalGateView::onControlTap(const std::string& id, rt::DisplayObject* control) {
  // A tap on continue_btn also ends up here and does no more than stop the check, because the
  // action needs a hold.
  stopCheck();
  if (id == "close_btn") {
    ButtonClickController::getInstance().click(control);
    transitionOut();
  }
}

void ParentalGateView::startHold() {
  if (_frameListener) return;
  scaleButton(PRESSED_SCALE);
  showHoldDots(0);
  _holdStart = rt::Runtime::get().now();
  _frameListener = rt::Runtime::get().addFrameListener([this] { checkHold(); });
}

void ParentalGateView::endHold() {
  if (!_frameListener) return;
  stopCheck();
  scaleButton(1);
}

void ParentalGateView::stopCheck() {
  if (!_frameListener) return;
  rt::Runtime::get().removeFrameListener(_frameListener);
  _frameListener = 0;
  showHoldDots(0);   // a hold that ends without success starts again from an empty ring
}

void ParentalGateView::checkHold() {
  const uint32_t held = rt::Runtime::get().now() - _holdStart;
  if (held > HOLD_MS) {
    success();
    return;
  }
  showHoldDots(static_cast<int>(static_cast<uint64_t>(held) * HOLD_DOTS / HOLD_MS));
}

void ParentalGateView::showHoldDots(int lit) {
  auto panel = std::dynamic_pointer_cast<rt::Container>(_panel);
  auto ring = panel ? panel->find<rt::Container>("holdRing_mc") : nullptr;
  if (!ring) return;
  for (int i = 0; i < HOLD_DOTS; ++i)
    if (auto dot = ring->getChildByName("holdDot" + std::to_string(i + 1) + "_mc")) dot->visible = i < lit;
}

int ParentalGateView::litHoldDots() const {
  auto panel = std::dynamic_pointer_cast<rt::Container>(_panel);
  auto ring = panel ? panel->find<rt::Container>("holdRing_mc") : nullptr;
  if (!ring) return 0;
  int lit = 0;
  for (int i = 0; i < HOLD_DOTS; ++i)
    if (auto dot = ring->getChildByName("holdDot" + std::to_string(i + 1) + "_mc"); dot && dot->visible) ++lit;
  return lit;
}

void ParentalGateView::scaleButton(double scale) {
  auto button = continueButton();
  if (!button) return;
  rt::TweenSpec m;
  m.duration = PRESS_MS;
  m.to.scaleX = m.to.scaleY = scale;
  // A quick press and release would otherwise leave two tweens pulling at the same scale.
  rt::Runtime::get().tweens().killTweensOf(button.get());
  rt::Runtime::get().tweens().to(button, m);
}

rt::DisplayObjectPtr ParentalGateView::continueButton() const {
  // Only a container can be searched for children, so the result is null when the panel is missing
  // or is of another kind, and scaleButton then does nothing.
  auto panel = std::dynamic_pointer_cast<rt::Container>(_panel);
  return panel ? panel->getChildByName("continue_btn") : nullptr;
}

// ---- passing the gate

void ParentalGateView::success() {
  auto& analytics = GoogleAnalytics::getInstance();
  // 1.-2. The analytics the caller attached, only now that the action goes ahead.
  if (!_clickThroughLabel.empty()) {
    analytics.trackEvent("Clickthrough", _clickThroughLabel);
    _clickThroughLabel.clear();
  }
  if (!_socialNetwork.empty()) {
    analytics.trackSocial(_socialNetwork, _socialAction);
    _socialNetwork.clear();
    _socialAction.clear();
  }
  // 3.
  if (isBuilt()) scaleButton(1);
  stopCheck();
  showHoldDots(HOLD_DOTS);   // the ring stays full while the gate goes out
  // 4.
  runAction();
  // 5.
  if (isInForce()) transitionOut();
}

void ParentalGateView::runAction() {
  rt::log("ParentalGate: success; running the %s action", actionName(pendingAction()));
  auto* share = rt::ShareExtension::instance();
  if (_isURL) {
    Browser::openURL(_url, "_blank");
  } else if (_isFacebook) {
    if (share) share->postToFacebook(ShareTexts::facebookMessage(), "", OutboundLinks::shareLink());
  } else if (_isTweet) {
    if (share) share->tweet(ShareTexts::tweetText());
  } else if (_isRating) {
    AndroidSettings& android = AndroidSettings::getInstance();
    auto& prompt = rt::RatePrompt::get();
    if (!android.isRatePromptInitiated) {
      // Made here, the prompt has no outcome listeners: none of the "Rating" events follow from it.
      android.isRatePromptInitiated = true;
      prompt.create(build_settings::STORE_ID, RATE_TITLE, RATE_CREATE_MESSAGE, RatePromptController::RATE_LABEL,
                    RatePromptController::LATER_LABEL, RatePromptController::NEVER_LABEL,
                    rt::RatePromptNumbers{0, 100, 0, 2});
      rt::Outbound::ratePrompt("create", RATE_TITLE, RATE_CREATE_MESSAGE, {0, 100, 0, 2});
      prompt.appLaunched();
    }
    // Shown after the gate: its rate choice opens the store without a second gate.
    rt::Outbound::ratePrompt("show", RATE_TITLE, RATE_SHOW_MESSAGE, {});
    prompt.showRatingPrompt(RATE_TITLE, RATE_SHOW_MESSAGE, true);
  } else if (_isEmail) {
    if (share && share->isMailAvailable()) share->sendMail(ShareTexts::SUBJECT, {}, ShareTexts::shareMessage());
  } else if (_isShareSheet) {
    if (share && share->isShareSheetAvailable()) share->share(ShareTexts::SUBJECT, ShareTexts::shareMessage());
  } else if (_isClip) {
    // The clip leaves only now, after the hold; the event names no clip and carries none of it.
    if (rt::ClipExport::saveOrShare(_clip))
      GoogleAnalytics::getInstance().trackEvent(CLIP_EVENT_CATEGORY, CLIP_EVENT_ACTION);
    _isClip = false;
    _clip.clear();
  } else if (!_screen.empty()) {
    const std::string key = std::move(_screen);
    _screen.clear();
    screenUnlocked.dispatch(key.c_str());
  }
}

// ---- headless dump

void ParentalGateView::addToDump(nlohmann::json& dump) const {
  static const char* const PHASES[] = {"idle", "waiting", "holding", "leaving"};
  nlohmann::json g = panelDump();
  g["state"] = PHASES[static_cast<int>(phase())];
  g["inForce"] = isInForce();
  g["holdStart"] = _frameListener ? nlohmann::json(_holdStart) : nlohmann::json(nullptr);
  g["holdDots"] = {{"lit", litHoldDots()}, {"of", HOLD_DOTS}};
  g["request"] = {{"action", actionName(pendingAction())}, {"url", _url}, {"web", _isURL}, {"facebook", _isFacebook}, {"tweet", _isTweet}, {"rating", _isRating}, {"email", _isEmail}, {"shareSheet", _isShareSheet}, {"clip", _isClip}, {"screen", _screen}};
  g["clickThroughLabel"] = _clickThroughLabel;
  g["social"] = {{"network", _socialNetwork}, {"action", _socialAction}};
  dump["gate"] = g;
  const auto& prompt = rt::RatePrompt::get();
  const auto& c = prompt.counts();
  dump["ratePrompt"] = {{"created", prompt.isCreated()},
                        {"showing", prompt.isShowing()},
                        {"title", prompt.isShowing() ? prompt.shownTitle() : std::string()},
                        {"message", prompt.isShowing() ? prompt.shownMessage() : std::string()},
                        {"storeAtOnce", prompt.isShowing() && prompt.showingStoreAtOnce()},
                        {"counts", {{"launches", c.launches}, {"significantEvents", c.significantEvents}, {"rated", c.rated}, {"declined", c.declined}}}};
}
