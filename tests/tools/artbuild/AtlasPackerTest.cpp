#include "artbuild/AtlasPacker.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace artbuild {
namespace {

// Rects grown by the padding on every side must not overlap and must lie inside their page.
void expectPadded(const std::vector<AtlasPacker::Size>& sizes, const AtlasPacker::Layout& layout) {
    const int p = AtlasPacker::PADDING;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const auto& a = layout.places[i];
        ASSERT_GE(a.page, 0);
        const auto& page = layout.pages[a.page];
        EXPECT_GE(a.x - p, 0);
        EXPECT_GE(a.y - p, 0);
        EXPECT_LE(a.x + sizes[i].w + p, page.w);
        EXPECT_LE(a.y + sizes[i].h + p, page.h);
        EXPECT_LE(page.w, AtlasPacker::MAX_PAGE_SIZE);
        for (size_t j = i + 1; j < sizes.size(); ++j) {
            const auto& b = layout.places[j];
            if (a.page != b.page) continue;
            bool apart = a.x + sizes[i].w + 2 * p <= b.x || b.x + sizes[j].w + 2 * p <= a.x ||
                         a.y + sizes[i].h + 2 * p <= b.y || b.y + sizes[j].h + 2 * p <= a.y;
            EXPECT_TRUE(apart) << "rasters " << i << " and " << j << " touch";
        }
    }
}

TEST(AtlasPacker, KeepsPaddingAndTrimsThePage) {
    std::vector<AtlasPacker::Size> sizes = {{800, 1200}, {64, 64}, {1, 1}, {300, 20}, {20, 300}};
    auto layout = AtlasPacker::pack(sizes);
    EXPECT_TRUE(layout.oversized.empty());
    ASSERT_EQ(layout.pages.size(), 1u);
    expectPadded(sizes, layout);
    EXPECT_LT(layout.pages[0].w, AtlasPacker::MAX_PAGE_SIZE);
}

// A tall raster (a robot's body) and many small ones (its eyes, mouths, hands), which a
// row-by-row packing lays across the whole width beside it: the page is packed again into a
// much smaller area, every raster still padded and inside it.
TEST(AtlasPacker, PacksAPageIntoASmallArea) {
    std::vector<AtlasPacker::Size> sizes = {{312, 662}};
    for (int i = 0; i < 40; ++i) sizes.push_back({90 + (i * 37) % 30, 60 + (i * 53) % 20});
    int64_t area = 0;
    for (const auto& z : sizes) area += static_cast<int64_t>(z.w + 2 * AtlasPacker::PADDING) * (z.h + 2 * AtlasPacker::PADDING);
    auto layout = AtlasPacker::pack(sizes);
    ASSERT_EQ(layout.pages.size(), 1u);
    expectPadded(sizes, layout);
    const int64_t page = static_cast<int64_t>(layout.pages[0].w) * layout.pages[0].h;
    EXPECT_LT(page, area * 13 / 10) << layout.pages[0].w << " x " << layout.pages[0].h;
}

TEST(AtlasPacker, SpillsOntoMorePagesAndReportsOversizedRasters) {
    // Three rasters that each take most of a 100-pixel page, one that fits exactly, and one a pixel too big.
    std::vector<AtlasPacker::Size> sizes = {{90, 90}, {90, 90}, {96, 96}, {97, 10}, {60, 60}};
    auto layout = AtlasPacker::pack(sizes, 100);
    EXPECT_EQ(layout.oversized, std::vector<int>{3});
    EXPECT_EQ(layout.places[3].page, -1);
    EXPECT_EQ(layout.pages.size(), 4u);
    sizes.erase(sizes.begin() + 3);
    layout.places.erase(layout.places.begin() + 3);
    expectPadded(sizes, layout);
}

}   // namespace
}   // namespace artbuild
