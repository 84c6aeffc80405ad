#include "runtime/film/FilmRecorder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "runtime/audio/AudioEngine.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/render/Renderer.hpp"

namespace rt {

namespace fs = std::filesystem;

namespace {

constexpr const char* PREFIX = "clip-";
constexpr const char* PART = ".part";

// The number of a clip-NNNN.EXT name (EXT webm or mp4, or either with .part when `parts`), or 0.
uint64_t clipNumber(const std::string& name, bool parts) {
  std::string rest = name;
  if (rest.rfind(PREFIX, 0) != 0) return 0;
  rest = rest.substr(5);
  const bool isPart = rest.size() > 5 && rest.compare(rest.size() - 5, 5, PART) == 0;
  if (isPart && !parts) return 0;
  if (isPart) rest.resize(rest.size() - 5);
  const size_t dot = rest.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 9) return 0;
  const std::string ext = rest.substr(dot);
  if (ext != ".webm" && ext != ".mp4") return 0;
  uint64_t n = 0;
  for (size_t i = 0; i < dot; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return 0;
    n = n * 10 + static_cast<uint64_t>(rest[i] - '0');
  }
  return n;
}

bool isPartName(const std::string& name) { return name.size() > 5 && name.compare(name.size() - 5, 5, PART) == 0; }

// Flushes a folder's entries to the device, so a rename in it survives a power cut.
void syncDir(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

int evenAtLeast2(double v) { return std::max(2, static_cast<int>(std::lround(v / 2)) * 2); }

}   // namespace

fs::path clipsDir() { return Runtime::get().storageDir() / "clips"; }

std::vector<fs::path> listClipFiles(const fs::path& dir) {
  std::vector<std::pair<uint64_t, fs::path>> found;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const uint64_t n = clipNumber(name, false);
    std::error_code sec;
    if (n == 0 || !it->is_regular_file(sec)) continue;
    found.emplace_back(n, it->path());
  }
  std::sort(found.begin(), found.end());
  std::vector<fs::path> out;
  out.reserve(found.size());
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

FilmRecorder& FilmRecorder::get() { return perRun<FilmRecorder>(); }

FilmRecorder::FilmRecorder() = default;

// The runtime is going away: a clip still being filmed is abandoned (its .part file is removed
// at the next start). The backends stop and finish a clip before they end the runtime.
FilmRecorder::~FilmRecorder() = default;

ListenerId FilmRecorder::onClipFinished(std::function<void(const FilmClip&)> fn) {
  return _listeners.add(std::move(fn));
}

void FilmRecorder::removeClipFinishedListener(ListenerId id) {
  _listeners.remove(id);
}

uint32_t FilmRecorder::elapsedMs() const {
  if (_state != State::Filming) return 0;
  return static_cast<uint32_t>(_frames * 1000 / FPS);
}

bool FilmRecorder::start(std::string* why) {
  auto refuse = [&](const std::string& reason) {
    log("Film: cannot start: %s", reason.c_str());
    if (why) *why = reason;
    return false;
  };
  if (_state == State::Filming) return refuse("already filming");
  if (_state == State::Finishing) return refuse("the last clip is still being written");
  std::unique_ptr<FilmSink> sink = makeFilmSink();
  if (!sink) return refuse("no film encoder on this platform");

  const fs::path dir = clipsDir();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return refuse("cannot make " + dir.string() + ": " + ec.message());
  // The next number is one more than any clip or half-written clip in the folder; half-written
  // clips (left by a kill while filming) go now.
  uint64_t highest = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const uint64_t n = clipNumber(name, true);
    highest = std::max(highest, n);
    if (n > 0 && isPartName(name)) {
      std::error_code rmEc;
      fs::remove(it->path(), rmEc);
      log("Film: removed %s, a clip left half-written", name.c_str());
    }
  }
  char stem[32];
  const unsigned long long next = highest + 1;
  std::snprintf(stem, sizeof stem, "%s%04llu", PREFIX, next);

  Stage& stage = Runtime::get().stage();
  FilmFormat f;
  f.screenW = stage.screenWidth;
  f.screenH = stage.screenHeight;
  if (f.screenW <= 0 || f.screenH <= 0) return refuse("the screen has no size yet");
  const double scale = std::min(1.0, static_cast<double>(MAX_LONG_SIDE) / std::max(f.screenW, f.screenH));
  f.width = evenAtLeast2(f.screenW * scale);
  f.height = evenAtLeast2(f.screenH * scale);
  f.fps = FPS;
  f.sampleRate = AudioEngine::SAMPLE_RATE;
  f.channels = 2;
  f.waitForRoom = _waitForEncoder;

  FilmClip clip;
  clip.id = stem;
  clip.path = dir / (std::string(stem) + ".webm");
  const fs::path part = dir / (std::string(stem) + ".webm" + PART);
  std::string reason;
  if (!sink->open(f, part, &reason)) return refuse(reason);

  _sink = std::move(sink);
  _format = f;
  _clip = clip;
  _partPath = part;
  _state = State::Filming;
  _paused = false;
  _frames = 0;
  _nextFrameAt = 0;
  _mustRead = true;
  _audioSent = 0;
  _audioHeld.clear();
  _audioLive = false;
  _dropped = 0;
  Runtime::get().audio().setTap(true);
  log("Film: filming %s at %dx%d (screen %dx%d), %d frames a second, at most %u ms", stem, f.width, f.height,
      f.screenW, f.screenH, f.fps, MAX_MS);
  return true;
}

void FilmRecorder::setPaused(bool paused) {
  if (_state != State::Filming || paused == _paused) return;
  // The sound up to now belongs to the clip; from now on none does until the next picture.
  if (paused) drainTap(_audioLive);
  _audioLive = false;
  _paused = paused;
  _nextFrameAt = 0;   // on resuming, the next frame is filmed at once
  _mustRead = true;
  _sink->setPaused(paused);
  log("Film: %s at %u ms of the clip", paused ? "paused" : "resumed", elapsedMs());
}

bool FilmRecorder::wantsFrame() const {
  return _state == State::Filming && !_paused && _sink && Runtime::exists() &&
         Runtime::get().framesRun() >= _nextFrameAt;
}

void FilmRecorder::frameDrawn(Renderer& renderer, bool changed) {
  if (!wantsFrame()) return;
  _nextFrameAt = Runtime::get().framesRun() + 2;   // every second frame of 60: 30 a second
  if (!_audioLive) {
    // What was mixed before this picture (before the start, or while paused) is not in the clip.
    drainTap(false);
    _audioLive = true;
  }
  if (_sink->takesFrames()) {
    FilmFrame frame;
    frame.index = _frames;
    if (!changed && !_mustRead) {
      frame.repeat = true;
    } else {
      frame.rgba = _sink->spareBuffer();
      // A little room past the rows: the scaler's vector code may read a few bytes beyond them.
      const size_t bytes = static_cast<size_t>(_format.screenW) * _format.screenH * 4;
      if (frame.rgba.capacity() < bytes + 64) frame.rgba.reserve(bytes + 64);
      if (!renderer.readShown(frame.rgba)) {
        frame.rgba.clear();
        frame.repeat = true;
      }
    }
    if (_sink->videoFrame(std::move(frame))) {
      _mustRead = false;
    } else {
      // The encoder is behind: this picture is not in the clip, and the next one is read whole
      // (repeating the last encoded one would show an older picture).
      ++_dropped;
      _mustRead = true;
    }
  }
  ++_frames;
  feedAudio(nullptr, 0);   // sound held back for this picture's span goes now
  if (_frames * 1000 / FPS >= MAX_MS) {
    log("Film: the clip is %u ms long, the most a clip may be", MAX_MS);
    stop();
  }
}

void FilmRecorder::drainTap(bool keep) {
  AudioEngine& audio = Runtime::get().audio();
  constexpr size_t CHUNK = 2048;
  _tapBuf.resize(CHUNK * 2);
  for (;;) {
    const size_t n = audio.readTap(_tapBuf.data(), CHUNK);
    if (n == 0) break;
    if (keep) feedAudio(_tapBuf.data(), n);
  }
}

// Sound goes to the sink as far as the pictures taken so far reach; the rest waits for them, so
// the clip's sound never runs ahead of its pictures.
void FilmRecorder::feedAudio(const float* interleaved, size_t frames) {
  if (frames > 0) _audioHeld.insert(_audioHeld.end(), interleaved, interleaved + 2 * frames);
  const uint64_t reach = _frames * AUDIO_FRAMES_PER_VIDEO_FRAME;
  if (reach <= _audioSent || _audioHeld.empty()) return;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(reach - _audioSent, _audioHeld.size() / 2));
  _sink->audio(_audioHeld.data(), n);
  _audioSent += n;
  _audioHeld.erase(_audioHeld.begin(), _audioHeld.begin() + static_cast<std::ptrdiff_t>(2 * n));
}

void FilmRecorder::stop() {
  if (_state != State::Filming) return;
  if (!_paused && _audioLive) drainTap(true);
  Runtime::get().audio().setTap(false);
  drainTap(false);
  _state = State::Finishing;
  _paused = false;
  if (_frames == 0) {
    log("Film: stopped before the first picture; no clip");
    _sink->close([this](bool, const std::string&) { finished(false, "nothing was filmed"); });
    return;
  }
  // The clip's sound is exactly as long as its pictures: the last picture's span is filled with
  // silence where the mixer has not reached it yet (at most one picture's time).
  const uint64_t want = _frames * AUDIO_FRAMES_PER_VIDEO_FRAME;
  if (_audioSent < want) {
    std::vector<float> silence(static_cast<size_t>(2 * (want - _audioSent)), 0.0f);
    feedAudio(silence.data(), silence.size() / 2);
  }
  _audioHeld.clear();
  _clip.durationMs = static_cast<uint32_t>(_frames * 1000 / FPS);
  log("Film: stopped at %u ms, %llu pictures (%llu dropped by the encoder)", _clip.durationMs,
      static_cast<unsigned long long>(_frames), static_cast<unsigned long long>(_dropped));
  _sink->close([this](bool ok, const std::string& why) { finished(ok, why); });
}

void FilmRecorder::finished(bool ok, const std::string& why) {
  std::error_code ec;
  _state = State::Idle;
  // Called from the sink's poll: the sink is let go of at the next turn, not in its own call.
  _retired = std::move(_sink);
  if (ok) fs::rename(_partPath, _clip.path, ec);
  if (!ok || ec) {
    fs::remove(_partPath, ec);
    log("Film: no clip written (%s)", ok ? "cannot rename the finished file" : why.c_str());
    return;
  }
  syncDir(_clip.path.parent_path());
  _clip.bytes = fs::file_size(_clip.path, ec);
  log("Film: %s finished: %u ms, %llu bytes", _clip.id.c_str(), _clip.durationMs,
      static_cast<unsigned long long>(_clip.bytes));
  _finished.push_back(_clip);
  const FilmClip clip = _clip;
  _listeners.dispatch(clip);
}

void FilmRecorder::onTurn() {
  _retired.reset();
  if (_state == State::Filming) {
    drainTap(_audioLive && !_paused);
    if (std::string e = _sink->error(); !e.empty()) {
      log("Film: the encoder failed (%s); the clip is dropped", e.c_str());
      Runtime::get().audio().setTap(false);
      drainTap(false);
      _state = State::Finishing;
      _sink->close([this](bool, const std::string& why) { finished(false, why); });
    }
  }
  // A session's clip is finished at the turn after its stop, whatever stopped it, so what follows
  // sees it written at the same time on every run.
  if (_state == State::Finishing && _waitForEncoder) waitFinished(60000);
  // The sink may finish in the call (its done runs finished, which lets go of it).
  if (_sink) _sink->poll();
}

void FilmRecorder::waitFinished(uint32_t ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (_state == State::Finishing && _sink && std::chrono::steady_clock::now() < until) {
    _sink->poll();
    if (_state == State::Finishing) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (_state == State::Finishing) log("Film: the clip is still being written after %u ms", ms);
}

}   // namespace rt
