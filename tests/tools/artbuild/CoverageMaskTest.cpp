/*
 * Checks how an image's alpha channel becomes a mask of one bit per pixel, and how bytes are
 * turned into Base64 text.
 */
#include "artbuild/CoverageMask.hpp"

#include <gtest/gtest.h>

namespace artbuild {
namespace {

TEST(CoverageMask, PacksRowsMostSignificantBitFirstPaddedToBytes) {
    // 10 x 2: row 0 covers x = 0 and 9 (faintly), row 1 covers x = 1 and 8.
    Image img(10, 2);
    img.pixel(0, 0)[3] = 255;
    img.pixel(9, 0)[3] = 1;
    img.pixel(1, 1)[3] = 128;
    img.pixel(8, 1)[3] = 7;
    img.pixel(5, 1)[0] = 255;   // colour without alpha is not coverage
    CoverageMask m = CoverageMask::fromImage(img);
    EXPECT_EQ(m.width, 10);
    EXPECT_EQ(m.height, 2);
    // In row 0, x = 0 is the top bit of the first byte (0x80) and x = 9 the second bit of the next
    // (0x40); row 1 mirrors this.
    EXPECT_EQ(m.bits, (std::vector<uint8_t>{0x80, 0x40, 0x40, 0x80}));
    EXPECT_TRUE(m.covered(9, 0));
    EXPECT_FALSE(m.covered(5, 1));
    // Column 10 falls in the padding bits of the row's second byte, outside the width.
    EXPECT_FALSE(m.covered(10, 0));
}

TEST(CoverageMask, Base64MatchesTheStandardVectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\xfd", "//79"},
    };
    for (auto& [plain, encoded] : cases)
        EXPECT_EQ(CoverageMask::base64(std::vector<uint8_t>(plain.begin(), plain.end())), encoded) << plain;
}

}   // namespace
}   // namespace artbuild
