// DisplayObject: the base of everything in the display tree.
//
// Objects are held by shared_ptr: a container owns its children, tweens keep their targets alive.
// The transform is x, y, scaleX, scaleY, rotation (degrees) and alpha; `visible` hides the object
// and its children from drawing and from hit tests. width and height are the drawn bounds in the
// parent's space; setting them changes the scale.
//
// Input: addListener(InputType, fn) hears presses, releases, taps and swipes that hit this object
// or one of its descendants (bubbling), and key releases when added on the stage.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/ListenerList.hpp"
#include "runtime/display/Geometry.hpp"
#include "runtime/input/InputEvent.hpp"

namespace rt {

class Container;
class Stage;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject();
  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  std::string name;   // instance name (from the art, or set by code)
  double x = 0;
  double y = 0;
  double scaleX = 1;
  double scaleY = 1;
  double rotation = 0;   // degrees, clockwise on screen
  double alpha = 1;
  bool visible = true;
  bool mouseEnabled = true;   // false: never a hit target itself (its children still may be)

  Container* parent() const { return _parent; }
  Stage* stage();   // the stage this object is on, or nullptr
  bool onStage() { return stage() != nullptr; }
  bool visibleOnStage();   // on the stage and it and every ancestor visible

  Matrix localMatrix() const { return Matrix::fromTransform(x, y, scaleX, scaleY, rotation); }
  Matrix globalMatrix() const;   // local -> stage coordinates
  Point localToGlobal(Point p) const { return globalMatrix().apply(p.x, p.y); }
  Point globalToLocal(Point p) const { return globalMatrix().inverted().apply(p.x, p.y); }

  virtual Rect localBounds() const { return {}; }   // bounds of the drawn content, own coordinates
  Rect boundsInParent() const { return localMatrix().mapRect(localBounds()); }
  double width() const { return boundsInParent().width; }
  double height() const { return boundsInParent().height; }
  void setWidth(double w);   // scales so that width() becomes w
  void setHeight(double h);

  // True when the drawn shape of this object (not of its children) covers the local point.
  virtual bool hitShape(double localX, double localY) const;
  // Art pieces without a name are never targets: their nearest named ancestor is.
  virtual bool isAnonymousArt() const { return false; }

  // ---- input listeners
  uint64_t addListener(InputType type, std::function<void(const InputEvent&)> fn);
  void removeListener(uint64_t id);
  void removeAllListeners();
  bool hasListeners(InputType type) const;
  void dispatchInput(InputEvent& e);   // runs this object's listeners for e.type

  // Called once per frame for objects that play a timeline (clips).
  virtual void advanceFrame() {}
  virtual bool isPlayingTimeline() const { return false; }

 private:
  friend class Container;
  Container* _parent = nullptr;
  // The input listeners, one topic per input type; made with the first listener (most objects
  // of the tree have none).
  std::unique_ptr<ListenerList<const InputEvent&>> _listeners;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}   // namespace rt
