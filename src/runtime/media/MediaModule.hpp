// MediaModule: the desktop's FFmpeg-based parts (the film encoder, the clip reader) live in a
// module of their own, gadgel-media.so, which the program opens (dlopen) the first time a clip is
// filmed, read, played or listed. A run that never touches a clip (the voice tool, most sessions)
// does not load FFmpeg's libraries and their ~100 dependencies at start.
//
// The module and the program are built together and talk through this table of plain functions
// and one interface (ClipDecoder); both sides check ABI before anything else is used. When the
// module is missing or does not load, mediaModule() is null (logged once): filming is refused,
// clips read as not playable, and the rest of the app runs as before.
//
// Searched for, in order: beside the program (a build tree), one folder up (the tests' and
// benchmarks' own folders), and lib/gadgel beside the program's folder (installed:
// /usr/games/gadgel opens /usr/lib/gadgel/gadgel-media.so).
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/clips/ClipReader.hpp"
#include "runtime/film/FilmRecorder.hpp"

namespace rt {

// An open clip file, as ClipReader presents it (ClipReader.hpp says what each call means).
class ClipDecoder {
 public:
  virtual ~ClipDecoder() = default;
  virtual bool ok() const = 0;
  virtual const std::string& error() const = 0;
  virtual uint32_t durationMs() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual bool hasSound() const = 0;
  virtual bool nextFrame(ClipFrame& out, int maxW, int maxH) = 0;
  virtual bool rewind() = 0;
  virtual std::vector<float> decodeSound() = 0;
};

// Raised whenever the table or ClipDecoder changes shape.
inline constexpr uint32_t MEDIA_MODULE_ABI = 1;
inline constexpr const char* MEDIA_MODULE_FILE = "gadgel-media.so";
inline constexpr const char* MEDIA_MODULE_ENTRY = "gadgel_media_module";

// What the program hands the module: where its log lines go.
struct MediaHost {
  uint32_t abi = MEDIA_MODULE_ABI;
  void (*logLine)(const std::string& line) = nullptr;
};

// What the module gives.
struct MediaModule {
  uint32_t abi = MEDIA_MODULE_ABI;
  std::unique_ptr<FilmSink> (*makeFilmSink)() = nullptr;
  std::optional<uint32_t> (*probeClipMs)(const std::filesystem::path& path) = nullptr;
  std::unique_ptr<ClipDecoder> (*openClip)(const std::filesystem::path& path) = nullptr;
  ClipCheck (*checkClip)(const std::filesystem::path& path, int thumbW, int thumbH) = nullptr;
};

// The module's entry: null when `host` does not match its ABI.
using MediaModuleEntry = const MediaModule* (*)(const MediaHost* host);

// The loaded module, opened on the first call; null when it is missing or does not load (logged
// once). Safe from any thread.
const MediaModule* mediaModule();

// Tests: look for the module at `file` from the next call on (empty: the usual places). A module
// already opened stays loaded; only which one mediaModule() answers with changes.
void setMediaModuleFile(const std::filesystem::path& file);

}   // namespace rt
