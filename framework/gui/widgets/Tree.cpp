#include "framework/gui/widgets/Tree.h"

#include "framework/core/Dynamic.h"
#include "framework/core/Flags.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/TreeMessages.h"
#include "framework/system/Services.h"

#include <algorithm>
#include <cstdint>

namespace Vantor::GLX {

/// Display order and the selection steps over it.
struct Tree::Private {
  using Finder = Node* (*)(const Tree& tree, Node& node);

  /// Into an open node's children, else to the next sibling of the node or
  /// of its nearest ancestor below the root that has one.
  static Node* FindNext(const Tree& tree, Node& node);
  /// The previous sibling, else the parent unless it is the root; never
  /// into an open previous sibling.
  static Node* FindPrev(const Tree& tree, Node& node);
  /// Tries node and each one find leads to until one is selected; false
  /// when none was, or when the tree or the tried node died on the way.
  static bool SelectFrom(Tree& tree, Node* node, Finder find);
  /// Selects the last node of the last node and so on, open or not.
  static void SelectDeepestLast(Tree& tree);
  /// One step from the current node by find, or wrap when there is none to
  /// take, then the reveal of the new current node.
  static void Step(Tree& tree, Finder find, void (*wrap)(Tree& tree));
};

namespace {

using Weak = Vantor::Detail::WeakReference<Core::Object>;
using Data::Detail::Setter;

constexpr Key32 kItemStyle{"item"};

Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }

bool Lives(const Weak& held, const Core::Object* object) noexcept { return held.Get() == object; }

bool IsWithin(const Core::Object& object, const Core::Object& ancestor) noexcept {
  const Core::Object* null = Vantor::Detail::NullInstance<Core::Object>::instance;
  for (const Core::Object* at = &object; at != null; at = &at->GetParent())
    if (at == &ancestor) return true;
  return false;
}

// Children run from the newest to the oldest and the oldest child is the
// first node: the first node is the list's last, and a node's next is its
// previous item.

/// The first node from at on, stepping towards the last node or towards
/// the first; null when none is.
template <bool kTowardsLast>
Tree::Node* NodeFrom(Core::Object* at) noexcept {
  for (; at; at = kTowardsLast ? at->GetPrevious() : at->GetNext())
    if (at->IsA<Tree::Node>()) return static_cast<Tree::Node*>(at);
  return nullptr;
}

// The keys. Modifier bits as the key table reads them; Control is not one.

constexpr unsigned char kShift = 1;
constexpr unsigned char kCommand = 2;
constexpr unsigned char kOption = 4;

unsigned char ModifiersOf(Msg& msg) {
  const unsigned char held = Setter<Flags<std::uint8_t>>::Get(msg, Property::kModifiers, Flags<std::uint8_t>()).GetBits();
  return static_cast<unsigned char>(((held & System::kModifierShift) ? kShift : 0) |
                                    ((held & System::kModifierCommand) ? kCommand : 0) |
                                    ((held & System::kModifierAlternate) ? kOption : 0));
}

Tree::Node* Current(const Tree& tree) noexcept {
  const Tree::Selection& selection = tree.GetSelection();
  return selection.Empty() ? nullptr : selection.GetLast();
}

void ToggleCurrent(Tree& tree) {
  Tree::Node* current = Current(tree);
  // The root's body is the tree's content: closed, every node would leave the view.
  if (!current || current == &tree.GetRoot()) return;
  if (current->IsOpen())
    current->Close(true);
  else
    current->Open(true, true);
}

void RequestRemoveSelected(Tree& tree) {
  // A copy: the owner may remove nodes while it is asked, and a node that
  // died has left the live selection, so only those still there are asked about.
  const Tree::Selection asked(tree.GetSelection());
  const Weak held(tree);
  for (unsigned int i = asked.GetSize(); i-- > 0 && Lives(held, &tree);) {
    const Tree::Selection& now = tree.GetSelection();
    if (std::find(now.begin(), now.end(), asked[i]) != now.end()) NodeRequestRemoveMsg::Emit(tree, *asked[i]);
  }
}

void CloseOrSelectParent(Tree& tree) {
  Tree::Node* current = Current(tree);
  if (!current || current == &tree.GetRoot()) return;
  if (current->IsOpen()) return current->Close(true);
  Tree::Node* parent = current->GetParentNode();
  const Weak heldParent(parent), heldTree(tree);
  tree.SelectNone();
  if (!Lives(heldTree, &tree) || !parent || parent == &tree.GetRoot() || !Lives(heldParent, parent)) return;
  parent->Select(false);
}

void OpenCurrent(Tree& tree) {
  if (Tree::Node* current = Current(tree)) current->Open(true, true);
}

template <bool kAfter>
void RequestMove(Tree& tree) {
  Tree::Node* current = Current(tree);
  Tree::Node* sibling = !current ? nullptr : kAfter ? current->GetNextNode() : current->GetPrevNode();
  if (sibling) NodeRequestInsertMsg::Emit(tree, *current, *sibling, kAfter);
}

struct KeyAction {
  System::KeyCode key;
  unsigned char modifiers;
  void (*act)(Tree& tree);
};

/// The key table of Tree.h, row by row.
constexpr KeyAction kKeyActions[] = {
    {System::kKeyReturn, 0, &ToggleCurrent},
    {System::kKeyBackspace, 0, &RequestRemoveSelected},
    {System::kKeyDelete, 0, &RequestRemoveSelected},
    {System::kKeyUp, 0, [](Tree& tree) { tree.SelectPrev(); }},
    {System::kKeyDown, 0, [](Tree& tree) { tree.SelectNext(); }},
    {System::kKeyLeft, 0, &CloseOrSelectParent},
    {System::kKeyRight, 0, &OpenCurrent},
    {System::kKeyUp, kOption, &RequestMove<false>},
    {System::kKeyDown, kOption, &RequestMove<true>},
};

}  // namespace

// Display order and steps.

Tree::Node* Tree::Private::FindNext(const Tree& tree, Node& node) {
  if (node.IsOpen())
    if (Node* first = node.GetFirstNode()) return first;
  for (const Node* at = &node; at && at != tree.mRoot.Get(); at = at->GetParentNode())
    if (Node* next = at->GetNextNode()) return next;
  return nullptr;
}

Tree::Node* Tree::Private::FindPrev(const Tree& tree, Node& node) {
  if (Node* previous = node.GetPrevNode()) return previous;
  Node* parent = node.GetParentNode();
  return parent == tree.mRoot.Get() ? nullptr : parent;
}

bool Tree::Private::SelectFrom(Tree& tree, Node* node, Finder find) {
  const Weak self(tree);
  while (node) {
    const Weak held(node);
    if (node->Select(false)) return true;
    if (!Lives(self, &tree) || !Lives(held, node)) return false;
    node = find(tree, *node);
  }
  return false;
}

void Tree::Private::SelectDeepestLast(Tree& tree) {
  Node* node = tree.mRoot->GetLastNode();
  if (!node) return;
  while (Node* last = node->GetLastNode()) node = last;
  node->Select(false);
}

void Tree::Private::Step(Tree& tree, Finder find, void (*wrap)(Tree& tree)) {
  const Weak self(tree);
  Node* to = tree.mSelection.Empty() ? nullptr : find(tree, *tree.mSelection.GetLast());
  bool landed = false;
  if (to) {
    const Weak held(to);
    tree.SelectNone();
    if (!Lives(self, &tree)) return;
    landed = Lives(held, to) && SelectFrom(tree, to, find);
    if (!Lives(self, &tree)) return;
  }
  if (!landed) wrap(tree);
  if (Lives(self, &tree) && !tree.mSelection.Empty()) tree.mSelection.GetLast()->Reveal(true);
}

// Tree.

Tree::Tree() : ViewPort(false, false, true), mNodeStyle(NullStyle()) {
  // Nodes stack along y, and an opening accordion reveals itself along the flow.
  SetFlow(kFlowY);
  mRoot = new (Vantor::Heap{}) Node(*this);
  mRoot->Select(false);
  mRoot->Open(false, true);
  SetContent(mRoot->GetBody());
}

Tree::~Tree() {
  SetContent(*Vantor::Detail::NullInstance<Object>::instance);
  mRoot->Clear();
  // Released while the selection still exists: the root leaves it as it dies.
  mRoot = nullptr;
}

void Tree::Clear() {
  const bool focused = IsWithin(Core::desktop->GetFocus(), *this);
  mRoot->Clear();
  if (focused) Core::desktop->SetFocus(*this);
}

void Tree::SelectNone() {
  const Weak self(this);
  for (unsigned int i = mSelection.GetSize(); i > 0;) {
    Node& node = *mSelection[--i];
    // Only a node that shows "selected" is asked; one that was refused stays, once.
    if (!node.Selected()) {
      mSelection.Remove(i);
      continue;
    }
    node.Deselect();
    if (!Lives(self, this)) return;
    // The owner's answer may have changed the selection below this point too.
    i = std::min(i, mSelection.GetSize());
  }
}

void Tree::SelectFirst() {
  const Weak self(this);
  SelectNone();
  if (Lives(self, this)) Private::SelectFrom(*this, mRoot->GetFirstNode(), &Private::FindNext);
}

void Tree::SelectLast() {
  const Weak self(this);
  SelectNone();
  if (Lives(self, this)) Private::SelectDeepestLast(*this);
}

void Tree::SelectNext() {
  Private::Step(*this, &Private::FindNext, [](Tree& tree) { tree.SelectFirst(); });
}

void Tree::SelectPrev() {
  Private::Step(*this, &Private::FindPrev, [](Tree& tree) { tree.SelectLast(); });
}

void Tree::OnSetStyle(const Style& style) {
  ViewPort::OnSetStyle(style);
  // A default for the nodes to come: trees whose owners style their rows leave it out.
  mNodeStyle = &Detail::OptionalChild(style, kItemStyle);
}

bool Tree::OnMessage(Object& source, Msg& msg) {
  const System::KeyCode key = IsKey(msg, MsgID::kKeyDown);
  if (key != System::kKeyNone) {
    const unsigned char modifiers = ModifiersOf(msg);
    for (const KeyAction& action : kKeyActions)
      if (action.key == key && action.modifiers == modifiers) return action.act(*this), true;
  }
  return ViewPort::OnMessage(source, msg);
}

// Tree::Node.

Tree::Node::Node(Tree& tree) : Accordion(false), mTree(tree) {}

Tree::Node::Node(Node& parent) : Accordion(false), mTree(*parent.mTree), mParentNode(parent) {
  SetAlignment(kPositioningInline, kOrientationNear, kOrientationFit);
  SetParent(parent.GetBody());
  if (HasTree()) SetStyle(GetTree().GetNodeStyle());
}

Tree::Node::~Node() {
  if (HasTree()) GetTree().mSelection.RemoveEvery(this);
}

Tree::Node* Tree::Node::GetParentNode() const noexcept {
  Core::Object* parent = mParentNode.Get();
  return parent->IsA<Node>() ? static_cast<Node*>(parent) : nullptr;
}

Tree::Node& Tree::Node::AddNode() { return *new (Vantor::Heap{}) Node(*this); }

bool Tree::Node::Selected() const { return GetHeader().CheckState(kSelected); }

bool Tree::Node::Select(bool add) {
  if (Selected()) return true;
  if (!HasTree()) return false;
  Tree& tree = GetTree();
  const Weak self(this), held(tree);
  bool allow = true;
  NodeSelectMsg::Emit(tree, *this, allow);
  if (!allow || !Lives(self, this) || !Lives(held, &tree)) return false;
  tree.mSelection.RemoveEvery(this);
  if (!add) {
    tree.SelectNone();
    if (!Lives(self, this) || !Lives(held, &tree)) return false;
  }
  GetHeader().SetState(kSelectedState);
  tree.mSelection.Append(this);
  return true;
}

void Tree::Node::Deselect() {
  if (!Selected() || !HasTree()) return;
  Tree& tree = GetTree();
  const Weak self(this), held(tree);
  bool allow = true;
  NodeDeselectMsg::Emit(tree, *this, allow);
  if (!allow || !Lives(self, this)) return;
  GetHeader().ClearState(kSelected);
  if (Lives(held, &tree)) tree.mSelection.RemoveEvery(this);
}

void Tree::Node::Open(bool animate, bool reveal) {
  const Weak self(this);
  Select(false);
  if (Lives(self, this)) Accordion::Open(animate, reveal);
}

void Tree::Node::Reveal(bool) {
  if (!HasTree()) return;
  Tree& tree = GetTree();
  const float start = GetAbs(*this).position.y - GetAbs(tree.GetContent()).position.y;
  Core::Object::Internal::Refresh(*this);
  Core::Object::Internal::Refresh(GetHeader());
  const float length = GetLayoutData().measured_size.height;
  // One header height of context stays in view beside the node.
  tree.Reveal(true, start, length, GetHeader().GetLayoutData().measured_size.height, true);
}

Tree::Node* Tree::Node::GetFirstNode() const noexcept { return NodeFrom<true>(GetBody().GetLast()); }
Tree::Node* Tree::Node::GetLastNode() const noexcept { return NodeFrom<false>(GetBody().GetFirst()); }
Tree::Node* Tree::Node::GetNextNode() const noexcept { return NodeFrom<true>(GetPrevious()); }
Tree::Node* Tree::Node::GetPrevNode() const noexcept { return NodeFrom<false>(GetNext()); }

bool Tree::Node::OnMessage(Object& source, Msg& msg) {
  if (&source == this) {
    if (msg.GetID() == MsgID::kAccordionOpen) return Answer<NodeOpenMsg>(msg);
    if (msg.GetID() == MsgID::kAccordionClose) return Answer<NodeCloseMsg>(msg);
  }
  return Accordion::OnMessage(source, msg);
}

template <class M>
bool Tree::Node::Answer(Msg& request) {
  if (!Selected()) {
    // Refused first: selecting may let the node go.
    AllowEvent(request, false);
    Select(false);
    return true;
  }
  bool allow = HasTree();
  if (allow) M::Emit(GetTree(), *this, allow);
  AllowEvent(request, allow);
  return true;
}

}  // namespace Vantor::GLX
