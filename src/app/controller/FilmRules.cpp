/*
 * Pauses a running film whenever something lies over the garden, by a test repeated on each frame,
 * and reports the recorder's state for the dump.
 */
#include "app/controller/FilmRules.hpp"

#include <nlohmann/json.hpp>

#include "app/Screens.hpp"
#include "app/controller/GardenCover.hpp"
#include "app/model/ViewTypes.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/clips/ClipStore.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/film/FilmRecorder.hpp"

namespace {

// The layers the garden itself is made of: filming goes on while only these are up.
bool isGardenLayer(const char* key) {
  for (const char* k : {ViewTypes::BACKGROUND, ViewTypes::STAGE, ViewTypes::GESTURES, ViewTypes::HUD, ViewTypes::INTRO})
    if (std::string_view(key) == k) return true;
  return false;
}

}   // namespace

namespace FilmRules {

bool screenOverGarden() {
  // Asked first because the rating dialog has no row in the screens' table, so the loop below
  // could not find it.
  if (GardenCover::getInstance().isDialogUp()) return true;
  for (const ScreenRow& row : screens()) {
    // Any row not listed as a garden layer pauses the film, whatever its coversGarden flag says:
    // the SOUND screen does not cover the garden, yet it pauses. A new row therefore pauses
    // filming by default.
    if (isGardenLayer(row.key)) continue;
    if (ViewPtr v = ViewManager::getView(row.key); v && v->hasArtwork()) return true;
  }
  return false;
}

void install() {
  rt::Runtime::get().addFrameListener([] {
    rt::FilmRecorder& film = rt::FilmRecorder::get();
    // Sets the pause both ways, so filming resumes by itself once the last screen's artwork is
    // gone.
    if (film.recording()) film.setPaused(screenOverGarden());
  });
}

void appLeft() { rt::FilmRecorder::get().stop(); }

nlohmann::json dump() {
  const rt::FilmRecorder& film = rt::FilmRecorder::get();
  rt::ClipStore store(rt::Runtime::get().storageDir());
  nlohmann::json clips = nlohmann::json::array();
  for (const rt::KeptClip& c : store.clips())
    clips.push_back({{"id", c.id}, {"durationMs", c.durationMs}, {"bytes", c.bytes}});
  return {{"recording", film.recording()},
          {"paused", film.paused()},
          {"finishing", film.finishing()},
          {"elapsedMs", film.elapsedMs()},
          {"droppedFrames", film.droppedFrames()},
          {"clipCount", clips.size()},
          {"clips", clips}};
}

}   // namespace FilmRules
