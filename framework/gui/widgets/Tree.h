#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/widgets/Accordion.h"

namespace Vantor::GLX {

/// A view port showing a hierarchy of nodes, each an accordion whose body
/// holds its child nodes. The tree keeps an ordered selection, steps it by
/// the keys and asks its owner before a node is selected, deselected, opened
/// or closed; requests to move or remove nodes are only announced, the owner
/// changes the hierarchy (the tree messages). Its root is never shown: the
/// root's body is the content, so the root's children are the top-level
/// nodes. Nodes take the style's "item" child style when they are made.
/// Main thread only.
///
/// Keys, with Shift, Command and Option as 1, 2 and 4 (Control ignored):
///
///   key                   mods  action on the current (last selected) node
///   --------------------  ----  -------------------------------------------
///   Return                0     close it when open, else open it; not the root
///   Backspace, Delete     0     NodeRequestRemove per selected node, last first
///   Up, Down              0     SelectPrev, SelectNext
///   Left                  0     close it when open, else select its parent
///                               (nothing for a top-level node)
///   Right                 0     select and open it
///   Up, Down              4     NodeRequestInsert before / after the sibling
///
/// These are taken even when they do nothing; the rest goes to the view port.
class Tree : public ViewPort {
  VANTOR_OBJECT_CLASS(Tree, ViewPort, "GLX::Tree")
 public:
  class Node;
  struct Private;
  /// In selection order; the last is the current node.
  using Selection = Array<Node*>;

  /// The root starts selected and open.
  Tree();
  ~Tree() override;

  Node& GetRoot() const noexcept { return *mRoot; }
  /// Detaches every top-level node; a focus inside the tree goes to the tree.
  void Clear();
  /// Asks to deselect every selected node, the last first.
  void SelectNone();
  void SelectFirst();
  /// Selects the deepest last node, inside closed nodes too.
  void SelectLast();
  /// Steps the selection in display order, skipping refusals and wrapping,
  /// and scrolls to the node it lands on.
  void SelectNext();
  void SelectPrev();
  const Selection& GetSelection() const noexcept { return mSelection; }
  /// The style nodes made from now on take.
  Style& GetNodeStyle() const noexcept { return *mNodeStyle; }

  void OnSetStyle(const Style& style) override;
  bool OnMessage(Object& source, Msg& msg) override;

 private:
  friend class Node;

  Reference<Node, false> mRoot;
  Reference<Style> mNodeStyle;
  Selection mSelection;
};

/// One node of a tree: an accordion whose body holds its child nodes, in
/// child order. It knows its tree and its parent node without holding them:
/// a node the owner keeps outlives them safely. It is selected while its
/// header carries "selected". Its own open and close requests become
/// NodeOpen and NodeClose while it is selected; an unselected node refuses
/// them and selects itself instead, so a first press on its header selects
/// it and a second opens or closes it.
class Tree::Node : public Accordion {
  VANTOR_OBJECT_CLASS(Node, Accordion, "GLX::Tree::Node")
 public:
  /// A root of tree, closed.
  explicit Node(Tree& tree);
  /// A closed node, the last child of parent, in parent's tree and styled by it.
  explicit Node(Node& parent);
  /// Leaves the tree's selection.
  ~Node() override;

  /// The tree; only while it lives.
  Tree& GetTree() const noexcept { return static_cast<Tree&>(*mTree); }
  /// Whether the tree still lives.
  bool HasTree() const noexcept { return mTree->IsA<Tree>(); }
  /// The parent node; null for a root, or once the parent died.
  Node* GetParentNode() const noexcept;

  /// A new child node, the last.
  Node& AddNode();

  /// Adds the node to the selection, or with add false makes it the only
  /// one, once the owner allows; true when it is selected.
  bool Select(bool add);
  /// Deselects it once the owner allows.
  void Deselect();
  bool Selected() const;
  /// Selects the node alone, then opens it.
  void Open(bool animate, bool reveal);
  /// Scrolls the tree smoothly so the node shows with one header height to
  /// spare; the argument has no effect.
  void Reveal(bool animate);

  // Child nodes in child order, and siblings; null at either end.
  Node* GetFirstNode() const noexcept;
  Node* GetLastNode() const noexcept;
  Node* GetNextNode() const noexcept;
  Node* GetPrevNode() const noexcept;

  bool OnMessage(Object& source, Msg& msg) override;

 private:
  /// Answers the node's own open or close request with the tree's message M.
  template <class M>
  bool Answer(Msg& request);

  Vantor::Detail::WeakReference<Core::Object> mTree;
  Vantor::Detail::WeakReference<Core::Object> mParentNode;
};

}  // namespace Vantor::GLX
