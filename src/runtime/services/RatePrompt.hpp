// RatePrompt: the platform's rating-prompt extension: our own prompt that asks, now and then,
// for a rating in the app store.
//
// It is created once per run with the store id, a title, a message, three button labels and the
// four numbers of RatePromptRules (which also explains how they combine and in what order they are
// checked). It counts launches, days since the first launch and significant events in its own
// small file, rate-prompt.json in the private storage directory, written whole at every change;
// "Don't ask again" and a rating are remembered there across runs. After appLaunched() and after
// each userDidSignificantEvent() it asks RatePromptRules whether to show itself; a first launch
// never shows it. When the counts are reached it comes up on the next turn of the loop.
// showRatingPrompt() shows it at once, whatever the counts.
//
// The dialog is drawn over the whole app, on top of the stage: a veil that dims the app and takes
// every tap, and a panel with the title, the message and three buttons (rate_btn, later_btn,
// never_btn). With the app's art loaded (the symbols RatePromptFace, RatePromptRateFace,
// RatePromptLaterFace, RatePromptNeverFace) it is a picture-book panel with five stars and three
// round picture buttons side by side, each with its label under it; without it, plain shapes. Choosing to rate opens the store page, the store address of the build followed by
// the store id, in the system browser. Listeners hear the four outcomes on the app thread.
//
// A rate handler, when set, receives the store address instead of the browser for a prompt that
// came up by itself: the app sends it through its own check first. A prompt shown with
// showRatingPrompt(..., storeAtOnce = true), asked for after that check, opens the store at once.
//
//   auto& prompt = rt::RatePrompt::get();
//   prompt.create("12345", "Rate it", "Do you like it?", "Yes", "Later", "Never", {0, 30, 0, 2});
//   prompt.addListener(rt::RatePrompt::Outcome::RATE, [] { ... });
//   prompt.appLaunched();
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/ListenerList.hpp"
#include "runtime/services/RatePromptRules.hpp"

namespace rt {

class Container;
class TextField;

class RatePrompt {
 public:
  static constexpr bool ENDS_WITH_RUNTIME = true;   // rt::perRun: destroyed with its runtime
  enum class Outcome { DISPLAYED,
                       RATE,
                       LATER,
                       NEVER };

  static constexpr const char* FILE_NAME = "rate-prompt.json";
  static constexpr const char* DIALOG_NAME = "ratePrompt_mc";
  static constexpr const char* RATE_BUTTON = "rate_btn";
  static constexpr const char* LATER_BUTTON = "later_btn";
  static constexpr const char* NEVER_BUTTON = "never_btn";

  static RatePrompt& get();   // the run's extension (created or not)

  // Sets the prompt up; once per run (a second call is logged and ignored). Reads the counts file.
  bool create(const std::string& storeId, const std::string& title, const std::string& message,
              const std::string& rateLabel, const std::string& laterLabel, const std::string& neverLabel,
              const RatePromptNumbers& numbers);
  bool isCreated() const { return _created; }

  void appLaunched();               // counts this launch (once a run), then may show the prompt
  void userDidSignificantEvent();   // counts one significant event, then may show the prompt
  // Shows the prompt now with this title and message, whatever the counts. storeAtOnce: the rate
  // choice of this showing opens the store itself, without the rate handler.
  void showRatingPrompt(const std::string& title, const std::string& message, bool storeAtOnce = false);
  // Where the rate choice of a prompt that came up by itself sends the store address (empty: the
  // browser, at once).
  void setRateHandler(std::function<void(const std::string& storeAddress)> handler) {
    _rateHandler = std::move(handler);
  }

  uint64_t addListener(Outcome outcome, std::function<void()> fn);
  void removeListener(uint64_t id);

  bool isShowing() const { return _dialog != nullptr; }
  bool showingStoreAtOnce() const { return _storeAtOnce; }
  const std::string& shownTitle() const { return _shownTitle; }
  const std::string& shownMessage() const { return _shownMessage; }
  std::shared_ptr<Container> dialog() const { return _dialog; }
  const RatePromptCounts& counts() const { return _counts; }
  const std::string& storeAddress() const { return _storeAddress; }
  // Replaces the wall clock (ms since 1970) for this run: tests move days at will.
  void setWallClock(std::function<int64_t()> clock) { _clock = std::move(clock); }

  void onTurn();

 private:
  void maybeShow(const char* why);
  void show(const std::string& title, const std::string& message, bool storeAtOnce);
  void choose(Outcome outcome);
  void hide();
  void emit(Outcome outcome);
  void load();
  void save();
  int64_t nowMs() const;

  bool _created = false;
  bool _launched = false;
  bool _showPending = false;   // decided to show; comes up on the next turn
  std::string _title, _message, _rateLabel, _laterLabel, _neverLabel;
  std::string _storeAddress;
  std::string _shownTitle, _shownMessage;
  bool _storeAtOnce = false;   // the showing on screen opens the store without the rate handler
  std::function<void(const std::string&)> _rateHandler;
  RatePromptNumbers _numbers;
  RatePromptCounts _counts;
  std::function<int64_t()> _clock;
  std::shared_ptr<Container> _dialog;
  ListenerList<> _listeners;   // one topic per outcome
};

}   // namespace rt
