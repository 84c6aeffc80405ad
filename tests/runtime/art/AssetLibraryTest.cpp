#include "runtime/art/AssetLibrary.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb_image_write.h>
#include <unistd.h>

#include "runtime/art/ArtIndexFile.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Bitmap.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One piece with a raster for two densities: the design size stays 10 x 10, while the pixels are
// 10 x 10 at density 1 and 20 x 20 at density 2.
const char* const DOT = R"({"ox": -5, "oy": -5, "w": 10, "h": 10,
                            "1": {"page": 0, "x": 0, "y": 0, "w": 10, "h": 10},
                            "2": {"page": 0, "x": 0, "y": 0, "w": 20, "h": 20}})";

// Lists no pages, which is enough for loadIndex; tests that go through load add "pages"
// themselves.
json indexWith(const json& symbols) {
  json index;
  index["version"] = rt::AssetLibrary::FORMAT_VERSION;
  index["pieces"]["dot"] = json::parse(DOT);
  index["symbols"] = symbols;
  return index;
}

// A page of w x h pixels; its second pixel is half transparent.
void writePage(const fs::path& file, int w, int h) {
  // Four bytes a pixel, so byte 7 is the alpha of the second pixel (4 + 3). The page must have at
  // least two pixels.
  std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 9);
  px[7] = 128;
  // A failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_NE(stbi_write_png(file.string().c_str(), w, h, 4, px.data(), w * 4), 0);
}

class AssetLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { rt::setLogQuiet(true); }
  void TearDown() override {
    rt::setLogQuiet(false);
    // dir stays empty in tests that never build a folder, and then there is nothing to delete.
    if (!dir.empty()) fs::remove_all(dir);
  }

  // A scratch art folder with the given index, as the build leaves it: atlas.json and the binary
  // index of each density it lists pages for (false, with the build's message in `error`, when
  // the build refuses the index). Page files are the test's to write.
  bool built(const json& index, std::string& error) {
    // The process id and test name keep tests running at the same time apart. Within one test the
    // path stays the same, so a second call empties the folder and the page files must be written
    // again.
    dir = fs::temp_directory_path() / ("assetlib-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before writeArtIndexes reads it.
    std::ofstream(dir / "atlas.json") << index.dump();
    return rt::writeArtIndexes(dir, error);
  }
  // For an index that should be accepted: a refusal fails the test and shows the build's message.
  fs::path artDir(const json& index) {
    std::string error;
    EXPECT_TRUE(built(index, error)) << error;
    return dir;
  }

  rt::Runtime runtime;
  // The library belongs to the fixture's Runtime, so each test starts with an unloaded one.
  rt::AssetLibrary& library() { return runtime.assets(); }
  fs::path dir;
};

TEST_F(AssetLibraryTest, ReadsPiecesAndTimelines) {
  // Frames count from 1 and actions are keyed by frame number written as text. A gotoAndPlay may
  // name a label, here "go" on frame 3. The child is on stage from frame 2 to 6 only.
  json symbols = json::parse(R"({
    "Scene": {"frames": 8, "labels": {"go": 3}, "actions": {"8": {"gotoAndPlay": "go"}, "4": "stop"},
              "children": [{"name": "dot_mc", "piece": "dot", "from": 2, "to": 6,
                            "keys": [{"frame": 2, "x": 5, "ease": "inout"}, {"frame": 6, "x": 9, "a": 0.5}]},
                           {"text": "HI", "size": 40, "color": "#FF6B6B", "align": "center", "width": 300}]}})");
  std::string error;
  ASSERT_TRUE(library().loadIndex(indexWith(symbols), 2, &error)) << error;
  EXPECT_TRUE(library().loaded());
  auto dot = library().piece("dot");
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->pw, 20);   // the raster of the density asked for
  EXPECT_FALSE(library().piece("nothing"));

  rt::ClipPtr scene = library().createSymbol("Scene");
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->symbolName(), "Scene");
  EXPECT_EQ(scene->totalFrames(), 8u);
  EXPECT_EQ(scene->frameOfLabel("go"), 3u);
  // dot_mc does not exist on frame 1, so the playhead has to reach its span before the child can
  // be fetched. Frame 2 is also its first key, hence x is exactly 5.
  scene->gotoAndStop(2);
  auto bmp = scene->getChild<rt::Bitmap>("dot_mc");
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->x, 5);
  // Compares addresses: the bitmap refers to the library's own piece and holds no copy.
  EXPECT_EQ(&bmp->piece(), dot.get());
  // Two instances share nothing but their definitions.
  rt::ClipPtr other = library().createSymbol("Scene");
  EXPECT_NE(other, scene);
  // The first scene stands on frame 2 by now, so frame 1 here shows that the playheads are
  // separate.
  EXPECT_EQ(other->currentFrame(), 1u);
}

struct BadIndexCase {
  const char* what;
  const char* symbols;
  const char* mentions;   // a part of the error message that names the fault
};

TEST_F(AssetLibraryTest, RejectsMalformedTimelines) {
  // Each index is sound but for one fault, and the last column is the part of the message that
  // helps to find it. Bounds are checked against the symbol's own frames, so label 4 fails in a
  // symbol of 3. Keys must strictly increase, which makes two keys on frame 3 an error. Loops are
  // followed through several symbols: A holds B, B holds C and C holds A.
  const BadIndexCase cases[] = {
      {"frames zero", R"({"S": {"frames": 0}})", "S"},
      {"frames not whole", R"({"S": {"frames": 2.5}})", "frames"},
      {"frames a string", R"({"S": {"frames": "ten"}})", "frames"},
      {"label past the end", R"({"S": {"frames": 3, "labels": {"late": 4}}})", "late"},
      {"action outside", R"({"S": {"frames": 3, "actions": {"5": "stop"}}})", "frame 5"},
      {"action unknown", R"({"S": {"frames": 3, "actions": {"2": "jump"}}})", "frame 2"},
      {"goto past the end", R"({"S": {"frames": 3, "actions": {"2": {"gotoAndPlay": 9}}}})", "frame 2"},
      {"goto unknown label", R"({"S": {"frames": 3, "actions": {"2": {"gotoAndPlay": "nope"}}}})", "nope"},
      {"span past the end", R"({"S": {"frames": 3, "children": [{"piece": "dot", "from": 2, "to": 4}]}})", "span"},
      {"span reversed", R"({"S": {"frames": 3, "children": [{"piece": "dot", "from": 3, "to": 2}]}})", "span"},
      {"key outside span",
       R"({"S": {"frames": 5, "children": [{"piece": "dot", "from": 2, "to": 3, "keys": [{"frame": 4}]}]}})",
       "key on frame 4"},
      {"keys not increasing",
       R"({"S": {"frames": 5, "children": [{"piece": "dot", "keys": [{"frame": 3}, {"frame": 3}]}]}})", "increase"},
      {"unknown ease",
       R"({"S": {"frames": 5, "children": [{"piece": "dot", "keys": [{"frame": 1, "ease": "bounce"}]}]}})", "bounce"},
      {"key value not a number",
       R"({"S": {"frames": 5, "children": [{"piece": "dot", "keys": [{"frame": 1, "x": "left"}]}]}})", "\"x\""},
      {"child of no kind", R"({"S": {"frames": 1, "children": [{"name": "x"}]}})", "child 0"},
      {"unknown piece", R"({"S": {"children": [{"piece": "dott"}]}})", "dott"},
      {"unknown symbol", R"({"S": {"children": [{"symbol": "Nobody"}]}})", "Nobody"},
      {"contains itself", R"({"S": {"children": [{"symbol": "S"}]}})", "contains itself"},
      {"contains itself through others",
       R"({"A": {"children": [{"symbol": "B"}]}, "B": {"children": [{"symbol": "C"}]},
           "C": {"children": [{"piece": "dot"}, {"symbol": "A"}]}})",
       "contains itself"},
      {"timeline not an object", R"({"S": [1, 2]})", "S"},
  };
  // One library takes all the cases in turn, so loaded() must be false after each refusal.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(library().loadIndex(indexWith(json::parse(c.symbols)), 1, &error));
    EXPECT_FALSE(library().loaded());
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
  // A good index after a bad one loads, and leaves nothing of the bad one behind.
  std::string error;
  ASSERT_TRUE(library().loadIndex(indexWith(json::parse(R"({"Fine": {}})")), 1, &error)) << error;
  // "S" was the name used by the refused indexes, so it must be unknown now.
  EXPECT_TRUE(library().hasSymbol("Fine"));
  EXPECT_FALSE(library().hasSymbol("S"));
}

TEST_F(AssetLibraryTest, RejectsBrokenPieces) {
  // A raster for the requested density and the four design values are required. A mask is
  // optional, but once given it must hold enough bits for its width and height.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"ox": 0, "oy": 0, "w": 4, "h": 4})", "density 1"},   // no raster at this density
      {R"({"oy": 0, "w": 4, "h": 4, "1": {"page": 0, "x": 0, "y": 0, "w": 4, "h": 4}})", "ox"},
      {R"({"ox": 0, "oy": 0, "w": 16, "h": 2, "1": {"page": 0, "x": 0, "y": 0, "w": 16, "h": 2},
           "mask": {"w": 16, "h": 2, "bits": "AA=="}})",
       "short coverage mask"},
  };
  for (const auto& [pieceJson, mentions] : cases) {
    SCOPED_TRACE(pieceJson);
    // Built without indexWith, so "p" is the only piece and the message can only be about it.
    json index;
    index["pieces"]["p"] = json::parse(pieceJson);
    index["symbols"] = json::object();
    std::string error;
    EXPECT_FALSE(library().loadIndex(index, 1, &error));
    EXPECT_NE(error.find(mentions), std::string::npos) << error;
  }
  std::string error;
  // An index without "symbols" is refused even when it lists no pieces, and so is one whose top
  // level is an array.
  EXPECT_FALSE(library().loadIndex(json::parse(R"({"pieces": {}})"), 1, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(library().loadIndex(json::parse("[1]"), 1, &error));
}

TEST_F(AssetLibraryTest, UnknownSymbolGivesNull) {
  ASSERT_TRUE(library().loadIndex(indexWith(json::parse(R"({"Known": {}})")), 1));
  std::vector<std::string> lines;
  // The observer receives lines even though SetUp made the log quiet. It is removed before the
  // local list goes out of scope.
  rt::setLogObserver([&](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(library().createSymbol("Unknown"), nullptr);
  rt::setLogObserver(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Unknown"), std::string::npos);
  // An empty library answers the same way.
  rt::AssetLibrary empty;
  // The name was known to the other library, which shows that symbols are not shared between
  // libraries.
  EXPECT_EQ(empty.createSymbol("Known"), nullptr);
}

TEST_F(AssetLibraryTest, LoadsAFolderWithItsPages) {
  json index = indexWith(json::parse(R"({"Known": {}})"));
  // Page files are listed per density, with the density as a text key. The braces around a single
  // string make a JSON array with one name.
  index["pages"]["1"] = {"atlas@1x_0.png"};
  const fs::path art = artDir(index);
  // Written after artDir, which empties the folder. 10 x 10 is just large enough for dot at
  // density 1.
  writePage(art / "atlas@1x_0.png", 10, 10);

  // The generation is compared before and after, as a load must change it.
  const uint64_t before = library().generation();
  std::string error;
  ASSERT_TRUE(library().load(art, 1, &error)) << error;
  EXPECT_TRUE(library().loaded());
  ASSERT_EQ(library().pages().size(), 1u);
  EXPECT_EQ(library().pages()[0].width, 10);
  EXPECT_EQ(library().pagePixels(0).rgba[7], 128);   // straight alpha kept
  EXPECT_NE(library().generation(), before);
  EXPECT_TRUE(library().createSymbol("Known"));
}

TEST_F(AssetLibraryTest, LoadFailuresNameTheMissingThing) {
  std::string error;
  const fs::path nowhere = fs::temp_directory_path() / "assetlib-no-such-folder";
  EXPECT_FALSE(library().load(nowhere, 1, &error));
  // The message must hold the full path of the index file, not just its name.
  EXPECT_NE(error.find((nowhere / "atlas@1x.index").string()), std::string::npos) << error;
  EXPECT_FALSE(library().loaded());

  json index = indexWith(json::parse(R"({"Known": {}})"));
  index["pages"]["1"] = {"atlas@1x_0.png"};
  const fs::path art = artDir(index);
  // The index is there but its page was never written, so this failure comes from the page.
  EXPECT_FALSE(library().load(art, 1, &error));
  EXPECT_NE(error.find("atlas@1x_0.png"), std::string::npos) << error;
  EXPECT_FALSE(library().loaded());

  // No page list for the density asked for.
  EXPECT_FALSE(library().load(art, 2, &error));
  EXPECT_FALSE(library().loaded());

  // A piece that lies on a page the index does not list: the build refuses to write the index.
  index["pages"]["1"] = json::array();
  EXPECT_FALSE(built(index, error));
  EXPECT_NE(error.find("piece dot"), std::string::npos) << error;
  index["pages"]["1"] = {"atlas@1x_0.png"};
  // The refused build left no usable folder, so it is made again. The path is the same as before,
  // and art still points to it.
  artDir(index);

  // Replaces the binary index with plain text, which must be recognised by its content.
  std::ofstream(art / "atlas@1x.index") << "{ not an index";
  EXPECT_FALSE(library().load(art, 1, &error));
  EXPECT_NE(error.find("atlas@1x.index"), std::string::npos) << error;
  EXPECT_NE(error.find("not an art index"), std::string::npos) << error;

  // The index of the other density under this density's name.
  index["pages"]["2"] = {"atlas@2x_0.png"};
  // With pages listed for both densities the build writes an index for each, and the rename puts
  // the second over the first. The density stored inside the file must give it away, since the
  // name now fits.
  artDir(index);
  fs::rename(art / "atlas@2x.index", art / "atlas@1x.index");
  EXPECT_FALSE(library().load(art, 1, &error));
  EXPECT_NE(error.find("is of density 2"), std::string::npos) << error;

  std::ofstream(art / "atlas.json") << "{ not json";
  EXPECT_FALSE(rt::writeArtIndexes(art, error));
  EXPECT_NE(error.find("atlas.json"), std::string::npos) << error;
}

// A damaged or foreign index is refused with the name of the thing at fault, never taken
// silently and never with a bare allocation failure.
TEST_F(AssetLibraryTest, ADamagedIndexIsRefusedNamingTheThingAtFault) {
  struct Case {
    const char* name;
    // Changes a sound index in place and is called just before the build.
    std::function<void(json&)> damage;
    const char* errorPart;
  };
  // Each case breaks one value. With x at 5 the 10 pixel wide piece would end at 15 on a page 10
  // wide, which shows only once the image is read. Page 1 is not listed because pages count from
  // 0. 2147483648 is one more than a signed 32-bit integer holds. The frame count comes twice
  // because JSON reads 1000000000 as an integer and 1e9 as a floating-point number.
  const Case cases[] = {
      {"another format version", [](json& i) { i["version"] = 2; }, "format version 2"},
      {"no format version", [](json& i) { i.erase("version"); }, "no format version"},
      {"a piece past its page's edge", [](json& i) { i["pieces"]["dot"]["1"]["x"] = 5; }, "piece dot lies outside its page 0"},
      {"a piece on a page not listed", [](json& i) { i["pieces"]["dot"]["1"]["page"] = 1; }, "piece dot: \"page\""},
      {"a size of 2^31", [](json& i) { i["pieces"]["dot"]["1"]["w"] = 2147483648LL; }, "piece dot: \"w\""},
      {"a negative position", [](json& i) { i["pieces"]["dot"]["1"]["y"] = -1; }, "piece dot: \"y\""},
      {"a design size of 1e300", [](json& i) { i["pieces"]["dot"]["h"] = 1e300; }, "piece dot: \"h\""},
      {"a mask of 2^31 rows", [](json& i) { i["pieces"]["dot"]["mask"] = {{"w", 1}, {"h", 2147483648LL}, {"bits", ""}}; },
       "piece dot mask: \"h\""},
      {"a billion frames", [](json& i) { i["symbols"]["Known"]["frames"] = 1000000000; }, "symbol Known frames"},
      {"a billion frames written as 1e9", [](json& i) { i["symbols"]["Known"]["frames"] = 1e9; }, "symbol Known frames"},
  };
  // Refused by the build that writes the binary index, or, for what only the pages tell, by the
  // load; the JSON read directly is refused alike.
  for (const Case& c : cases) {
    json index = indexWith(json::parse(R"({"Known": {}})"));
    index["pages"]["1"] = {"atlas@1x_0.png"};
    c.damage(index);
    std::string error;
    // If the build refuses, its message is already in error. If it accepts, the page is added and
    // the load has to refuse, leaving its own message there for the shared check below.
    if (built(index, error)) {
      writePage(dir / "atlas@1x_0.png", 10, 10);
      EXPECT_FALSE(library().load(dir, 1, &error)) << c.name;
      EXPECT_FALSE(library().loaded()) << c.name;
    }
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.name << ": " << error;
  }
}

// A timeline with every kind of child, action and ease, two pieces with masks: what the binary
// index gives back must be what the JSON gives, field for field.
const char* const RICH_SYMBOLS = R"({
  "Scene": {"frames": 30, "labels": {"go": 3, "end": 30},
            "actions": {"30": {"gotoAndPlay": "go"}, "4": "stop", "20": {"gotoAndPlay": 7}},
            "children": [{"name": "dot_mc", "piece": "dot", "from": 2, "to": 26,
                          "keys": [{"frame": 2, "x": 5.25, "ease": "inout"}, {"frame": 6, "x": -9, "a": 0.5, "ease": "hold"},
                                   {"frame": 9, "sx": -1.5, "r": 721.125, "ease": "in"}, {"frame": 26, "sy": 3, "ease": "out"}]},
                         {"symbol": "Inner", "from": 10},
                         {"text": "Ünïcode HI", "size": 40.5, "color": "#FF6B6B", "align": "center", "width": 300},
                         {"piece": "wide", "keys": [{"frame": 1, "y": 1e-7}]}]},
  "Inner": {"frames": 2, "children": [{"piece": "dot"}]},
  "Empty": {}})";

// Density 1 has two pages and density 2 has one; "wide" lies on page 1 in the first and page 0 in
// the second. A reader that mixed up the densities would return the wrong page and position.
json richIndex() {
  json index = indexWith(json::parse(RICH_SYMBOLS));
  // Each inner pair of braces is a name and its value, so the list becomes a JSON object.
  index["pieces"]["dot"]["mask"] = {{"w", 10}, {"h", 10}, {"bits", "/8D/wP/A/8D/wP/A/8D/wP/A/8D/wP/A/8D/wP/A"}};
  index["pieces"]["wide"] = json::parse(R"({"ox": -0.5, "oy": 2.75, "w": 7.5, "h": 3,
      "1": {"page": 1, "x": 1, "y": 2, "w": 8, "h": 3}, "2": {"page": 0, "x": 3, "y": 4, "w": 15, "h": 6},
      "mask": {"w": 8, "h": 3, "bits": "AQID"}})");
  index["pages"]["1"] = {"atlas@1x_0.png", "atlas@1x_1.png"};
  index["pages"]["2"] = {"atlas@2x_0.png"};
  return index;
}

void expectSamePiece(const rt::PieceDef& a, const rt::PieceDef& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(std::tie(a.ox, a.oy, a.w, a.h), std::tie(b.ox, b.oy, b.w, b.h)) << a.name;
  EXPECT_EQ(std::tie(a.page, a.px, a.py, a.pw, a.ph), std::tie(b.page, b.px, b.py, b.pw, b.ph)) << a.name;
  EXPECT_EQ(std::tie(a.maskW, a.maskH, a.mask()), std::tie(b.maskW, b.maskH, b.mask())) << a.name;
}

void expectSameSymbol(const rt::SymbolDef& a, const rt::SymbolDef& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.frames, b.frames) << a.name;
  EXPECT_EQ(a.labels, b.labels) << a.name;
  // The sizes must match before the loop, because it reads both lists with the same index. A
  // failed ASSERT ends this function, not the test that called it.
  ASSERT_EQ(a.actions.size(), b.actions.size()) << a.name;
  for (size_t f = 0; f < a.actions.size(); ++f)
    EXPECT_EQ(std::tie(a.actions[f].kind, a.actions[f].frame, a.actions[f].label),
              std::tie(b.actions[f].kind, b.actions[f].frame, b.actions[f].label))
        << a.name << " frame " << f;
  ASSERT_EQ(a.children.size(), b.children.size()) << a.name;
  // Children are compared by position, so their order must survive as well as their content.
  for (size_t i = 0; i < a.children.size(); ++i) {
    const rt::ChildDef &x = a.children[i], &y = b.children[i];
    EXPECT_EQ(std::tie(x.kind, x.name, x.ref, x.from, x.to, x.text, x.size, x.color, x.align, x.width),
              std::tie(y.kind, y.name, y.ref, y.from, y.to, y.text, y.size, y.color, y.align, y.width))
        << a.name << " child " << i;
    ASSERT_EQ(x.keys.size(), y.keys.size()) << a.name << " child " << i;
    for (size_t k = 0; k < x.keys.size(); ++k) {
      const rt::KeyDef &p = x.keys[k], &q = y.keys[k];
      EXPECT_EQ(std::tie(p.frame, p.x, p.y, p.sx, p.sy, p.r, p.a, p.ease), std::tie(q.frame, q.x, q.y, q.sx, q.sy, q.r, q.a, q.ease))
          << a.name << " child " << i << " key " << k;
    }
  }
}

TEST_F(AssetLibraryTest, TheBinaryIndexHoldsWhatTheJsonSays) {
  const json index = richIndex();
  const fs::path art = artDir(index);
  for (int d : {1, 2}) {
    // 20 x 20 is enough for either density: dot at density 2 fills it, and wide ends at 3 + 15 =
    // 18 across and 4 + 6 = 10 down.
    for (const auto& file : index["pages"][std::to_string(d)]) writePage(art / file.get<std::string>(), 20, 20);
    // Two new libraries for each density, so nothing read in the first round can answer in the
    // second.
    rt::AssetLibrary fromJson, fromBinary;
    std::string error;
    ASSERT_TRUE(fromJson.loadIndex(index, d, &error)) << error;
    ASSERT_TRUE(fromBinary.load(art, d, &error)) << error;
    // Only the library loaded from the folder is asked for pages, since loadIndex opens no image
    // files.
    EXPECT_EQ(fromBinary.pages().size(), index["pages"][std::to_string(d)].size());
    for (const char* p : {"dot", "wide"}) expectSamePiece(*fromJson.piece(p), *fromBinary.piece(p));
    for (const char* s : {"Scene", "Inner", "Empty"}) expectSameSymbol(*fromJson.symbol(s), *fromBinary.symbol(s));
  }
}

// A timeline of the binary index is held only while something uses it: read again from the file
// when an instance is made after the last one went, the same as before; a file that changed
// since it was loaded gives no symbol (logged), and neither crashes nor hands back another's.
TEST_F(AssetLibraryTest, ABinaryIndexsTimelineIsReadAgainOnlyWhenNothingHoldsIt) {
  const json index = richIndex();
  const fs::path art = artDir(index);
  for (const auto& file : index["pages"]["1"]) writePage(art / file.get<std::string>(), 20, 20);
  rt::AssetLibrary fromJson, library;
  std::string error;
  ASSERT_TRUE(fromJson.loadIndex(index, 1, &error)) << error;
  ASSERT_TRUE(library.load(art, 1, &error)) << error;
  EXPECT_EQ(library.symbolReads(), 0u);
  auto first = library.createSymbol("Scene");
  ASSERT_TRUE(first);
  const uint64_t reads = library.symbolReads();
  EXPECT_GE(reads, 1u);
  auto second = library.createSymbol("Scene");
  ASSERT_TRUE(second);
  EXPECT_EQ(library.symbolReads(), reads) << "read again while an instance holds it";
  expectSameSymbol(*fromJson.symbol("Scene"), *library.symbol("Scene"));
  first.reset();
  second.reset();
  auto third = library.createSymbol("Scene");
  ASSERT_TRUE(third);
  EXPECT_GT(library.symbolReads(), reads) << "kept after its last instance went";
  expectSameSymbol(*fromJson.symbol("Scene"), *library.symbol("Scene"));
  third.reset();

  const fs::path file = art / "atlas@1x.index";
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string shifted = bytes;
  shifted.insert(16, "xx");   // after the header: every span moved, the size kept
  shifted.resize(bytes.size());
  const std::vector<Case> cases = {{"cut short", bytes.substr(0, bytes.size() / 2)}, {"shifted", shifted}, {"removed", ""}};
  for (const Case& c : cases) {
    if (c.bytes.empty()) {
      fs::remove(file);
    } else {
      std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    }
    for (const char* name : {"Scene", "Inner", "Empty"}) EXPECT_FALSE(library.symbol(name)) << c.name << ": " << name;
    EXPECT_FALSE(library.createSymbol("Scene")) << c.name;
  }
}

// A piece of the binary index reads its coverage mask from the file on its first hit test and
// then answers as the JSON's piece does; when the file has changed since, the piece is hit on
// its whole rectangle (and it is logged), never read from the wrong bytes.
TEST_F(AssetLibraryTest, APiecesMaskIsReadOnItsFirstHitTest) {
  const json index = richIndex();
  const fs::path art = artDir(index);
  for (const auto& file : index["pages"]["1"]) writePage(art / file.get<std::string>(), 20, 20);
  rt::AssetLibrary fromJson, library, later;
  std::string error;
  ASSERT_TRUE(fromJson.loadIndex(index, 1, &error)) << error;
  ASSERT_TRUE(library.load(art, 1, &error)) << error;
  ASSERT_TRUE(later.load(art, 1, &error)) << error;
  for (const char* name : {"dot", "wide"}) {
    const auto json = fromJson.piece(name), binary = library.piece(name);
    EXPECT_TRUE(binary->maskBits.empty()) << name << ": read before any hit test";
    size_t hits = 0;
    for (double y = json->oy - 1; y < json->oy + json->h + 1; y += 0.5)
      for (double x = json->ox - 1; x < json->ox + json->w + 1; x += 0.5) {
        EXPECT_EQ(binary->covered(x, y), json->covered(x, y)) << name << " at " << x << ", " << y;
        hits += json->covered(x, y);
      }
    EXPECT_GT(hits, 0u) << name;
    EXPECT_EQ(binary->maskBits, json->maskBits) << name;
  }
  // "wide" covers only a few units of its rectangle.
  auto hitsInside = [](const rt::PieceDef& p, size_t& inside) {
    size_t hit = 0;
    inside = 0;
    for (double y = p.oy + 0.25; y < p.oy + p.h; y += 0.5)
      for (double x = p.ox + 0.25; x < p.ox + p.w; x += 0.5) {
        ++inside;
        hit += p.covered(x, y);
      }
    return hit;
  };
  size_t inside = 0;
  EXPECT_LT(hitsInside(*library.piece("wide"), inside), inside);
  std::ofstream(art / "atlas@1x.index", std::ios::binary | std::ios::app) << "x";
  EXPECT_EQ(hitsInside(*later.piece("wide"), inside), inside) << "a mask read from a changed file";
}

// Every way a file can be cut short, and bytes overwritten anywhere, give a refusal naming the
// file, never a crash, a hang or an allocation the size of a wrong count.
TEST_F(AssetLibraryTest, ACutOrOverwrittenBinaryIndexIsRefused) {
  const fs::path art = artDir(richIndex());
  writePage(art / "atlas@1x_0.png", 20, 20);
  writePage(art / "atlas@1x_1.png", 20, 20);
  const fs::path file = art / "atlas@1x.index";
  std::string good;
  {
    std::ifstream in(file, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto loadBytes = [&](const std::string& bytes, std::string& error) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    rt::AssetLibrary library;
    return library.load(art, 1, &error);
  };
  std::string error;
  ASSERT_TRUE(loadBytes(good, error)) << error;
  for (size_t cut = 0; cut < good.size(); ++cut) {
    EXPECT_FALSE(loadBytes(good.substr(0, cut), error)) << "cut at " << cut;
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  }
  EXPECT_FALSE(loadBytes(good + "x", error));
  EXPECT_NE(error.find("goes on after"), std::string::npos) << error;

  std::string newer = good;
  newer[8] = 3;   // the format version
  EXPECT_FALSE(loadBytes(newer, error));
  EXPECT_NE(error.find("format version 3"), std::string::npos) << error;

  // Each run of four bytes set to 0xFF (a count of four billion, a NaN, a page far off, a page
  // file of another name) in turn: whatever loads must still hold together, the rest is refused
  // naming the index or the page it points at.
  for (size_t at = 0; at + 4 <= good.size(); ++at) {
    std::string bad = good;
    bad.replace(at, 4, "\xFF\xFF\xFF\xFF");
    if (!loadBytes(bad, error)) {
      EXPECT_NE(error.find(art.string()), std::string::npos) << error;
    }
  }
}

}   // namespace
