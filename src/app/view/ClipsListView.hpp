// ClipsListView: the child's clips, each as its first picture on a panel of twelve places; a tap
// on one plays it on the clip screen (clipWanted: the root hands it over). The bin at the top
// turns the taps into removals while it is on (each place then wears a cross), so a clip goes only
// by the child's own two taps. The grown-ups' line at the bottom tells how many clips there are
// and how much of the device they take.
//
// Reached from the film button's long press and from the clip screen. A damaged clip file is not
// listed (the store leaves it out with a log line), but its bytes count in the figure.
#pragma once
#include <string>
#include <vector>

#include "app/view/PanelView.hpp"
#include "lib/signals/Signal.hpp"
#include "runtime/display/Picture.hpp"

class ClipsListView : public PanelView {
 public:
  static constexpr const char* KEY = "clips";
  static constexpr const char* SCREEN_NAME = "Clips List View";
  static constexpr int SLOTS = 12;

  ClipsListView();
  ~ClipsListView() override;

  void transitionIn() override;
  void transitionOut() override;

  bool deleting() const { return _deleting; }
  // The ids shown, slot by slot (slot1_btn first).
  const std::vector<std::string>& shownIds() const { return _ids; }
  // The dump's "clips" section.
  void addToDump(nlohmann::json& dump) const override;

  Signal<const std::string&> clipWanted;   // play this clip on the clip screen

  // The grown-ups' line: "3 clips, 4.2 MB" in the current language.
  static std::string diskUseText(size_t clips, uint64_t bytes);

 protected:
  void onControlTap(const std::string& id, rt::DisplayObject* control) override;
  void onArtworkBuilt() override;

 private:
  void fill();
  void setDeleting(bool on);
  rt::Container* panelContainer() const;

  bool _deleting = false;
  std::vector<std::string> _ids;
  uint64_t _diskUse = 0;
  std::string _chosen;   // the clip to play once the panel is out
  uint64_t _languageListener = 0;
};
