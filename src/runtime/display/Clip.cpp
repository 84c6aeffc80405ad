#include "runtime/display/Clip.hpp"

#include <algorithm>

#include "runtime/art/ArtDefs.hpp"
#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Log.hpp"

namespace rt {

namespace {
// Authored go-tos may chain (a go-to landing on another go-to); a loop of them is an art fault.
constexpr int MAX_GOTO_CHAIN = 8;

void applyKey(DisplayObject& o, const KeyDef& k) {
  o.x = k.x;
  o.y = k.y;
  o.scaleX = k.sx;
  o.scaleY = k.sy;
  o.rotation = k.r;
  o.alpha = k.a;
}
}   // namespace

Clip::Clip(std::shared_ptr<const SymbolDef> def, AssetLibrary* library) : _def(std::move(def)), _library(library) {
  // A new clip shows frame 1 and plays; an authored stop on frame 1 keeps it resting there.
  enterFrame(1, true, 0);
}

Clip::~Clip() = default;

const std::string& Clip::symbolName() const { return _def->name; }
uint32_t Clip::totalFrames() const { return _def->frames; }

std::string Clip::currentLabel() const {
  for (const auto& [label, frame] : _def->labels)
    if (frame == _frame) return label;
  return "";
}

uint32_t Clip::frameOfLabel(const std::string& label) const {
  auto it = _def->labels.find(label);
  return it == _def->labels.end() ? 0 : it->second;
}

uint32_t Clip::clampFrame(uint32_t frame) const { return std::clamp<uint32_t>(frame, 1, _def->frames); }

void Clip::gotoAndPlay(uint32_t frame) {
  _playing = true;
  enterFrame(clampFrame(frame), false, 0);
}

void Clip::gotoAndStop(uint32_t frame) {
  _playing = false;
  enterFrame(clampFrame(frame), false, 0);
}

void Clip::gotoAndPlay(const std::string& label) {
  const uint32_t f = frameOfLabel(label);
  if (f == 0) {
    log("Clip %s: no frame labelled \"%s\"", _def->name.c_str(), label.c_str());
    return;
  }
  gotoAndPlay(f);
}

void Clip::gotoAndStop(const std::string& label) {
  const uint32_t f = frameOfLabel(label);
  if (f == 0) {
    log("Clip %s: no frame labelled \"%s\"", _def->name.c_str(), label.c_str());
    return;
  }
  gotoAndStop(f);
}

void Clip::addFrameScript(uint32_t frame, std::function<void()> fn) {
  if (fn)
    _scripts[frame] = std::move(fn);
  else
    _scripts.erase(frame);
}

void Clip::advanceFrame() {
  if (!_playing) return;
  // Past the last frame the playhead loops to frame 1 (a one-frame timeline re-enters it).
  enterFrame(_frame >= _def->frames ? 1 : _frame + 1, true, 0);
}

void Clip::enterFrame(uint32_t frame, bool byPlaying, int depth) {
  _frame = frame;
  const uint64_t entry = ++_entries;
  syncChildren();
  auto self = weak_from_this().lock();   // a script may remove this clip from its parent
  // A script that sends its clip back onto its own frame (gotoAndStop(currentFrame())) does not
  // run itself again from inside: that would never end.
  auto it = _scripts.find(frame);
  const bool running = std::find(_scriptsRunning.begin(), _scriptsRunning.end(), frame) != _scriptsRunning.end();
  if (it != _scripts.end() && !running) {
    auto fn = it->second;   // the script may replace itself
    _scriptsRunning.push_back(frame);
    fn();
    _scriptsRunning.pop_back();
    if (_entries != entry) return;   // the script sent the playhead somewhere: that goto took over
  }
  const ActionDef& a = _def->actions[frame];
  // A stop only holds a playhead that arrives by playing; an authored go-to also runs when code
  // sends a playing clip onto its frame (gotoAndStop stays where it was sent).
  if (!byPlaying && !(a.kind == ActionDef::Kind::Goto && _playing)) return;
  if (a.kind == ActionDef::Kind::Stop) {
    _playing = false;
  } else if (a.kind == ActionDef::Kind::Goto) {
    if (depth >= MAX_GOTO_CHAIN) {
      log("Clip %s: authored go-tos loop at frame %u; stopping there", _def->name.c_str(), frame);
      _playing = false;
      return;
    }
    const uint32_t target = a.label.empty() ? a.frame : frameOfLabel(a.label);
    if (target == 0) return;
    _playing = true;
    enterFrame(clampFrame(target), true, depth + 1);
  }
}

void Clip::syncChildren() {
  // Remove timeline children whose span no longer holds the frame.
  for (auto it = _live.begin(); it != _live.end();) {
    if (_frame < it->def->from || _frame > it->def->to) {
      removeChild(it->obj.get());
      it = _live.erase(it);
    } else {
      ++it;
    }
  }
  // Create the children whose span begins to hold it, in definition order, each placed just
  // above the live timeline child before it (code-added children stay above the timeline's).
  const auto& defs = _def->children;
  size_t liveIdx = 0;
  for (size_t i = 0; i < defs.size(); ++i) {
    const ChildDef& cd = defs[i];
    const bool inSpan = _frame >= cd.from && _frame <= cd.to;
    const bool exists = liveIdx < _live.size() && _live[liveIdx].def == &cd;
    if (exists) {
      if (cd.animated()) applyKey(*_live[liveIdx].obj, cd.sample(_frame));
      ++liveIdx;
      continue;
    }
    if (!inSpan) continue;
    DisplayObjectPtr obj = _library ? _library->createChild(cd) : nullptr;
    if (!obj) continue;
    obj->name = cd.name;
    applyKey(*obj, cd.sample(_frame));
    size_t at = 0;
    if (liveIdx > 0) at = static_cast<size_t>(getChildIndex(_live[liveIdx - 1].obj.get())) + 1;
    addChildAt(obj, at);
    _live.insert(_live.begin() + static_cast<std::ptrdiff_t>(liveIdx), Live{&cd, obj});
    ++liveIdx;
  }
}

}   // namespace rt
