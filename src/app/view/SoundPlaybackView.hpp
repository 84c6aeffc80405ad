// SoundPlaybackView: the soundboard: twelve lines of the robot on two pages of six buttons, and
// one recording of the child's own voice that can be recorded, played back and deleted and that
// survives restarts.
//
// transitionIn builds the artwork SoundPopupGraphics, pauses the robot's frame step
// (isPoweredDown), fades the artwork in and slides the panel in from the right; when the fade-in
// is over the stage view is lifted over the panel (taking no presses of its own, so that what
// lies under the robot can still be pressed) and the robot plays its soundboard animation. The
// record button runs the record state machine (RecordState):
//
//   Blank --record--> Recording --stop, 10 s, close--> SoundAvailable
//   SoundAvailable --play--> Playing --stop, recorded time over, close--> SoundAvailable
//   SoundAvailable or Playing --delete--> Blank
//
// The progress bar follows the clock from the record or play press; a playback ends when the
// recorded time measured here has passed, whatever the engine's sound does. After a stop the
// "thinking" overlay stays up while the voice engine converts the recording, and takes the
// presses meant for the record and delete buttons; if the conversion stored nothing (a stop
// before the engine began to capture) the screen offers to record again. A recorded time of 0
// counts as no recording. Presses count while the screen is enabled (from the show to the close
// press); horizontal swipes anywhere turn the pages, even during the fade-out. transitionOut
// stops a recording or playback, stops the panel's running tweens and starts one exit: the
// robot goes back to its place 500 ms after the close, the gesture layer and the HUD 1000 ms
// after that, and the artwork is disposed of when its fade-out ends. The robot's way back is
// announced (robotWanted, joined by AppRootContainer to MainStageView::bringRobotBack).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "lib/display/view/View.hpp"
#include "lib/signals/Signal.hpp"
#include "runtime/display/Clip.hpp"

class MainStageView;

class SoundPlaybackView : public View {
 public:
  static constexpr double RECORD_DIMMED_ALPHA = 0.4;
  Signal<> robotWanted;   // ROBOT_BACK_MS after the close: the robot should come back
  // The own recording's state. None until the screen is first shown.
  enum class RecordState { None,
                           Blank,
                           Recording,
                           SoundAvailable,
                           Playing };
  // Its name in the dumps: "" (None), "blank_recording", "recording", "sound_available", "playing".
  static const char* recordStateName(RecordState s);

  static constexpr uint32_t MAX_RECORD_TIME = 10000;   // ms, the longest recording
  static constexpr double PAGE_OFFSET = 545;           // x of the page that is not shown
  static constexpr double BAR_EMPTY_X = -330;          // bar_mc's x at 0 and at 1
  static constexpr double BAR_FULL_X = 15;
  static constexpr uint32_t REPLAY_RATE = 44100;   // floats of the stored recording a second
  static constexpr uint32_t LATE_STOP_MS = 1000;   // no stop at the limit is later than this
  static constexpr const char* CATEGORY = "Soundboard Interaction";

  struct Line {
    const char* name;   // the analytics label
    const char* key;    // the sound key
  };
  static const std::array<Line, 12> LINES;

  SoundPlaybackView();
  ~SoundPlaybackView() override;

  void transitionIn() override;
  void transitionOut() override;
  bool hasArtwork() const override { return _artwork != nullptr; }
  void addToDump(nlohmann::json& dump) const override;

  void handleRecordPlayButton();
  void updateSoundPercentage(double fraction);   // the bar at -330 + 345 x fraction
  void animateToFullBar();

  // ---- what the screen shows (dumps and tests)
  RecordState recordState() const { return _recordState; }
  bool enabled() const { return _enabled; }
  int currentPage() const { return _currentPage; }
  uint32_t recordedTime() const { return _recordedTime; }
  bool overlayVisible() const;
  rt::ClipPtr artwork() const { return _artwork; }

 private:
  void build();
  void dispose();
  void giveButtonsTheirLines();
  bool recordDimmed() const;   // blank, and listening is switched off: recording does nothing
  void applyState();
  void onPress(const rt::InputEvent& e);
  void onSwipe(const rt::InputEvent& e);
  void pressLine(size_t line, rt::DisplayObject* button);
  void deleteRecording(rt::DisplayObject* button);
  void startFrameStep();
  void stopFrameStep();
  void frameStep();
  void stopRecording();
  void stopPlaying();
  void turnToPage(int page);
  void bringRobotInFront();
  void fitRobotPose(MainStageView& stage);   // the pose inside the visible area, clear of the panel
  void saveRecordedTime();
  void recoverLostRecordedTime();

  rt::ClipPtr _artwork;
  rt::ContainerPtr _panel;
  rt::ClipPtr _recordButton, _deleteButton, _bar, _overlay, _pipets, _page1, _page2;
  rt::DisplayObjectPtr _closeButton;
  std::array<rt::DisplayObject*, 12> _lineButtons{};

  RecordState _recordState = RecordState::None;
  bool _enabled = false;
  int _currentPage = 1;
  uint32_t _recordStart = 0;
  uint32_t _recordedTime = 0;
  bool _exiting = false;
  uint64_t _frameListener = 0;
  uint64_t _swipeListener = 0;
};
