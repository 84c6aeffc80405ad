/*
 * Draws the kept clips into twelve fixed slots and turns a tap on one into playing or removing
 * that clip. Nearly all that shows is set by fill(), which reads the store afresh and rebuilds
 * _ids, the table onControlTap uses to get from a slot's number to a clip's id. A change of the
 * store, of the delete mode or of the language therefore has to end in fill(). A clip picked to
 * play waits in _chosen until transitionOut() dispatches it.
 */
#include "app/view/ClipsListView.hpp"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/controller/ButtonClickController.hpp"
#include "app/controller/GoogleAnalytics.hpp"
#include "runtime/clips/ClipStore.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Clip.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/text/Language.hpp"

namespace {

// These names must stay in step with the ids that onControlTap tests and with the slot names that
// fill() looks up.
std::vector<std::string> controls() {
  std::vector<std::string> names = {"close_btn", "delete_btn"};
  for (int i = 1; i <= ClipsListView::SLOTS; ++i) names.push_back("slot" + std::to_string(i) + "_btn");
  return names;
}

}   // namespace

ClipsListView::ClipsListView() : PanelView("ClipsGraphics", controls()) {}

ClipsListView::~ClipsListView() {
  if (_languageListener && rt::Runtime::exists()) rt::removeLanguageListener(_languageListener);
}

rt::Container* ClipsListView::panelContainer() const { return dynamic_cast<rt::Container*>(_panel.get()); }

// The count is passed twice: as a number to choose the singular or plural text, and as a string to
// fill {0}. Bytes are divided by 1024 twice, so 1572864 bytes read as "1.5".
std::string ClipsListView::diskUseText(size_t clips, uint64_t bytes) {
  char mb[32];
  std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return rt::fillIn(rt::trn("For grown-ups: {0} clip, {1} MB", "For grown-ups: {0} clips, {1} MB", static_cast<int64_t>(clips)),
                    {std::to_string(clips), mb});
}

void ClipsListView::transitionIn() {
  // An entry while the panel is still sliding out takes the old artwork down first, then builds it
  // again.
  if (isLeaving()) tearDownArtwork();
  if (!buildArtwork()) return;
  GoogleAnalytics::getInstance().trackScreenView(SCREEN_NAME);
  View::transitionIn();
  if (auto black = _graphics->getChildByName("black_mc")) {
    black->alpha = 0;
    fade(black, 1, 0);
  }
  slidePanelIn();
}

void ClipsListView::onArtworkBuilt() {
  // A choice left from the last visit would otherwise be dispatched when this visit ends with the
  // close button.
  _chosen.clear();
  _deleting = false;
  fill();
  // The grown-ups' line is composed here: a change of language sets it again.
  if (!_languageListener)
    _languageListener = rt::onLanguageChanged([this] {
      // The listener is added once and stays until the destructor, so it can fire while no artwork
      // is up.
      if (isBuilt()) fill();
    });
}

void ClipsListView::fill() {
  rt::Container* panel = panelContainer();
  if (!panel) return;
  rt::ClipStore store(rt::Runtime::get().storageDir());
  // With 13 clips from is 1, so slot1 shows all[1] and slot12 shows all[12].
  const auto& all = store.clips();
  // The newest twelve, oldest first (more are there only while a thirteenth waits for room).
  const size_t from = all.size() > SLOTS ? all.size() - SLOTS : 0;
  _ids.clear();
  for (int i = 1; i <= SLOTS; ++i) {
    auto slot = panel->find<rt::Container>("slot" + std::to_string(i) + "_btn");
    if (!slot) continue;
    // The picture of the clip shown before goes; the new one stands over the slot's face.
    if (auto old = slot->getChildByName("thumb_mc")) slot->removeChild(old.get());
    const size_t k = from + static_cast<size_t>(i - 1);
    slot->visible = k < all.size();
    if (auto mark = slot->getChildByName("delMark_mc")) mark->visible = _deleting;
    if (k >= all.size()) continue;
    const rt::KeptClip& c = all[k];
    // The id goes in before the picture is checked, so a clip without a thumbnail can still be
    // tapped and the ids after it keep their places.
    _ids.push_back(c.id);
    if (c.thumbnail.rgba.empty() || slot->numChildren() == 0) continue;
    auto pic = std::make_shared<rt::Picture>();
    pic->name = "thumb_mc";
    pic->setPixels(c.thumbnail.width, c.thumbnail.height, c.thumbnail.rgba);
    // Inside the face, as large as fits with the clip's shape.
    const rt::Rect b = slot->getChildAt(0)->boundsInParent();
    const double inset = 8, w = b.width - 2 * inset, h = b.height - 2 * inset;
    // The smaller ratio wins, so neither side overflows. A 160 by 90 picture in a 116 by 116 face
    // has 100 by 100 to fill: min(0.625, 1.11) gives 100 by 56.25, centred by the two lines below.
    const double k2 = std::min(w / c.thumbnail.width, h / c.thumbnail.height);
    pic->setBox(c.thumbnail.width * k2, c.thumbnail.height * k2);
    pic->x = b.x + (b.width - pic->boxWidth()) / 2;
    pic->y = b.y + (b.height - pic->boxHeight()) / 2;
    // Index 1 is just above the face at index 0, which the next fill() measures again, and below
    // the slot's later children.
    slot->addChildAt(pic, 1);
  }
  _diskUse = store.diskUse();
  if (auto empty = panel->find<rt::TextField>("empty_txt")) empty->visible = all.empty();
  if (auto disk = panel->find<rt::TextField>("diskUse_txt")) disk->text = diskUseText(all.size(), _diskUse);
  if (auto bin = panel->find<rt::Clip>("delete_btn")) {
    bin->gotoAndStop(_deleting ? "on" : "off");
    bin->visible = !all.empty();
  }
  // Removing the last clip also hides the bin, so the mode is ended here rather than by a tap.
  if (all.empty()) _deleting = false;
}

void ClipsListView::setDeleting(bool on) {
  _deleting = on;
  fill();
}

void ClipsListView::onControlTap(const std::string& id, rt::DisplayObject* control) {
  if (id.empty()) return;
  ButtonClickController::getInstance().click(control);
  if (id == "close_btn") {
    transitionOut();
    return;
  }
  if (id == "delete_btn") {
    setDeleting(!_deleting);
    return;
  }
  if (id.rfind("slot", 0) != 0) return;
  // "slot12_btn" gives 12, as atoi stops at the underscore. Without digits it gives 0, which the
  // range check turns away along with slots that hold no clip.
  const int n = std::atoi(id.c_str() + 4);
  if (n < 1 || static_cast<size_t>(n) > _ids.size()) return;
  const std::string clip = _ids[static_cast<size_t>(n - 1)];
  if (_deleting) {
    rt::ClipStore(rt::Runtime::get().storageDir()).remove(clip);
    GoogleAnalytics::getInstance().trackEvent("Film", "Clip Removed");
    fill();
    return;
  }
  _chosen = clip;
  transitionOut();
}

void ClipsListView::transitionOut() {
  if (!beginExit()) return;
  // A copy, because a listener that brings the list back in would clear _chosen while its
  // reference is being passed on.
  const std::string chosen = _chosen;
  slidePanel(PANEL_GONE_X, rt::Easing::BackOut, [this] { tearDownArtwork(); });
  fade(_graphics->getChildByName("black_mc"), 0, 0);
  // The clip screen comes in as the list goes out.
  if (!chosen.empty()) clipWanted.dispatch(chosen);
}

void ClipsListView::addToDump(nlohmann::json& dump) const {
  nlohmann::json j = panelDump();
  j["deleting"] = _deleting;
  j["shown"] = _ids;
  j["diskUseBytes"] = _diskUse;
  dump["clipsList"] = j;
}
