// artindex: writes the binary art index of each density (atlas@1x.index, atlas@2x.index) from
// the atlas.json that artbuild wrote into the same folder (run by the gadgel_assets target).
//
//   artindex BUILD/assets/art
//
// The JSON is parsed and checked exactly as the runtime's AssetLibrary::loadIndex does, so an
// index the app would refuse fails the build here, with the same message.
#include <cstdio>
#include <string>

#include "runtime/art/ArtIndexFile.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: artindex ART_DIR\n");
    return 2;
  }
  std::string error;
  if (!rt::writeArtIndexes(argv[1], error)) {
    std::fprintf(stderr, "artindex: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
