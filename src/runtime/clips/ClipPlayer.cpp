#include "runtime/clips/ClipPlayer.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/core/Threads.hpp"

#include "runtime/audio/AudioClip.hpp"
#include "runtime/clips/ClipReader.hpp"

namespace rt {

struct ClipPlayer::Impl {
  Impl(const std::filesystem::path& path, int w, int h) : reader(path), maxW(w), maxH(h), picture(std::make_shared<Picture>()) {}
  ~Impl() {
    if (soundThread.joinable()) soundThread.join();
  }
  void showUpTo(uint32_t ms);
  void stopSound();
  void takeSound();
  uint32_t positionMs() const;

  ClipReader reader;
  int maxW, maxH;
  PicturePtr picture;
  ClipRef sound;
  // With a sound device (the window) the sound is decoded on a thread of its own, so opening the
  // clip screen costs the app thread no frame; it joins the playing when it is ready, at the
  // position the clip has reached. On the app clock (headless sessions, tests) it is decoded at
  // once, so every run plays the same sound at the same time.
  std::thread soundThread;
  std::atomic<bool> soundReady{false};
  std::vector<float> soundFrames;
  std::string soundName;
  std::optional<ChannelId> channel;
  bool playing = false, ended = false;
  uint32_t startPos = 0;     // position when play() was called
  uint32_t startClock = 0;   // the app clock then
  uint32_t pausedAt = 0;
  uint32_t shownPts = 0;
  bool pendingValid = false;
  bool atEnd = false;   // the reader has no more pictures
  ClipFrame pending;    // decoded, not yet due
  std::function<void()> onEnded;
};

ClipPlayer::ClipPlayer(const std::filesystem::path& path, int maxW, int maxH)
    : _impl(std::make_unique<Impl>(path, maxW, maxH)) {
  Impl& m = *_impl;
  if (!m.reader.ok()) {
    log("ClipPlayer: %s cannot be played: %s", path.filename().c_str(), m.reader.error().c_str());
    return;
  }
  if (m.reader.hasSound()) {
    m.soundName = path.filename().string();
    if (Runtime::get().audio().deviceAttached() && workerThreads()) {
      m.soundThread = std::thread([&m, path] {
        ClipReader own(path);   // a reader of its own: the app thread keeps reading the pictures
        m.soundFrames = own.decodeSound();
        m.soundReady.store(true, std::memory_order_release);
      });
    } else {
      m.soundFrames = m.reader.decodeSound();
      m.soundReady.store(true, std::memory_order_release);
      m.takeSound();
    }
  }
  m.showUpTo(0);
}

ClipPlayer::~ClipPlayer() { _impl->stopSound(); }

bool ClipPlayer::ok() const { return _impl->reader.ok(); }
const std::string& ClipPlayer::error() const { return _impl->reader.error(); }
uint32_t ClipPlayer::durationMs() const { return _impl->reader.durationMs(); }
const PicturePtr& ClipPlayer::picture() const { return _impl->picture; }
bool ClipPlayer::hasSound() const { return _impl->sound != nullptr || _impl->soundThread.joinable(); }
int ClipPlayer::pictureWidth() const { return _impl->reader.width(); }
int ClipPlayer::pictureHeight() const { return _impl->reader.height(); }
bool ClipPlayer::playing() const { return _impl->playing; }
bool ClipPlayer::ended() const { return _impl->ended; }
void ClipPlayer::setEndListener(std::function<void()> fn) { _impl->onEnded = std::move(fn); }
std::optional<ChannelId> ClipPlayer::soundChannel() const { return _impl->channel; }
uint32_t ClipPlayer::shownPtsMs() const { return _impl->shownPts; }
uint32_t ClipPlayer::positionMs() const { return _impl->positionMs(); }

uint32_t ClipPlayer::Impl::positionMs() const {
  if (!playing) return pausedAt;
  const uint32_t at = startPos + (Runtime::get().now() - startClock);
  return std::min(at, reader.durationMs());
}

double ClipPlayer::progress() const {
  return durationMs() ? static_cast<double>(positionMs()) / durationMs() : 0.0;
}

void ClipPlayer::play() {
  Impl& m = *_impl;
  if (!ok() || m.playing) return;
  if (m.ended || m.pausedAt >= durationMs()) {
    m.pausedAt = 0;
    m.ended = false;
    m.reader.rewind();
    m.pendingValid = false;
    m.atEnd = false;
    m.picture->clearPixels();
    m.showUpTo(0);
  }
  m.playing = true;
  m.startPos = m.pausedAt;
  m.startClock = Runtime::get().now();
  m.takeSound();
  if (m.sound && !m.channel) m.channel = Runtime::get().audio().play(m.sound, 1.0f, 0.0f, m.startPos);
}

void ClipPlayer::pause() {
  Impl& m = *_impl;
  if (!m.playing) return;
  m.pausedAt = m.positionMs();
  m.playing = false;
  m.stopSound();
}

void ClipPlayer::Impl::takeSound() {
  if (sound || !soundReady.load(std::memory_order_acquire)) return;
  if (soundThread.joinable()) soundThread.join();
  if (!soundFrames.empty()) sound = AudioClip::fromFrames(soundFrames, soundName);
  soundFrames = {};
  soundName.clear();
  // Ready while the clip plays: the sound comes in where the pictures are.
  if (sound && playing && !channel) channel = Runtime::get().audio().play(sound, 1.0f, 0.0f, positionMs());
}

void ClipPlayer::Impl::stopSound() {
  if (channel && Runtime::exists()) Runtime::get().audio().stop(*channel);
  channel.reset();
}

void ClipPlayer::step() {
  Impl& m = *_impl;
  m.takeSound();
  if (!m.playing) return;
  const uint32_t at = m.positionMs();
  m.showUpTo(at);
  if (at >= durationMs()) {
    m.pausedAt = durationMs();
    m.playing = false;
    m.ended = true;
    m.stopSound();
    if (m.onEnded) m.onEnded();
  }
}

void ClipPlayer::Impl::showUpTo(uint32_t ms) {
  // The latest picture due by `ms`: pictures passed over on a slow frame are skipped, not shown late.
  bool got = false;
  ClipFrame latest;
  for (;;) {
    if (!pendingValid) {
      if (atEnd || !reader.nextFrame(pending, maxW, maxH)) {
        atEnd = true;
        break;
      }
      pendingValid = true;
    }
    // The first picture shows at once; each later one when it falls due.
    if ((got || !picture->empty()) && pending.ptsMs > ms) break;
    latest = std::move(pending);
    pendingValid = false;
    got = true;
  }
  if (!got) return;
  shownPts = latest.ptsMs;
  picture->setPixels(latest.width, latest.height, std::move(latest.rgba));
}

}   // namespace rt
