// ClipPlayer in the page: the page's own video element (web/clips.js) plays the clip, with the
// browser's sound, laid over the canvas where the app shows the clip's Picture; the Picture itself
// stays empty. The position is the video element's.
#include <emscripten.h>

#include <algorithm>

#include "runtime/clips/ClipPlayer.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"

namespace rt {

// Holds the handle and the play state, while the page owns the media itself. An id of 0 means the
// clip never opened, and the calls into the page are skipped then. playing and ended are never
// both true: play() clears ended, and step() clears playing as it sets ended.
struct ClipPlayer::Impl {
  int id = 0;
  std::string error;
  PicturePtr picture = std::make_shared<Picture>();
  bool playing = false, ended = false;
  uint32_t pausedAt = 0;
  std::function<void()> onEnded;

  // The callers fix the meaning of what: 0 duration, 1 position, 2 whether it has ended, 3 width,
  // 4 height. Without a clip or the page's function the answer is 0.
  int info(int what) const {
    return id ? EM_ASM_INT({ return Module.gadgelClipInfo ? Module.gadgelClipInfo($0, $1) : 0; }, id, what) : 0;
  }
  // The Picture's box on the canvas, as fractions of the screen.
  void place() const {
    if (!id) return;
    const bool shown = picture->visibleOnStage() && picture->boxWidth() > 0;
    const Stage* stage = picture->stage();
    double x = 0, y = 0, w = 0, h = 0;
    // Two opposite corners give the box. On a screen 720 wide, corners at 180 and 540 give x =
    // 0.25 and w = 0.5. A hidden Picture sends zeros with the shown flag at 0.
    if (shown && stage) {
      const Point a = picture->localToGlobal({0, 0}), b = picture->localToGlobal({picture->boxWidth(), picture->boxHeight()});
      const double sw = std::max(1, stage->screenWidth), sh = std::max(1, stage->screenHeight);
      x = a.x / sw;
      y = a.y / sh;
      w = (b.x - a.x) / sw;
      h = (b.y - a.y) / sh;
    }
    EM_ASM({ if (Module.gadgelClipPlace) Module.gadgelClipPlace($0, $1, $2, $3, $4, $5); }, id, shown ? 1 : 0, x, y, w, h);
  }
};

ClipPlayer::ClipPlayer(const std::filesystem::path& path, int, int) : _impl(std::make_unique<Impl>()) {
  _impl->id = EM_ASM_INT({ return Module.gadgelClipOpen ? Module.gadgelClipOpen(UTF8ToString($0)) : 0; }, path.c_str());
  if (!_impl->id) {
    _impl->error = "the page cannot play it";
    log("ClipPlayer: %s cannot be played in the page", path.filename().c_str());
  }
}

ClipPlayer::~ClipPlayer() {
  if (_impl->id) EM_ASM({ if (Module.gadgelClipClose) Module.gadgelClipClose($0); }, _impl->id);
}

bool ClipPlayer::ok() const { return _impl->id != 0; }
const std::string& ClipPlayer::error() const { return _impl->error; }
uint32_t ClipPlayer::durationMs() const { return static_cast<uint32_t>(std::max(0, _impl->info(0))); }
const PicturePtr& ClipPlayer::picture() const { return _impl->picture; }
bool ClipPlayer::hasSound() const { return ok(); }
bool ClipPlayer::playing() const { return _impl->playing; }
bool ClipPlayer::ended() const { return _impl->ended; }
void ClipPlayer::setEndListener(std::function<void()> fn) { _impl->onEnded = std::move(fn); }
std::optional<ChannelId> ClipPlayer::soundChannel() const { return std::nullopt; }
uint32_t ClipPlayer::shownPtsMs() const { return positionMs(); }
int ClipPlayer::pictureWidth() const { return _impl->info(3); }
int ClipPlayer::pictureHeight() const { return _impl->info(4); }

// The page is asked only while playing; otherwise the stored pausedAt answers. An unknown duration
// (0) leaves the position unclamped.
uint32_t ClipPlayer::positionMs() const {
  if (!_impl->playing) return _impl->pausedAt;
  const uint32_t d = durationMs();
  const uint32_t at = static_cast<uint32_t>(std::max(0, _impl->info(1)));
  return d ? std::min(at, d) : at;
}

double ClipPlayer::progress() const {
  const uint32_t d = durationMs();
  return d ? static_cast<double>(positionMs()) / d : 0.0;
}

void ClipPlayer::play() {
  Impl& m = *_impl;
  if (!ok() || m.playing) return;
  // Playing again after the end starts from the beginning, whereas after pause() it resumes at
  // pausedAt.
  if (m.ended) {
    m.pausedAt = 0;
    m.ended = false;
  }
  m.playing = true;
  EM_ASM({ if (Module.gadgelClipPlay) Module.gadgelClipPlay($0, $1); }, m.id, static_cast<double>(m.pausedAt));
  m.place();
}

void ClipPlayer::pause() {
  Impl& m = *_impl;
  if (!m.playing) return;
  // Must come before playing is cleared, or positionMs() would return the old pausedAt.
  m.pausedAt = positionMs();
  m.playing = false;
  EM_ASM({ if (Module.gadgelClipPause) Module.gadgelClipPause($0); }, m.id);
}

// Must be called regularly: it moves the video along with the Picture, even when paused, and it is
// where the end is noticed.
void ClipPlayer::step() {
  Impl& m = *_impl;
  m.place();
  if (!m.playing) return;
  if (m.info(2)) {
    m.pausedAt = durationMs();
    m.playing = false;
    m.ended = true;
    // Called last, with the state settled, so a listener may call play() to loop the clip.
    if (m.onEnded) m.onEnded();
  }
}

}   // namespace rt
