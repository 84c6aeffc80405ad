/*
 * Implements the basic view operations as direct writes to the inherited display properties.
 */
#include "lib/display/view/View.hpp"

void View::transitionIn() { show(); }

void View::setScale(double value) {
  scaleX = value;
  scaleY = value;
}

void View::position(double px, double py) {
  x = px;
  y = py;
}

void View::resize(double w, double h) {
  setWidth(w);
  setHeight(h);
}
