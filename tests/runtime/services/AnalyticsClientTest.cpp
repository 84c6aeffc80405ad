// The Measurement Protocol client against a collector served on the loopback address by the test.
#include "runtime/services/AnalyticsClient.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>

#include "runtime/core/Runtime.hpp"
#include "LoopbackCollector.hpp"

namespace fs = std::filesystem;
using testing_support::LoopbackCollector;
using testing_support::waitFor;

namespace {

// Events carry microseconds, so a hit made at this moment is expected as NOW_MS * 1000 =
// 1'700'000'000'000'000, which fits the int64_t product.
constexpr int64_t NOW_MS = 1'700'000'000'000;
constexpr int64_t HOUR_MS = 60 * 60 * 1000;

// Gives each test its own storage directory and a clock it can set. Clients built from config()
// call back into the fixture for the time, so they have to be gone before it is; locals of the
// test body are, since they end before TearDown().
class AnalyticsClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs side by side out of each other's queue files.
    dir = fs::temp_directory_path() /
          ("gadgel-analytics-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left by an earlier process with the same id would hand its stored hits and
    // client id to this test.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A config for this test's directory and clock. Two clients made from it in turn share the
  // stored queue, which is how the tests play a restart.
  rt::AnalyticsClientConfig config(const std::string& endpoint) {
    rt::AnalyticsClientConfig c;
    c.endpoint = endpoint;
    c.measurementId = "G-TEST123";
    // The & and the space are there on purpose: both must be escaped in the request's address,
    // where a bare & would end the parameter after "s3cr".
    c.apiSecret = "s3cr&t value";
    c.storageDir = dir;
    // No gathering time, so hits go out as soon as they can. Tests that count requests or need
    // hits to stay queued raise this to 60000.
    c.dispatchDelayMs = 0;
    c.retryInitialMs = 20;
    c.retryMaxMs = 80;
    c.connectTimeoutMs = 500;
    c.requestTimeoutMs = 2000;
    // Reads the fixture's clock at each call, so changing wallMs ages the hits already queued
    // without any waiting.
    c.wallClock = [this] { return wallMs.load(); };
    return c;
  }

  fs::path dir;
  // Atomic because the test sets it while a client working in the background may be reading it.
  std::atomic<int64_t> wallMs{NOW_MS};
};

TEST_F(AnalyticsClientTest, EachHitKindBecomesItsGa4EventInOneRequest) {
  LoopbackCollector collector;
  rt::AnalyticsClient client(config(collector.url()));
  client.enqueue(rt::AnalyticsHit::screenView("App Loaded"));
  client.enqueue(rt::AnalyticsHit::event("Gadgel Interaction", "Touch Gadgel", "Hand Tap Left"));
  client.enqueue(rt::AnalyticsHit::event("Game", "Vorad e Vur Started"));
  client.enqueue(rt::AnalyticsHit::social("Twitter", "iOS Share"));
  ASSERT_TRUE(client.flush(10000));

  const auto events = collector.events();
  // Asserted, not just expected: the lines below index up to events[3], so a wrong count has to
  // end the test here.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0]["name"], "screen_view");
  EXPECT_EQ(events[0]["params"]["screen_name"], "App Loaded");
  // The event's name is the category in lower case with the space turned into an underscore, while
  // event_category keeps the spelling the sender gave.
  EXPECT_EQ(events[1]["name"], "gadgel_interaction");
  EXPECT_EQ(events[1]["params"]["event_category"], "Gadgel Interaction");
  EXPECT_EQ(events[1]["params"]["event_action"], "Touch Gadgel");
  EXPECT_EQ(events[1]["params"]["event_label"], "Hand Tap Left");
  EXPECT_EQ(events[2]["name"], "game");
  EXPECT_FALSE(events[2]["params"].contains("event_label")) << "no label unless the sender gave one";
  EXPECT_EQ(events[3]["name"], "share");
  EXPECT_EQ(events[3]["params"]["method"], "Twitter");
  EXPECT_EQ(events[3]["params"]["social_action"], "iOS Share");
  for (const auto& e : events) {
    EXPECT_EQ(e["timestamp_micros"], NOW_MS * 1000);
    EXPECT_EQ(e["params"]["engagement_time_msec"], 1);
  }

  const auto r = collector.requests().front();
  EXPECT_EQ(r.target, "/mp/collect?measurement_id=G-TEST123&api_secret=s3cr%26t%20value");
  // Privacy: the installation's random id, the flag, the events; nothing else about anyone.
  std::set<std::string> keys;
  // Comparing the whole set of keys makes an added field fail as well as a missing one.
  for (const auto& [k, v] : r.body.items()) keys.insert(k);
  EXPECT_EQ(keys, (std::set<std::string>{"client_id", "events", "non_personalized_ads", "timestamp_micros"}));
  EXPECT_EQ(r.body["client_id"], client.clientId());
  EXPECT_EQ(r.body["non_personalized_ads"], true);
}

TEST_F(AnalyticsClientTest, SendsAtMostTwentyFiveEventsARequestInOrder) {
  LoopbackCollector collector;
  auto c = config(collector.url());
  c.dispatchDelayMs = 60000;   // gathers everything until the flush
  rt::AnalyticsClient client(c);
  for (int i = 0; i < 60; ++i) client.enqueue(rt::AnalyticsHit::screenView("S" + std::to_string(i)));
  ASSERT_TRUE(client.flush(10000));

  const auto reqs = collector.requests();
  // 60 hits at 25 a request make 25 + 25 + 10.
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].body["events"].size(), 25u);
  EXPECT_EQ(reqs[1].body["events"].size(), 25u);
  EXPECT_EQ(reqs[2].body["events"].size(), 10u);
  const auto events = collector.events();
  // The numbered names check the order across the request borders too: S25 has to be the first
  // event of the second request.
  for (int i = 0; i < 60; ++i) EXPECT_EQ(events[i]["params"]["screen_name"], "S" + std::to_string(i));
  EXPECT_EQ(client.stats().delivered, 60u);
}

TEST_F(AnalyticsClientTest, HitsQueuedWhenTheAppStopsAreSentAfterARestartWithTheSameClientId) {
  LoopbackCollector collector;
  // Declared outside the block because the client inside it is destroyed at the closing brace,
  // which plays the part of the app stopping.
  std::string firstId;
  {
    auto c = config(collector.url());
    c.dispatchDelayMs = 60000;   // the app ends before anything is sent
    rt::AnalyticsClient client(c);
    firstId = client.clientId();
    client.enqueue(rt::AnalyticsHit::event("Rating", "Prompt shown"));
    client.enqueue(rt::AnalyticsHit::screenView("Soundboard View"));
  }
  // Destroying the client sends nothing; the two hits have to be in the queue file instead.
  EXPECT_EQ(collector.requestCount(), 0u);
  ASSERT_TRUE(fs::exists(dir / rt::AnalyticsClient::QUEUE_FILE));

  // An hour passes between the runs, so a hit stamped again on loading or sending would show
  // NOW_MS + HOUR_MS and fail the timestamp check below.
  wallMs += HOUR_MS;
  rt::AnalyticsClient again(config(collector.url()));
  EXPECT_EQ(again.clientId(), firstId);
  ASSERT_TRUE(again.flush(10000));
  const auto events = collector.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["params"]["event_action"], "Prompt shown");
  EXPECT_EQ(events[0]["timestamp_micros"], NOW_MS * 1000) << "a hit keeps the time it was made";
  EXPECT_EQ(events[1]["params"]["screen_name"], "Soundboard View");
}

TEST_F(AnalyticsClientTest, CollectorDownThenUpLosesNothingWithinTheBound) {
  LoopbackCollector collector;
  collector.stop();   // the port is known and nobody listens
  auto c = config(collector.url());
  // Above the 30 hits queued here, so none may be lost to the bound and a missing one points at
  // the failure handling.
  c.maxQueuedHits = 50;
  rt::AnalyticsClient client(c);
  for (int i = 0; i < 30; ++i) client.enqueue(rt::AnalyticsHit::screenView("S" + std::to_string(i)));
  // Two failures, not one, show that the client tried again by itself and that a failed try leaves
  // all 30 hits queued.
  ASSERT_TRUE(waitFor([&] { return client.stats().failures >= 2; }));
  EXPECT_EQ(client.queued(), 30u);

  // The same port is opened again, so the address the client was given at the start becomes
  // reachable.
  ASSERT_TRUE(collector.restart());
  ASSERT_TRUE(client.flush(10000));
  const auto events = collector.events();
  ASSERT_EQ(events.size(), 30u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(events[i]["params"]["screen_name"], "S" + std::to_string(i));
  const auto messages = client.takeMessages();
  // Without at least one message, the search for the secret below would pass having looked at
  // nothing.
  ASSERT_FALSE(messages.empty());
  // "s3cr" is the part before the first escaped character, so it finds the secret both as written
  // and as it stands in an address.
  for (const auto& m : messages) EXPECT_EQ(m.find("s3cr"), std::string::npos) << "the secret never reaches the log";
}

TEST_F(AnalyticsClientTest, ServerErrorsAreRetriedAndRefusalsDropped) {
  struct Case {
    std::vector<int> answers;
    uint64_t delivered, refused, requests;
  };
  // The answers are used up in order and then the collector gives 204. In the first case three
  // tries fail and the fourth meets that 204: 4 requests, 3 hits delivered. In the last one the
  // 204 stays unused, because a second try after 413 would make the request count 2.
  const Case cases[] = {
      {{500, 503, 429}, 3, 0, 4},   // passing failures: tried again until accepted, no duplicates
      {{408, 200}, 3, 0, 2},
      {{400}, 0, 3, 1},   // refused for good: dropped, not tried again
      {{413, 204}, 0, 3, 1},
  };
  for (const Case& k : cases) {
    LoopbackCollector collector;
    collector.answerWith(k.answers);
    auto c = config(collector.url());
    // Gathers the three hits into one batch, so one answer decides over all three and the request
    // count equals the number of tries.
    c.dispatchDelayMs = 60000;
    rt::AnalyticsClient client(c);
    for (int i = 0; i < 3; ++i) client.enqueue(rt::AnalyticsHit::event("Game", "Vorad e Vur Ended"));
    // The outcome is read from the counters below, since the cases end differently: some deliver
    // the batch, others drop it.
    client.flush(10000);
    const auto s = client.stats();
    EXPECT_EQ(s.delivered, k.delivered) << k.answers.front();
    EXPECT_EQ(s.droppedRefused, k.refused) << k.answers.front();
    EXPECT_EQ(s.requests, k.requests) << k.answers.front();
    // The queue ends empty whether the hits were taken or refused. The cases share one directory,
    // so this also means the next client finds nothing left over.
    EXPECT_EQ(client.queued(), 0u);
  }
}

TEST_F(AnalyticsClientTest, DropsHitsOlderThanSeventyTwoHoursAndTheOldestPastTheBound) {
  LoopbackCollector collector;
  auto c = config(collector.url());
  c.dispatchDelayMs = 60000;
  // Six hits are queued below against a bound of five, so exactly one has to go, and it must be
  // the oldest.
  c.maxQueuedHits = 5;
  rt::AnalyticsClient client(c);
  client.enqueue(rt::AnalyticsHit::screenView("bumped"));   // pushed out by the bound
  wallMs = NOW_MS + 1;
  client.enqueue(rt::AnalyticsHit::screenView("too old"));   // 72 h + 1 ms old when sent
  wallMs = NOW_MS + 2;
  client.enqueue(rt::AnalyticsHit::screenView("just in time"));   // exactly 72 h old: still taken
  // Made at NOW_MS + 2 like the hit before them, so they too are exactly 72 hours old at the
  // flush.
  for (int i = 0; i < 3; ++i) client.enqueue(rt::AnalyticsHit::screenView("new"));
  // The ages are now 72 h + 1 ms for the hit made at NOW_MS + 1 and 72 h for those made at NOW_MS
  // + 2, one on each side of the limit.
  wallMs = NOW_MS + 2 + 72 * HOUR_MS;
  ASSERT_TRUE(client.flush(10000));

  std::vector<std::string> sent;
  for (const auto& e : collector.events()) sent.push_back(e["params"]["screen_name"]);
  EXPECT_EQ(sent, (std::vector<std::string>{"just in time", "new", "new", "new"}));
  const auto s = client.stats();
  // One hit lost to each rule accounts for the two missing of the six, and separate counters show
  // which rule took which.
  EXPECT_EQ(s.droppedBound, 1u);
  EXPECT_EQ(s.droppedOld, 1u);
  bool toldBound = false, toldOld = false;
  for (const auto& m : client.takeMessages()) {
    toldBound = toldBound || m.find("queue is full") != std::string::npos;
    toldOld = toldOld || m.find("older than") != std::string::npos;
  }
  EXPECT_TRUE(toldBound);
  EXPECT_TRUE(toldOld);
}

TEST_F(AnalyticsClientTest, AnUnreadableQueueFileKeepsItsGoodEntries) {
  {
    std::ofstream f(dir / rt::AnalyticsClient::QUEUE_FILE);
    // Four lines, two of them usable: one is no JSON and the event lacks its action. Good entries
    // stand before and after the bad ones, so reading may not stop at the first bad line. All are
    // stamped NOW_MS, so none is dropped for its age.
    f << R"({"t":5,"kind":"screenview","screen":"A","wallMs":)" << NOW_MS << R"(,"seq":1})"
      << "\n"
      << "not json at all\n"
      << R"({"t":6,"kind":"event","category":"Game","wallMs":)" << NOW_MS << R"(,"seq":2})"
      << "\n"   // no action
      << R"({"t":7,"kind":"social","network":"Facebook","action":"iOS Share","wallMs":)" << NOW_MS << R"(,"seq":3})"
      << "\n";
  }
  LoopbackCollector collector;
  rt::AnalyticsClient client(config(collector.url()));
  ASSERT_TRUE(client.flush(10000));
  const auto events = collector.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["name"], "screen_view");
  EXPECT_EQ(events[1]["name"], "share");
}

// What is at the queue's path cannot hang the start or fill the memory: a FIFO (which blocks a
// plain open), a link to an endless device and a file far larger than any queue are not read,
// and the client still sends what the app queues next.
TEST_F(AnalyticsClientTest, AQueuePathThatIsNoSmallRegularFileIsNotRead) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  // Each entry puts something else at the queue's path before the client starts.
  const Case cases[] = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"huge file", [](const fs::path& p) {
         // resize_file() needs a file that exists, so a short one is written first.
         std::ofstream(p) << "{}\n";
         // The 1ull matters: shifting a 32-bit int by 32 places is undefined.
         fs::resize_file(p, 1ull << 32);   // sparse: 4 GB that take no room
       }},
  };
  for (const Case& c : cases) {
    const fs::path queue = dir / rt::AnalyticsClient::QUEUE_FILE;
    // mkfifo() and create_symlink() fail on a path that exists, and the client of the case before
    // may have left its queue file there. For a link, remove() takes the link itself, not what it
    // points to.
    fs::remove(queue);
    c.make(queue);
    LoopbackCollector collector;
    rt::AnalyticsClient client(config(collector.url()));
    bool told = false;
    // Taken straight after construction, so the client has to have looked at the path and reported
    // it by the time its constructor returns.
    for (const std::string& m : client.takeMessages())
      if (m.find("is not read") != std::string::npos) told = true;
    EXPECT_TRUE(told) << c.name;
    EXPECT_EQ(client.queued(), 0u) << c.name;
    fs::remove(queue);   // the client replaces a regular file only
    client.enqueue(rt::AnalyticsHit::screenView("Main"));
    ASSERT_TRUE(client.flush(10000)) << c.name;
    EXPECT_EQ(collector.events().size(), 1u) << c.name;
  }
}

TEST_F(AnalyticsClientTest, TheAppThreadKeepsRunningWhileARequestHangs) {
  LoopbackCollector collector;
  // The collector outlives the client and keeps the connection open, so the client cannot get free
  // by the other side hanging up; it has to abandon the request itself.
  collector.hang(true);
  rt::Runtime runtime;
  const auto started = std::chrono::steady_clock::now();
  {
    // A request that waited for its own timeout would hold the stop for 30 s.
    auto c = config(collector.url());
    c.requestTimeoutMs = 30000;
    rt::AnalyticsClient client(c);
    client.enqueue(rt::AnalyticsHit::screenView("App Loaded"));
    // The frames must run while a request is really in flight; without this wait they could all be
    // over before it was sent.
    ASSERT_TRUE(waitFor([&] { return collector.requestCount() == 1; }));
    // The request is in flight and will not be answered; the app's frames go on regardless.
    const uint64_t before = runtime.framesRun();
    for (int i = 0; i < 120; ++i) {
      runtime.advanceFrames(1);
      client.enqueue(rt::AnalyticsHit::event("Gadgel Interaction", "Touch Gadgel", "Head Tap"));
    }
    EXPECT_EQ(runtime.framesRun(), before + 120);
    // 120 hits from the loop and the one in flight, which stays in the queue until it is answered.
    EXPECT_EQ(client.queued(), 121u);
  }   // stopping abandons the hanging request at once
  // The limit lies well below the 30 s request timeout, so a stop that sat the request out would
  // fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(10000));
  // Read only after the client is gone, when the file holds its final state, one hit a line.
  std::ifstream f(dir / rt::AnalyticsClient::QUEUE_FILE);
  size_t lines = 0;
  for (std::string l; std::getline(f, l);) ++lines;
  EXPECT_EQ(lines, 121u) << "the hits of the abandoned request stay queued for the next run";
}

// The environment's proxy settings for the life of the object; the earlier ones come back after.
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const std::string& proxy) {
    // Both spellings are set because HTTP libraries differ in which of them they read.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) set(name, proxy.c_str());
    // An exemption for loopback addresses inherited from the machine would keep requests off the
    // proxy and let the test pass for the wrong reason.
    for (const char* name : {"no_proxy", "NO_PROXY"}) set(name, nullptr);
  }
  ~ProxyEnvironment() {
    // A variable that was not set before is removed again, which is not the same as setting it to
    // an empty string.
    for (const auto& [name, value] : _saved) value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }

 private:
  // Remembers the old value, then sets the new one; a null value removes the variable. The
  // constructor calls this once for each name, so what is saved is the value from before the
  // object.
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // Copied into a string at once, because the pointer from getenv() may no longer hold after
    // setenv() changes the variable.
    _saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

// With a proxy in the environment, no request goes through it: the address carries the API
// secret, which a proxy sees whole on plain http. Anywhere in the loopback range.
TEST_F(AnalyticsClientTest, NoRequestGoesThroughAProxyOfTheEnvironment) {
  LoopbackCollector proxy;   // what a proxy would be asked: the whole address, secret and all
  // Made before the clients and destroyed after them, so each client lives wholly under the proxy
  // settings.
  const ProxyEnvironment env(proxy.url("/"));
  for (const char* address : {"127.0.0.1", "127.0.0.2", "127.45.6.7"}) {
    LoopbackCollector collector(address);
    // The port stays 0 when the address could not be bound; the test would then say nothing about
    // proxies.
    ASSERT_NE(collector.port(), 0) << address;
    rt::AnalyticsClient client(config(collector.url()));
    client.enqueue(rt::AnalyticsHit::screenView("App Loaded"));
    EXPECT_TRUE(client.flush(10000)) << address;
    EXPECT_EQ(collector.requestCount(), 1u) << address << ": the collector was not reached directly";
    for (const auto& r : proxy.requests()) ADD_FAILURE() << address << ": the proxy was asked for " << r.target;
  }
}

}   // namespace
