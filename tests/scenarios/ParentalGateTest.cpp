// The parental gate on the whole app: the hold timed per frame (too short, long enough, a release
// anywhere, a trip to the background), closing without a trace, the order of success, every
// outbound button of every screen with its label, social hit and outbound line after the gate,
// the gate in force on every platform, e-mail and the share sheet behind it, and the rating
// prompt's store page behind it unless the gate already let the request through.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InfoScene.hpp"
#include "app/SessionDump.hpp"
#include "app/model/AppSettings.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "lib/controls/keyboard/KeyCode.hpp"
#include "lib/services/OutboundLinks.hpp"
#include "runtime/art/ArtDefs.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/services/RatePrompt.hpp"

namespace {

using Phase = ParentalGateView::Phase;

// The Visit screen open over the menu, the gate brought in by its website button and settled.
void gateFromVisit(InfoScene& s) {
  s.openMenu();
  s.tapName("visitGadgel_btn");
  s.runtime.advance(InfoScene::SETTLE_MS);
  s.tapName("website_btn", ViewTypes::VISITGADGEL);
  s.runtime.advance(InfoScene::SETTLE_MS);
  ASSERT_EQ(s.gate().phase(), Phase::WAITING);
}

// A private folder whose rating-prompt file says the first launch was three days ago, with these
// counts; removed when the test ends.
struct PromptStorage {
  std::filesystem::path dir;
  PromptStorage(const std::string& prefix, int launches, int significantEvents)
      : dir(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / rt::RatePrompt::FILE_NAME) << nlohmann::json{
        {"firstLaunchMs", now - 3 * 86400000LL}, {"launches", launches}, {"significantEvents", significantEvents}};
  }
  ~PromptStorage() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  PromptStorage(const PromptStorage&) = delete;
  PromptStorage& operator=(const PromptStorage&) = delete;
};

std::vector<std::string> clickThroughs(const InfoScene& s) {
  std::vector<std::string> out;
  for (auto& e : s.events())
    if (e["category"] == "Clickthrough") out.push_back(e["action"]);
  return out;
}

// ---- the hold

TEST(ParentalGateHold, SucceedsOnTheFirstFrameAfterMoreThan3000msWithTheFingerStillDown) {
  InfoScene s(540, 960);
  ASSERT_TRUE(s.playable());
  gateFromVisit(s);
  s.pressName("continue_btn");
  const uint32_t start = s.runtime.now();
  EXPECT_EQ(s.gate().phase(), Phase::HOLDING);
  EXPECT_EQ(s.gate().holdStart(), start);

  uint32_t before = start;
  ASSERT_TRUE(s.advanceUntil(
      [&] {
        if (s.outbound().empty()) before = s.runtime.now();
        return !s.outbound().empty();
      },
      5000));
  const auto out = s.outbound();
  ASSERT_EQ(out.size(), 1u);
  const uint32_t at = out[0]["t"];
  EXPECT_GT(at - start, ParentalGateView::HOLD_MS);
  EXPECT_LE(before - start, ParentalGateView::HOLD_MS) << "the frame before was not yet past 3000 ms";
  EXPECT_TRUE(s.runtime.input().strokeActive()) << "success does not wait for the release";
  EXPECT_EQ(out[0]["kind"], "browser");
  EXPECT_EQ(out[0]["url"], "https://redirect.invalid/data.php?action=goto_client_link_3");
  EXPECT_EQ(out[0]["window"], "_blank");
  EXPECT_EQ(clickThroughs(s), std::vector<std::string>{"GADGEL Website"});
  // The release that follows does nothing more, and the gate goes out.
  s.releaseAtPixel(10, 10);
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_EQ(s.outbound().size(), 1u);
  EXPECT_EQ(s.gate().phase(), Phase::IDLE);
  EXPECT_TRUE(s.gate().visible) << "the view stays shown but empty";
  EXPECT_FALSE(s.gate().hasArtwork());
}

TEST(ParentalGateHold, TheRingRoundTheButtonFillsAsItIsHeldAndEmptiesWhenLetGo) {
  InfoScene s(540, 960);
  ASSERT_TRUE(s.playable());
  gateFromVisit(s);
  auto lit = [&] {
    const nlohmann::json dots = sessionDump()["gate"]["holdDots"];
    EXPECT_EQ(dots["of"], ParentalGateView::HOLD_DOTS);
    EXPECT_EQ(dots["lit"], s.gate().litHoldDots()) << "the dump reads the artwork";
    return s.gate().litHoldDots();
  };
  EXPECT_EQ(lit(), 0) << "nothing is lit before the press";
  s.pressName("continue_btn");
  const uint32_t start = s.runtime.now();
  // A dot a twelfth of the hold (250 ms): the ring reads how far the hold has come.
  const std::pair<uint32_t, int> checkpoints[] = {{100, 0}, {260, 1}, {1510, 6}, {2760, 11}};
  for (const auto& [at, dots] : checkpoints) {
    const uint32_t due = at;   // a structured binding cannot be captured by the lambda (C++20 before clang 16)
    s.advanceUntil([&] { return s.runtime.now() - start >= due; }, 4000);
    EXPECT_EQ(lit(), dots) << at << " ms into the hold";
  }
  s.releaseAtPixel(10, 10);
  s.runtime.advanceFrames(1);
  EXPECT_EQ(lit(), 0) << "a hold let go too early starts again from an empty ring";
  EXPECT_TRUE(s.outbound().empty());
  // The next hold fills the ring from empty, and a full hold leaves it full as the gate goes out.
  s.pressName("continue_btn");
  s.runtime.advance(1000);
  EXPECT_EQ(lit(), 4);
  ASSERT_TRUE(s.advanceUntil([&] { return !s.outbound().empty(); }, 3000));
  EXPECT_EQ(lit(), ParentalGateView::HOLD_DOTS);
}

TEST(ParentalGateHold, HoldsThatEndEarlyDoNothingAndTheNextPressTimesFromZero) {
  struct Case {
    const char* what;
    uint32_t heldMs;
    int endBy;   // 0: release on the button, 1: release far outside it, 2: the app goes to the background
  };
  const Case cases[] = {{"2.9 s, released on the button", 2900, 0},
                        {"exactly 3 s", 3000, 0},
                        {"2.9 s, released in a corner of the screen", 2900, 1},
                        {"1.5 s, then the app goes to the background", 1500, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InfoScene s(540, 960);
    ASSERT_TRUE(s.playable());
    gateFromVisit(s);
    const rt::Point button = s.centreOf("continue_btn");
    s.pressName("continue_btn");
    s.runtime.advance(c.heldMs);
    // Exactly 3000 ms ends on a frame boundary at most: the frame at 3000 ms is not past it.
    if (c.endBy == 0) s.releaseAtPixel(button.x, button.y);
    if (c.endBy == 1) s.releaseAtPixel(2, 2);
    if (c.endBy == 2) {
      s.runtime.notifyActive(false);
      s.runtime.advance(2000);   // the finger "stays down" through the trip: it must not count
      s.runtime.notifyActive(true);
    }
    EXPECT_EQ(s.gate().phase(), Phase::WAITING);
    s.runtime.advance(200);
    // A second hold of 2.9 s: together well past 3 s, alone not enough.
    s.pressName("continue_btn");
    s.runtime.advance(2900);
    s.releaseAtPixel(button.x, button.y);
    s.runtime.advance(1000);
    EXPECT_TRUE(s.outbound().empty());
    EXPECT_TRUE(clickThroughs(s).empty());
    EXPECT_EQ(s.gate().phase(), Phase::WAITING) << "the gate is still waiting for a grown-up";
  }
}

TEST(ParentalGateHold, ExactlyThreeSecondsOnTheClockIsNotEnough) {
  // Pressed on a frame, the hold reaches 3000 ms exactly on a frame 180 frames later: no success
  // there; the next frame succeeds.
  InfoScene s(540, 960);
  ASSERT_TRUE(s.playable());
  gateFromVisit(s);
  s.runtime.advanceFrames(1);
  s.pressName("continue_btn");
  const uint32_t start = s.runtime.now();
  s.runtime.runUntil(start + 3000);
  EXPECT_TRUE(s.outbound().empty());
  s.runtime.advanceFrames(1);
  EXPECT_EQ(s.outbound().size(), 1u);
}

// ---- closing, and the order of success

TEST(ParentalGateClose, ClosingSendsNothingAndForgetsWhatWasAttached) {
  InfoScene s(540, 960);
  ASSERT_TRUE(s.playable());
  s.openMenu();
  ViewManager::getView(ViewTypes::SHAREAPP)->transitionIn();   // as `open shareapp` does
  s.runtime.advance(InfoScene::SETTLE_MS);
  s.tapName("facebook_btn", ViewTypes::SHAREAPP);
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_EQ(s.gate().pendingLabel(), "iOS Share Facebook");
  EXPECT_EQ(s.gate().pendingNetwork(), "Facebook");
  const size_t clicks = s.playsOf("sfx_uiclick").size();
  s.tapName("close_btn", ViewTypes::PARENTAL_GATE);
  EXPECT_EQ(s.playsOf("sfx_uiclick").size(), clicks + 1) << "the close button clicks";
  s.tapName("close_btn", ViewTypes::PARENTAL_GATE);   // a second tap mid-exit is taken once
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_EQ(s.gate().phase(), Phase::IDLE);
  EXPECT_TRUE(s.outbound().empty());
  EXPECT_TRUE(clickThroughs(s).empty());
  EXPECT_TRUE(s.hitsOfKind("social").empty());
  EXPECT_EQ(s.gate().pendingLabel(), "");
  EXPECT_EQ(s.gate().pendingNetwork(), "");
  EXPECT_TRUE(ViewManager::getView(ViewTypes::SHAREAPP)->hasArtwork()) << "the screen under the gate stays";

  // The next request carries nothing it did not attach itself.
  s.gate().showParentalGate(OutboundLinks::redirect("goto_client_link_1"));
  s.runtime.advance(InfoScene::SETTLE_MS);
  s.pressName("continue_btn");
  s.runtime.advance(3100);
  EXPECT_TRUE(clickThroughs(s).empty());
  EXPECT_TRUE(s.hitsOfKind("social").empty());
  ASSERT_EQ(s.outbound().size(), 1u);
}

TEST(ParentalGateSuccess, SendsTheLabelThenTheSocialHitThenRunsTheActionThenGoesOut) {
  InfoScene s(540, 960);
  ASSERT_TRUE(s.playable());
  std::vector<std::string> order;
  rt::setLogObserver([&](const std::string& line) {
    if (line.find("ParentalGate: success") != std::string::npos) order.push_back("success");
    if (line.find("Browser: open") != std::string::npos) order.push_back("browser");
  });
  s.gate().addClickThroughTrack("Label A");
  s.gate().addSocialTrack("Net", "Act");
  s.gate().showParentalGate("https://example.invalid/page", true, true, true);
  s.runtime.advance(InfoScene::SETTLE_MS);
  s.pressName("continue_btn");
  s.runtime.advance(3100);
  // The web address wins over the other flags; the hits go out before the action.
  const auto hits = s.hits();
  ASSERT_GE(hits.size(), 2u);
  const auto& a = hits[hits.size() - 2];
  const auto& b = hits.back();
  EXPECT_EQ(a["kind"], "event");
  EXPECT_EQ(a["action"], "Label A");
  EXPECT_EQ(b["kind"], "social");
  EXPECT_EQ(b["network"], "Net");
  const auto out = s.outbound();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["url"], "https://example.invalid/page");
  EXPECT_EQ(order, (std::vector<std::string>{"success", "browser"}));
  EXPECT_EQ(s.gate().phase(), Phase::LEAVING);
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_EQ(s.gate().phase(), Phase::IDLE);
}

// ---- every outbound button, through the gate

struct Button {
  const char* screen;   // view key
  const char* entry;    // the menu's button, or "" to open the screen directly
  const char* button;
  bool clicks;                       // click feedback on the tap
  std::vector<std::string> atTap;    // Clickthrough events sent at the tap
  std::vector<std::string> atGate;   // Clickthrough events sent on success
  const char* network;               // social interaction on success ("" none)
  nlohmann::json outbound;           // the fields the outbound line carries
};

TEST(ParentalGateButtons, EveryButtonSendsItsHitsAndItsActionOnlyAfterTheHold) {
  const std::string R = "https://redirect.invalid/data.php?action=";
  const std::string body =
      "Dirovid GADGEL. A great new app that allows you to talk like Vexlos GADGEL the robot. https://gadgel.invalid/get";
  const std::vector<Button> buttons = {
      {"htp", "howToPlay_btn", "vexlo_btn", false, {}, {"How to Play Screen - Vexlo"}, "", {{"kind", "browser"}, {"url", R + "goto_client_link_1"}}},
      {"visitgadgel", "visitGadgel_btn", "vexlo_btn", false, {}, {"Visit Gadgel Screen - Vexlo"}, "", {{"kind", "browser"}, {"url", R + "goto_client_link_1"}}},
      {"visitgadgel", "visitGadgel_btn", "website_btn", true, {}, {"GADGEL Website"}, "", {{"kind", "browser"}, {"url", R + "goto_client_link_3"}}},
      {"visitgadgel", "visitGadgel_btn", "twitter_btn", true, {}, {"GADGEL Twitter Page"}, "", {{"kind", "browser"}, {"url", R + "goto_client_link_5"}}},
      {"visitgadgel", "visitGadgel_btn", "facebook_btn", true, {}, {"GADGEL Facebook Page"}, "", {{"kind", "browser"}, {"url", R + "goto_client_link_4"}}},
      {"rateapp", "rateApp_btn", "vexlo_btn", false, {}, {"Rate App Screen - Vexlo"}, "", {{"kind", "browser"}, {"url", R + "goto_client_link_1"}}},
      {"rateapp", "rateApp_btn", "rateAppNow_btn", true, {}, {"Rate App"}, "", {{"kind", "ratePrompt"}, {"op", "show"}, {"title", "Rate Dirovid GADGEL"}, {"message", "Please rate Dirovid GADGEL!"}}},
      {"shareapp", "", "vexlo_btn", false, {}, {"Share App Screen - Vexlo"}, "", {{"kind", "browser"}, {"url", R + "goto_client_link_1"}}},
      {"shareapp", "", "twitter_btn", true, {}, {"iOS Share Twitter"}, "Twitter", {{"kind", "browser"}, {"url", R + "goto_share_twitter"}}},
      {"shareapp", "", "facebook_btn", true, {}, {"iOS Share Facebook"}, "Facebook", {{"kind", "browser"}, {"url", R + "goto_share_facebook"}}},
      {"shareapp", "", "email_btn", false, {}, {}, "", {{"kind", "mail"}, {"subject", "Dirovid GADGEL"}, {"recipients", nlohmann::json::array()}, {"body", body}}},
      {"credits", "credits_btn", "vexlo_btn", false, {"Credits - Vexlo"}, {"Credits - Vexlo", "Credits - Vexlo"}, "", {{"kind", "browser"}, {"url", R + "goto_client_link_1"}}},
      {"credits", "credits_btn", "nimb_btn", false, {"Credits - Nimb"}, {"Credits - Nimb", "Credits - Nimb"}, "", {{"kind", "browser"}, {"url", R + "goto_client_link_2"}}},
  };
  for (const Button& b : buttons) {
    SCOPED_TRACE(std::string(b.screen) + " " + b.button);
    InfoScene s(540, 960);
    ASSERT_TRUE(s.playable());
    s.openMenu();
    if (*b.entry)
      s.tapName(b.entry);
    else
      ViewManager::getView(b.screen)->transitionIn();
    s.runtime.advance(InfoScene::SETTLE_MS);
    const size_t clicks = s.playsOf("sfx_uiclick").size();
    s.tapName(b.button, b.screen);
    EXPECT_EQ(s.playsOf("sfx_uiclick").size(), clicks + (b.clicks ? 1 : 0));
    EXPECT_EQ(clickThroughs(s), b.atTap);
    s.runtime.advance(InfoScene::SETTLE_MS);
    // Nothing has left the app: the gate waits for a grown-up, on this Android build too.
    EXPECT_TRUE(AndroidSettings::getInstance().isAndroid);
    EXPECT_TRUE(s.outbound().empty());
    EXPECT_TRUE(s.hitsOfKind("social").empty());
    ASSERT_EQ(s.gate().phase(), Phase::WAITING);
    EXPECT_EQ(s.screenViews().back(), "Parental Gate View");

    s.pressName("continue_btn");
    s.runtime.advance(3100);
    EXPECT_EQ(clickThroughs(s), b.atGate);
    const auto social = s.hitsOfKind("social");
    if (*b.network) {
      ASSERT_EQ(social.size(), 1u);
      EXPECT_EQ(social[0]["network"], b.network);
      EXPECT_EQ(social[0]["action"], "iOS Share");
    } else {
      EXPECT_TRUE(social.empty());
    }
    const auto out = s.outbound();
    ASSERT_EQ(out.size(), 1u);
    for (auto& [k, v] : b.outbound.items()) EXPECT_EQ(out[0][k], v) << k;
  }
}

// ---- safe forms

TEST(ParentalGateSafeForms, WithTheGateDisabledTheActionAndItsHitsGoAtTheTap) {
  InfoScene s(540, 960);
  ASSERT_TRUE(s.playable());
  AndroidSettings::getInstance().isParentalGateEnabled = false;
  s.openMenu();
  s.tapName("credits_btn");
  s.runtime.advance(InfoScene::SETTLE_MS);
  s.tapName("nimb_btn", ViewTypes::CREDITS);
  EXPECT_EQ(s.gate().phase(), Phase::IDLE) << "nothing to show";
  EXPECT_EQ(clickThroughs(s), (std::vector<std::string>{"Credits - Nimb", "Credits - Nimb"}));
  ASSERT_EQ(s.outbound().size(), 1u);
  EXPECT_EQ(s.outbound()[0]["url"], "https://redirect.invalid/data.php?action=goto_client_link_2");
}

TEST(ParentalGateSafeForms, TheMenusShareSheetWaitsForTheGateAndTheMenuStaysUsable) {
  InfoScene s(540, 960);
  ASSERT_TRUE(s.playable());
  s.openMenu();
  const size_t clicks = s.playsOf("sfx_uiclick").size();
  s.tapName("shareApp_btn");
  EXPECT_EQ(s.playsOf("sfx_uiclick").size(), clicks) << "no click feedback";
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_TRUE(s.outbound().empty());
  EXPECT_TRUE(s.hitsOfKind("social").empty());
  EXPECT_FALSE(ViewManager::getView(ViewTypes::SHAREAPP)->hasArtwork()) << "no Share screen on this build";
  s.pressName("continue_btn");
  s.runtime.advance(3100);
  const auto social = s.hitsOfKind("social");
  ASSERT_EQ(social.size(), 1u);
  EXPECT_EQ(social[0]["network"], "Android");
  EXPECT_EQ(social[0]["action"], "Social Share");
  const auto out = s.outbound();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["kind"], "share");
  EXPECT_EQ(out[0]["subject"], "Dirovid GADGEL");
  EXPECT_EQ(out[0]["text"],
            "Dirovid GADGEL. A great new app that allows you to talk like Vexlos GADGEL the robot. https://gadgel.invalid/get");
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_TRUE(s.menu().enabled());
  s.tapName("howToPlay_btn");
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_TRUE(ViewManager::getView(ViewTypes::HOWTOPLAY)->hasArtwork());
}

TEST(ParentalGateSafeForms, ThePromptsOwnRateChoiceOpensTheStoreOnlyThroughTheGate) {
  // A second launch three days after the first, one robot touch short of the 30 significant events.
  const PromptStorage storage("gadgel-gate-prompt-", 1, 29);
  InfoScene s(540, 960, 1, storage.dir);
  ASSERT_TRUE(s.playable());
  auto& prompt = rt::RatePrompt::get();
  ASSERT_TRUE(prompt.isCreated());
  ASSERT_FALSE(prompt.isShowing());
  s.tap(s.cx(), 775);   // the chest: the 30th significant event
  s.runtime.advanceFrames(2);
  ASSERT_TRUE(prompt.isShowing()) << "the counts bring the prompt up over the garden";
  EXPECT_FALSE(prompt.showingStoreAtOnce());
  EXPECT_EQ(prompt.shownMessage(), RatePromptController::ANDROID_MESSAGE);
  // Wait out the robot's reaction: once it is ready again it would listen, but not under the dialog.
  ASSERT_TRUE(s.advanceUntil([&] { return s.state() == StateController::STATE_READY; }, 20000));
  s.runtime.advanceFrames(70);
  EXPECT_TRUE(s.voice().isMicMuted()) << "nobody is recorded under the dialog";
  s.key(KeyCode::ARROW_DOWN);   // the garden's shortcut for sleep
  s.key(KeyCode::ARROW_LEFT);   // and for the house visit
  s.runtime.advanceFrames(2);
  EXPECT_FALSE(AppSettings::getInstance().isPoweredDown);
  EXPECT_FALSE(s.gestures().isPoweredDown);
  EXPECT_TRUE(s.requestsOf(GADGEL::EXIT).empty());

  s.tapName(rt::RatePrompt::RATE_BUTTON);
  EXPECT_FALSE(prompt.isShowing());
  EXPECT_TRUE(s.outbound().empty()) << "the store waits for the gate";
  s.runtime.advance(InfoScene::SETTLE_MS);
  ASSERT_EQ(s.gate().phase(), Phase::WAITING);
  s.runtime.advanceFrames(2);
  EXPECT_TRUE(s.voice().isMicMuted());
  s.pressName("continue_btn");
  s.runtime.advance(3100);
  const auto out = s.outbound();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["kind"], "browser");
  EXPECT_EQ(out[0]["url"], prompt.storeAddress());
  // Its outcome events as before.
  std::vector<std::string> rating;
  for (auto& e : s.events())
    if (e["category"] == "Rating") rating.push_back(e["action"]);
  EXPECT_EQ(rating, (std::vector<std::string>{"Prompt shown", "Did rate"}));
  // Gone, the garden listens again.
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_FALSE(s.voice().isMicMuted());
}

TEST(ParentalGateSafeForms, ThePromptIsAPicturePanelOverTheDimmedAppWhoseChoicesCountByPictureOrWord) {
  struct Choice {
    const char* button;
    bool onTheWord;   // the tap lands on the word under the picture, else on the picture
    std::vector<std::string> rating;
  };
  const Choice choices[] = {
      {rt::RatePrompt::LATER_BUTTON, true, {"Prompt shown", "Declined to rate"}},
      {rt::RatePrompt::NEVER_BUTTON, false, {"Prompt shown", "Will never rate"}},
      {rt::RatePrompt::RATE_BUTTON, true, {"Prompt shown", "Did rate"}},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.button);
    const PromptStorage storage("gadgel-gate-prompt-art-", 1, 29);
    InfoScene s(540, 960, 1, storage.dir);
    ASSERT_TRUE(s.playable());
    auto& prompt = rt::RatePrompt::get();
    s.tap(s.cx(), 775);   // the chest: the 30th significant event brings the prompt up
    s.runtime.advanceFrames(2);
    ASSERT_TRUE(prompt.isShowing());
    auto dialog = prompt.dialog();
    auto panel = dialog->getChild<rt::Container>("panel");
    ASSERT_TRUE(panel);
    // The garden shows through: the dialog's only full-screen layer is the art's veil.
    EXPECT_TRUE(dialog->findByName("backdrop_mc"));
    bool face = false, veil = false;
    std::function<void(const rt::DisplayObject&)> look = [&](const rt::DisplayObject& o) {
      if (const auto* b = dynamic_cast<const rt::Bitmap*>(&o)) {
        face = face || b->piece().name == "rate_prompt_panel";
        veil = veil || b->piece().name == "info_veil";
      }
      if (const auto* box = dynamic_cast<const rt::Container*>(&o))
        for (const auto& child : box->children()) look(*child);
    };
    look(*dialog);
    EXPECT_TRUE(face) << "the panel is the screens' picture-book panel";
    EXPECT_TRUE(veil) << "the app is dimmed, not hidden";
    auto button = panel->getChild<rt::Container>(c.button);
    ASSERT_TRUE(button);
    rt::DisplayObject* word = nullptr;
    for (const auto& child : button->children())
      if (auto* t = dynamic_cast<rt::TextField*>(child.get())) word = t;
    ASSERT_TRUE(word) << "each round choice has its word";
    const rt::Rect r = rt::drawnBounds(c.onTheWord ? *word : *button->getChildAt(0));
    const rt::Point at{r.x + r.width / 2, r.y + r.height / 2};
    s.runtime.input().pointerDown(at.x, at.y);
    s.runtime.input().pointerUp(at.x, at.y);
    EXPECT_FALSE(prompt.isShowing());
    std::vector<std::string> rating;
    for (auto& e : s.events())
      if (e["category"] == "Rating") rating.push_back(e["action"]);
    EXPECT_EQ(rating, c.rating);
    if (std::string(c.button) == rt::RatePrompt::RATE_BUTTON) {
      s.runtime.advance(InfoScene::SETTLE_MS);
      EXPECT_EQ(s.gate().phase(), Phase::WAITING) << "the store still waits for the gate";
      EXPECT_TRUE(s.outbound().empty());
    }
  }
}

TEST(ParentalGateSafeForms, AGateAskedForDuringTheIntroShowsAboveItAndTakesTheHold) {
  // Counts reached on an earlier run: the prompt comes up at launch, over the intro.
  const PromptStorage storage("gadgel-gate-intro-", 3, 40);
  InfoScene s(540, 960, 1, storage.dir);
  auto& prompt = rt::RatePrompt::get();
  ASSERT_TRUE(s.advanceUntil([&] { return prompt.isShowing(); }, 1000));
  s.tapName(rt::RatePrompt::RATE_BUTTON);
  s.runtime.advance(InfoScene::SETTLE_MS);
  ASSERT_TRUE(ViewManager::getView(ViewTypes::INTRO)->visible) << "still in the intro";
  ASSERT_EQ(s.gate().phase(), Phase::WAITING);
  // What a finger on the gate's button touches is the gate, not the intro drawn over it.
  const rt::Point p = s.centreOf("continue_btn", ViewTypes::PARENTAL_GATE);
  bool onGate = false;
  for (rt::DisplayObject* o = s.runtime.stage().hitTarget(p.x, p.y); o; o = o->parent())
    if (o == &s.gate()) onGate = true;
  EXPECT_TRUE(onGate);
  s.runtime.input().pointerDown(p.x, p.y);
  s.runtime.advance(3100);
  s.runtime.input().pointerUp(p.x, p.y);
  const auto out = s.outbound();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["url"], prompt.storeAddress());
}

TEST(ParentalGateSafeForms, APromptShownAfterTheGateOpensTheStoreAtOnce) {
  InfoScene s(540, 960);
  ASSERT_TRUE(s.playable());
  s.openMenu();
  s.tapName("rateApp_btn");
  s.runtime.advance(InfoScene::SETTLE_MS);
  s.tapName("rateAppNow_btn", ViewTypes::RATEAPP);
  s.runtime.advance(InfoScene::SETTLE_MS);
  s.pressName("continue_btn");
  s.runtime.advance(3100);
  s.releaseAtPixel(1, 1);
  auto& prompt = rt::RatePrompt::get();
  ASSERT_TRUE(prompt.isShowing());
  EXPECT_TRUE(prompt.showingStoreAtOnce());
  s.runtime.advance(InfoScene::SETTLE_MS);
  s.tapName(rt::RatePrompt::RATE_BUTTON);
  const auto out = s.outbound();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]["kind"], "ratePrompt");
  EXPECT_EQ(out[1]["kind"], "browser");
  EXPECT_EQ(out[1]["url"], prompt.storeAddress());
  EXPECT_EQ(s.gate().phase(), Phase::IDLE) << "one gate for one grown-up";
}

TEST(ParentalGateSafeForms, TheGateCreatesAMissingPromptOnceWithoutOutcomeEvents) {
  InfoScene s(540, 960);
  ASSERT_TRUE(s.playable());
  // A run in which the prompt was not created at start-up (another platform before its start date).
  AndroidSettings::getInstance().isParentalGateEnabled = false;
  AndroidSettings::getInstance().isRatePromptInitiated = false;
  rt::RatePrompt::get() = rt::RatePrompt();
  s.gate().showParentalGate("", false, false, true);
  s.gate().showParentalGate("", false, false, true);
  auto& prompt = rt::RatePrompt::get();
  EXPECT_TRUE(prompt.isCreated());
  EXPECT_TRUE(AndroidSettings::getInstance().isRatePromptInitiated);
  std::vector<std::string> ops;
  for (auto& o : s.outbound()) ops.push_back(o["op"]);
  EXPECT_EQ(ops, (std::vector<std::string>{"create", "show", "show"}));
  EXPECT_EQ(s.outbound()[0]["numbers"], nlohmann::json::array({0, 100, 0, 2}));
  s.runtime.advanceFrames(2);
  s.tapName(rt::RatePrompt::LATER_BUTTON);
  for (auto& e : s.events()) EXPECT_NE(e["category"], "Rating");
}

}   // namespace
