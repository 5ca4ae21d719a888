#pragma once

#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

/// A hierarchy of nodes that asks its owner before a node is selected,
/// deselected, opened or closed, and announces requests to move or remove
/// nodes (the tree messages). So far the types those messages carry.
class Tree : public Object {
  VANTOR_OBJECT_CLASS(Tree, Object, "GLX::Tree")
 public:
  class Node;
};

/// One node of a tree: it knows its tree and its parent node, which it
/// does not count; the root has none.
class Tree::Node : public Object {
  VANTOR_OBJECT_CLASS(Node, Object, "GLX::Tree::Node")
 public:
  /// The root of tree.
  explicit Node(Tree& tree) noexcept : mTree(&tree), mParentNode(nullptr) {}
  /// A node under parent, in parent's tree.
  explicit Node(Node& parent) noexcept : mTree(parent.mTree), mParentNode(&parent) {}

  Tree& GetTree() const noexcept { return *mTree; }
  /// The parent node; null for the root.
  Node* GetParentNode() const noexcept { return mParentNode; }

 private:
  Tree* mTree;
  Node* mParentNode;
};

}  // namespace Vantor::GLX
