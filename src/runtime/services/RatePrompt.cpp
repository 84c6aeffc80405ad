#include "runtime/services/RatePrompt.hpp"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/AppIdentity.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/text/Language.hpp"
#include "runtime/input/InputRouter.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/services/SystemBrowser.hpp"
#include "runtime/storage/FileStore.hpp"

namespace rt {

namespace {

// The dialog's look, in design units (scaled to the screen like the app's own views).
constexpr double SCREEN_MARGIN = 12;   // at least this much of the backdrop shows beside the panel
constexpr uint32_t NAVY = 0x2D3047, CORAL = 0xE55454;
constexpr uint32_t BACKDROP = 0x1B2A4A;
constexpr double BACKDROP_ALPHA = 0.6;
// Size limit given to the read in load; the file itself holds just six short fields.
constexpr uint64_t MAX_FILE_BYTES = 64 * 1024;

// The picture-book dialog, built from the app's art: a cream panel with five stars, the title and
// the message, and three round picture buttons side by side with a short word under each.
constexpr double ART_PANEL_W = 540, ART_PANEL_H = 560;
constexpr double CHOICE_Y = 56, CHOICE_X = 165, CHOICE_RADIUS = 70, LABEL_WIDTH = 160;
constexpr const char* VEIL = "RatePromptVeil";   // dims the app under the dialog, as under its other panels
constexpr const char* PANEL_FACE = "RatePromptFace";
constexpr const char* RATE_FACE = "RatePromptRateFace";
constexpr const char* LATER_FACE = "RatePromptLaterFace";
constexpr const char* NEVER_FACE = "RatePromptNeverFace";

// Without that art (a runtime with no library: tests of the prompt alone) the dialog is drawn in
// plain shapes: a rounded panel and three pill buttons under each other.
constexpr double PANEL_W = 600, PANEL_H = 560, PANEL_RADIUS = 40, OUTLINE = 4;
constexpr double BUTTON_W = 460, BUTTON_H = 76, BUTTON_RADIUS = 38;
constexpr uint32_t PANEL_FILL = 0xFFF8E7;
constexpr uint32_t RATE_FILL = 0xFFD93D, LATER_FILL = 0xB49FDC, NEVER_FILL = 0xFFFFFF;

bool hasDialogArt() {
  if (!Runtime::exists()) return false;
  const AssetLibrary& assets = Runtime::get().assets();
  for (const char* s : {VEIL, PANEL_FACE, RATE_FACE, LATER_FACE, NEVER_FACE})
    if (!assets.hasSymbol(s)) return false;
  return true;
}

// The words are given in English and shown in the app's language (given again on a change of it);
// they are fitted to `lines` lines of the width.
std::shared_ptr<TextField> makeText(const char* name, const std::string& text, double size, bool bold, double width,
                                    double y, uint32_t color = NAVY, int lines = 1) {
  auto t = std::make_shared<TextField>();
  if (name) t->name = name;
  t->source = text;
  t->text = tr(text);
  t->boxHeight = size * 1.25 * lines;
  t->size = size;
  t->bold = bold;
  t->color = color;
  t->align = TextField::Align::Center;
  t->boxWidth = width;
  t->x = -width / 2;
  t->y = y;
  return t;
}

std::shared_ptr<Container> makePillButton(const char* name, const std::string& label, uint32_t fill, double centreY) {
  auto button = std::make_shared<Container>();
  button->name = name;
  button->mouseChildren = false;   // the button is hit as a whole
  button->y = centreY;
  auto shape = std::make_shared<Shape>();
  shape->fillRoundRect(-BUTTON_W / 2 - OUTLINE, -BUTTON_H / 2 - OUTLINE, BUTTON_W + 2 * OUTLINE, BUTTON_H + 2 * OUTLINE,
                       BUTTON_RADIUS + OUTLINE, NAVY);
  shape->fillRoundRect(-BUTTON_W / 2, -BUTTON_H / 2, BUTTON_W, BUTTON_H, BUTTON_RADIUS, fill);
  button->addChild(shape);
  button->addChild(makeText(nullptr, label, 32, true, BUTTON_W - 40, -22));
  return button;
}

// A round picture button with its word under it; the word is part of the button, so a tap on it counts.
std::shared_ptr<Container> makePictureButton(const char* name, const char* face, const std::string& label, double x) {
  auto button = std::make_shared<Container>();
  button->name = name;
  button->mouseChildren = false;
  button->x = x;
  button->y = CHOICE_Y;
  if (auto picture = Runtime::get().assets().createSymbol(face)) button->addChild(picture);
  auto word = makeText(nullptr, label, 26, true, LABEL_WIDTH, CHOICE_RADIUS + 12, NAVY, 2);
  word->mouseEnabled = true;   // a finger on the word presses the button too
  button->addChild(word);
  return button;
}

}   // namespace

RatePrompt& RatePrompt::get() { return perRun<RatePrompt>(); }

// Wall-clock time is needed because the first launch and the "later" choice are compared across
// runs, where a steady clock has no common start.
int64_t RatePrompt::nowMs() const {
  if (_clock) return _clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool RatePrompt::create(const std::string& storeId, const std::string& title, const std::string& message,
                        const std::string& rateLabel, const std::string& laterLabel, const std::string& neverLabel,
                        const RatePromptNumbers& numbers) {
  // The first set-up stands, so a repeated call can neither change the texts nor reload the counts
  // over those of this run.
  if (_created) {
    log("RatePrompt: already created in this run; the second set-up is ignored");
    return false;
  }
  _created = true;
  _title = title;
  _message = message;
  _rateLabel = rateLabel;
  _laterLabel = laterLabel;
  _neverLabel = neverLabel;
  _numbers = numbers;
  _storeAddress = appIdentity().storeUrlPrefix + storeId;
  load();
  log("RatePrompt: created (days %lld, events %lld, launches %lld, remind after %lld days)",
      static_cast<long long>(numbers.daysUntilPrompt), static_cast<long long>(numbers.eventsUntilPrompt),
      static_cast<long long>(numbers.launchesUntilPrompt), static_cast<long long>(numbers.daysBeforeReminding));
  return true;
}

void RatePrompt::appLaunched() {
  if (!_created) {
    log("RatePrompt: launch notice before the prompt was created; ignored");
    return;
  }
  if (_launched) return;   // one launch a run
  _launched = true;
  // Zero means that no first launch is known yet; once set, the time stays and later launches only
  // raise the count.
  if (_counts.firstLaunchMs == 0) _counts.firstLaunchMs = nowMs();
  ++_counts.launches;
  save();
  maybeShow("launch");
}

void RatePrompt::userDidSignificantEvent() {
  // Before create the counts file has not been read, so counting and saving here would overwrite
  // the stored counts.
  if (!_created) return;
  ++_counts.significantEvents;
  save();
  maybeShow("significant event");
}

void RatePrompt::maybeShow(const char* why) {
  // With a dialog up or already due, the event is still counted by the caller but starts no second
  // showing.
  if (isShowing() || _showPending) return;
  const RatePromptDecision d = decideRatePrompt(_numbers, _counts, nowMs());
  if (d != RatePromptDecision::SHOW) return;
  // Like a native dialog, it comes up on the next turn of the loop: whoever just told us of the
  // launch or the event finishes first (and can still subscribe to the outcomes).
  log("RatePrompt: the counts are reached (after a %s); showing", why);
  _showPending = true;
}

void RatePrompt::showRatingPrompt(const std::string& title, const std::string& message, bool storeAtOnce) {
  if (!_created) {
    log("RatePrompt: asked to show before the prompt was created; ignored");
    return;
  }
  show(title, message, storeAtOnce);
}

void RatePrompt::show(const std::string& title, const std::string& message, bool storeAtOnce) {
  if (isShowing()) hide();   // a new request replaces the texts of the one on screen
  _storeAtOnce = storeAtOnce;
  _shownTitle = title;
  _shownMessage = message;
  Runtime& runtime = Runtime::get();
  Stage& stage = runtime.stage();
  const bool art = hasDialogArt();
  const double panelW = art ? ART_PANEL_W : PANEL_W + 2 * OUTLINE, panelH = art ? ART_PANEL_H : PANEL_H + 2 * OUTLINE;
  // The app's design scale, made smaller where the screen is narrower (or lower) than the panel at that scale
  // (a tall phone shows only about 524 design units across): the whole panel, its edges and texts stay on screen.
  const double fullW = panelW + 2 * SCREEN_MARGIN, fullH = panelH + 2 * SCREEN_MARGIN;
  const double unit = std::min({runtime.input().unitScale(), stage.screenWidth / fullW, stage.screenHeight / fullH});

  auto dialog = std::make_shared<Container>();
  dialog->name = DIALOG_NAME;
  // The backdrop takes every tap. Over the art's veil it is all but clear (the renderer draws a
  // shape's fill without blending, so a see-through shape would hide the app outright).
  auto backdrop = std::make_shared<Shape>();
  backdrop->name = "backdrop_mc";
  backdrop->fillRect(0, 0, stage.screenWidth, stage.screenHeight, BACKDROP, art ? 0.001 : BACKDROP_ALPHA);
  dialog->addChild(backdrop);
  if (art) {
    if (auto veil = runtime.assets().createSymbol(VEIL)) {
      veil->x = stage.screenWidth / 2.0;
      veil->y = stage.screenHeight / 2.0;
      // The app's design area covers the screen at the app's scale; the veil covers that area.
      veil->scaleX = veil->scaleY = runtime.input().unitScale();
      veil->mouseEnabled = false;
      veil->mouseChildren = false;
      dialog->addChild(veil);
    }
  }

  auto panel = std::make_shared<Container>();
  panel->name = "panel";
  panel->x = stage.screenWidth / 2.0;
  panel->y = stage.screenHeight / 2.0;
  panel->scaleX = panel->scaleY = unit;
  if (art) {
    if (auto face = runtime.assets().createSymbol(PANEL_FACE)) panel->addChild(face);
    panel->addChild(makeText("title_txt", title, 40, true, ART_PANEL_W - 80, -ART_PANEL_H / 2 + 120, CORAL));
    panel->addChild(makeText("message_txt", message, 28, false, ART_PANEL_W - 90, -ART_PANEL_H / 2 + 180, NAVY, 2));
    panel->addChild(makePictureButton(RATE_BUTTON, RATE_FACE, _rateLabel, -CHOICE_X));
    panel->addChild(makePictureButton(LATER_BUTTON, LATER_FACE, _laterLabel, 0));
    panel->addChild(makePictureButton(NEVER_BUTTON, NEVER_FACE, _neverLabel, CHOICE_X));
  } else {
    auto panelShape = std::make_shared<Shape>();
    panelShape->fillRoundRect(-PANEL_W / 2 - OUTLINE, -PANEL_H / 2 - OUTLINE, PANEL_W + 2 * OUTLINE,
                              PANEL_H + 2 * OUTLINE, PANEL_RADIUS + OUTLINE, NAVY);
    panelShape->fillRoundRect(-PANEL_W / 2, -PANEL_H / 2, PANEL_W, PANEL_H, PANEL_RADIUS, PANEL_FILL);
    panel->addChild(panelShape);
    panel->addChild(makeText("title_txt", title, 44, true, PANEL_W - 60, -PANEL_H / 2 + 30));
    panel->addChild(makeText("message_txt", message, 30, false, PANEL_W - 80, -PANEL_H / 2 + 110, NAVY, 2));
    panel->addChild(makePillButton(RATE_BUTTON, _rateLabel, RATE_FILL, 20));
    panel->addChild(makePillButton(LATER_BUTTON, _laterLabel, LATER_FILL, 120));
    panel->addChild(makePillButton(NEVER_BUTTON, _neverLabel, NEVER_FILL, 220));
  }
  dialog->addChild(panel);

  dialog->addListener(InputType::Tap, [this](const InputEvent& e) {
    e.stopPropagation();
    const std::string name = e.target ? e.target->name : std::string();
    if (name == RATE_BUTTON)
      choose(Outcome::RATE);
    else if (name == LATER_BUTTON)
      choose(Outcome::LATER);
    else if (name == NEVER_BUTTON)
      choose(Outcome::NEVER);
  });
  // Presses, moves, releases and wheel steps stop here too: nothing beneath the dialog reacts while it is up.
  dialog->addListener(InputType::Press, [](const InputEvent& e) { e.stopPropagation(); });
  dialog->addListener(InputType::Release, [](const InputEvent& e) { e.stopPropagation(); });
  dialog->addListener(InputType::Swipe, [](const InputEvent& e) { e.stopPropagation(); });
  dialog->addListener(InputType::Move, [](const InputEvent& e) { e.stopPropagation(); });
  dialog->addListener(InputType::Wheel, [](const InputEvent& e) { e.stopPropagation(); });

  stage.addChild(dialog);
  _dialog = dialog;
  _counts.shownThisRun = true;
  emit(Outcome::DISPLAYED);
}

void RatePrompt::hide() {
  if (!_dialog) return;
  // The local pointer keeps the dialog alive while it is detached, and isShowing() is already
  // false by then.
  auto dialog = std::move(_dialog);
  _dialog = nullptr;
  dialog->removeAllListeners();
  // The dialog may already have been taken off the stage by other code, and then it has no parent.
  if (dialog->parent()) dialog->parent()->removeChild(dialog.get());
}

// The dialog is hidden before anything else, so a handler or listener called from here can show a
// new prompt without this choice closing it.
void RatePrompt::choose(Outcome outcome) {
  hide();
  switch (outcome) {
    case Outcome::RATE:
      _counts.rated = true;
      save();
      // The handler also receives the address for showRatingPrompt without storeAtOnce. The rating
      // is saved before either path, so it is kept even if the app is left for the store.
      if (_rateHandler && !_storeAtOnce)
        _rateHandler(_storeAddress);
      else
        SystemBrowser::open(_storeAddress);
      break;
    case Outcome::LATER:
      _counts.laterChosenMs = nowMs();
      // The time is saved for later runs, while this flag covers the rest of the current run only.
      _counts.laterChosenThisRun = true;
      save();
      break;
    case Outcome::NEVER:
      _counts.declined = true;
      save();
      break;
    // No button leads here; DISPLAYED is emitted by show.
    case Outcome::DISPLAYED:
      break;
  }
  emit(outcome);
}

// The outcome is the listener's topic, one more than its number so that none is the list's no-topic.
uint64_t RatePrompt::addListener(Outcome outcome, std::function<void()> fn) {
  return _listeners.add(std::move(fn), {nullptr, static_cast<uint32_t>(outcome) + 1});
}

void RatePrompt::removeListener(uint64_t id) { _listeners.remove(id); }

void RatePrompt::emit(Outcome outcome) { _listeners.dispatchTopic(static_cast<uint32_t>(outcome) + 1); }

void RatePrompt::onTurn() {
  if (_showPending) {
    // Cleared before showing, since show calls listeners. If showRatingPrompt came in between, its
    // dialog stays and the pending showing is dropped.
    _showPending = false;
    if (!isShowing()) show(_title, _message, false);
  }
  // Keep the dialog the topmost thing on the stage, whatever was added after it.
  if (!_dialog || !_dialog->parent()) return;
  Container* parent = _dialog->parent();
  // Children are drawn in index order, so the last index is the top: with 5 children the dialog
  // belongs at 4. The check avoids moving it when it is already there.
  if (parent->getChildIndex(_dialog.get()) != static_cast<int>(parent->numChildren()) - 1)
    parent->setChildIndex(_dialog.get(), parent->numChildren() - 1);
}

void RatePrompt::load() {
  const auto& dir = Runtime::get().storageDir();
  if (dir.empty()) return;
  FileStore store(dir);
  FileReadResult r = store.read(FILE_NAME, MAX_FILE_BYTES);
  // No file is the normal state of a first run, so it is not logged.
  if (r.status == FileReadResult::Status::MISSING) return;
  if (!r.ok()) {
    log("RatePrompt: cannot read %s (%s); counting from zero", FILE_NAME, r.error.c_str());
    return;
  }
  // With exceptions off, broken JSON gives a discarded value, which the object check below turns
  // away.
  nlohmann::json j = nlohmann::json::parse(r.bytes.begin(), r.bytes.end(), nullptr, false);
  if (!j.is_object()) {
    log("RatePrompt: %s is not a JSON object; counting from zero", FILE_NAME);
    return;
  }
  // A missing, fractional or negative number counts as 0, so one bad field does not cost the
  // others: launches of -3 or 2.5 reads as 0.
  auto num = [&](const char* key) -> int64_t {
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer() && it->get<int64_t>() >= 0 ? it->get<int64_t>() : 0;
  };
  auto flag = [&](const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
  };
  _counts.firstLaunchMs = num("firstLaunchMs");
  _counts.launches = num("launches");
  _counts.significantEvents = num("significantEvents");
  _counts.laterChosenMs = num("laterChosenMs");
  _counts.rated = flag("rated");
  _counts.declined = flag("declined");
}

void RatePrompt::save() {
  const auto& dir = Runtime::get().storageDir();
  if (dir.empty()) return;   // no private directory in this run: the counts live in memory only
  // Only what must outlast the run is written; the two this-run flags are left out and start
  // afresh next time.
  nlohmann::json j = {{"firstLaunchMs", _counts.firstLaunchMs},
                      {"launches", _counts.launches},
                      {"significantEvents", _counts.significantEvents},
                      {"laterChosenMs", _counts.laterChosenMs},
                      {"rated", _counts.rated},
                      {"declined", _counts.declined}};
  const std::string text = j.dump() + "\n";
  FileStore store(dir);
  store.writeAtomic(FILE_NAME, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}   // namespace rt
