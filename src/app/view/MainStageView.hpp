// MainStageView: the robot's stage, drawn above the background and below the gesture layer.
//
// init creates the one robot of the run and places its graphics at the centre, y = 1180.
// transitionIn opens the voice engine, shows the stage, sends "App Loaded", and plays the
// robot's silent entrance, then its greeting wave; when the greeting is over it shows the
// gesture layer and the HUD and starts listening. workOutIndex stores the stage's position
// among the base view's children in `index`, so screens that lift the stage can put it back.
// bringRobotBack is how the soundboard and the game hand the garden back once they have gone.
//
// What the stage announces (AppRootContainer joins it to the gesture layer, the HUD and the
// microphone popup):
//   greetingOver()            the greeting is over: the gesture layer and the HUD come in
//   sceneBack()               SCENE_BACK_MS after bringRobotBack: the gesture layer takes input
//                             again and the HUD comes back
//   microphoneUnavailable()   the robot found the microphone unusable: the popup comes in
#include <cstdint>
#include <memory>

#include "lib/display/view/View.hpp"
#include "lib/signals/Signal.hpp"

class GADGEL;

class MainStageView : public View {
 public:
  MainStageView();
  ~MainStageView() override;

  Signal<> greetingOver;
  Signal<> sceneBack;
  Signal<> microphoneUnavailable;

  void init();
  void transitionIn() override;
  void workOutIndex();
  // The stage back at `index` in the base view and taking presses, the robot ready and walking
  // in; the gesture layer and the HUD SCENE_BACK_MS later; listening again with the microphone
  // muted (the robot's ready frames open it).
  void bringRobotBack();
  // Draws the robot at `scale` about its feet (its graphics' origin), moved `dx` design units to
  // the right: the soundboard fits its pose into narrow screens so. bringRobotBack undoes it.
  void placeRobot(double scale, double dx);

  int32_t index = 0;
  bool isInitiated = false;
  bool initialGadgelAnimFinished = true;
  GADGEL* robot() const { return _gadgel.get(); }

  static constexpr double ROBOT_Y = 1180;
  static constexpr uint32_t SCENE_BACK_MS = 1000;

 private:
  void startIntroSequnce();
  void startSequenceOverHandler();
  std::unique_ptr<GADGEL> _gadgel;
};
