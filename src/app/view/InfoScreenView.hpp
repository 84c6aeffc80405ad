// InfoScreenView: what the five information screens of the info menu share: the entry slide and
// its screen view, the exit slide, and the buttons every one of them has: close (back to the robot,
// taking the menu with it), back (to the menu) and the client firm's button (through the parental
// gate, with the screen's own click-through label).
//
// A screen adds its own buttons in onScreenButton and, like the menu, takes each of its exits once.
// It announces its two ways out, which AppRootContainer joins to the menu: `closing` (the menu
// goes and hands the scene back to the robot) and `backToMenu` (the menu shows again).
//
//   class VisitGadgelView : public InfoScreenView { ... bool onScreenButton(...) override; };
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/view/PanelView.hpp"
#include "lib/signals/Signal.hpp"

class ParentalGateView;

class InfoScreenView : public PanelView {
 public:
  Signal<> closing;
  Signal<> backToMenu;
  // The gate every outbound action of the screen waits for (AppRootContainer hands it over).
  void setGate(const std::shared_ptr<ParentalGateView>& gate) { _gate = gate; }
  void transitionIn() override;
  void transitionOut() override;

  const std::string& screenName() const { return _screenName; }
  // The screen's entry in the dump's "screens" section, under its view key.
  void addToDump(nlohmann::json& dump) const override;
  virtual nlohmann::json dumpSection() const;

 protected:
  // symbol: the artwork; screenName: the screen view sent on entry; clientLabel: the click-through
  // label of vexlo_btn; buttons: the screen's own buttons (the common three are added).
  InfoScreenView(std::string key, std::string symbol, std::string screenName, std::string clientLabel,
                 std::vector<std::string> buttons);

  void onControlTap(const std::string& id, rt::DisplayObject* control) override;
  // The screen's own buttons; true when the name was one of them.
  virtual bool onScreenButton(const std::string& /*id*/, rt::DisplayObject* /*control*/) { return false; }
  // Called after the client firm's button has requested its page (Credits sends its own event).
  virtual void afterClientLink() {}
  // Before the entry slide.
  virtual void onEntry() {}

  // The gate, with the label (and where given the social interaction) attached.
  ParentalGateView* gate() const { return _gate.lock().get(); }   // null before setGate
  void requestPage(const std::string& label, const std::string& action) const;
  static void click(rt::DisplayObject* control);

 private:
  void close(rt::DisplayObject* control);
  void back(rt::DisplayObject* control);
  std::string _key;
  std::string _screenName;
  std::string _clientLabel;
  std::weak_ptr<ParentalGateView> _gate;
};
