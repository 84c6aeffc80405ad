// The rating prompt: its decisions over counts and days, its dialog and outcomes, and what it
// remembers across runs.
#include "runtime/services/RatePrompt.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BuildSettings.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/DisplayQuery.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/input/InputRouter.hpp"
#include "runtime/services/SystemBrowser.hpp"

namespace fs = std::filesystem;
using rt::RatePromptDecision;

namespace {

// Times in these tests are T0 plus some DAYs, handed to decideRatePrompt as its now or to a Run as
// its wall clock, so day limits are crossed without waiting.
constexpr int64_t DAY = rt::RATE_PROMPT_DAY_MS;
constexpr int64_t T0 = 1'700'000'000'000;

// Rows that miss two conditions at once fix the order of the checks: with 1 day, 10 events and 3
// launches wanted, 9 events on launch 2 reports the events, not the launches. Day limits are
// inclusive: 3 days are reached at exactly T0 + 3 * DAY and not a millisecond earlier.
TEST(RatePromptRules, DecidesFromTheFourNumbersInOrder) {
  struct Case {
    const char* what;
    rt::RatePromptNumbers numbers;
    rt::RatePromptCounts counts;
    int64_t now;
    RatePromptDecision expected;
  };
  // The first launch is always at T0, so a row's now minus T0 is the age of the installation.
  auto counts = [](int64_t launches, int64_t events) {
    rt::RatePromptCounts c;
    c.firstLaunchMs = T0;
    c.launches = launches;
    c.significantEvents = events;
    return c;
  };
  auto with = [](rt::RatePromptCounts c, auto change) {
    change(c);
    return c;
  };
  // The four numbers are, in order, days since the first launch, significant events, launches, and
  // days to wait after Ask Me Later. A 0 drops its condition, but a first launch is still refused.
  // In the reminder rows Later was chosen at T0 + 10 * DAY, so with 2 days the prompt is due again
  // at T0 + 12 * DAY.
  const Case cases[] = {
      {"the app's numbers, 30 events reached", {0, 30, 0, 2}, counts(2, 30), T0, RatePromptDecision::SHOW},
      {"29 events are not enough", {0, 30, 0, 2}, counts(5, 29), T0 + 100 * DAY, RatePromptDecision::TOO_FEW_EVENTS},
      {"a first launch never shows it", {0, 30, 0, 2}, counts(1, 500), T0, RatePromptDecision::FIRST_LAUNCH},
      {"all zero: any later launch", {0, 0, 0, 0}, counts(2, 0), T0, RatePromptDecision::SHOW},
      {"all zero, first launch", {0, 0, 0, 0}, counts(1, 0), T0, RatePromptDecision::FIRST_LAUNCH},
      {"days not reached", {3, 0, 0, 0}, counts(9, 0), T0 + 3 * DAY - 1, RatePromptDecision::TOO_FEW_DAYS},
      {"days reached", {3, 0, 0, 0}, counts(9, 0), T0 + 3 * DAY, RatePromptDecision::SHOW},
      {"launches not reached", {0, 0, 4, 0}, counts(3, 0), T0, RatePromptDecision::TOO_FEW_LAUNCHES},
      {"launches reached", {0, 0, 4, 0}, counts(4, 0), T0, RatePromptDecision::SHOW},
      {"every condition must hold", {1, 10, 3, 0}, counts(3, 10), T0 + DAY / 2, RatePromptDecision::TOO_FEW_DAYS},
      {"days first, then events", {1, 10, 3, 0}, counts(2, 9), T0 + DAY, RatePromptDecision::TOO_FEW_EVENTS},
      {"declined is final", {0, 0, 0, 0}, with(counts(9, 99), [](auto& c) { c.declined = true; }), T0, RatePromptDecision::DECLINED},
      {"rated is final", {0, 0, 0, 0}, with(counts(9, 99), [](auto& c) { c.rated = true; }), T0, RatePromptDecision::RATED},
      {"once a run", {0, 0, 0, 0}, with(counts(9, 99), [](auto& c) { c.shownThisRun = true; }), T0, RatePromptDecision::SHOWN_THIS_RUN},
      {"later: wait the reminder days", {0, 30, 0, 2}, with(counts(9, 99), [](auto& c) { c.laterChosenMs = T0 + 10 * DAY; }), T0 + 12 * DAY - 1, RatePromptDecision::REMINDER_PENDING},
      {"later: asks again after them", {0, 30, 0, 2}, with(counts(9, 99), [](auto& c) { c.laterChosenMs = T0 + 10 * DAY; }), T0 + 12 * DAY, RatePromptDecision::SHOW},
      {"later with 0 days: not in the same run", {0, 0, 0, 0}, with(counts(9, 99), [](auto& c) { c.laterChosenMs = T0; c.laterChosenThisRun = true; }), T0 + 5 * DAY, RatePromptDecision::REMINDER_PENDING},
  };
  for (const Case& k : cases)
    EXPECT_EQ(rt::decideRatePrompt(k.numbers, k.counts, k.now), k.expected)
        << k.what << ": got " << rt::ratePromptDecisionName(rt::decideRatePrompt(k.numbers, k.counts, k.now));
}

class RatePromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run side by side out of each other's
    // files.
    dir = fs::temp_directory_path() /
          ("gadgel-rate-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left behind by an earlier process with the same id would bring its old counts
    // into this test.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // One run of the app: a fresh runtime on the same private directory, at a wall time.
  struct Run {
    // Sets the stage before create() is called: the storage directory that holds the counts file,
    // the clock, a browser that only notes addresses, and a listener for each outcome. The
    // handlers capture this, so a Run has to stay where it was built.
    explicit Run(const fs::path& dir, int64_t nowMs) {
      runtime.setStorageDir(dir);
      clock = nowMs;
      prompt().setWallClock([this] { return clock; });
      // Answering true makes the store page count as opened, though no real browser starts.
      rt::SystemBrowser::setHandler([this](const std::string& url, const std::string&) {
        opened.push_back(url);
        return true;
      });
      for (auto o : {Outcome::DISPLAYED, Outcome::RATE, Outcome::LATER, Outcome::NEVER})
        prompt().addListener(o, [this, o] { outcomes.push_back(o); });
    }
    using Outcome = rt::RatePrompt::Outcome;
    rt::RatePrompt& prompt() { return rt::RatePrompt::get(); }
    // By default three events are wanted, no days or launches, and two days of waiting after
    // Later. The order matters: appLaunched() before create() counts nothing.
    void createAndLaunch(rt::RatePromptNumbers numbers = {0, 3, 0, 2}) {
      prompt().create("4242", "Rate Dirovid GADGEL", "Please give me a 5-star rating", "Okey Dokey", "Ask Me Later",
                      "Don't ask again", numbers);
      prompt().appLaunched();
      runtime.advanceFrames(1);   // a prompt that is due comes up on the next turn
    }
    void event() {
      prompt().userDidSignificantEvent();
      runtime.advanceFrames(1);
    }
    // Taps a button of the dialog where it is drawn on screen.
    void tap(const char* button) {
      // ASSERT leaves only this helper, not the test that called it, so a missing dialog is
      // reported here and the test's own checks still run.
      auto dialog = prompt().dialog();
      ASSERT_TRUE(dialog);
      auto panel = dialog->getChild<rt::Container>("panel");
      auto b = panel->getChildByName(button);
      ASSERT_TRUE(b);
      // The button's own origin is turned into stage coordinates, so the tap follows the panel
      // wherever the layout and scale put it.
      const rt::Point p = b->localToGlobal({0, 0});
      runtime.input().pointerDown(p.x, p.y);
      runtime.input().pointerUp(p.x, p.y);
    }
    rt::Runtime runtime;
    int64_t clock = 0;
    std::vector<std::string> opened;
    std::vector<Outcome> outcomes;
  };

  fs::path dir;
};

using Outcome = rt::RatePrompt::Outcome;

TEST_F(RatePromptTest, SignificantEventsBringItUpFromTheSecondLaunchOnAndRatingOpensTheStore) {
  {
    // The block ends the first run before the second begins on the same directory. Its 10 events
    // are well over the 3 wanted, so only the first-launch rule holds the prompt back.
    Run first(dir, T0);
    first.createAndLaunch();
    for (int i = 0; i < 10; ++i) first.event();
    EXPECT_FALSE(first.prompt().isShowing()) << "never in the first run";
  }
  Run second(dir, T0 + DAY);
  second.createAndLaunch();
  EXPECT_TRUE(second.prompt().isShowing()) << "the counts were reached already: shows at launch";
  EXPECT_EQ(second.prompt().counts().launches, 2);
  EXPECT_EQ(second.prompt().counts().significantEvents, 10);
  // The dialog sits on top of everything on the stage and takes the tap.
  second.runtime.stage().addChild(std::make_shared<rt::Container>());
  // The container was just added above the dialog; after this one frame the dialog is expected to
  // be the stage's last child again, the one drawn on top.
  second.runtime.advanceFrames(1);
  EXPECT_EQ(second.runtime.stage().children().back(), second.prompt().dialog());
  second.tap(rt::RatePrompt::RATE_BUTTON);
  EXPECT_FALSE(second.prompt().isShowing());
  EXPECT_EQ(second.outcomes, (std::vector<Outcome>{Outcome::DISPLAYED, Outcome::RATE}));
  // The address is the store prefix of the build followed by the id given to create().
  EXPECT_EQ(second.opened, (std::vector<std::string>{std::string(build_settings::STORE_URL_PREFIX) + "4242"}));
}

TEST_F(RatePromptTest, TheEventThatCompletesTheCountShowsItAtOnce) {
  { Run(dir, T0).createAndLaunch(); }
  Run run(dir, T0 + DAY);
  run.createAndLaunch();
  // The first run counted no events, so these two leave the count at 2 of 3 and the third one
  // completes it.
  run.event();
  run.event();
  EXPECT_FALSE(run.prompt().isShowing());
  run.event();
  EXPECT_TRUE(run.prompt().isShowing());
}

TEST_F(RatePromptTest, DontAskAgainIsRememberedAcrossRestartsButOnDemandStillShows) {
  { Run(dir, T0).createAndLaunch({0, 0, 0, 0}); }
  {
    Run run(dir, T0 + DAY);
    // With all numbers 0, each later launch would show the prompt, so from here on only the
    // remembered choice can keep it away.
    run.createAndLaunch({0, 0, 0, 0});
    ASSERT_TRUE(run.prompt().isShowing());
    run.tap(rt::RatePrompt::NEVER_BUTTON);
    EXPECT_EQ(run.outcomes, (std::vector<Outcome>{Outcome::DISPLAYED, Outcome::NEVER}));
    EXPECT_TRUE(run.opened.empty());
  }
  Run later(dir, T0 + 400 * DAY);
  later.createAndLaunch({0, 0, 0, 0});
  for (int i = 0; i < 50; ++i) later.event();
  EXPECT_FALSE(later.prompt().isShowing());
  // On demand the decision is bypassed: the earlier refusal does not count, and the dialog carries
  // the texts given here instead of those from create().
  later.prompt().showRatingPrompt("Rate Dirovid GADGEL", "Please rate Dirovid GADGEL!");
  ASSERT_TRUE(later.prompt().isShowing());
  auto panel = later.prompt().dialog()->getChild<rt::Container>("panel");
  EXPECT_EQ(panel->getChild<rt::TextField>("message_txt")->text, "Please rate Dirovid GADGEL!");
  later.tap(rt::RatePrompt::LATER_BUTTON);
  EXPECT_EQ(later.outcomes, (std::vector<Outcome>{Outcome::DISPLAYED, Outcome::LATER}));
}

TEST_F(RatePromptTest, AskMeLaterWaitsTheReminderDays) {
  { Run(dir, T0).createAndLaunch(); }
  {
    Run run(dir, T0 + DAY);
    run.createAndLaunch({0, 0, 0, 2});
    ASSERT_TRUE(run.prompt().isShowing());
    // Later is chosen at T0 + DAY. The next run is one day after that and stays quiet; the one at
    // T0 + 3 * DAY is exactly two days after and asks again.
    run.tap(rt::RatePrompt::LATER_BUTTON);
  }
  {
    Run soon(dir, T0 + 2 * DAY);
    soon.createAndLaunch({0, 0, 0, 2});
    EXPECT_FALSE(soon.prompt().isShowing()) << "one day after Ask Me Later";
  }
  Run after(dir, T0 + 3 * DAY);
  after.createAndLaunch({0, 0, 0, 2});
  EXPECT_TRUE(after.prompt().isShowing());
}

TEST_F(RatePromptTest, OperationsBeforeCreationDoNothingAndTheDialogSwallowsStrayTaps) {
  Run run(dir, T0);
  run.prompt().appLaunched();
  run.event();
  run.prompt().showRatingPrompt("T", "M");
  EXPECT_FALSE(run.prompt().isShowing());
  // Calls made before create() must leave no trace on disk either, or they would change the counts
  // of a later run.
  EXPECT_FALSE(fs::exists(dir / rt::RatePrompt::FILE_NAME));

  run.createAndLaunch();
  EXPECT_FALSE(run.prompt().create("1", "a", "b", "c", "d", "e", {})) << "created once a run";
  run.prompt().showRatingPrompt("T", "M");
  int beneath = 0;
  // The stage would hear a tap that got past the dialog, so a count of 0 shows that the backdrop
  // kept it.
  run.runtime.stage().addListener(rt::InputType::Tap, [&](const rt::InputEvent&) { ++beneath; });
  run.runtime.input().pointerDown(2, 2);   // the backdrop, away from the buttons
  run.runtime.input().pointerUp(2, 2);
  EXPECT_TRUE(run.prompt().isShowing());
  EXPECT_EQ(beneath, 0);
}

TEST_F(RatePromptTest, TheWholeDialogShowsOnEveryScreenShapeAndItsButtonsWork) {
  // The app scales design units by the screen's height; on a tall phone the panel at that scale would be
  // wider than the screen.
  struct Shape {
    int w, h;
  };
  // With the scale set from the height, 1080x2340 gives 2340 / 1136 = 2.06, which leaves only
  // about 524 design units of width, while 540x960 has about 639. The wide 960x540 tests the
  // opposite case, where height is short.
  for (const Shape shape : {Shape{540, 960}, Shape{384, 512}, Shape{1080, 2340}, Shape{1536, 2048}, Shape{960, 540}}) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    // Each shape starts from an empty directory; otherwise the Later tapped for the previous shape
    // would be carried into this run.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Run run(dir, T0);
    // The screen size and scale are set before the dialog is made, so that it is laid out for this
    // shape.
    run.runtime.stage().screenWidth = shape.w;
    run.runtime.stage().screenHeight = shape.h;
    run.runtime.input().setUnitScale(shape.h / 1136.0);
    run.createAndLaunch();
    // This is a first launch, which never shows the prompt by itself, so it is asked for on
    // demand.
    run.prompt().showRatingPrompt("Rate Dirovid GADGEL", "Please rate Dirovid GADGEL!");
    auto dialog = run.prompt().dialog();
    ASSERT_TRUE(dialog);
    // The bounds are compared with the screen's size in pixels, so they have to include the scale
    // the panel is drawn at.
    const rt::Rect panel = rt::drawnBounds(*dialog->getChildByName("panel"));
    EXPECT_GT(panel.width, 0);
    EXPECT_GE(panel.x, 0);
    EXPECT_LE(panel.x + panel.width, shape.w);
    EXPECT_GE(panel.y, 0);
    EXPECT_LE(panel.y + panel.height, shape.h);
    run.tap(rt::RatePrompt::LATER_BUTTON);
    EXPECT_EQ(run.outcomes.back(), Outcome::LATER);
  }
}

TEST_F(RatePromptTest, ABrokenCountsFileStartsFromZero) {
  {
    std::ofstream f(dir / rt::RatePrompt::FILE_NAME);
    // Broken in two ways: the closing brace is missing, and the values have the wrong types.
    f << "{\"launches\": \"many\", \"declined\": 1";
  }
  Run run(dir, T0);
  run.createAndLaunch();
  // The 1 is this launch counted on top of zero; nothing from the file is taken over, not even the
  // declined mark.
  EXPECT_EQ(run.prompt().counts().launches, 1);
  EXPECT_FALSE(run.prompt().counts().declined);
}

}   // namespace
