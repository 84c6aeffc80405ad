// Paths: where the built assets are: the folder "assets" beside the executable (or one level up,
// for the test and benchmark binaries in their own build subfolders), or, installed, share/gadgel
// beside the executable's folder (/usr/games/gadgel reads /usr/share/gadgel).
#pragma once
#include <filesystem>

namespace rt {

std::filesystem::path assetDirectory();

}   // namespace rt
