// MainStageView: the robot's stage, drawn above the background and below the gesture layer.
//
// init creates the one robot of the run and places its graphics at the centre, y = 1180.
// transitionIn opens the voice engine, shows the stage, sends "App Loaded", and plays the
// robot's silent entrance, then its greeting wave; when the greeting is over it shows the
// gesture layer and the HUD and starts listening. workOutIndex stores the stage's position
// among the base view's children in `index`, so screens that lift the stage can put it back.
#pragma once
#include <cstdint>
#include <memory>

#include "lib/display/view/View.hpp"

class GADGEL;

class MainStageView : public View {
 public:
  MainStageView();
  ~MainStageView() override;

  void init();
  void transitionIn() override;
  void workOutIndex();

  int32_t index = 0;
  bool isInitiated = false;
  bool initialGadgelAnimFinished = true;
  GADGEL* robot() const { return _gadgel.get(); }

  static constexpr double ROBOT_Y = 1180;

 private:
  void startIntroSequnce();
  void startSequenceOverHandler();
  std::unique_ptr<GADGEL> _gadgel;
};
