// ViewManager: the registry of views by key. Registering a view also attaches it to its parent
// in the display tree; the drawing order is the tree's (later children above earlier ones).
//
//   ViewManager::addView(ViewTypes::STAGE, ViewTypes::BASE, std::make_shared<MainStageView>());
//   auto stage = ViewManager::getViewAs<MainStageView>(ViewTypes::STAGE);
//
// The parent argument is a view key, a display container, or a numeric layer (see ViewLayer).
//
// The registry is the run's (rt::perRun): a new run starts with no views. Whoever built the views
// ends them with clear() while its runtime still answers (Main's destructor), since their
// destructors take their listeners back from it.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "lib/display/view/View.hpp"

class ViewManager {
 public:
  using Parent = std::variant<std::string, rt::Container*, uint32_t>;

  ViewManager() = delete;

  // Positions the view, stores it under key (replacing an earlier one in the map only), shows it
  // (show) or hides it directly (visible = false, without hide), then attaches it by changeParent.
  static void addView(const std::string& key, const Parent& parent, const ViewPtr& view, bool show = false,
                      double x = 0, double y = 0);
  static ViewPtr getView(const std::string& key);   // null for a key that holds no view
  template <class T>
  static std::shared_ptr<T> getViewAs(const std::string& key) {
    return std::dynamic_pointer_cast<T>(getView(key));
  }
  // Attaches the view under key as the topmost child of the parent; numeric layers attach nothing.
  static void changeParent(const std::string& key, const Parent& parent);
  // Detaches the view from its parent and forgets the key; an unknown key does nothing.
  static void removeView(const std::string& key);
  // Forgets every view of the run, destroying those nobody else holds.
  static void clear();
  static const std::map<std::string, ViewPtr>& views();

 private:
  static std::map<std::string, ViewPtr>& registry();
};
