// ClipReader on the desktop: the reading itself is the media module's (clips/ffmpeg/FfmpegClipReader.cpp),
// opened on the first clip; without the module every clip reads as not playable.
#include "runtime/clips/ClipReader.hpp"

#include "runtime/media/MediaModule.hpp"

namespace rt {

namespace {
const char* const NO_MODULE = "clips cannot be read here: the media module is not loaded";
}   // namespace

struct ClipReader::Impl {
  // Stays null when the module is not loaded, so width, height and hasSound test it themselves.
  std::unique_ptr<ClipDecoder> decoder;
};

ClipReader::ClipReader(const std::filesystem::path& path) : _impl(std::make_unique<Impl>()) {
  const MediaModule* m = mediaModule();
  if (!m) {
    _error = NO_MODULE;
    return;
  }
  // The decoder must come back non-null even for a file it cannot open, because ok and error are
  // asked of it at once. Its verdict, reason and length are copied here and do not change
  // afterwards.
  _impl->decoder = m->openClip(path);
  _ok = _impl->decoder->ok();
  _error = _impl->decoder->error();
  _durationMs = _impl->decoder->durationMs();
}

ClipReader::~ClipReader() = default;

int ClipReader::width() const { return _impl->decoder ? _impl->decoder->width() : 0; }
int ClipReader::height() const { return _impl->decoder ? _impl->decoder->height() : 0; }
bool ClipReader::hasSound() const { return _impl->decoder && _impl->decoder->hasSound(); }

// _ok is true only once a decoder exists and has opened the file, so testing it first keeps this
// call, rewind and decodeSound off a null pointer.
bool ClipReader::nextFrame(ClipFrame& out, int maxW, int maxH) {
  return _ok && _impl->decoder->nextFrame(out, maxW, maxH);
}

bool ClipReader::rewind() { return _ok && _impl->decoder->rewind(); }

std::vector<float> ClipReader::decodeSound() { return _ok ? _impl->decoder->decodeSound() : std::vector<float>{}; }

ClipCheck ClipReader::check(const std::filesystem::path& path, int thumbW, int thumbH) {
  const MediaModule* m = mediaModule();
  if (!m) {
    ClipCheck c;
    c.error = NO_MODULE;
    return c;
  }
  return m->checkClip(path, thumbW, thumbH);
}

}   // namespace rt
