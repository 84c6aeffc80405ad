// Container: a display object with ordered children; later children draw above earlier ones.
// A child has one parent: adding it elsewhere moves it. With mouseChildren off the container
// is hit as a whole (the target is the container, not the child under the point).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayObject.hpp"

namespace rt {

class Container : public DisplayObject {
 public:
  Container();
  ~Container() override;

  bool mouseChildren = true;

  void addChild(const DisplayObjectPtr& child);              // as the topmost child (moves it if attached)
  void addChildAt(const DisplayObjectPtr& child, size_t index);
  void removeChild(DisplayObject* child);                    // no effect if it is not a child
  void removeChildren();
  DisplayObjectPtr removeChildAt(size_t index);
  void setChildIndex(DisplayObject* child, size_t index);    // index clamped to the last position
  int getChildIndex(const DisplayObject* child) const;       // -1 when not a child
  bool contains(const DisplayObject* obj) const;             // obj is this or a descendant
  size_t numChildren() const { return _children.size(); }
  const DisplayObjectPtr& getChildAt(size_t index) const { return _children.at(index); }
  DisplayObjectPtr getChildByName(const std::string& name) const;   // first child with the name, or null
  const std::vector<DisplayObjectPtr>& children() const { return _children; }

  // Typed look-up of a named child: getChild<Clip>("vexlo_mc"); null if absent or another kind.
  template <class T>
  std::shared_ptr<T> getChild(const std::string& childName) const {
    return std::dynamic_pointer_cast<T>(getChildByName(childName));
  }

  Rect localBounds() const override;    // the union of the children's bounds

 private:
  std::vector<DisplayObjectPtr> _children;
};

using ContainerPtr = std::shared_ptr<Container>;

}  // namespace rt
