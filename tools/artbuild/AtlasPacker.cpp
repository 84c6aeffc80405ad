#include "artbuild/AtlasPacker.hpp"

#include <algorithm>
#include <cstdint>

#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_rect_pack.h>
#pragma GCC diagnostic pop

namespace artbuild {

namespace {

// Packs the padded rects into a page of `width` x `height` with the given heuristic: `rects`
// holds the places of those that fit (was_packed) and `used` the area they reach. False when not
// all of them fit.
bool packInto(std::vector<stbrp_rect>& rects, int width, int height, int heuristic, AtlasPacker::Size& used) {
    std::vector<stbrp_node> nodes(static_cast<size_t>(width));
    stbrp_context ctx;
    stbrp_init_target(&ctx, width, height, nodes.data(), static_cast<int>(nodes.size()));
    stbrp_setup_heuristic(&ctx, heuristic);
    const bool all = stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size())) != 0;
    used = {};
    for (const stbrp_rect& r : rects) {
        if (!r.was_packed) continue;
        used.w = std::max(used.w, static_cast<int>(r.x + r.w));
        used.h = std::max(used.h, static_cast<int>(r.y + r.h));
    }
    return all;
}

// The rects of one page packed again into the smallest area found: the page is the texture the
// app holds while anything on it shows, and the first packing fills it row by row across the
// whole width, leaving much of it empty. Every width from the widest rect to the page's own is
// tried (in steps of WIDTH_STEP), with both of stb_rect_pack's heuristics; the first packing stays
// when none is smaller.
constexpr int WIDTH_STEP = 4;

void tighten(std::vector<stbrp_rect>& rects, AtlasPacker::Size& used, int maxPageSize) {
    int widest = 0;
    for (const stbrp_rect& r : rects) widest = std::max(widest, static_cast<int>(r.w));
    std::vector<stbrp_rect> best = rects, trial = rects;
    int64_t bestArea = static_cast<int64_t>(used.w) * used.h;
    for (int width = widest; width <= maxPageSize; width += WIDTH_STEP) {
        for (int heuristic : {STBRP_HEURISTIC_Skyline_BL_sortHeight, STBRP_HEURISTIC_Skyline_BF_sortHeight}) {
            AtlasPacker::Size size;
            for (stbrp_rect& r : trial) r.was_packed = 0;
            if (!packInto(trial, width, maxPageSize, heuristic, size)) continue;
            const int64_t area = static_cast<int64_t>(size.w) * size.h;
            if (area < bestArea) {
                bestArea = area;
                best = trial;
                used = size;
            }
        }
    }
    rects = std::move(best);
}

}   // namespace

AtlasPacker::Layout AtlasPacker::pack(const std::vector<Size>& sizes, int maxPageSize) {
    Layout layout;
    layout.places.resize(sizes.size());
    std::vector<int> remaining;
    for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
        const Size& s = sizes[i];
        if (s.w + 2 * PADDING > maxPageSize || s.h + 2 * PADDING > maxPageSize)
            layout.oversized.push_back(i);
        else
            remaining.push_back(i);
    }

    // Fill one page at a time with whatever still fits; the rest moves on to the next page.
    while (!remaining.empty()) {
        std::vector<stbrp_rect> rects(remaining.size());
        for (size_t k = 0; k < remaining.size(); ++k) {
            rects[k].id = remaining[k];
            rects[k].w = sizes[remaining[k]].w + 2 * PADDING;
            rects[k].h = sizes[remaining[k]].h + 2 * PADDING;
        }
        Size used;
        packInto(rects, maxPageSize, maxPageSize, STBRP_HEURISTIC_Skyline_default, used);

        const int page = static_cast<int>(layout.pages.size());
        std::vector<int> left;
        std::vector<stbrp_rect> placed;
        for (const stbrp_rect& r : rects) {
            if (!r.was_packed) {
                left.push_back(r.id);
                continue;
            }
            placed.push_back(r);
        }
        // Every rect fits an empty page, so each round places at least one.
        if (left.size() == remaining.size()) break;
        // What goes on the page stays; only where it lies on it changes.
        tighten(placed, used, maxPageSize);
        for (const stbrp_rect& r : placed) layout.places[r.id] = {page, r.x + PADDING, r.y + PADDING};
        layout.pages.push_back(used);
        remaining = std::move(left);
    }
    return layout;
}

}   // namespace artbuild
