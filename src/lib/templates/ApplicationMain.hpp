// ApplicationMain: the root of the app's display tree. It owns the frame rate and creates the
// root container: setupRootContainer constructs it, attaches it and, once it is on the display,
// calls its setupComplete.
#pragma once
#include <functional>
#include <memory>

#include "lib/templates/DeviceSettings.hpp"
#include "runtime/display/Container.hpp"

// The root container of an app: built by ApplicationMain, told when it is on the display.
class RootContainer : public rt::Container {
 public:
  virtual void setupComplete() = 0;
};

class ApplicationMain : public rt::Container {
 public:
  using RootFactory = std::function<std::shared_ptr<RootContainer>()>;

  ApplicationMain() = default;

  // The run's fit (asked at each use: the settings are the current run's).
  static DeviceSettings& device() { return DeviceSettings::getInstance(); }

  // The frame rate is always 60 a second, whatever is asked (the runtime steps at a fixed 60).
  void setupRootContainer(const RootFactory& kind, double frameRate);
  const std::shared_ptr<RootContainer>& rootContainer() const { return _root; }
  static constexpr double FRAME_RATE = 60;

 private:
  std::shared_ptr<RootContainer> _root;
};
