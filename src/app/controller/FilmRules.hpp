// FilmRules: what the app's screens and lifecycle do to filming (rt::FilmRecorder).
//
// A clip films the garden: while any screen but the garden's own layers (the scenery, the stage,
// the gesture layer, the HUD, the intro) has its artwork up, or the rating dialog shows, the
// recorder is paused, checked every frame before the frame is drawn. Going to the background
// stops filming and keeps what was filmed (Main::onDeactivate).
//
//   FilmRules::install();            // once, when the screens are registered
//   FilmRules::appLeft();            // the app went to the background
#pragma once
#include <nlohmann/json_fwd.hpp>

namespace FilmRules {

void install();
bool screenOverGarden();
void appLeft();
// The dump's "film" section: the recorder's state and the clips in the clips folder.
nlohmann::json dump();

}   // namespace FilmRules
