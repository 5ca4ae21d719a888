#pragma once

#include "framework/core/Object.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/bindings/GLXVMMethod.h"

// The script tree natives shared by the toolkit's node types: navigation and
// the foreach iterator. Children run oldest first for scripts: the oldest
// child is the last item of the node's list, and a child's next sibling its
// previous item.

namespace Vantor::GLXVM::Detail {

/// Tree describes one node type:
///   using Node;                              the script type
///   static Node& Null();                     the null node
///   static Node& Of(P* item);                a list item as a node, the null node for none
///   static void Retain(Node&), Release(Node&);  the loop variable's count
///   static constexpr char kIteratorName[];   the iterator's class name
template <class Tree>
struct TreeNatives {
  using Node = typename Tree::Node;

  static bool IsNull(const Node& node) noexcept { return &node == &Tree::Null(); }

  static Node& GetFirstChild(Node& node) { return Tree::Of(node.GetLast()); }
  static Node& GetLastChild(Node& node) { return Tree::Of(node.GetFirst()); }
  static Node& GetPrev(Node& node) { return Tree::Of(node.GetNext()); }
  static Node& GetNext(Node& node) { return Tree::Of(node.GetPrevious()); }
  static int GetNumChild(Node& node) { return static_cast<int>(node.GetCount()); }

  static Node& GetChild(Node& node, int index) {
    const auto wanted = static_cast<unsigned int>(index);
    if (wanted >= node.GetCount()) return Tree::Null();
    auto* child = node.GetLast();
    for (unsigned int i = 0; i < wanted && child; ++i) child = child->GetPrevious();
    return Tree::Of(child);
  }

  /// What a foreach over a node steps: its children, oldest first.
  class Iterator final : public Vantor::Object {
    VANTOR_OBJECT_CLASS(Iterator, Vantor::Object, Tree::kIteratorName)
   public:
    Iterator() : current(&Tree::Null()) {}
    explicit Iterator(Node& first) : current(&first), valid(!IsNull(first)) {}

    Reference<Node> current;
    bool valid = false;
  };

  static Iterator& Begin(Node& node) { return *new (Heap{}) Iterator(GetFirstChild(node)); }

  /// Writes the current child into the loop variable, answers whether it was
  /// one, and steps to its next sibling.
  static unsigned char Next(Iterator& iterator, Node*& variable) {
    Node* current = iterator.current.Get();
    Tree::Retain(*current);
    Node* old = variable;
    variable = current;
    if (old) Tree::Release(*old);
    const unsigned char was = iterator.valid ? 1 : 0;
    Node& next = iterator.valid ? GetNext(*current) : Tree::Null();
    iterator.current = &next;
    iterator.valid = !IsNull(next);
    return was;
  }

  /// Binds the navigation as methods of node and its iterator
  /// "ItemIterator@<node>" with opBegin and opNext.
  static void Bind(VM::TBindings& environment, const VM::Detail::Type& node) {
    VM::Detail::Bindings& registry = environment;
    Method<&GetFirstChild>(registry, "GetFirstChild", {"", "The oldest child; the null one for none."});
    Method<&GetLastChild>(registry, "GetLastChild", {"", "The newest child; the null one for none."});
    Method<&GetPrev>(registry, "GetPrev", {"", "The sibling before, one older; the null one for none."});
    Method<&GetNext>(registry, "GetNext", {"", "The sibling after, one newer; the null one for none."});
    Method<&GetNumChild>(registry, "GetNumChild", {"", "How many children there are."});
    Method<&GetChild>(registry, "GetChild", {"index", "The index-th child, oldest first; the null one outside."});
    const VM::Detail::Type* const iterated[] = {&node};
    const CStringView name = registry.AquireStaticString(
        VM::Detail::MakeTemplateName(environment, "ItemIterator", VM::Detail::ViewOf(iterated)));
    const VM::Detail::Type* iterator = registry.RegisterObjectType(
        Iterator::kObjectType, VM::kGlobal, name, false, false, &VM::Detail::Ctr<Iterator, true>::Create, {}, {});
    VM::Bind<&Begin>(registry, VM::kGlobal, "opBegin", {"node", "What a foreach over node steps: its children."});
    const VM::Detail::Argument step[] = {VM::Detail::Argument(iterator), VM::Detail::Argument(&node, 1)};
    registry.RegisterFunction(true, reinterpret_cast<VM::Detail::BinderEntry>(&VM::Detail::FastBinder<&Next>::Call),
                              VM::kGlobal, "opNext", VM::Detail::ExternalFunction::Standard,
                              VM::Detail::Argument(registry.GetUInt8()), VM::Detail::ViewOf(step), {}, {});
  }
};

}  // namespace Vantor::GLXVM::Detail
