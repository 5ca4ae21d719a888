#pragma once

#include "framework/core/Array.h"
#include "framework/core/List.h"

namespace Vantor {

/// A tree node: an item of its parent's child list, which retains it, and the
/// head of its own child list. Derive T from Node<T>. The List part is the
/// children (GetLast is the child at index 0), the Item part the siblings.
///
/// Destroying a node unlinks and releases each child (children nobody else
/// holds die with it), then unlinks the node from its parent.
///
/// With kIsObject false the node adds links only, for a T that is an object
/// through another base (T then names that base's operator new and delete).
template <class T, bool kIsObject = true>
class Node : public Item<T, ListPolicy<true, true>, kIsObject>, public List<T, ListPolicy<true, true>> {
 public:
  using Object::operator new;
  using Object::operator delete;

  constexpr Node() noexcept = default;
};

template <class T>
class Node<T, false> : public Item<T, ListPolicy<true, true>, false>, public List<T, ListPolicy<true, true>> {
 public:
  constexpr Node() noexcept = default;
};

/// Walks the descendants of a node (not the node itself) depth first, each
/// node before its children, children in index order. The tree must not
/// change during the walk.
template <class T>
class NodeBranchIterator {
 public:
  explicit NodeBranchIterator(T& root) : mStack(kInitialDepth, Detail::GetGlobalAllocator()) {
    mStack.Clear();
    if (T* child = root.GetLast()) mStack.Append(child);
  }

  /// The next node of the walk, or null when it is over.
  T* Next() {
    if (mStack.Empty()) return nullptr;
    T* node = mStack.GetLast();
    if (T* sibling = node->GetPrevious())
      mStack.GetLast() = sibling;
    else
      mStack.Pop();
    if (T* child = node->GetLast()) mStack.Append(child);
    return node;
  }

 private:
  /// Room for this many levels before the stack grows.
  static constexpr unsigned int kInitialDepth = 8;

  /// The top is the next node to visit; below it, where each level resumes.
  Array<T*> mStack;
};

}  // namespace Vantor
