// Headless sessions and analytics: analytics.jsonl on every run, the loopback-only collector and
// the wait at the end of a session until the queue is delivered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "runtime/core/Runtime.hpp"
#include "runtime/services/Analytics.hpp"
#include "../services/LoopbackCollector.hpp"
#include "runtime/session/SessionRunner.hpp"
#include "support/RunSession.hpp"

namespace fs = std::filesystem;
using testing_support::LoopbackCollector;

namespace {

// An app that sends a few hits of each kind when it starts, the way the real senders do.
class HitSendingApp : public rt::SessionApp {
 public:
  // With sends false the app still starts successfully but sends nothing, which gives the
  // empty-log case.
  explicit HitSendingApp(bool sends) : _sends(sends) {}
  bool start(std::string*) override {
    // Returning true here keeps the session going, so a run without analytics support is not
    // reported as a failed start.
    if (!_sends || !rt::Analytics::isSupported()) return true;
    rt::Tracker& t = rt::Analytics::getInstance().getTracker("");
    // Twelve rounds of one view and one event, plus the social hit after the loop, make 12 * 2 + 1
    // = 25 hits, the count the tests below expect.
    for (int i = 0; i < 12; ++i) {
      t.buildView("View " + std::to_string(i)).send();
      t.buildEvent("Gadgel Interaction", "Touch Gadgel").withLabel("Head Tap").send();
      // Moves the runtime's clock after each pair, so round i is stamped t = 10 * i and the social
      // hit, sent after the last advance, gets t = 120.
      rt::Runtime::get().advance(10);
    }
    t.buildSocial("Android", "Social Share").send();
    return true;
  }
  nlohmann::json dump() override { return nlohmann::json::object(); }
  bool playAnimation(uint32_t, std::string*) override { return false; }

 private:
  bool _sends;
};

class SessionAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests that run side by side out of each
    // other's folders.
    out = fs::temp_directory_path() /
          ("gadgel-session-ga-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(out);
  }
  void TearDown() override { fs::remove_all(out); }
  // Returns the session's exit code: 0 for success, 2 for the refused collector addresses below.
  int run(const std::string& script, std::string* error = nullptr, bool appSends = true) {
    return testing_support::runSession(
        out, script, [appSends] { return std::make_unique<HitSendingApp>(appSends); },
        error);
  }
  // Parses each line as a JSON document of its own. A malformed line throws and fails the test,
  // while a missing file just gives an empty list.
  std::vector<nlohmann::json> lines() {
    std::vector<nlohmann::json> v;
    std::ifstream in(out / "analytics.jsonl");
    for (std::string l; std::getline(in, l);) v.push_back(nlohmann::json::parse(l));
    return v;
  }
  fs::path out;
};

TEST_F(SessionAnalyticsTest, EveryRunWritesTheLogEmptyWithoutHits) {
  ASSERT_EQ(run("start\nwait 100\n", nullptr, false), 0);
  ASSERT_TRUE(fs::exists(out / "analytics.jsonl"));
  EXPECT_EQ(fs::file_size(out / "analytics.jsonl"), 0u);
}

TEST_F(SessionAnalyticsTest, TheLogHoldsEveryHitAndNothingGoesOutWithoutACollector) {
  // Storage is placed inside the output folder so that the test can look for a queue file there
  // afterwards.
  ASSERT_EQ(run("storage " + (out / "store").string() + "\nstart\nwait 100\n"), 0);
  const auto v = lines();
  ASSERT_EQ(v.size(), 25u);
  EXPECT_EQ(v[0], nlohmann::json::parse(R"({"t":0,"kind":"screenview","screen":"View 0"})"));
  EXPECT_EQ(v[1], nlohmann::json::parse(
                      R"({"t":0,"kind":"event","category":"Gadgel Interaction","action":"Touch Gadgel","label":"Head Tap"})"));
  // Hits 2 * i and 2 * i + 1 belong to round i, so index 2 is the view of round 1, sent after one
  // advance of 10.
  EXPECT_EQ(v[2]["t"], 10);
  EXPECT_EQ(v[24], nlohmann::json::parse(R"({"t":120,"kind":"social","network":"Android","action":"Social Share"})"));
  EXPECT_FALSE(fs::exists(out / "store" / "analytics-queue.jsonl"));
}

TEST_F(SessionAnalyticsTest, ALoopbackCollectorGetsTheHitsBeforeTheSessionEnds) {
  LoopbackCollector collector;
  ASSERT_EQ(run("analytics " + collector.url() + "\nstart\nwait 100\n"), 0);
  // The session waited for delivery: everything is at the collector once run() returns.
  const auto events = collector.events();
  // The local log is written with a collector too, and both must hold the same number of hits.
  const auto v = lines();
  ASSERT_EQ(events.size(), v.size());
  ASSERT_EQ(events.size(), 25u);
  EXPECT_EQ(events[0]["params"]["screen_name"], "View 0");
  EXPECT_EQ(events[24]["name"], "share");
  for (const auto& r : collector.requests()) {
    EXPECT_LE(r.body["events"].size(), 25u);
    EXPECT_NE(r.target.find("measurement_id=" + std::string(rt::Analytics::TEST_MEASUREMENT_ID)), std::string::npos);
  }
}

TEST_F(SessionAnalyticsTest, RefusesACollectorAnywhereButTheLoopbackAddress) {
  // A public host name, an https address and a private network address: being on the local network
  // is not enough to be accepted.
  for (const char* url : {"http://example.com/collect", "https://www.google-analytics.invalid/mp/collect",
                          "http://192.168.1.2:80/c"}) {
    std::string error;
    EXPECT_EQ(run(std::string("analytics ") + url + "\nstart\n", &error), 2) << url;
    EXPECT_NE(error.find("loopback"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(out / "analytics.jsonl")) << "written even by a run that fails";
  }
}

}   // namespace
