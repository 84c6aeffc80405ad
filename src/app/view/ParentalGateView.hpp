// ParentalGateView: the parental gate in front of every action that takes the child out of the
// app or speaks on the family's behalf: web pages, posts, tweets, e-mail, the share sheet, the
// rating prompt and the store.
//
// A caller attaches the analytics that belong to the action (addClickThroughTrack, addSocialTrack),
// then requests the action (showParentalGate, or requestAction for e-mail and the share sheet).
// Where the gate is in force (isParentalGateEnabled, on every platform) the gate comes in, and a
// grown-up must hold its continue button for more than HOLD_MS: the hold is timed on every frame
// against the millisecond clock and succeeds while the finger is still down. Any release, wherever
// it happens, and the app going to the background end the hold; closing the gate runs nothing and
// sends nothing. On success the attached analytics are sent, then the first action that applies
// runs, then the gate goes out. Where the gate is not in force the action runs at once.
//
// The gate also stands between the rating prompt and the store: a prompt that came up by itself
// hands the store address here. A prompt the gate itself shows opens the store at once, so a
// grown-up passes the gate once.
//
//   gate->addClickThroughTrack("GADGEL Website");
//   gate->showParentalGate(OutboundLinks::redirect("goto_client_link_3"));
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/view/PanelView.hpp"
#include "lib/signals/Signal.hpp"

class ParentalGateView : public PanelView {
 public:
  static constexpr uint32_t HOLD_MS = 3000;   // success needs more than this
  static constexpr double PRESSED_SCALE = 0.9;
  static constexpr uint32_t PRESS_MS = 100;
  static constexpr int HOLD_DOTS = 12;   // the ring round the button: a dot lit per twelfth of HOLD_MS held
  static constexpr const char* SCREEN_NAME = "Parental Gate View";
  static constexpr const char* RATE_TITLE = "Rate Dirovid GADGEL";
  static constexpr const char* RATE_CREATE_MESSAGE = "Do you want to rate Dirovid GADGEL?";
  static constexpr const char* RATE_SHOW_MESSAGE = "Please rate Dirovid GADGEL!";

  enum class Action { NONE,
                      WEB,
                      FACEBOOK,
                      TWEET,
                      RATING,
                      EMAIL,
                      SHARE_SHEET,
                      CLIP,
                      SCREEN };
  enum class Phase { IDLE,
                     WAITING,
                     HOLDING,
                     LEAVING };

  ParentalGateView();
  ~ParentalGateView() override;

  void addClickThroughTrack(const std::string& label);
  void addSocialTrack(const std::string& network, const std::string& action);
  // A non-empty address requests that web page; otherwise the flags say which action.
  void showParentalGate(const std::string& url = "", bool facebook = false, bool tweet = false, bool rating = false);
  // The e-mail composer or the share sheet with the app's share texts, behind the gate as well.
  void requestAction(Action action);
  // A copy of a filmed clip saved or shared (rt::ClipExport), and then the "Clip Shared" event.
  void requestClipExport(const std::filesystem::path& clip);
  // A screen for grown-ups only (the parents' corner): on success `screenUnlocked` says which, and
  // whoever joined it brings the screen in.
  void requestScreen(const std::string& key);
  Signal<const char*> screenUnlocked;
  static constexpr const char* CLIP_EVENT_CATEGORY = "Film";
  static constexpr const char* CLIP_EVENT_ACTION = "Clip Shared";

  void transitionIn() override;
  void transitionOut() override;

  // The hold ends without success (the app went to the background, the finger left).
  void endHold();
  bool isInForce() const;
  Phase phase() const;
  uint32_t holdStart() const { return _holdStart; }
  // The lit dots of the hold's ring, counted in the artwork (0 without it).
  int litHoldDots() const;
  Action pendingAction() const;
  const std::string& targetURL() const { return _url; }
  const std::string& pendingLabel() const { return _clickThroughLabel; }
  const std::string& pendingNetwork() const { return _socialNetwork; }
  // The dump's "gate" and "ratePrompt" sections.
  void addToDump(nlohmann::json& dump) const override;

 protected:
  void onControlTap(const std::string& id, rt::DisplayObject* control) override;
  void onPress(const std::string& id, rt::DisplayObject* target) override;
  void onRelease(const rt::InputEvent& e) override;
  void onArtworkBuilt() override;

 private:
  // The request just set: the gate comes in where it is in force, else the action runs at once.
  void holdOrRun();
  void startHold();
  void stopCheck();
  void checkHold();
  void success();
  void runAction();
  void scaleButton(double scale);
  void showHoldDots(int lit);   // lights the first `lit` dots of the ring and puts the others out
  rt::DisplayObjectPtr continueButton() const;

  uint32_t _holdStart = 0;
  std::string _url;
  bool _isURL = false, _isFacebook = false, _isTweet = false, _isRating = false;
  bool _isEmail = false, _isShareSheet = false, _isClip = false;
  std::filesystem::path _clip;
  std::string _screen;   // SCREEN: the key of the screen the hold unlocks
  std::string _clickThroughLabel;
  std::string _socialNetwork, _socialAction;
  uint64_t _frameListener = 0;
};
