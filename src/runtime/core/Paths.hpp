// Paths: where the built assets are: the folder "assets" beside the executable (or one level up,
// for the test and benchmark binaries in their own build subfolders).
#pragma once
#include <filesystem>

namespace rt {

std::filesystem::path assetDirectory();

}   // namespace rt
