// The app's analytics holder: nothing without support, the three hit kinds through the tracker,
// and the start-up step that sets it up only where analytics is supported.
#include "app/controller/GoogleAnalytics.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Main.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/services/Analytics.hpp"
#include "../../runtime/services/LoopbackCollector.hpp"

namespace fs = std::filesystem;
using testing_support::LoopbackCollector;

namespace {

class GoogleAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep the folder apart from those of other tests, also when they run
    // in parallel.
    storage = fs::temp_directory_path() /
              ("gadgel-ga-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by a run that was cut short could hold an old queue
    // file and upset the checks.
    fs::remove_all(storage);
    fs::create_directories(storage);
    runtime.setStorageDir(storage);
  }
  void TearDown() override {
    fs::remove_all(storage);
  }
  // Points the client at the local collector, with no dispatch delay and a short first retry to
  // keep the tests quick. It must be configured before startApp(), which decides then whether to
  // create a tracker.
  rt::AnalyticsClientConfig collectorConfig(const std::string& measurementId) {
    rt::AnalyticsClientConfig c;
    c.endpoint = collector.url();
    c.measurementId = measurementId;
    c.apiSecret = "app-secret";
    c.dispatchDelayMs = 0;
    c.retryInitialMs = 20;
    return c;
  }
  // Four hits in a fixed order, which the configured test reads back by index. The first event has
  // no label, the second has one.
  void sendOneOfEach() {
    auto& ga = GoogleAnalytics::getInstance();
    ga.trackScreenView("Main Menu View");
    ga.trackEvent("Clickthrough", "Credits - Vexlo");
    ga.trackEvent("Soundboard Interaction", "Pre-Recorded Sound", "VexloSting");
    ga.trackSocial("Facebook", "iOS Share");
  }
  bool startApp() {
    auto app = std::make_shared<Main>();
    runtime.stage().addChild(app);
    std::string error;
    const bool ok = app->start(&error);
    // googletest's ASSERT macros need a void function, so this reports the error and returns the
    // result for the caller to assert.
    EXPECT_TRUE(ok) << error;
    return ok;
  }

  // Declared before runtime and so destroyed after it: the collector is still there while the
  // runtime shuts down.
  LoopbackCollector collector;
  rt::Runtime runtime;
  fs::path storage;
};

TEST_F(GoogleAnalyticsTest, AnUnconfiguredBuildSetsNothingUpAndSendsNothing) {
  // The collector is there, but the build names no property: analytics is unsupported.
  rt::Analytics::configure(collectorConfig(""));
  ASSERT_FALSE(rt::Analytics::isSupported());
  ASSERT_TRUE(startApp());
  EXPECT_EQ(GoogleAnalytics::getInstance().tracker, nullptr);
  // With a null tracker these calls have to do nothing.
  sendOneOfEach();
  runtime.advance(3000);
  EXPECT_EQ(rt::Analytics::getInstance().client(), nullptr);
  // First 3 s of app time pass, then up to 100 ms of real time, since a request would arrive over
  // a real connection.
  EXPECT_FALSE(testing_support::waitFor([&] { return collector.requestCount() > 0; }, 100));
  EXPECT_FALSE(fs::exists(storage / rt::AnalyticsClient::QUEUE_FILE));
}

TEST_F(GoogleAnalyticsTest, AConfiguredBuildSetsUpAtStartAndSendsTheHitsAsWritten) {
  rt::Analytics::configure(collectorConfig("G-APP0001"));
  ASSERT_TRUE(rt::Analytics::isSupported());
  ASSERT_TRUE(startApp());
  ASSERT_NE(GoogleAnalytics::getInstance().tracker, nullptr);
  sendOneOfEach();
  auto* client = rt::Analytics::getInstance().client();
  ASSERT_NE(client, nullptr);
  // Waits up to 10 s for delivery; the events are read only after it succeeds.
  ASSERT_TRUE(client->flush(10000));

  // Hits the app itself sent during start-up come first; ours are the last four.
  auto events = collector.events();
  ASSERT_GE(events.size(), 4u);
  // The size check above keeps end() - 4 inside the list. With six events the first two are
  // dropped and ours become 0 to 3.
  events.erase(events.begin(), events.end() - 4);
  EXPECT_EQ(events[0]["name"], "screen_view");
  EXPECT_EQ(events[0]["params"]["screen_name"], "Main Menu View");
  EXPECT_EQ(events[1]["name"], "clickthrough");
  EXPECT_EQ(events[1]["params"]["event_action"], "Credits - Vexlo");
  // A missing label is left out of the parameters, not sent as an empty string.
  EXPECT_FALSE(events[1]["params"].contains("event_label"));
  EXPECT_EQ(events[2]["params"]["event_label"], "VexloSting");
  EXPECT_EQ(events[3]["name"], "share");
  EXPECT_EQ(events[3]["params"]["method"], "Facebook");
  EXPECT_NE(collector.requests().front().target.find("measurement_id=G-APP0001"), std::string::npos);
}

// Uses no fixture, because it needs two runtimes one after the other. The inner scope destroys the
// first, and its tracker must not survive into the second.
TEST(GoogleAnalytics, ATrackerLastsOneRun) {
  const fs::path log = fs::temp_directory_path() / ("gadgel-ga-run-" + std::to_string(::getpid()) + ".jsonl");
  {
    rt::Runtime first;
    ASSERT_TRUE(rt::Analytics::setSessionLog(log, nullptr));
    // The measurement id is empty, yet a tracker is expected: the session log is enough to support
    // analytics.
    GoogleAnalytics::getInstance().setup("");
    ASSERT_NE(GoogleAnalytics::getInstance().tracker, nullptr);
    GoogleAnalytics::getInstance().trackEvent("Game", "Vorad e Vur Started");
  }
  rt::Runtime second;
  EXPECT_EQ(GoogleAnalytics::getInstance().tracker, nullptr);
  GoogleAnalytics::getInstance().trackEvent("Game", "Vorad e Vur Ended");   // does nothing
  std::ifstream in(log);
  std::string line, all;
  while (std::getline(in, line)) all += line + "\n";
  // The exact match shows that the second run added nothing to the log. The event was sent before
  // the clock moved, hence t is 0.
  EXPECT_EQ(all, "{\"action\":\"Vorad e Vur Started\",\"category\":\"Game\",\"kind\":\"event\",\"t\":0}\n");
  fs::remove(log);
}

}   // namespace
