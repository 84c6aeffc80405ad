// FilmRecorder: films the app as it plays, picture and sound, into a clip file in the private folder.
//
// The app knows only this class: start, stop, pause while the garden is covered, and a listener
// told when a clip is finished. What is filmed is what the app shows and what its mixer plays
// (the converted voice, the lines, the music, the effects; never the raw microphone), 30 frames
// a second: every second frame of the app's 60, for at most MAX_MS of clip time.
//
//   rt::FilmRecorder& film = rt::FilmRecorder::get();
//   film.onClipFinished([](const rt::FilmClip& c) { ... show c.path ... });
//   if (!film.start(&why)) ...;   // refused: already filming, no encoder here, no folder
//   film.setPaused(covered);      // every frame: nothing is filmed while paused, the clip's time stands
//   film.stop();                  // what was filmed is kept; the listener hears of it when written
//
// Where the pictures and the sound go is the platform's FilmSink (makeFilmSink): on the desktop
// an encoder thread that writes WebM (VP8, Opus) through FFmpeg's libraries; in the browser the
// page's MediaRecorder, which records its canvas and audio output itself. The frame loop never
// waits for a sink: a frame the encoder has no room for is dropped from the clip, never from the
// screen.
//
// Files: clipsDir() holds clip-NNNN.webm (the id is the stem, "clip-0007"); a clip being written
// is clip-NNNN.webm.part and is renamed only once complete, so a kill while filming leaves
// nothing a reader of finished clips would take for a clip. Stale .part files go at the next start.
//
// The backends' side: after each frame's draw the window calls frameDrawn; a headless session,
// which otherwise draws only for snapshots, draws when wantsFrame() says a frame is due. The
// mixer's output comes through the audio engine's tap, drained every loop turn (onTurn).
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/ListenerId.hpp"
#include "runtime/core/ListenerList.hpp"

namespace rt {

class Renderer;

// A finished clip.
struct FilmClip {
  std::string id;               // the file's stem: "clip-0007"
  std::filesystem::path path;   // clipsDir() / "clip-0007.webm"
  uint32_t durationMs = 0;
  uint64_t bytes = 0;
};

// What a sink is asked to make.
struct FilmFormat {
  int screenW = 0, screenH = 0;   // the frames handed in (the app's screen in pixels)
  int width = 0, height = 0;      // the clip's picture: the screen capped at MAX_LONG_SIDE, even sizes
  int fps = 30;
  uint32_t sampleRate = 44100;   // the mixer's interleaved stereo floats
  int channels = 2;
  // Wait for room instead of dropping a picture (headless sessions: on the virtual clock waiting
  // costs nothing anyone sees, and every picture of the clip is exact).
  bool waitForRoom = false;
};

// One picture of the clip: RGBA rows of the screen (screenW x screenH), or none for "the same
// picture as the frame before" (the screen did not change).
struct FilmFrame {
  std::vector<uint8_t> rgba;
  bool repeat = false;
  uint64_t index = 0;   // the frame's number in the clip, from 0 (its time is index / fps)
};

// The platform's encoder. Called on the app thread only; nothing here may block the frame loop.
class FilmSink {
 public:
  using DoneFn = std::function<void(bool ok, const std::string& why)>;
  virtual ~FilmSink() = default;
  // True when the recorder must hand it frames and sound (the desktop); the page records its
  // canvas and its audio output itself and takes neither.
  virtual bool takesFrames() const = 0;
  // Begins a clip written to `partPath`. False with a reason when it cannot begin at all.
  virtual bool open(const FilmFormat& format, const std::filesystem::path& partPath, std::string* why) = 0;
  // A buffer to read the next picture into (recycled from frames already encoded).
  virtual std::vector<uint8_t> spareBuffer() = 0;
  // Queues a picture; false when there is no room and it was dropped.
  virtual bool videoFrame(FilmFrame&& frame) = 0;
  virtual void audio(const float* interleaved, size_t frames) = 0;
  virtual void setPaused(bool paused) = 0;
  // Ends the clip; `done` is called later, on the app thread, from poll().
  virtual void close(DoneFn done) = 0;
  virtual void poll() = 0;
  // Not empty once the sink has failed for good (the disk is full, the encoder refused).
  virtual std::string error() const = 0;
};

// The platform's sink; null where there is none (logged by start).
std::unique_ptr<FilmSink> makeFilmSink();
// A clip file's duration read from its header; none when it is not a clip that can be read.
std::optional<uint32_t> probeClipMs(const std::filesystem::path& path);

// The clips' folder in the private folder, and the finished clips in it, oldest (lowest number)
// first. Names other than clip-NNNN.webm / .mp4, and .part files, are left out.
std::filesystem::path clipsDir();
std::vector<std::filesystem::path> listClipFiles(const std::filesystem::path& dir);

class FilmRecorder {
 public:
  static constexpr bool ENDS_WITH_RUNTIME = true;   // holds the sink and its thread
  static constexpr uint32_t MAX_MS = 30000;
  static constexpr int FPS = 30;
  static constexpr int MAX_LONG_SIDE = 720;
  static constexpr uint32_t AUDIO_FRAMES_PER_VIDEO_FRAME = 44100 / FPS;   // 1470

  static FilmRecorder& get();   // the run's (rt::perRun)
  ~FilmRecorder();
  FilmRecorder(const FilmRecorder&) = delete;
  FilmRecorder& operator=(const FilmRecorder&) = delete;

  // ---- the app's side
  bool start(std::string* why = nullptr);
  void stop();                                                  // keeps what was filmed (none: nothing is written)
  void setPaused(bool paused);                                  // while on, nothing is filmed and the clip's time stands
  bool recording() const { return _state == State::Filming; }   // paused included
  bool paused() const { return _paused; }
  bool finishing() const { return _state == State::Finishing; }
  uint32_t elapsedMs() const;   // clip time filmed so far (0 when not filming)
  double progress() const { return static_cast<double>(elapsedMs()) / MAX_MS; }
  uint64_t droppedFrames() const { return _dropped; }   // of the current or last clip
  ListenerId onClipFinished(std::function<void(const FilmClip&)> fn);
  void removeClipFinishedListener(ListenerId id);
  // The clips finished in this run, oldest first (what the dump shows until a store lists them).
  const std::vector<FilmClip>& finishedThisRun() const { return _finished; }

  // ---- the backends' side
  bool wantsFrame() const;   // a picture is due at this frame
  // After a frame's draw; `changed`: the draw changed the picture.
  void frameDrawn(Renderer& renderer, bool changed);
  void onTurn();   // every loop turn: the mixer's tap, the sink's news
  // On: the encoder is waited for rather than a picture dropped, and a stopped clip is finished by
  // the next loop turn (headless sessions: the outcome never depends on the wall clock).
  void setWaitForEncoder(bool on) { _waitForEncoder = on; }
  // Waits (on the wall clock, at most `ms`) until a clip being finished is written and announced:
  // the headless `film stop` returns with the file complete.
  void waitFinished(uint32_t ms);

 private:
  friend struct PerRunAccess;
  FilmRecorder();
  enum class State { Idle,
                     Filming,
                     Finishing };
  void drainTap(bool keep);
  void feedAudio(const float* interleaved, size_t frames);
  void finished(bool ok, const std::string& why);

  State _state = State::Idle;
  bool _paused = false;
  bool _waitForEncoder = false;
  std::unique_ptr<FilmSink> _sink;
  std::unique_ptr<FilmSink> _retired;   // the last clip's, let go of at the next turn
  FilmFormat _format;
  FilmClip _clip;   // the one being filmed
  std::filesystem::path _partPath;
  uint64_t _frames = 0;            // pictures in the clip
  uint64_t _nextFrameAt = 0;       // the app frame at which the next picture is due
  bool _mustRead = true;           // the next picture is read back even if the screen did not change
  uint64_t _audioSent = 0;         // sound frames handed to the sink
  std::vector<float> _audioHeld;   // sound ahead of the pictures, held until they catch up
  bool _audioLive = false;         // the tap's sound belongs in the clip (filming, not paused, first picture taken)
  uint64_t _dropped = 0;
  std::vector<float> _tapBuf;
  ListenerList<const FilmClip&> _listeners;
  std::vector<FilmClip> _finished;
};

}   // namespace rt
