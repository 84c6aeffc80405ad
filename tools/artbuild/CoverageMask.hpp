// CoverageMask: the hit-test mask of an art piece, one bit per design unit.
//
// Built from the piece rendered at density 1 with every opacity forced to 1: a bit is set where that rendering has
// alpha > 0. Bits are stored row-major, each row padded to whole bytes, most significant bit first, and written as
// standard base64 with padding.
//
//   CoverageMask mask = CoverageMask::fromImage(opaqueRaster);
//   json["mask"] = {{"w", mask.width}, {"h", mask.height}, {"bits", CoverageMask::base64(mask.bits)}};
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "artbuild/Image.hpp"

namespace artbuild {

struct CoverageMask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;   // height rows of (width + 7) / 8 bytes

    static CoverageMask fromImage(const Image& image);
    bool covered(int x, int y) const;

    // Standard base64 alphabet with '=' padding.
    static std::string base64(const std::vector<uint8_t>& bytes);
};

}   // namespace artbuild
