// The grown-ups' corner as a grown-up uses it: reached from the info menu through the parental
// gate, each control changes its setting and shows it, and the memories go only after the yes of
// the confirmation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GadgelSessionApp.hpp"
#include "app/model/datastore/LocalStorage.hpp"
#include "app/model/datastore/SaveFile.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/storage/amf3/Amf3Writer.hpp"
#include "support/RunSession.hpp"
#include "support/SessionOutputs.hpp"

namespace fs = std::filesystem;

namespace {

using testing_support::readJson;

// Gives each test its own output directory with a prepared save in it, then plays scripts through
// the app and checks the JSON the scripts dump. All runs of one test share the storage folder, so
// what one run saves is there for the next.
class CornerSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // directories.
    out = fs::temp_directory_path() / ("gadgel-corner-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(out);
    fs::create_directories(out / "storage");
    // A child who has played: a best score, the rosette seen.
    SaveFile s;
    // Both values differ from what a deletion leaves, 0 and false, so the last test can tell kept
    // memories from deleted ones.
    s.whackRatBestScore = 17;
    s.hideRosette = true;
    const std::vector<uint8_t> bytes = rt::amf3::write(s.settingsAmf());
    // The save has to be complete before a session starts; the temporary stream closes at the end
    // of this statement.
    std::ofstream(out / "storage" / LocalStorage::FILE_NAME, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  void TearDown() override {
    // The views are held statically and would otherwise still be there for the next test.
    ViewManager::clear();
    fs::remove_all(out);
  }
  // The garden, the info menu, the corner's button and the gate's hold, then `then`.
  void run(const std::string& name, const std::string& then) {
    // The "gate" dump comes before the press and "in" after the hold, so every run has both. The
    // steps in `then` are appended as they stand and start with the corner already open.
    const std::string script = "screen 540 960\nseed 3\nstorage " + (out / "storage").string() +
                               "\nstart\nwait 11000\ntapname info_mc\nwait 1500\ntapname corner_btn\nwait 1000\n"
                               "dump gate\npressname continue_btn\nwait 3100\nreleasename continue_btn\nwait 1500\n"
                               "dump in\n" +
                               then;
    std::string error;
    // A failed ASSERT here returns from run() only; the calling test carries on and then looks for
    // dumps that may not exist.
    ASSERT_EQ(testing_support::runSession(
                  out / name, script, [] { return std::make_unique<GadgelSessionApp>(); }, &error),
              0)
        << error;
  }
  // `run` is the name given to run(), and `name` the word after "dump" in its script.
  nlohmann::json dump(const std::string& run, const std::string& name) { return readJson(out / run / (name + ".json")); }
  fs::path out;
};

TEST_F(CornerSession, TheGateLetsAGrownUpInAndEachControlChangesItsSetting) {
  run("walk",
      "tapname listen_btn\ndump listen\ntapname analytics_btn\ndump analytics\ntapname lang_de_btn\nwait 100\n"
      "dump lang\n");
  const nlohmann::json gate = dump("walk", "gate");
  EXPECT_EQ(gate["gate"]["state"], "waiting");
  EXPECT_EQ(gate["gate"]["request"]["action"], "screen");
  EXPECT_EQ(gate["screens"]["corner"]["built"], false) << "nothing opens before the hold";
  const nlohmann::json in = dump("walk", "in");
  EXPECT_EQ(in["screens"]["corner"]["visible"], true);
  EXPECT_EQ(in["screens"]["corner"]["panelX"], 0);
  EXPECT_EQ(in["screens"]["corner"]["confirming"], false);
  // The whole object is compared, so a setting added to the dump fails this line until it is
  // listed here. The prepared save changes none of these four.
  EXPECT_EQ(in["settings"], (nlohmann::json{{"volume", 100}, {"voiceVolume", 100}, {"listening", true}, {"analytics", true}}));

  EXPECT_EQ(dump("walk", "listen")["settings"]["listening"], false);
  EXPECT_EQ(dump("walk", "listen")["voice"]["micReason"], "parent_off");
  EXPECT_EQ(dump("walk", "analytics")["settings"]["analytics"], false);
  const nlohmann::json lang = dump("walk", "lang");
  EXPECT_EQ(lang["language"], "de");
  // The choice must reach the save as well as the running app, or it would be lost at the next
  // start.
  EXPECT_EQ(lang["save"]["language"], "de");
}

TEST_F(CornerSession, ASliderFollowsTheFingerAndKeepsWhereItIsLetGo) {
  // This first run only opens the corner to learn where the sliders lie on the screen. It changes
  // no setting, so the second run finds them in the same place.
  run("find", "");
  const nlohmann::json sliders = dump("find", "in")["screens"]["corner"]["sliders"];
  ASSERT_TRUE(sliders["volume"].is_object());
  // A tap a quarter along the sounds' track, a drag of the voice's knob from its right end to the left end.
  auto along = [&](const char* which, double f, int axis) {
    const nlohmann::json& s = sliders[which];
    return s["from"][axis].get<double>() + f * (s["to"][axis].get<double>() - s["from"][axis].get<double>());
  };
  const long x1 = std::lround(along("volume", 0.25, 0)), y1 = std::lround(along("volume", 0.25, 1));
  // The voice starts at 100, so its knob is at the far end of the track and the drag has to begin
  // there.
  const long x2 = std::lround(along("voiceVolume", 1.0, 0)), y2 = std::lround(along("voiceVolume", 1.0, 1));
  // The drag takes a distance, not a target. With track ends at 100 and 300 it would be 100 - 300
  // - 40 = -240.
  const long dx = std::lround(along("voiceVolume", 0.0, 0)) - x2 - 40;   // past the end: stays at 0
  run("slide", "tap " + std::to_string(x1) + " " + std::to_string(y1) + "\nwait 100\ndrag " + std::to_string(x2) + " " +
                   std::to_string(y2) + " " + std::to_string(dx) + " 0 500\nwait 100\ndump slid\n");
  const nlohmann::json slid = dump("slide", "slid");
  // The tap lands on a whole pixel, so the value may be slightly off 25. The voice needs no such
  // margin, as it is held at the end of its range.
  EXPECT_NEAR(slid["settings"]["volume"].get<double>(), 25, 2);
  EXPECT_EQ(slid["settings"]["voiceVolume"], 0);
  EXPECT_NEAR(slid["screens"]["corner"]["sliders"]["volume"]["knobX"].get<double>(), -65, 6);
  EXPECT_EQ(slid["screens"]["corner"]["sliding"], "");
}

TEST_F(CornerSession, TheMemoriesGoOnlyAfterTheConfirmationsYes) {
  // The no closes the question, so delete_btn has to be tapped again before the yes can be given.
  run("delete",
      "tapname delete_btn\ndump asked\ntapname confirmNo_btn\ndump kept\ntapname delete_btn\n"
      "tapname confirmYes_btn\ndump deleted\n");
  const nlohmann::json asked = dump("delete", "asked");
  EXPECT_EQ(asked["screens"]["corner"]["confirming"], true);
  // Asking alone must leave the save untouched.
  EXPECT_EQ(asked["save"]["whackRatBestScore"], 17);
  const nlohmann::json kept = dump("delete", "kept");
  EXPECT_EQ(kept["screens"]["corner"]["confirming"], false);
  EXPECT_EQ(kept["save"]["whackRatBestScore"], 17);
  EXPECT_EQ(kept["save"]["hideRosette"], true);
  const nlohmann::json deleted = dump("delete", "deleted");
  EXPECT_EQ(deleted["screens"]["corner"]["confirming"], false);
  EXPECT_EQ(deleted["save"]["whackRatBestScore"], 0);
  EXPECT_EQ(deleted["save"]["hideRosette"], false);
  // The rosette is back in the same session, without a restart.
  EXPECT_EQ(deleted["hud"]["rosetteVisible"], true);
}

}   // namespace
