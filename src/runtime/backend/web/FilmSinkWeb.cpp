// The page's film sink: the page records its canvas and its audio output with MediaRecorder.
// Not built yet: the page has no sink, so filming is refused with a log line (FilmRecorder::start).
#include "runtime/film/FilmRecorder.hpp"

namespace rt {

std::unique_ptr<FilmSink> makeFilmSink() { return nullptr; }

std::optional<uint32_t> probeClipMs(const std::filesystem::path&) { return std::nullopt; }

}   // namespace rt
