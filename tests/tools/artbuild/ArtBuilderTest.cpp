/*
 * Runs whole art builds against a small source tree in the system's temporary folder and reads
 * back what they leave on disk: the page images, atlas.json and the report. A test writes SVG
 * pieces and symbol JSON, builds, then checks the report before opening atlas.json, which exists
 * only after a good build. Where rasters sit is read from that JSON and then looked up in the PNG
 * pages, so the two outputs are checked against one another. The builds need rsvg-convert on the
 * path; the tests are skipped without it.
 */
#include "artbuild/ArtBuilder.hpp"

#include <cstdlib>
#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "artbuild/Image.hpp"

namespace artbuild {
namespace {

namespace fs = std::filesystem;

// A throwaway art tree: src/pieces, src/symbols, and out/ and tmp/ for the build.
class ArtBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before _root is set: the skip returns from SetUp here, and TearDown, which
        // still runs, then finds _root empty and removes nothing.
        if (std::system("rsvg-convert --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert missing";
        // The random number keeps test processes running at the same time out of one another's
        // tree.
        _root = fs::temp_directory_path() / ("artbuild-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(_root / "src" / "pieces");
        fs::create_directories(_root / "src" / "symbols");
    }
    void TearDown() override {
        if (!_root.empty()) fs::remove_all(_root);
    }
    // Takes a path relative to src and makes its parent folders first, since ofstream does not
    // create them. The stream is a temporary, closed at the end of the statement, so the text is
    // on disk before build() reads it.
    void write(const std::string& rel, const std::string& text) {
        fs::path p = _root / "src" / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    ArtBuilder::Report build() {
        return ArtBuilder::build({_root / "src", _root / "out", _root / "tmp", 2, false});
    }
    // Call it only after a build that succeeded: with no atlas.json the stream is empty and
    // parse() throws.
    nlohmann::json atlas() {
        std::ifstream in(_root / "out" / "atlas.json");
        return nlohmann::json::parse(in);
    }
    // Joins the lines so that a failed check can print them and the failure test can search them
    // as one text.
    std::string errors(const ArtBuilder::Report& r) {
        std::string s;
        for (auto& e : r.errors) s += e + "\n";
        return s;
    }
    fs::path _root;
};

// A 10 x 6 piece whose registration point is its centre: opaque red on the left half, a rectangle at opacity
// 0.001 on the right half (invisible, yet it must count as covered).
const char* HALF_PIECE = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-5 -3 10 6">
  <rect x="-5" y="-3" width="5" height="6" fill="#FF0000"/>
  <rect x="0" y="-3" width="5" height="6" fill="#00FF00" fill-opacity="0.001"/>
</svg>)";

TEST_F(ArtBuilderTest, WritesPagesPiecesMasksAndSymbols) {
    write("pieces/a/half.svg", HALF_PIECE);
    write("pieces/b/dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 3 3"></svg>)");
    write("pieces/a/more/dab.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 3 3"></svg>)");
    write("pieces/a/spot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 3 3"></svg>)");
    write("symbols/Thing.json", R"({ // comments are allowed
      "frames": 2, "actions": {"2": "stop"}, "children": [{"name": "half_mc", "piece": "half"}]})");
    // Stopping here on a failed build keeps atlas() below from throwing on a missing file.
    auto report = build();
    ASSERT_TRUE(report.ok()) << errors(report);
    // Each folder's pieces get pages of their own (a, a/more, b), however little they hold.
    EXPECT_EQ(report.pages1x, 3);
    EXPECT_EQ(report.pages2x, 3);

    auto a = atlas();
    EXPECT_EQ(a["version"], 1);
    EXPECT_EQ(a["pages"]["1"], nlohmann::json::array({"atlas@1x_0.png", "atlas@1x_1.png", "atlas@1x_2.png"}));
    EXPECT_EQ(a["pages"]["2"], nlohmann::json::array({"atlas@2x_0.png", "atlas@2x_1.png", "atlas@2x_2.png"}));
    for (const char* d : {"1", "2"}) {
        EXPECT_EQ(a["pieces"]["half"][d]["page"], 0) << d;
        EXPECT_EQ(a["pieces"]["spot"][d]["page"], 0) << d;
        EXPECT_EQ(a["pieces"]["dab"][d]["page"], 1) << d;
        EXPECT_EQ(a["pieces"]["dot"][d]["page"], 2) << d;
    }
    const auto& half = a["pieces"]["half"];
    // The origin is the corner of the viewBox, -5 -3, in art units; it does not grow with the
    // density, while the raster size does: 10 x 6 units become 20 x 12 pixels at density 2.
    EXPECT_EQ(half["ox"], -5);
    EXPECT_EQ(half["oy"], -3);
    EXPECT_EQ(half["w"], 10);
    EXPECT_EQ(half["h"], 6);
    EXPECT_EQ(half["2"]["w"], 20);
    EXPECT_EQ(half["2"]["h"], 12);
    // Every mask row (10 bits -> 2 bytes) is fully covered: 0xFF 0xC0, six rows.
    EXPECT_EQ(half["mask"]["w"], 10);
    EXPECT_EQ(half["mask"]["bits"], "/8D/wP/A/8D/wP/A");
    // Nothing is drawn in this 3 x 3 piece: each row of 3 bits is padded to one byte, and three
    // zero bytes are AAAA in Base64.
    EXPECT_EQ(a["pieces"]["dot"]["mask"]["bits"], "AAAA");
    EXPECT_EQ(a["symbols"]["Thing"]["children"][0]["name"], "half_mc");

    // The raster sits in the page where the JSON says, red on the left, transparent on the right, with
    // transparent padding around it.
    for (int d : {1, 2}) {
        std::string err;
        auto page = Image::readPng(_root / "out" / ("atlas@" + std::to_string(d) + "x_0.png"), err);
        ASSERT_TRUE(page) << err;
        const auto& r = half[std::to_string(d)];
        int x = r["x"], y = r["y"], w = r["w"], h = r["h"];
        // One pixel in from the left edge, at middle height, is inside the red half at both
        // densities.
        const uint8_t* left = page->pixel(x + 1, y + h / 2);
        EXPECT_EQ(left[0], 255);
        EXPECT_EQ(left[3], 255);
        // Opacity 0.001 of 255 is about 0.26, so the stored alpha may round to 0 or 1; the mask
        // above still counts these pixels as covered.
        EXPECT_LT(page->pixel(x + w - 2, y + h / 2)[3], 2);
        EXPECT_EQ(page->pixel(x - 1, y + h / 2)[3], 0);
        EXPECT_EQ(page->pixel(x + w, y)[3], 0);
    }
    // The build removes its work folder when it is done.
    EXPECT_FALSE(fs::exists(_root / "tmp"));
}

TEST_F(ArtBuilderTest, FailsWithClearLinesAndWritesNothing) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> expected;   // parts of the error text
    };
    // The last case holds two separate mistakes, a missing piece and a nesting loop, and expects
    // both from one build, so the first error found must not end the checking.
    const Case cases[] = {
        {{{"pieces/a/x.svg", HALF_PIECE}, {"pieces/b/x.svg", HALF_PIECE}},
         {"pieces/a/x.svg and ", "pieces/b/x.svg: both define the art piece \"x\""}},
        {{{"pieces/big.svg", R"(<svg viewBox="0 0 1100 10"/>)"}},
         {"big.svg: the piece is 2200 x 20 pixels at density 2, larger than an atlas page"}},
        {{{"pieces/nobox.svg", R"(<svg width="10" height="10"/>)"}}, {"nobox.svg: the root <svg> element has no viewBox"}},
        {{{"symbols/Broken.json", R"({"frames": 1,)"}}, {"Broken.json: not valid JSON"}},
        {{{"symbols/A.json", R"({"frames": 1, "children": [{"symbol": "B"}, {"piece": "none"}]})"},
          {"symbols/B.json", R"({"frames": 1, "children": [{"symbol": "A"}]})"}},
         {"A.json: children[1]: art piece \"none\" does not exist", "contains itself: A -> B -> A"}},
    };
    for (const Case& c : cases) {
        // Clears the sources of the case before, whose mistakes would otherwise show up in this
        // one; write() makes the folders again.
        fs::remove_all(_root / "src");
        for (auto& [rel, text] : c.files) write(rel, text);
        auto report = build();
        std::string all = errors(report);
        EXPECT_FALSE(report.ok());
        for (auto& part : c.expected) EXPECT_NE(all.find(part), std::string::npos) << part << "\n"
                                                                                   << all;
        // The out folder is not cleared between cases, so an atlas.json written by one case would
        // fail the later ones too.
        EXPECT_FALSE(fs::exists(_root / "out" / "atlas.json")) << all;
    }
}

TEST_F(ArtBuilderTest, ARebuildWithFewerPagesRemovesTheOldOnes) {
    // Three 520-unit pieces (1044 pixels with padding) need a page each at density 2; one needs one.
    for (const char* name : {"p1", "p2", "p3"})
        write(std::string("pieces/") + name + ".svg", R"(<svg viewBox="0 0 520 520"/>)");
    ASSERT_TRUE(build().ok());
    // Shows that the third page really was written; without this the checks for its removal below
    // could pass for nothing.
    EXPECT_TRUE(fs::exists(_root / "out" / "atlas@2x_2.png"));
    fs::remove(_root / "src" / "pieces" / "p2.svg");
    fs::remove(_root / "src" / "pieces" / "p3.svg");
    auto report = build();
    ASSERT_TRUE(report.ok()) << errors(report);
    EXPECT_EQ(report.pages2x, 1);
    EXPECT_FALSE(fs::exists(_root / "out" / "atlas@2x_1.png"));
    EXPECT_FALSE(fs::exists(_root / "out" / "atlas@2x_2.png"));
}

}   // namespace
}   // namespace artbuild
