// Container: a display object with ordered children; later children draw above earlier ones.
// A child has one parent: adding it elsewhere moves it. With mouseChildren off the container
// is hit as a whole (the target is the container, not the child under the point): controls whose
// labels or named parts must not steal their taps. A clip rectangle (in the container's own
// coordinates) cuts its children off at its edges: what lies outside is neither drawn nor hit.
// Clipping is axis-aligned on screen; a rotated container clips to the screen box around its
// rectangle.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/DisplayObject.hpp"

namespace rt {

class Container : public DisplayObject {
 public:
  Container();
  ~Container() override;

  bool mouseChildren = true;
  std::optional<Rect> clipRect;   // none: children are drawn and hit wherever they lie

  void addChild(const DisplayObjectPtr& child);   // as the topmost child (moves it if attached)
  void addChildAt(const DisplayObjectPtr& child, size_t index);
  void removeChild(DisplayObject* child);   // no effect if it is not a child
  void removeChildren();
  DisplayObjectPtr removeChildAt(size_t index);
  void setChildIndex(DisplayObject* child, size_t index);   // index clamped to the last position
  int getChildIndex(const DisplayObject* child) const;      // -1 when not a child
  bool contains(const DisplayObject* obj) const;            // obj is this or a descendant
  size_t numChildren() const { return _children.size(); }
  const DisplayObjectPtr& getChildAt(size_t index) const { return _children.at(index); }
  DisplayObjectPtr getChildByName(const std::string& name) const;   // first child with the name, or null
  const std::vector<DisplayObjectPtr>& children() const { return _children; }

  // The first object of that instance name at any depth below this one, in drawing order
  // (bottom first, a parent before its children), or null.
  DisplayObjectPtr findByName(const std::string& name) const;
  template <class T>
  std::shared_ptr<T> find(const std::string& descendantName) const {
    return std::dynamic_pointer_cast<T>(findByName(descendantName));
  }
  // Every object of that instance name below this one, in drawing order.
  std::vector<DisplayObjectPtr> findAllByName(const std::string& name) const;

  // Typed look-up of a named child: getChild<Clip>("vexlo_mc"); null if absent or another kind.
  template <class T>
  std::shared_ptr<T> getChild(const std::string& childName) const {
    return std::dynamic_pointer_cast<T>(getChildByName(childName));
  }

  Rect localBounds() const override;   // the union of the children's bounds (cut to the clip rectangle)

 private:
  std::vector<DisplayObjectPtr> _children;
};

using ContainerPtr = std::shared_ptr<Container>;

}   // namespace rt
