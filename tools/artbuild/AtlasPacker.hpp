// AtlasPacker: places rasters of given sizes on as few atlas pages as it can (stb_rect_pack's skyline packer).
//
// Each raster gets PADDING pixels of transparent space on every side, so bilinear sampling of one piece never
// picks up its neighbour. Pages are at most MAX_PAGE_SIZE square and are trimmed to the area actually used.
// A raster that cannot fit on an empty page is an error (the caller names the piece).
//
//   auto layout = AtlasPacker::pack({{800, 1200}, {64, 64}});
//   if (!layout.oversized.empty()) ...;       // indices of rasters larger than a page
//   layout.places[i].page, .x, .y             // top-left of raster i (inside its padding)
#pragma once
#include <vector>

namespace artbuild {

class AtlasPacker {
public:
    static constexpr int MAX_PAGE_SIZE = 2048;
    static constexpr int PADDING = 2;

    struct Size {
        int w = 0, h = 0;
    };
    struct Place {
        int page = -1, x = 0, y = 0;
    };
    struct Layout {
        std::vector<Place> places;    // one per input size, in input order
        std::vector<Size> pages;      // pixel size of each page
        std::vector<int> oversized;   // inputs too large for a page (their places stay at page -1)
    };

    static Layout pack(const std::vector<Size>& sizes, int maxPageSize = MAX_PAGE_SIZE);
};

}   // namespace artbuild
