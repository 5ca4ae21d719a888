#pragma once

#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/widgets/Tree.h"

// The tree's messages, emitted from the tree and bubbling to its owner. The
// four requests carry the answer `allow`, true unless a typed handler
// refuses (SetAllow(false)); writing the bag copy refuses nothing.

namespace Vantor::GLX {

namespace Detail {

using NodeArg = MsgArg<Tree::Node&, Property::kNode.GetValue()>;
using AllowArg = MsgArg<bool&, Property::kAllow.GetValue()>;

/// A refusable request about one node.
template <class Self, unsigned int kIDValue>
class NodeRequestMsg : public MsgType<Self, kIDValue, NodeArg, AllowArg> {
  using Base = MsgType<Self, kIDValue, NodeArg, AllowArg>;

 public:
  NodeRequestMsg(Tree::Node& node, bool& allow) : Base(node, allow) {}

  Tree::Node& GetNode() const { return this->template Get<0>(); }
  bool GetAllow() const { return this->template Get<1>(); }
  /// Writes the answer through to the emitter.
  void SetAllow(bool allow) const { this->template Get<1>() = allow; }
};

}  // namespace Detail

/// A node is about to take the "selected" state.
class NodeSelectMsg final : public Detail::NodeRequestMsg<NodeSelectMsg, MsgID::kNodeSelect.GetValue()> {
  VANTOR_OBJECT_CLASS(NodeSelectMsg, Msg, "GLX::NodeSelectMsg")
 public:
  using NodeRequestMsg::NodeRequestMsg;
};

/// A selected node is about to lose the "selected" state.
class NodeDeselectMsg final : public Detail::NodeRequestMsg<NodeDeselectMsg, MsgID::kNodeDeselect.GetValue()> {
  VANTOR_OBJECT_CLASS(NodeDeselectMsg, Msg, "GLX::NodeDeselectMsg")
 public:
  using NodeRequestMsg::NodeRequestMsg;
};

/// A selected node is about to open.
class NodeOpenMsg final : public Detail::NodeRequestMsg<NodeOpenMsg, MsgID::kNodeOpen.GetValue()> {
  VANTOR_OBJECT_CLASS(NodeOpenMsg, Msg, "GLX::NodeOpenMsg")
 public:
  using NodeRequestMsg::NodeRequestMsg;
};

/// A selected node is about to close.
class NodeCloseMsg final : public Detail::NodeRequestMsg<NodeCloseMsg, MsgID::kNodeClose.GetValue()> {
  VANTOR_OBJECT_CLASS(NodeCloseMsg, Msg, "GLX::NodeCloseMsg")
 public:
  using NodeRequestMsg::NodeRequestMsg;
};

/// Asks the owner to move node next to source: after it when after is
/// true, before it otherwise.
class NodeRequestInsertMsg final
    : public MsgType<NodeRequestInsertMsg, MsgID::kNodeRequestInsert.GetValue(), Detail::NodeArg,
                     MsgArg<Tree::Node&, Property::kSource.GetValue()>, MsgArg<bool, Property::kAfter.GetValue()>> {
  VANTOR_OBJECT_CLASS(NodeRequestInsertMsg, Msg, "GLX::NodeRequestInsertMsg")
 public:
  using MsgType::MsgType;
  Tree::Node& GetNode() const { return Get<0>(); }
  Tree::Node& GetSource() const { return Get<1>(); }
  bool IsAfter() const { return Get<2>(); }
};

/// Asks the owner to remove node.
class NodeRequestRemoveMsg final
    : public MsgType<NodeRequestRemoveMsg, MsgID::kNodeRequestRemove.GetValue(), Detail::NodeArg> {
  VANTOR_OBJECT_CLASS(NodeRequestRemoveMsg, Msg, "GLX::NodeRequestRemoveMsg")
 public:
  using MsgType::MsgType;
  Tree::Node& GetNode() const { return Get<0>(); }
};

}  // namespace Vantor::GLX
