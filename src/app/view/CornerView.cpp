/*
 * Lets a grown-up change the settings and keeps the controls' look in line with them. Button taps
 * arrive in onScreenButton(), which changes a setting and then calls showAll() to redraw from what
 * is stored. The sliders go their own way: press, move and release listeners call slide(), which
 * previews the level during the drag and stores it at the end. _sliding names the slider being
 * dragged and _confirming holds back the other controls while the delete question is up, so both
 * are reset whenever the artwork is built.
 */
#include "app/view/CornerView.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "app/controller/AppLanguage.hpp"
#include "app/controller/ParentSettings.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Clip.hpp"
#include "runtime/text/Language.hpp"

namespace {

constexpr const char* VOLUME = "volume_mc";
constexpr const char* VOICE_VOLUME = "voiceVolume_mc";
constexpr const char* LISTEN = "listen_btn";
constexpr const char* ANALYTICS = "analytics_btn";
constexpr const char* CONFIRM = "confirm_mc";

// onScreenButton() takes the code out again by cutting 5 characters in front and 4 behind, so the
// two must change together: "fr" makes "lang_fr_btn", 11 characters long, and substr(5, 2) gives
// "fr" back.
std::string languageButton(const char* code) { return std::string("lang_") + code + "_btn"; }

std::vector<std::string> buttons() {
  std::vector<std::string> b = {VOLUME, VOICE_VOLUME, LISTEN, ANALYTICS, "delete_btn", "confirmYes_btn", "confirmNo_btn"};
  for (const rt::LanguageInfo& l : rt::languages()) b.push_back(languageButton(l.code));
  return b;
}

}   // namespace

CornerView::CornerView() : InfoScreenView(KEY, "CornerGraphics", SCREEN_NAME, "", buttons()) {}

CornerView::~CornerView() {
  if (_languageListener && rt::Runtime::exists()) rt::removeLanguageListener(_languageListener);
}

rt::Container* CornerView::panelContainer() const { return dynamic_cast<rt::Container*>(_panel.get()); }

// The pointer is borrowed from the panel and must not be kept past the artwork. It is null when
// there is no panel or no such child, so callers check it.
rt::DisplayObject* CornerView::part(const std::string& partName) const {
  rt::Container* p = panelContainer();
  return p ? p->getChildByName(partName).get() : nullptr;
}

void CornerView::onArtworkBuilt() {
  _confirming = false;
  _sliding.clear();
  // A slider follows the finger that pressed it: the press sets the value, each move changes the
  // level as it goes, the release stores it. The slider that took the press hears its moves and
  // its release wherever the finger goes.
  for (const char* sliderName : {VOLUME, VOICE_VOLUME}) {
    rt::DisplayObject* slider = part(sliderName);
    if (!slider) {
      rt::log("CornerView: the artwork has no %s", sliderName);
      continue;
    }
    const std::string n = sliderName;
    _sliderListeners.emplace_back(slider, slider->addListener(rt::InputType::Press, [this, n](const rt::InputEvent& e) {
      // A press turned away here leaves _sliding as it was, so the moves and the release that
      // follow it are ignored too.
      if (isLeaving() || _confirming) return;
      _sliding = n;
      slide(n, e.stageX, e.stageY, false);
    }));
    _sliderListeners.emplace_back(slider, slider->addListener(rt::InputType::Move, [this, n](const rt::InputEvent& e) {
      if (_sliding == n) slide(n, e.stageX, e.stageY, false);
    }));
    _sliderListeners.emplace_back(slider, slider->addListener(rt::InputType::Release, [this, n](const rt::InputEvent& e) {
      if (_sliding != n) return;
      _sliding.clear();
      slide(n, e.stageX, e.stageY, true);
    }));
  }
  // Added once and kept over later builds; showAll() returns at once while no artwork is up.
  if (!_languageListener) _languageListener = rt::onLanguageChanged([this] { showAll(); });
  showAll();
}

void CornerView::beforeTearDown() {
  // The list holds plain pointers into the artwork, so the listeners have to come off while those
  // objects still exist.
  for (auto& [object, id] : _sliderListeners) object->removeListener(id);
  _sliderListeners.clear();
  _sliding.clear();
}

// The stage point is turned into the slider's own coordinates, so the panel's place and scale
// don't matter. A local x of 65 gives (65 + 130) / 260 = 0.75 of VOLUME_MAX, rounded. The clamp
// keeps a finger beyond either end at 0 or VOLUME_MAX, and so keeps the unsigned cast in range.
uint32_t CornerView::valueAt(const rt::DisplayObject& slider, double stageX, double stageY) const {
  const rt::Point local = slider.globalToLocal({stageX, stageY});
  const double f = std::clamp((local.x + SLIDER_HALF) / (2 * SLIDER_HALF), 0.0, 1.0);
  return static_cast<uint32_t>(std::lround(f * ParentSettings::VOLUME_MAX));
}

void CornerView::slide(const std::string& sliderName, double stageX, double stageY, bool store) {
  rt::DisplayObject* slider = part(sliderName);
  if (!slider) return;
  const uint32_t value = valueAt(*slider, stageX, stageY);
  ParentSettings& settings = ParentSettings::getInstance();
  const bool voice = sliderName == VOICE_VOLUME;
  if (store) {
    if (voice)
      settings.setVoiceVolume(value);
    else
      settings.setVolume(value);
    rt::log("CornerView: %s set to %u", voice ? "the robot's voice" : "the app's sounds", value);
  } else {
    // During the drag the level is only previewed; the setting is written once, at the release.
    settings.previewVolume(voice, value);
  }
  showSlider(sliderName.c_str(), value);
}

// The reverse of valueAt(): 0 puts the knob at -130, half of VOLUME_MAX at 0 and VOLUME_MAX at
// 130.
void CornerView::showSlider(const char* sliderName, uint32_t value) {
  auto* slider = dynamic_cast<rt::Container*>(part(sliderName));
  if (!slider) return;
  if (auto knob = slider->getChildByName("knob_mc"))
    knob->x = -SLIDER_HALF + 2 * SLIDER_HALF * static_cast<double>(value) / ParentSettings::VOLUME_MAX;
}

void CornerView::showAll() {
  if (!isBuilt()) return;
  const ParentSettings& settings = ParentSettings::getInstance();
  for (const rt::LanguageInfo& l : rt::languages())
    if (auto* b = dynamic_cast<rt::Clip*>(part(languageButton(l.code)))) b->gotoAndStop(rt::language() == l.code ? "chosen" : "plain");
  // A slider under a finger is left alone: its value is not stored yet, so drawing it from the
  // settings could make the knob jump back in mid-drag, for instance on a change of language.
  if (_sliding != VOLUME) showSlider(VOLUME, settings.volume());
  if (_sliding != VOICE_VOLUME) showSlider(VOICE_VOLUME, settings.voiceVolume());
  if (auto* b = dynamic_cast<rt::Clip*>(part(LISTEN))) b->gotoAndStop(settings.listening() ? "on" : "off");
  if (auto* b = dynamic_cast<rt::Clip*>(part(ANALYTICS))) {
    b->gotoAndStop(settings.analytics() ? "on" : "off");
    b->alpha = ParentSettings::analyticsAvailable() ? 1.0 : DIMMED_ALPHA;
  }
  showConfirm(_confirming);
}

void CornerView::showConfirm(bool shown) {
  _confirming = shown;
  if (rt::DisplayObject* c = part(CONFIRM)) c->visible = shown;
}

// Returns true when the tap has been dealt with, which includes taps ignored on purpose, and false
// for an id that is none of this screen's buttons.
bool CornerView::onScreenButton(const std::string& id, rt::DisplayObject* control) {
  ParentSettings& settings = ParentSettings::getInstance();
  if (_confirming) {
    // The question is up: only its answers count.
    if (id == "confirmYes_btn") {
      click(control);
      settings.deleteMemories();
      showConfirm(false);
    } else if (id == "confirmNo_btn") {
      click(control);
      showConfirm(false);
    }
    // Every other id counts as handled while the question is up, so it goes no further.
    return true;
  }
  if (id == "delete_btn") {
    click(control);
    showConfirm(true);
  } else if (id == LISTEN) {
    click(control);
    settings.setListening(!settings.listening());
  } else if (id == ANALYTICS) {
    if (!ParentSettings::analyticsAvailable()) return true;   // nothing to switch: this build sends nothing
    click(control);
    settings.setAnalytics(!settings.analytics());
  } else if (id.rfind("lang_", 0) == 0 && id.size() > 9) {
    click(control);
    AppLanguage::choose(id.substr(5, id.size() - 9));
  } else {
    return false;
  }
  showAll();
  return true;
}

nlohmann::json CornerView::dumpSection() const {
  nlohmann::json j = panelDump();
  j["confirming"] = _confirming;
  j["sliding"] = _sliding;
  // Each slider: its knob's x on the track (-130 .. 130) and the track's two ends in screen pixels.
  auto slider = [this](const char* sliderName) -> nlohmann::json {
    auto* s = dynamic_cast<rt::Container*>(part(sliderName));
    auto k = s ? s->getChildByName("knob_mc") : nullptr;
    // A missing slider or knob shows in the dump as null instead of failing.
    if (!s || !k) return nullptr;
    const rt::Point a = s->globalMatrix().apply(-SLIDER_HALF, 0), b = s->globalMatrix().apply(SLIDER_HALF, 0);
    return {{"knobX", k->x}, {"from", {a.x, a.y}}, {"to", {b.x, b.y}}};
  };
  j["sliders"] = {{"volume", slider(VOLUME)}, {"voiceVolume", slider(VOICE_VOLUME)}};
  return j;
}
