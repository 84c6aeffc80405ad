// The written forms of a hit: GA4 event names and the lines of a session's analytics.jsonl.
#include "runtime/services/AnalyticsHit.hpp"

#include <gtest/gtest.h>

namespace {

// Each row pins one rule of the name: letters go to lower case, a run of other characters becomes
// one underscore and none stays at the ends, a leading digit gets event_ in front, and an empty
// category becomes event. The last row is cut to 40 characters, GA4's limit for an event name.
TEST(AnalyticsHit, CategoriesBecomeValidGa4EventNames) {
  struct Case {
    const char* category;
    const char* name;
  };
  const Case cases[] = {
      {"Gadgel Interaction", "gadgel_interaction"},
      {"Soundboard Interaction", "soundboard_interaction"},
      {"Clickthrough", "clickthrough"},
      {"Rating", "rating"},
      {"Game", "game"},
      {"  Two -- words!  ", "two_words"},
      {"3D Effects", "event_3d_effects"},
      {"", "event"},
      {"Error", "app_error"},   // reserved by GA4
      {"Firebase Thing", "app_firebase_thing"},
      {"A very long category name that goes on and on", "a_very_long_category_name_that_goes_on_a"},
  };
  for (const Case& k : cases) EXPECT_EQ(rt::ga4EventName(k.category), k.name) << k.category;
}

TEST(AnalyticsHit, SessionLogLinesKeepTheTextsExactly) {
  auto screen = rt::AnalyticsHit::screenView("App Loaded");
  screen.clockMs = 2017;
  // Compared as parsed JSON, so the order of the keys in the line does not matter.
  EXPECT_EQ(rt::toSessionLogLine(screen), nlohmann::json::parse(R"({"t":2017,"kind":"screenview","screen":"App Loaded"})"));
  auto labelled = rt::AnalyticsHit::event("Gadgel Interaction", "Swipe Gesture", "Play Nigth Fever Dance");
  labelled.clockMs = 5;
  EXPECT_EQ(rt::toSessionLogLine(labelled),
            nlohmann::json::parse(R"({"t":5,"kind":"event","category":"Gadgel Interaction","action":"Swipe Gesture","label":"Play Nigth Fever Dance"})"));
  const auto plain = rt::AnalyticsHit::event("Rating", "Did rate");
  // Without a label the key is left out altogether, not written as an empty text.
  EXPECT_FALSE(rt::toSessionLogLine(plain).contains("label"));
  const auto social = rt::AnalyticsHit::social("Android", "Social Share");
  EXPECT_EQ(rt::toSessionLogLine(social),
            nlohmann::json::parse(R"({"t":0,"kind":"social","network":"Android","action":"Social Share"})"));
  // The queue's entry reads back as the same hit.
  auto q = labelled;
  // This wall time needs more than 32 bits, so a narrowing anywhere on the way through the queue
  // entry would show in the comparison.
  q.wallMs = 1'700'000'000'123;
  q.seq = 7;
  const auto back = rt::fromQueueEntry(rt::toQueueEntry(q));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->label, q.label);
  EXPECT_EQ(back->wallMs, q.wallMs);
  EXPECT_EQ(back->seq, 7u);
}

}   // namespace
