#pragma once

#include "framework/core/Array.h"
#include "framework/core/List.h"

#include <cstdint>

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

/// The index StorePath gives a node that is not under the ancestor; no
/// parent has that many children, so such a path never resolves.
inline constexpr std::uint16_t kNotUnderAncestor = 0xFFFF;

/// The place of node below ancestor: one index per level, node's own first,
/// up to but not including ancestor. Each index counts the parent's children
/// in attach order (index 0 is the first attached still present). Empty when
/// node is ancestor; the single index kNotUnderAncestor when node is not
/// under it (or sits past index 0xFFFE somewhere on the way).
template <class T>
Array<std::uint16_t> StorePath(const T& node, const T& ancestor) {
  Array<std::uint16_t> path;
  for (const T* at = &node; at != &ancestor;) {
    const auto* parent = at->GetList();
    unsigned int index = 0;
    for (const T* sibling = at->GetNext(); sibling && index < kNotUnderAncestor; sibling = sibling->GetNext()) ++index;
    if (!parent || index >= kNotUnderAncestor) return Array<std::uint16_t>{kNotUnderAncestor};
    path.Append(static_cast<std::uint16_t>(index));
    at = static_cast<const T*>(parent);
  }
  return path;
}

}  // namespace Vantor
