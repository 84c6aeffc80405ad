// ClipView: the clip screen. A clip just filmed plays back at once on a picture-book panel over the
// dimmed garden, with play and pause, a progress bar and two picture buttons: keep (a heart) and
// throw away (a bin). A kept clip the child picks in the clips list plays on the same screen.
//
// A clip is in the store as soon as it is filmed (nothing filmed is lost if the app stops before
// the child chooses): the bin removes it, the heart keeps it. When twelve others are kept the heart
// brings up a card with the oldest clip's picture and a bin: only that tap removes the oldest, and
// the arrow goes back without removing anything. The list button opens the clips list; the
// grown-ups' button asks the parental gate to save or share a copy (shareWanted: the root hands it
// to the gate), and nothing of the clip leaves before a completed hold.
//
// While the artwork is up the microphone stays shut (its row in the screens' table: the voice
// engine's gate answers "dialog") and the garden takes no input; the app going to the background
// pauses the clip. The pictures are drawn into a Picture in the panel's window and the sound plays
// through the mixer (rt::ClipPlayer); in the page the page's own video element plays the clip over
// the canvas.
//
//   clipView->showClip("clip-0007");   // just filmed: keep or throw away
//   clipView->watch("clip-0003");      // from the list: the list comes back after it
#pragma once
#include <memory>
#include <string>

#include "app/view/PanelView.hpp"
#include "lib/signals/Signal.hpp"
#include "runtime/clips/ClipStore.hpp"
#include "runtime/display/Picture.hpp"

namespace rt {
class ClipPlayer;
}

class ClipView : public PanelView {
 public:
  static constexpr const char* KEY = "clip";
  static constexpr const char* SCREEN_NAME = "Clip View";

  ClipView();
  ~ClipView() override;

  // Opens the screen on a clip just filmed (the newest clip when the id is empty).
  void showClip(const std::string& id = "");
  // Opens the screen on a kept clip chosen in the clips list; leaving goes back to the list.
  void watch(const std::string& id);

  void transitionIn() override;
  void transitionOut() override;
  // Pauses the clip (the app went to the background, the gate came up).
  void pause();

  const std::string& clipId() const { return _id; }
  bool isPlaying() const;
  bool fullCardShown() const;
  // The dump's "clip" section.
  void addToDump(nlohmann::json& dump) const override;

  Signal<> listWanted;                      // the clips list should come in
  Signal<const std::string&> shareWanted;   // a grown-up asked to save or share this clip's file

 protected:
  void onControlTap(const std::string& id, rt::DisplayObject* control) override;
  void onArtworkBuilt() override;
  void beforeTearDown() override;

 private:
  void openPlayer();
  void closePlayer();
  void togglePlay();
  void keep();
  void throwAway();
  void removeOldestAndKeep();
  void showFullCard(bool shown);
  void step();
  void leave(bool toList);
  rt::ClipStore store() const;
  rt::Container* panelContainer() const;

  std::string _id;
  std::filesystem::path _file;
  bool _fromList = false;
  std::unique_ptr<rt::ClipPlayer> _player;
  rt::PicturePtr _oldestPicture;
  uint64_t _frameListener = 0;
  bool _leavingToList = false;
};
