// The page's film sink: the page records its canvas and the app's sound output with MediaRecorder
// (web/clips.js): WebM where the browser gives it, MP4 where only that is offered. The recorder
// hands it neither pictures nor sound; it starts, pauses and stops the page's recording, and once
// the page has written the whole file into the private folder it says so from poll().
#include <emscripten.h>

#include <string>

#include "runtime/core/Log.hpp"
#include "runtime/film/FilmRecorder.hpp"
#include "runtime/storage/FileStore.hpp"

namespace rt {

namespace {

class WebFilmSink : public FilmSink {
 public:
  bool takesFrames() const override { return false; }

  bool open(const FilmFormat&, const std::filesystem::path& partPath, std::string* why) override {
    // The page logs why it cannot film (no MediaRecorder, no captureStream on the canvas).
    const int refused = EM_ASM_INT(
        {
          var why = Module.gadgelFilmOpen ? Module.gadgelFilmOpen(UTF8ToString($0)) : 'the page cannot film';
          if (why) Module.printErr('Film: ' + why);
          return why ? 1 : 0;
        },
        partPath.c_str());
    if (refused) {
      if (why) *why = "the page cannot film (see the page's log)";
      return false;
    }
    _part = partPath;
    return true;
  }

  std::vector<uint8_t> spareBuffer() override { return {}; }
  bool videoFrame(FilmFrame&&) override { return true; }
  void audio(const float*, size_t) override {}
  void setPaused(bool paused) override {
    EM_ASM({ if (Module.gadgelFilmPause) Module.gadgelFilmPause(!!$0); }, paused ? 1 : 0);
  }
  void close(DoneFn done) override {
    _done = std::move(done);
    EM_ASM({ if (Module.gadgelFilmClose) Module.gadgelFilmClose(); });
  }
  void poll() override {
    if (!_done) return;
    const int state = EM_ASM_INT({ return Module.gadgelFilmState ? Module.gadgelFilmState() : -1; });
    if (state == 0) return;
    std::string why;
    if (state < 0) {
      EM_ASM({ Module.printErr("Film: the recording failed: " + (Module.gadgelFilmWhy ? Module.gadgelFilmWhy() : "")); });
      why = "the page's recording failed";
    } else {
      notifyFileWritten(_part);   // the private folder goes to IndexedDB
    }
    DoneFn done = std::move(_done);
    _done = {};
    done(state > 0, why);
  }
  std::string error() const override { return {}; }

 private:
  std::filesystem::path _part;
  DoneFn _done;
};

}   // namespace

std::unique_ptr<FilmSink> makeFilmSink() { return std::make_unique<WebFilmSink>(); }

// The page's recordings state their length only in their own way; the video element reads it.
std::optional<uint32_t> probeClipMs(const std::filesystem::path&) { return std::nullopt; }

}   // namespace rt
