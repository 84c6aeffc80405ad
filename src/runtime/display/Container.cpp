/*
 * Keeps an ordered list of owned children in step with the raw parent pointer each child holds:
 * adding sets the pointer, removing clears it. Adding goes through addChildAt, which detaches the
 * child from its old parent first. Name searches and bounds are computed afresh from the list on
 * each call, with nothing cached.
 */
#include "runtime/display/Container.hpp"

#include <algorithm>
#include <cassert>

namespace rt {

Container::Container() = default;

// Children can outlive the container through other shared pointers, so their raw parent pointers
// are cleared here rather than left dangling.
Container::~Container() {
  for (auto& c : _children) c->_parent = nullptr;
}

void Container::addChild(const DisplayObjectPtr& child) { addChildAt(child, _children.size()); }

void Container::addChildAt(const DisplayObjectPtr& child, size_t index) {
  assert(child && child.get() != this);
  // A copy: `child` may be the old parent's own pointer, and removing it there must not free it.
  DisplayObjectPtr keep = child;   // NOLINT(performance-unnecessary-copy-initialization)
  if (child->_parent) child->_parent->removeChild(child.get());
  // Clamped only after the removal, since a move within the same container shortens the list: with
  // [A, B, C], addChild(A) passes 3, which becomes 2 and gives [B, C, A].
  index = std::min(index, _children.size());
  _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->_parent = this;
}

void Container::removeChild(DisplayObject* child) {
  auto it = std::find_if(_children.begin(), _children.end(), [child](const auto& c) { return c.get() == child; });
  if (it == _children.end()) return;
  (*it)->_parent = nullptr;
  // This may release the last reference to the child, so its parent pointer has to be cleared
  // before.
  _children.erase(it);
}

void Container::removeChildren() {
  auto old = std::move(_children);
  _children.clear();
  for (auto& c : old) c->_parent = nullptr;
}

DisplayObjectPtr Container::removeChildAt(size_t index) {
  if (index >= _children.size()) return nullptr;
  DisplayObjectPtr c = _children[index];
  _children.erase(_children.begin() + static_cast<std::ptrdiff_t>(index));
  c->_parent = nullptr;
  return c;
}

// The index counts positions after the child is taken out, so it is the final position: in [A, B,
// C], moving A to 1 gives [B, A, C]. The parent pointer stays as it is.
void Container::setChildIndex(DisplayObject* child, size_t index) {
  const int cur = getChildIndex(child);
  if (cur < 0) return;
  DisplayObjectPtr keep = _children[static_cast<size_t>(cur)];
  _children.erase(_children.begin() + cur);
  index = std::min(index, _children.size());
  _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(index), keep);
}

int Container::getChildIndex(const DisplayObject* child) const {
  for (size_t i = 0; i < _children.size(); ++i)
    if (_children[i].get() == child) return static_cast<int>(i);
  return -1;
}

bool Container::contains(const DisplayObject* obj) const {
  for (const DisplayObject* o = obj; o; o = o->parent())
    if (o == this) return true;
  return false;
}

DisplayObjectPtr Container::getChildByName(const std::string& childName) const {
  for (const auto& c : _children)
    if (c->name == childName) return c;
  return nullptr;
}

namespace {
void collectNamed(const Container& c, const std::string& name, std::vector<DisplayObjectPtr>& out, bool firstOnly) {
  for (const auto& child : c.children()) {
    // Ends the outer loops too once a nested call has found the first match.
    if (firstOnly && !out.empty()) return;
    if (child->name == name) {
      out.push_back(child);
      if (firstOnly) return;
    }
    if (auto* sub = dynamic_cast<const Container*>(child.get())) collectNamed(*sub, name, out, firstOnly);
  }
}
}   // namespace

DisplayObjectPtr Container::findByName(const std::string& descendantName) const {
  std::vector<DisplayObjectPtr> found;
  collectNamed(*this, descendantName, found, true);
  return found.empty() ? nullptr : found.front();
}

std::vector<DisplayObjectPtr> Container::findAllByName(const std::string& descendantName) const {
  std::vector<DisplayObjectPtr> found;
  collectNamed(*this, descendantName, found, false);
  return found;
}

// Hidden children count as well. The clip rectangle is in this container's coordinates, so it is
// applied after the children's bounds have been mapped into them.
Rect Container::localBounds() const {
  Rect r;
  for (const auto& c : _children) r = r.unite(c->boundsInParent());
  if (clipRect) r = r.intersect(*clipRect);
  return r;
}

}   // namespace rt
