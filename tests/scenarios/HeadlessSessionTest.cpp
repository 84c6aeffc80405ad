// Whole sessions on the sim backend: the intro on several screen shapes, the outputs, the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "app/GadgelSessionApp.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/session/SessionRunner.hpp"
#include "support/RunSession.hpp"

namespace fs = std::filesystem;

namespace {

struct Png {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

Png readPng(const fs::path& p) {
  Png img;
  int comp = 0;
  unsigned char* data = stbi_load(p.string().c_str(), &img.w, &img.h, &comp, 4);
  if (data) {
    img.px.assign(data, data + static_cast<size_t>(img.w) * img.h * 4);
    stbi_image_free(data);
  }
  return img;
}

class HeadlessSession : public ::testing::Test {
 protected:
  void SetUp() override {
    out = fs::temp_directory_path() / ("gadgel-scenario-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(out);
  }
  void TearDown() override {
    fs::remove_all(out);
  }
  int run(const std::string& script, std::string* error = nullptr) {
    return testing_support::runSession(
        out, script, [] { return std::make_unique<GadgelSessionApp>(); }, error);
  }
  fs::path out;
};

TEST_F(HeadlessSession, IntroShowsTheSameCentredPictureCutToEachScreen) {
  // Each screen shows the design area scaled by appScale and shifted by the viewport; a design
  // point must show the same colour on every screen shape.
  struct Shape {
    int w, h;
    double scale, vpX, vpY;
  };
  const Shape shapes[] = {{768, 1136, 1, 0, 0}, {540, 960, 960.0 / 1136, -54.507, 0}, {1536, 2048, 2, 0, -112}};
  std::vector<Png> shots;
  for (const Shape& s : shapes) {
    std::ostringstream script;
    script << "screen " << s.w << " " << s.h << "\nstart\nwait 700\nsnapshot intro_" << s.w << "\n";
    ASSERT_EQ(run(script.str()), 0);
    shots.push_back(readPng(out / ("intro_" + std::to_string(s.w) + ".png")));
    ASSERT_EQ(shots.back().w, s.w);
    ASSERT_EQ(shots.back().h, s.h);
  }
  // Design points inside every visible area: the centre, and points around it.
  const double points[][2] = {{384, 568}, {200, 300}, {560, 300}, {384, 900}, {150, 700}, {620, 1000}};
  for (const auto& p : points) {
    const uint8_t* ref = nullptr;
    for (size_t i = 0; i < shots.size(); ++i) {
      const int sx = static_cast<int>(std::lround(shapes[i].vpX + p[0] * shapes[i].scale));
      const int sy = static_cast<int>(std::lround(shapes[i].vpY + p[1] * shapes[i].scale));
      const uint8_t* c = shots[i].at(sx, sy);
      if (!ref) {
        ref = c;
        EXPECT_FALSE(c[0] == 0 && c[1] == 0 && c[2] == 0) << "black at design point " << p[0] << "," << p[1];
        continue;
      }
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(c[k], ref[k], 40) << "design point " << p[0] << "," << p[1] << " on screen " << shapes[i].w;
    }
  }
  // Nothing black shows at the screen's edges: the picture covers every screen shape.
  for (const Png& img : shots)
    for (const auto& e : {std::make_pair(0, 0), std::make_pair(img.w - 1, 0), std::make_pair(0, img.h - 1),
                          std::make_pair(img.w - 1, img.h - 1)}) {
      const uint8_t* c = img.at(e.first, e.second);
      EXPECT_GT(c[0] + c[1] + c[2], 60) << "corner " << e.first << "," << e.second << " of " << img.w;
    }
}

TEST_F(HeadlessSession, AScreenWiderThanTallShowsTheUprightGardenOfItsTurnedTwin) {
  // The app is drawn upright only: 1280 x 720 and 1136 x 768 are the same screens as 720 x 1280
  // and 768 x 1136, held sideways. Drawn as they came, the portrait fit lay cut on the wide
  // picture and the garden's lower half (and every control there) was off it.
  for (const auto& [w, h] : {std::make_pair(1280, 720), std::make_pair(1136, 768)}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    for (const bool turned : {false, true}) {
      std::ostringstream script;
      script << "screen " << (turned ? h : w) << " " << (turned ? w : h) << "\nseed 2\nstart\nwait 14000\n"
             << "snapshot garden" << turned << "\ndump fit" << turned << "\n";
      ASSERT_EQ(run(script.str()), 0) << size;
    }
    const Png wide = readPng(out / "garden0.png"), upright = readPng(out / "garden1.png");
    ASSERT_EQ(wide.w, std::min(w, h)) << size;
    ASSERT_EQ(wide.h, std::max(w, h)) << size;
    EXPECT_TRUE(wide.px == upright.px) << size;
    std::ifstream a(out / "fit0.json"), b(out / "fit1.json");
    const nlohmann::json ja = nlohmann::json::parse(a), jb = nlohmann::json::parse(b);
    EXPECT_EQ(ja, jb) << size;
    fs::remove_all(out);
  }
}

TEST_F(HeadlessSession, WritesLogAndDumpWithClockAndViews) {
  ASSERT_EQ(run("screen 540 960\nseed 3\nstart\nwait 250\nframes 2\ndump state\n"), 0);
  std::ifstream in(out / "state.json");
  const nlohmann::json j = nlohmann::json::parse(in);
  EXPECT_EQ(j["clock"], 284);   // 250 ms, then frames 16 and 17 (due at 267 and 284 ms)
  EXPECT_EQ(j["views"]["intro"], true);
  EXPECT_EQ(j["views"]["stage"], false);
  std::ifstream log(out / "log.txt");
  std::string first;
  std::getline(log, first);
  EXPECT_EQ(first.rfind("0 Session: screen 540x960", 0), 0u) << first;
}

TEST_F(HeadlessSession, AMissingRecordingStopsTheSessionWithItsName) {
  std::string error;
  EXPECT_EQ(run("start\nwait 10\nspeak /nonexistent/hello.wav\n", &error), 2);
  EXPECT_EQ(error, "line 3: speak: cannot read /nonexistent/hello.wav");
}

}   // namespace
