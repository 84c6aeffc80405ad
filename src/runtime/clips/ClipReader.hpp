// ClipReader: reads a filmed clip (a WebM file: VP8 or VP9 picture, Opus or Vorbis sound) through
// FFmpeg's libraries, for playing it back and for the clips list's thumbnails. Desktop only: the
// page plays its clips with a video element.
//
// A file is checked before anything trusts it (check): it must open as a media file with a picture
// stream, state its length, hold packets up to about that length (a file cut short by a crash or a
// full disk stops early) and give a first picture. A file that fails is reported with the reason,
// never half-used.
//
//   rt::ClipReader r(path);
//   if (!r.ok()) { rt::log("%s", r.error().c_str()); return; }
//   std::vector<float> sound = r.decodeSound();          // stereo 44,100, interleaved
//   rt::ClipFrame f;
//   while (r.nextFrame(f, 540, 960)) { ... f.rgba, f.ptsMs ... }
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rt {

struct ClipFrame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;   // width x height x 4, rows top first
  uint32_t ptsMs = 0;          // when it shows, from the clip's start
};

struct ClipCheck {
  bool ok = false;
  std::string error;   // why not, when not ok
  uint32_t durationMs = 0;
  int width = 0, height = 0;   // the picture's size
  bool hasSound = false;
  ClipFrame first;   // the first picture, at most the thumbnail size asked for
};

class ClipReader {
 public:
  // How far the packets may end before the stated length and the file still count as whole.
  static constexpr uint32_t SHORT_TOLERANCE_MS = 100;

  explicit ClipReader(const std::filesystem::path& path);
  ~ClipReader();
  ClipReader(const ClipReader&) = delete;
  ClipReader& operator=(const ClipReader&) = delete;

  // Opens and checks the file; the first picture is scaled to fit thumbW x thumbH.
  static ClipCheck check(const std::filesystem::path& path, int thumbW, int thumbH);

  bool ok() const { return _ok; }
  const std::string& error() const { return _error; }
  uint32_t durationMs() const { return _durationMs; }
  int width() const;
  int height() const;
  bool hasSound() const;

  // The next picture in order, scaled to fit maxW x maxH (keeping its shape, never enlarged).
  // False at the end of the clip or on a decoding error (logged once).
  bool nextFrame(ClipFrame& out, int maxW, int maxH);
  // Back to the start (the next nextFrame gives the first picture).
  bool rewind();
  // The whole sound as interleaved stereo float at 44,100 frames a second (empty without sound).
  std::vector<float> decodeSound();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  bool _ok = false;
  std::string _error;
  uint32_t _durationMs = 0;
};

}   // namespace rt
