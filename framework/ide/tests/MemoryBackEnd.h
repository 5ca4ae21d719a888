/*
 * Serves the property editor's calls from plain vectors. A call reaches MemoryBackEnd, which
 * counts it, casts the node to MemoryNode and reads or replaces its vectors; after a change the
 * node calls its listeners. Listener and node point at each other without owning, and whichever
 * dies first clears itself from the other. The casts are unchecked, so apart from the null node
 * only MemoryNode objects may be passed in.
 */
#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Reference.h"
#include "framework/ide/PropertyEditor.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A property-editor back end over nodes kept in memory, for the editor's
// tests and benchmarks: each node holds its children and its attributes
// itself, tells its listeners of every change the back end makes, and the
// back end counts its calls by operation.

namespace Vantor::IDE::Testing {

using Interface = Detail::PropertyEditor::Interface;

// Declared ahead because listener and node refer to each other; for the same reason the listener's
// constructor and destructor are defined after MemoryNode.
class MemoryNode;

/// Calls its callback on changes of one node while both live.
class MemoryListener final : public Vantor::Object {
 public:
  MemoryListener(MemoryNode& node, Interface::Callback callback);
  ~MemoryListener() override;

  // Not owned; null once the node has been destroyed.
  MemoryNode* node;
  Interface::Callback callback;
};

class MemoryNode final : public Data::Dynamic {
 public:
  struct Attribute {
    Interface::Type type;
    std::string name;
    std::vector<unsigned char> value;
  };

  // A listener may outlive its node, and its destructor would otherwise reach into the freed list.
  ~MemoryNode() override {
    for (MemoryListener* listener : listeners) listener->node = nullptr;
  }

  /// A heap node holding the attributes "type" and "id" (when not empty).
  static Reference<MemoryNode> Make(const std::string& type, const std::string& id) {
    Reference<MemoryNode> node(new (Heap{}) MemoryNode());
    if (!type.empty()) node->Set(Interface::kCString, "type", type);
    if (!id.empty()) node->Set(Interface::kCString, "id", id);
    return node;
  }
  // Notifies this node, not the child, and returns the child, so a chain goes deeper:
  // root.Add(a).Add(b) puts b under a.
  MemoryNode& Add(const Reference<MemoryNode>& child) {
    children.push_back(child);
    Notify(Interface::kChanged);
    return *child;
  }
  // Type and name together identify an attribute: setting "id" under a second type adds a second
  // entry. A match is replaced in place and keeps its position.
  void Set(Interface::Type type, const std::string& name, const std::string& bytes) {
    std::vector<unsigned char> value(bytes.begin(), bytes.end());
    for (Attribute& attribute : attributes)
      if (attribute.type == type && attribute.name == name) {
        attribute.value = std::move(value);
        return Notify(Interface::kChanged);
      }
    attributes.push_back({type, name, std::move(value)});
    Notify(Interface::kChanged);
  }
  void Notify(Interface::Notification code) {
    // A copy: a callback may create or release listeners.
    const std::vector<MemoryListener*> current = listeners;
    for (MemoryListener* listener : current) listener->callback(code);
  }

  std::vector<Reference<MemoryNode>> children;
  std::vector<Attribute> attributes;
  std::vector<MemoryListener*> listeners;
};

inline MemoryListener::MemoryListener(MemoryNode& target, Interface::Callback call)
    : node(&target), callback(std::move(call)) {
  node->listeners.push_back(this);
}

// The entry is there to be found while node is set: the constructor added it, and this destructor
// is what takes it out.
inline MemoryListener::~MemoryListener() {
  if (node) node->listeners.erase(std::find(node->listeners.begin(), node->listeners.end(), this));
}

/// The back end: the operations the editor calls, counted by name.
class MemoryBackEnd final : public Interface {
 public:
  Reference<Vantor::Object> CreateListener(Data::Dynamic& node, const Callback& callback) const override {
    Count("CreateListener");
    if (&node == &GetNull()) return Reference<Vantor::Object>();
    // The returned reference owns the listener; letting go of the last one ends the notifications.
    return Reference<Vantor::Object>(new (Heap{}) MemoryListener(static_cast<MemoryNode&>(node), callback));
  }
  void Prepare(Data::Dynamic&) const override { Count("Prepare"); }
  // One shared object, recognised by its address in the methods below.
  Data::Dynamic& GetNull() const override { return *Vantor::Detail::NullInstance<Data::Dynamic>::instance; }
  Children GetChildren(Data::Dynamic& node) const override {
    Count("GetChildren");
    Children children;
    if (&node == &GetNull()) return children;
    for (const Reference<MemoryNode>& child : static_cast<MemoryNode&>(node).children)
      children.Append(Reference<Data::Dynamic>(child.Get()));
    return children;
  }
  void SetChildren(Data::Dynamic& node, const Children& children) const override {
    Count("SetChildren");
    MemoryNode& target = static_cast<MemoryNode&>(node);
    // The caller's list holds references of its own, so nodes that appear in both the old and the
    // new list survive the clear. Listeners are told once, after the list is complete.
    target.children.clear();
    for (const Reference<Data::Dynamic>& child : children)
      target.children.push_back(Reference<MemoryNode>(static_cast<MemoryNode*>(child.Get())));
    target.Notify(kChanged);
  }
  Array<Attribute> GetAttributes(Data::Dynamic& node) const override {
    Count("GetAttributes");
    Array<Attribute> out;
    if (&node == &GetNull()) return out;
    for (const MemoryNode::Attribute& attribute : static_cast<MemoryNode&>(node).attributes) {
      Array<unsigned char> value;
      value.Append(ArrayViewOfType<const unsigned char>(attribute.value.data(),
                                                        static_cast<unsigned int>(attribute.value.size())));
      out.Append(Attribute(attribute.type, CString(CStringView(attribute.name.data(),
                                                                static_cast<unsigned int>(attribute.name.size()))),
                           std::move(value)));
    }
    return out;
  }

  // Uses find rather than operator[], so asking about an operation that was not called gives 0 and
  // adds no entry.
  unsigned int Calls(const std::string& operation) const {
    const auto found = calls.find(operation);
    return found == calls.end() ? 0 : found->second;
  }

  // Mutable because the interface's operations are const and still have to count.
  mutable std::map<std::string, unsigned int> calls;

 private:
  // Runs first in each counted operation, ahead of the null check, so calls on the null node count
  // too.
  void Count(const std::string& operation) const { ++calls[operation]; }
};

}  // namespace Vantor::IDE::Testing
