// View: the base of every screen and layer, a display container with transitions.
//
// transitionIn shows the view (subclasses build and animate their content in, then call the base);
// transitionOut does nothing here (subclasses animate out and dispose of their content).
// Views are created once at start-up and registered with ViewManager under their key.
//
// Headless dumps ask every registered view two things: hasArtwork (the view's artwork is built:
// by default, it has content) for the dump's "open" list, and addToDump, where a view adds its own
// section to the dump (each screen in its own file; add keys, never rename them).
#pragma once
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "runtime/display/Container.hpp"

class View : public rt::Container {
 public:
  View() = default;
  ~View() override = default;

  virtual void transitionIn();
  virtual void transitionOut() {}
  virtual bool hasArtwork() const { return numChildren() > 0; }
  virtual void addToDump(nlohmann::json& /*dump*/) const {}
  virtual void show() { visible = true; }
  virtual void hide() { visible = false; }

  double scale() const { return scaleX; }
  void setScale(double value);   // sets both scales
  void position(double px, double py);
  void resize(double w, double h);   // sets the displayed width and height
};

using ViewPtr = std::shared_ptr<View>;
