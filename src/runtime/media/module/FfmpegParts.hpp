// The media module's parts, as its entry (MediaModuleEntry.cpp) puts them into the table.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>

#include "runtime/media/MediaModule.hpp"

namespace rt {

std::unique_ptr<FilmSink> makeFfmpegFilmSink();
std::optional<uint32_t> probeFfmpegClipMs(const std::filesystem::path& path);
std::unique_ptr<ClipDecoder> openFfmpegClip(const std::filesystem::path& path);
ClipCheck checkFfmpegClip(const std::filesystem::path& path, int thumbW, int thumbH);

}   // namespace rt
