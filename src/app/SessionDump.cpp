#include "app/SessionDump.hpp"

#include "lib/display/view/ViewManager.hpp"

nlohmann::json sessionDump() {
  nlohmann::json j;
  nlohmann::json views = nlohmann::json::object();
  for (const auto& [key, view] : ViewManager::views()) views[key] = view->visible;
  j["views"] = views;
  return j;
}
