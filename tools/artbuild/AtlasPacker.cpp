/*
 * Spreads rectangles over pages by running stb_rect_pack once per page. Inputs that could not fit
 * on an empty page are set aside first; the others go through rounds, each taking the rectangles
 * that the round before left over. Indices into the input list identify the rectangles throughout.
 */
#include "artbuild/AtlasPacker.hpp"

#include <algorithm>

#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_rect_pack.h>
#pragma GCC diagnostic pop

namespace artbuild {

AtlasPacker::Layout AtlasPacker::pack(const std::vector<Size>& sizes, int maxPageSize) {
    Layout layout;
    layout.places.resize(sizes.size());
    std::vector<int> remaining;
    for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
        const Size& s = sizes[i];
        // With the default page size, a side of 2044 just fits, as 2044 + 4 = 2048, and 2045 is
        // oversized.
        if (s.w + 2 * PADDING > maxPageSize || s.h + 2 * PADDING > maxPageSize)
            layout.oversized.push_back(i);
        else
            remaining.push_back(i);
    }

    // Fill one page at a time with whatever still fits; the rest moves on to the next page.
    std::vector<stbrp_node> nodes(maxPageSize);
    while (!remaining.empty()) {
        stbrp_context ctx;
        // One node per pixel of page width lets the packer work without rounding widths. Each call
        // sets the nodes up afresh, so the rounds can share them.
        stbrp_init_target(&ctx, maxPageSize, maxPageSize, nodes.data(), static_cast<int>(nodes.size()));
        std::vector<stbrp_rect> rects(remaining.size());
        for (size_t k = 0; k < remaining.size(); ++k) {
            rects[k].id = remaining[k];
            rects[k].w = sizes[remaining[k]].w + 2 * PADDING;
            rects[k].h = sizes[remaining[k]].h + 2 * PADDING;
        }
        stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()));

        const int page = static_cast<int>(layout.pages.size());
        Size used;
        std::vector<int> left;
        for (const stbrp_rect& r : rects) {
            if (!r.was_packed) {
                left.push_back(r.id);
                continue;
            }
            // The padded rectangle was packed, so the padding is added to get the raster's own
            // corner.
            layout.places[r.id] = {page, r.x + PADDING, r.y + PADDING};
            used.w = std::max(used.w, static_cast<int>(r.x + r.w));
            used.h = std::max(used.h, static_cast<int>(r.y + r.h));
        }
        // Every rect fits an empty page, so each round places at least one.
        if (left.size() == remaining.size()) break;
        layout.pages.push_back(used);
        remaining = std::move(left);
    }
    return layout;
}

}   // namespace artbuild
