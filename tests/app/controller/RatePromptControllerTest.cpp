// The app's rating prompt set-up: created at start in the Android build, significant events that
// count, and each outcome reported as a "Rating" event.
#include "app/controller/RatePromptController.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/controller/GoogleAnalytics.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/input/InputRouter.hpp"
#include "runtime/services/Analytics.hpp"
#include "runtime/services/RatePrompt.hpp"
#include "runtime/services/SystemBrowser.hpp"

namespace fs = std::filesystem;

namespace {

// Each test has one folder that all its runs share; that is how the prompt's counts pass from one
// launch to the next.
class RatePromptControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("gadgel-rpc-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // One app run: analytics into a log file, the browser captured, the controller created.
  struct Run {
    // The run number gives each run its own log, so the actions of one launch are not mixed with
    // those of another.
    Run(const fs::path& dir, int n) : log(dir / ("hits" + std::to_string(n) + ".jsonl")) {
      runtime.setStorageDir(dir);
      // The log and the tracker come before the controller, because a prompt may come up in this
      // constructor's frame and its "Prompt shown" must be recorded.
      rt::Analytics::setSessionLog(log, nullptr);
      GoogleAnalytics::getInstance().setup("");
      // Takes the place of the real browser and reports success, so tapping the rate button opens
      // nothing on the test machine.
      rt::SystemBrowser::setHandler([](const std::string&, const std::string&) { return true; });
      controller = std::make_unique<RatePromptController>();
      runtime.advanceFrames(1);   // a prompt that is due comes up on the next turn
    }
    // Closes the analytics session before it reads the log, so call it last in a run. Hits of
    // other categories are passed over.
    std::vector<std::string> ratingActions() {
      rt::Analytics::finishSession(0);
      std::vector<std::string> out;
      std::ifstream in(log);
      for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j["category"] == "Rating") out.push_back(j["action"]);
      }
      return out;
    }
    // Presses and releases at the button's own origin, converted to screen coordinates, so the tap
    // goes through the normal input path. The dialog must be showing.
    void tap(const char* button) {
      auto b = rt::RatePrompt::get().dialog()->getChild<rt::Container>("panel")->getChildByName(button);
      const rt::Point p = b->localToGlobal({0, 0});
      runtime.input().pointerDown(p.x, p.y);
      runtime.input().pointerUp(p.x, p.y);
    }
    // First member, so it is built before the controller and destroyed after it.
    rt::Runtime runtime;
    fs::path log;
    std::unique_ptr<RatePromptController> controller;
  };

  fs::path dir;
};

// Each block is one launch of the app: its Run ends with the block, and the next one starts from
// the files left in the folder.
TEST_F(RatePromptControllerTest, TheAndroidBuildCreatesThePromptAtOnceAndItsThirtiethTouchBringsItUp) {
  {
    Run first(dir, 1);
    EXPECT_TRUE(AndroidSettings::getInstance().isRatePromptInitiated);
    EXPECT_TRUE(rt::RatePrompt::get().isCreated());
    EXPECT_EQ(rt::RatePrompt::get().counts().launches, 1);
    // 40 is well past the thirty of the test's name, so the count cannot be what holds the prompt
    // back in the first run.
    for (int i = 0; i < 40; ++i) RatePromptController::countSignificantEvent();
    first.runtime.advanceFrames(1);
    EXPECT_FALSE(rt::RatePrompt::get().isShowing()) << "not in the first run";
  }
  {
    Run second(dir, 2);
    // Fatal if it fails, because the tap below needs the dialog.
    ASSERT_TRUE(rt::RatePrompt::get().isShowing()) << "40 touches counted: up at the second launch";
    second.tap(rt::RatePrompt::LATER_BUTTON);
    EXPECT_EQ(second.ratingActions(), (std::vector<std::string>{"Prompt shown", "Declined to rate"}));
  }
  {
    Run third(dir, 3);
    EXPECT_FALSE(rt::RatePrompt::get().isShowing()) << "asked later in this same day";
    // Asking directly shows the dialog although the prompt is not due, which lets one run try both
    // remaining buttons.
    rt::RatePrompt::get().showRatingPrompt("Rate Dirovid GADGEL", "Please rate Dirovid GADGEL!");
    third.tap(rt::RatePrompt::RATE_BUTTON);
    rt::RatePrompt::get().showRatingPrompt("Rate Dirovid GADGEL", "Please rate Dirovid GADGEL!");
    third.tap(rt::RatePrompt::NEVER_BUTTON);
    EXPECT_EQ(third.ratingActions(),
              (std::vector<std::string>{"Prompt shown", "Did rate", "Prompt shown", "Will never rate"}));
  }
}

TEST_F(RatePromptControllerTest, SignificantEventsCountOnlyWhileThePromptExists) {
  // A bare runtime in place of a Run, because a Run would create the controller at once.
  rt::Runtime runtime;
  runtime.setStorageDir(dir);
  RatePromptController::countSignificantEvent();
  EXPECT_FALSE(rt::RatePrompt::get().isCreated());
  // The early event is not saved either, so the count is 1 and not 2 once the prompt exists.
  EXPECT_FALSE(fs::exists(dir / rt::RatePrompt::FILE_NAME));
  RatePromptController controller;
  RatePromptController::countSignificantEvent();
  EXPECT_EQ(rt::RatePrompt::get().counts().significantEvents, 1);
}

TEST(RatePromptControllerDays, CountsWholeDaysFromTheStartDateHalvesUpward) {
  std::tm t{};
  t.tm_year = 2014 - 1900;
  // tm_mon counts from 0, so 7 is August.
  t.tm_mon = 7;
  t.tm_mday = 23;
  // Lets mktime work out whether daylight saving applies, so the start is midnight local time in
  // any time zone.
  t.tm_isdst = -1;
  const int64_t start = static_cast<int64_t>(std::mktime(&t)) * 1000;
  const int64_t hour = 60 * 60 * 1000;
  struct Case {
    int64_t at;
    int64_t days;
  };
  // Halves go up, also below zero: 12 hours before the start is -0.5 days and gives 0, where
  // rounding away from zero would give -1; one millisecond earlier gives -1. In the same way 36
  // hours, 1.5 days, give 2, and one millisecond less gives 1.
  const Case cases[] = {{start, 0}, {start - 12 * hour, 0}, {start - 12 * hour - 1, -1}, {start + 36 * hour, 2}, {start + 36 * hour - 1, 1}, {start - 30 * 24 * hour, -30}};
  for (const Case& k : cases)
    EXPECT_EQ(RatePromptController::daysSincePromptStart(k.at), k.days) << (k.at - start) / hour << " h";
}

}   // namespace
