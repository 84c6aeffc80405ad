/*
 * Keeps the current run's views in a map by key and hangs them in the display tree. addView
 * registers a view before changeParent looks it up by that key to attach it. A parent named by key
 * must already be registered, or the view stays where it was.
 */
#include "lib/display/view/ViewManager.hpp"

#include "runtime/core/PerRun.hpp"

namespace {

// The views of one run: a new run (a new rt::Runtime) starts with none.
struct Registry {
  std::map<std::string, ViewPtr> views;
};

}   // namespace

std::map<std::string, ViewPtr>& ViewManager::registry() { return rt::perRun<Registry>().views; }

const std::map<std::string, ViewPtr>& ViewManager::views() { return registry(); }

void ViewManager::addView(const std::string& key, const Parent& parent, const ViewPtr& view, bool show, double x,
                          double y) {
  if (!view) return;
  view->position(x, y);
  registry()[key] = view;
  // Hiding sets the flag directly, so a subclass's hide() does not run here.
  if (show)
    view->show();
  else
    view->visible = false;
  changeParent(key, parent);
}

ViewPtr ViewManager::getView(const std::string& key) {
  auto it = registry().find(key);
  return it == registry().end() ? nullptr : it->second;
}

void ViewManager::changeParent(const std::string& key, const Parent& parent) {
  ViewPtr view = getView(key);
  if (!view) return;
  rt::Container* target = nullptr;
  if (const auto* parentKey = std::get_if<std::string>(&parent)) {
    // The registry's own reference keeps this raw pointer valid after the temporary ViewPtr goes;
    // an unknown key gives null.
    target = getView(*parentKey).get();
  } else if (const auto* container = std::get_if<rt::Container*>(&parent)) {
    target = *container;
  }
  // Numeric layers: this app has no second drawing layer, so nothing is attached.
  if (target && target != view.get()) target->addChild(view);
}

void ViewManager::removeView(const std::string& key) {
  auto it = registry().find(key);
  if (it == registry().end()) return;
  // Detach before erasing, since erase invalidates `it`.
  if (auto* p = it->second->parent()) p->removeChild(it->second.get());
  registry().erase(it);
}

void ViewManager::clear() { registry().clear(); }
