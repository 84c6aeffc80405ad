// BackgroundView: the garden scenery behind the robot: drifting clouds, day and night, props
// that react to taps (house, two mushrooms, two flowers, the bird in the trees) and the little
// scene of the robot at its house. While a tapped dance plays, the flowers and mushrooms bob to
// the beat on wrappers of their own (never on the props' timelines, whose frames the tap rules
// read), until the robot's next animation end or sleep. Its transitionIn announces `shown`, on
// which the stage comes in (AppRootContainer joins them).
// While a grown-up has switched listening off, a little sign in the grass at the lower left
// shows a microphone struck through.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "lib/display/view/View.hpp"
#include "lib/signals/Signal.hpp"
#include "runtime/display/Clip.hpp"

class BackgroundView : public View {
 public:
  Signal<> shown;
  static constexpr const char* MUSHROOM1 = "mushroom1";
  static constexpr const char* MUSHROOM2 = "mushroom2";
  static constexpr const char* FLOWER1 = "flower1";
  static constexpr const char* FLOWER2 = "flower2";
  static constexpr const char* HOUSE = "house";
  static constexpr const char* TREEBIRD = "treebird";
  static constexpr double SCENERY_WIDTH = 852;

  BackgroundView();
  ~BackgroundView() override;

  void init();                              // builds the scenery once; later calls do nothing
  void transitionIn() override;             // shows the background, then brings in the stage
  void playAnim(const std::string& prop);   // a prop's reaction, if it can take a tap now
  void gadgelVisitHome();                   // the robot seen at its house
  void switchTimeModes(bool on);            // night when true, day when false

  bool isInitiated = false;
  const rt::ClipPtr& scenery() const { return _graphics; }
  const std::vector<rt::DisplayObjectPtr>& clouds() const { return _clouds; }
  double cloudDirection(size_t i) const { return _directions.at(i); }
  bool isDancing() const { return _dancing; }
  // The "not listening" sign shows (listening is switched off).
  bool listeningOffShown() const { return _listeningOff && _listeningOff->visible; }
  void addToDump(nlohmann::json& dump) const override;

 private:
  rt::ClipPtr findClip(const std::string& name) const;
  void moveClouds();
  void danceAlong();
  void stopDancing();
  void showListening();
  rt::ClipPtr _graphics;
  rt::ClipPtr _listeningOff;
  std::vector<rt::DisplayObjectPtr> _clouds;
  std::vector<double> _directions;
  // The dancing props: each prop clip sits in a wrapper container that bobs.
  struct Bobber {
    rt::ContainerPtr wrapper;
    double baseY;
    double phase;
  };
  std::vector<Bobber> _bobbers;
  bool _dancing = false;
  uint64_t _danceStart = 0;
  uint64_t _frameListener = 0;
};
