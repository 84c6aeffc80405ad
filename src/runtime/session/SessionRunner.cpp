#include "runtime/session/SessionRunner.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/audio/Microphone.hpp"
#include "runtime/audio/WavFile.hpp"
#include "runtime/storage/FileStore.hpp"
#include "runtime/text/Language.hpp"
#include "runtime/backend/sim/SimMicSource.hpp"
#include "runtime/backend/VideoContext.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/DisplayQuery.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/film/FilmRecorder.hpp"
#include "runtime/input/InputRouter.hpp"
#include "runtime/services/Analytics.hpp"
#include "runtime/services/Outbound.hpp"

namespace rt {

namespace fs = std::filesystem;

namespace {

// How long `film stop` waits on the wall clock for the encoder to finish the clip.
constexpr uint32_t FILM_FINISH_WAIT_MS = 60000;

// How far a scripted swipe strokes, in design units (well past the recogniser's threshold).
constexpr double SWIPE_STROKE_UNITS = 120;

struct LogFileGuard {
  std::FILE* file = nullptr;
  ~LogFileGuard() {
    setLogFile(nullptr);
    if (file) std::fclose(file);
  }
};

// A session's own storage folder is "gadgel-session-PID-XXXXXX" in the temporary folder and is
// removed when the session ends. A run that was killed cannot remove it, so each new session
// first removes the folders of sessions whose process is gone. Returns empty when none can be
// made (the caller refuses to run rather than use a shared folder).
fs::path makeTempStorage() {
  std::error_code ec;
  const fs::path tmp = fs::temp_directory_path(ec);
  if (ec) return {};
  const std::string prefix = "gadgel-session-";
  for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos) continue;
    char* stop = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &stop, 10);
    if (pid <= 0 || stop != name.c_str() + dash) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;   // alive, or not ours to judge
    std::error_code rmEc;
    if (it->symlink_status(rmEc).type() != fs::file_type::directory) continue;
    fs::remove_all(it->path(), rmEc);
    if (!rmEc) log("Session: removed %s, left by a session that was stopped", name.c_str());
  }
  std::string tmpl = (tmp / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) return {};
  return tmpl;
}

}   // namespace

// The centre of the on-screen part of the drawn bounds of the topmost visible object of that name
// (inside WITHIN: a view key or an ancestor's name), or the nearest point of its drawing when that
// centre is a gap in it.
bool aimAtNamed(const Container& stage, SessionApp* app, const std::string& name, const std::string& within,
                Point& at, std::string& why) {
  const Container* scope = &stage;
  if (!within.empty()) {
    DisplayObject* w = app ? app->viewObject(within) : nullptr;
    if (!w || !w->visibleOnStage()) w = topmostVisible(stage, within);
    scope = dynamic_cast<const Container*>(w);
    if (!scope) {
      why = "no visible object named " + within;
      return false;
    }
  }
  DisplayObject* o = topmostVisible(*scope, name);
  if (!o) {
    why = "no visible object named " + name;
    return false;
  }
  at = aimPoint(*o);
  return true;
}

SessionRunner::SessionRunner(fs::path outDir, AppFactory factory) : _out(std::move(outDir)), _factory(std::move(factory)) {}

int SessionRunner::run(const SessionScript& script) {
  std::error_code ec;
  fs::create_directories(_out, ec);
  if (ec) {
    _error = "cannot create the output folder " + _out.string() + ": " + ec.message();
    return 2;
  }
  LogFileGuard logFile;
  logFile.file = std::fopen((_out / "log.txt").string().c_str(), "w");
  if (!logFile.file) {
    _error = "cannot write " + (_out / "log.txt").string();
    return 2;
  }
  setLogFile(logFile.file);

  int screenW = 768, screenH = 1136;
  fs::path storage;
  std::string locale;
  bool tempStorage = false;
  // A storage folder the session made for itself goes on every way out, after the app (declared
  // below, so destroyed first) has let go of it.
  struct TempStorageGuard {
    const fs::path& dir;
    const bool& owned;
    ~TempStorageGuard() {
      std::error_code rmEc;
      if (owned && !dir.empty()) fs::remove_all(dir, rmEc);
    }
  } tempStorageGuard{storage, tempStorage};
  std::unique_ptr<VideoContext> video;
  // Everything the app plays goes to audio.wav as it is mixed; sounds played, stopped and
  // updated by key go to sounds.jsonl. Both outlive the runtime that feeds them.
  WavWriter audioWav;
  if (!audioWav.open(_out / "audio.wav", AudioEngine::SAMPLE_RATE, 2)) {
    _error = "cannot write " + (_out / "audio.wav").string();
    return 2;
  }
  std::ofstream soundsLog(_out / "sounds.jsonl");
  if (!soundsLog) {
    _error = "cannot write " + (_out / "sounds.jsonl").string();
    return 2;
  }
  Runtime runtime;
  // Every hit goes to analytics.jsonl (empty when there is none); a session never sends to the
  // build's endpoint, only to a loopback collector named by `analytics URL`.
  {
    std::string why;
    if (!Analytics::setSessionLog(_out / "analytics.jsonl", &why)) {
      _error = why;
      return 2;
    }
  }
  // Everything that leaves or would leave the app goes to outbound.jsonl (empty when nothing does).
  {
    std::string why;
    if (!Outbound::setSessionLog(_out / "outbound.jsonl", &why)) {
      _error = why;
      return 2;
    }
  }
  runtime.audio().setSink([&](const float* frames, size_t n) { audioWav.write(frames, n); });
  runtime.audio().setSoundLog([&](uint32_t ms, SoundOp op, std::string_view key) {
    static const char* const OPS[] = {"play", "stop", "update"};
    soundsLog << nlohmann::ordered_json{{"t", ms}, {"op", OPS[static_cast<int>(op)]}, {"key", std::string(key)}}.dump() << "\n";
    soundsLog.flush();
  });
  auto micSource = std::make_unique<SimMicSource>();
  SimMicSource* mic = micSource.get();
  runtime.microphone().attachSource(std::move(micSource));
  std::unique_ptr<SessionApp> app;
  auto fail = [&](const SessionCommand& c, const std::string& msg) {
    _error = "line " + std::to_string(c.line) + ": " + msg;
    log("Session: %s", _error.c_str());
    return 2;
  };

  auto aimAt = [&](const SessionCommand& c, Point& at, std::string& why) {
    return aimAtNamed(runtime.stage(), app.get(), c.text, c.within, at, why);
  };

  for (const SessionCommand& c : script.commands) {
    using K = SessionCommand::Kind;
    const auto n = [&](size_t i) { return c.numbers[i]; };
    switch (c.kind) {
      case K::Screen:
        screenW = static_cast<int>(n(0));
        screenH = static_cast<int>(n(1));
        break;
      case K::Seed:
        runtime.random().seed(static_cast<uint64_t>(n(0)));
        break;
      case K::Locale:
        locale = c.text;
        break;
      case K::Storage:
        storage = c.text;
        fs::create_directories(storage, ec);
        if (ec) return fail(c, "cannot create the storage folder " + c.text + ": " + ec.message());
        break;
      case K::Start: {
        if (storage.empty()) {
          storage = makeTempStorage();
          if (storage.empty()) return fail(c, "cannot make a temporary storage folder");
          tempStorage = true;
        }
        runtime.setStorageDir(storage);
        // The system's language is the script's locale, never the environment's: a session plays
        // the same wherever it runs (English without a locale).
        setSystemLanguageOverride(locale.empty() ? std::vector<std::string>{} : std::vector<std::string>{locale});
        // The app is drawn upright only: a screen wider than tall gives its turned twin, as in
        // the window.
        if (screenW > screenH) std::swap(screenW, screenH);
        runtime.stage().screenWidth = screenW;
        runtime.stage().screenHeight = screenH;
        log("Session: screen %dx%d, storage %s", screenW, screenH, storage.string().c_str());
        video = std::make_unique<VideoContext>(screenW, screenH, true, "GADGEL");
        if (!video->ok()) {
          log("Session: no offscreen drawing (%s); snapshots will fail", video->error().c_str());
        } else {
          log("Session: drawing with SDL's %s renderer", video->rendererName().c_str());
        }
        // A session draws only for snapshots, and for every picture of a clip while filming; the
        // encoder is waited for, so no picture of a clip is dropped.
        FilmRecorder::get().setWaitForEncoder(true);
        if (video->ok())
          runtime.setDrawHook([&] {
            FilmRecorder& film = FilmRecorder::get();
            if (!film.wantsFrame()) return;
            const bool changed = video->renderer().draw(runtime.stage(), runtime.assets());
            film.frameDrawn(video->renderer(), changed);
          });
        app = _factory();
        std::string why;
        if (!app->start(&why)) return fail(c, "the app cannot start: " + why);
        break;
      }
      case K::Wait:
        runtime.advance(static_cast<uint32_t>(n(0)));
        break;
      case K::Frames:
        runtime.advanceFrames(static_cast<uint32_t>(n(0)));
        break;
      case K::Tap:
        runtime.input().pointerDown(static_cast<double>(n(0)), static_cast<double>(n(1)));
        runtime.input().pointerUp(static_cast<double>(n(0)), static_cast<double>(n(1)));
        break;
      case K::Press:
        runtime.input().pointerDown(static_cast<double>(n(0)), static_cast<double>(n(1)));
        break;
      case K::Release:
        runtime.input().pointerUp(static_cast<double>(n(0)), static_cast<double>(n(1)));
        break;
      case K::Swipe: {
        const double x0 = static_cast<double>(n(0)), y0 = static_cast<double>(n(1));
        const double d = SWIPE_STROKE_UNITS * runtime.input().unitScale();
        const double x1 = x0 + static_cast<double>(n(2)) * d, y1 = y0 + static_cast<double>(n(3)) * d;
        runtime.input().pointerDown(x0, y0);
        runtime.input().pointerMove((x0 + x1) / 2, (y0 + y1) / 2);
        runtime.input().pointerUp(x1, y1);
        break;
      }
      case K::TapName:
      case K::PressName:
      case K::ReleaseName: {
        Point at;
        std::string why;
        if (!aimAt(c, at, why)) return fail(c, why);
        if (c.kind != K::ReleaseName) runtime.input().pointerDown(at.x, at.y);
        if (c.kind != K::PressName) runtime.input().pointerUp(at.x, at.y);
        break;
      }
      case K::Drag: {
        // Press, then one move per frame along the line for the frames due within MS, then the
        // clock runs on to exactly MS after the press (a frame due later waits for the next
        // command), the last move lands on the end point and the finger comes up there.
        const double x0 = static_cast<double>(n(0)), y0 = static_cast<double>(n(1));
        const double dx = static_cast<double>(n(2)), dy = static_cast<double>(n(3));
        const uint64_t ms = static_cast<uint64_t>(n(4)), t0 = runtime.now64(), end = t0 + ms;
        runtime.input().pointerDown(x0, y0);
        double f = 0;
        while (ms > 0 && runtime.nextFrameDue() <= end) {
          runtime.advanceFrames(1);
          f = std::min(1.0, static_cast<double>(runtime.now64() - t0) / static_cast<double>(ms));
          runtime.input().pointerMove(x0 + dx * f, y0 + dy * f);
        }
        runtime.runUntil(end);
        if (f < 1) runtime.input().pointerMove(x0 + dx, y0 + dy);
        runtime.input().pointerUp(x0 + dx, y0 + dy);
        break;
      }
      case K::Wheel:
        runtime.input().wheel(static_cast<double>(n(0)), static_cast<double>(n(1)), static_cast<int>(n(2)));
        break;
      case K::Open: {
        std::string why;
        if (!app->openView(c.text, &why)) return fail(c, "open: " + why);
        break;
      }
      case K::Setting: {
        std::string why;
        if (!app->changeSetting(c.text, c.within, &why)) return fail(c, "setting: " + why);
        break;
      }
      case K::Forget: {
        std::string why;
        if (!app->forgetUser(&why)) return fail(c, "forget: " + why);
        break;
      }
      case K::Key:
        runtime.input().keyUp(static_cast<uint32_t>(n(0)));
        break;
      case K::Anim: {
        std::string why;
        if (!app->playAnimation(static_cast<uint32_t>(n(0)), &why)) return fail(c, "anim: " + why);
        break;
      }
      case K::Analytics: {
        std::string why;
        if (!Analytics::sendToCollector(c.text, &why)) return fail(c, "analytics: " + why);
        break;
      }
      case K::Speak: {
        WavData wav;
        std::string why;
        if (!readWav(c.text, wav, &why)) return fail(c, "speak: " + why);
        mic->speak(toMono44100(wav), runtime.now64());
        log("Session: the microphone hears %s (%.0f ms)", c.text.c_str(),
            wav.rate ? 1000.0 * static_cast<double>(wav.samples.size()) / wav.channels / wav.rate : 0.0);
        break;
      }
      case K::Level:
        mic->level(static_cast<int>(n(0)), static_cast<uint32_t>(n(1)), runtime.now64());
        break;
      case K::Deactivate:
        runtime.notifyActive(false);
        break;
      case K::Activate:
        runtime.notifyActive(true);
        break;
      case K::Film: {
        FilmRecorder& film = FilmRecorder::get();
        if (c.text == "start") {
          std::string why;
          if (!film.start(&why)) return fail(c, "film start: " + why);
        } else {
          // Returns with the clip written and announced (the clock does not move meanwhile).
          film.stop();
          film.waitFinished(FILM_FINISH_WAIT_MS);
        }
        break;
      }
      case K::Snapshot: {
        if (!video || !video->ok()) return fail(c, "snapshot: no offscreen drawing on this machine");
        video->renderer().draw(runtime.stage(), runtime.assets());
        const fs::path png = _out / (c.text + ".png");
        if (!video->renderer().savePng(png.string())) return fail(c, "snapshot: cannot write " + png.string());
        log("Session: snapshot %s", png.filename().string().c_str());
        break;
      }
      case K::Dump: {
        nlohmann::json j = app->dump();
        j["clock"] = runtime.now();
        const fs::path file = _out / (c.text + ".json");
        std::ofstream o(file);
        o << j.dump(2) << "\n";
        if (!o) return fail(c, "dump: cannot write " + file.string());
        break;
      }
    }
  }
  // A clip still being filmed is kept, as when the window closes.
  if (FilmRecorder::get().recording() || FilmRecorder::get().finishing()) {
    FilmRecorder::get().stop();
    FilmRecorder::get().waitFinished(FILM_FINISH_WAIT_MS);
  }
  runtime.audio().renderTo(runtime.now64());   // audio.wav covers the whole session
  Analytics::finishSession();                  // waits a few seconds at most for a collector to take the queue
  log("Session: finished at %u ms", runtime.now());
  app.reset();
  runtime.audio().setSink(nullptr);
  if (!audioWav.close()) {
    _error = "cannot write " + (_out / "audio.wav").string() + " (is the disk full?)";
    return 2;
  }
  return 0;
}

int runSessionFile(const fs::path& scriptPath, const fs::path& outDir, const SessionRunner::AppFactory& factory) {
  // A folder, a FIFO or a device is no script; neither is anything past the size limit.
  const FileReadResult file = readRegularFile(scriptPath, MAX_SCRIPT_BYTES);
  if (!file.ok()) {
    const std::string why = file.status == FileReadResult::Status::MISSING ? "no such file" : file.error;
    std::fprintf(stderr, "gadgel: cannot read the session script %s: %s\n", scriptPath.string().c_str(), why.c_str());
    return 2;
  }
  std::string error;
  auto script = parseSessionScript(std::string(file.bytes.begin(), file.bytes.end()), &error);
  if (!script) {
    std::fprintf(stderr, "gadgel: %s: %s\n", scriptPath.string().c_str(), error.c_str());
    return 2;
  }
  SessionRunner runner(outDir, factory);
  const int rc = runner.run(*script);
  if (rc != 0)
    std::fprintf(stderr, "gadgel: %s: %s\n", scriptPath.string().c_str(), runner.error().c_str());
  else
    std::fprintf(stderr, "gadgel: session done; outputs in %s\n", outDir.string().c_str());
  return rc;
}

}   // namespace rt
