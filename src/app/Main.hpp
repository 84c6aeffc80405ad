// Main: the app's entry object. start() runs the start-up in its fixed order: display settings,
// screen fitting, analytics, save file, sharing, rating prompt, lifecycle handlers, the root
// container (which builds everything else and starts the intro), keep-awake.
// The activation and deactivation handlers run each time the app comes to the foreground or
// goes to the background.
#pragma once
#include <memory>
#include <string>

#include "app/controller/RatePromptController.hpp"
#include "lib/templates/ApplicationMain.hpp"

class Main : public ApplicationMain {
 public:
  // The app's views go with it, while the runtime and the app's holders still exist.
  ~Main() override;

  // Runs the start-up on the current runtime; false when the app's own assets are missing.
  bool start(std::string* error);

  void onActivate();
  void onDeactivate();

 private:
  std::unique_ptr<RatePromptController> _ratePromptController;
  // The microphone as the app left it for the background: coming back restores exactly that.
  struct MicOnLeaving {
    bool liveListening = true;
    bool muted = false;
  } _micOnLeaving;
};
