// View: the base of every screen and layer, a display container with transitions.
//
// transitionIn shows the view (subclasses build and animate their content in, then call the base);
// transitionOut does nothing here (subclasses animate out and dispose of their content).
// Views are created once at start-up and registered with ViewManager under their key.
#pragma once
#include <memory>

#include "runtime/display/Container.hpp"

class View : public rt::Container {
 public:
  View() = default;
  ~View() override = default;

  virtual void transitionIn();
  virtual void transitionOut() {}
  virtual void show() { visible = true; }
  virtual void hide() { visible = false; }

  double scale() const { return scaleX; }
  void setScale(double value);              // sets both scales
  void position(double px, double py);
  void resize(double w, double h);          // sets the displayed width and height
};

using ViewPtr = std::shared_ptr<View>;
