/*
 * Checks how the text of an SVG file becomes a piece: its name comes from the file name, its
 * origin and size from the root element's viewBox. Also covered are the pixel sizes derived from
 * these and the rewriting that makes a drawing fully opaque.
 */
#include "artbuild/SvgPiece.hpp"

#include <gtest/gtest.h>

namespace artbuild {
namespace {

TEST(SvgPiece, ReadsTheViewBoxOfTheRootElement) {
    struct Case {
        const char* svg;
        double ox, oy, w, h;
    };
    // The forms accepted include a prolog and comment before the root, single quotes, commas, line
    // breaks, extra spaces and exponents (-1e1 is -10).
    const Case cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-175 -100 350 200"></svg>)", -175, -100, 350, 200},
        {R"(<?xml version="1.0"?><!-- a head --><svg viewBox='0,0,10.5,4'/>)", 0, 0, 10.5, 4},
        {"<svg\n  width=\"20\"\n  viewBox=\"  -1e1 2  30   40 \">", -10, 2, 30, 40},
    };
    for (const Case& c : cases) {
        std::string error;
        auto piece = SvgPiece::parse("art/pieces/head.svg", c.svg, error);
        ASSERT_TRUE(piece) << c.svg << ": " << error;
        EXPECT_EQ(piece->name, "head");
        EXPECT_DOUBLE_EQ(piece->ox, c.ox);
        EXPECT_DOUBLE_EQ(piece->oy, c.oy);
        EXPECT_DOUBLE_EQ(piece->w, c.w);
        EXPECT_DOUBLE_EQ(piece->h, c.h);
    }
}

TEST(SvgPiece, RefusesUnusableViewBoxes) {
    // A width of zero is refused, and in the last case a viewBox on a child does not stand in for
    // the root's.
    const char* cases[] = {
        "<html></html>",
        "<svg width=\"10\" height=\"10\"></svg>",
        "<svg viewBox=\"0 0 10\"></svg>",
        "<svg viewBox=\"0 0 0 10\"></svg>",
        "<svg viewBox=\"0 0 ten 10\"></svg>",
        "<svg><rect viewBox=\"0 0 1 1\"/></svg>",
    };
    for (const char* svg : cases) {
        std::string error;
        EXPECT_FALSE(SvgPiece::parse("p.svg", svg, error)) << svg;
        EXPECT_FALSE(error.empty()) << svg;
    }
}

TEST(SvgPiece, RasterSizesRoundUp) {
    SvgPiece p;
    p.w = 10.25;
    p.h = 3;
    // 10.25 units give 11 pixels at density 1, and 20.5 give 21 at density 2; a whole result such
    // as 3 x 2 = 6 stays as it is.
    EXPECT_EQ(p.pixelWidth(1), 11);
    EXPECT_EQ(p.pixelWidth(2), 21);
    EXPECT_EQ(p.pixelHeight(2), 6);
}

TEST(SvgPiece, ForceOpaqueSetsEveryOpacityToOne) {
    const std::string in =
        R"x(<svg viewBox="0 0 1 1"><style>.a { fill-opacity: 0.1; stroke: red }</style>)x"
        R"x(<rect opacity="0.001" fill-opacity='0.5' stroke-opacity="0" fill="rgba(10, 20, 30, 0.01)"/>)x"
        R"x(<stop stop-opacity="0.2" stop-color="#fff"/><g style="opacity:0.3;fill:hsla(1,2%,3%,.5)"/></svg>)x";
    // Colours with alpha lose that part, and properties other than opacity keep their text.
    const std::string expected =
        R"x(<svg viewBox="0 0 1 1"><style>.a { fill-opacity:1; stroke: red }</style>)x"
        R"x(<rect opacity="1" fill-opacity="1" stroke-opacity="1" fill="rgb(10,20,30)"/>)x"
        R"x(<stop stop-opacity="1" stop-color="#fff"/><g style="opacity:1;fill:hsl(1,2%,3%)"/></svg>)x";
    EXPECT_EQ(SvgPiece::forceOpaque(in), expected);
}

}   // namespace
}   // namespace artbuild
