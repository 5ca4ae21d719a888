#pragma once

#include "framework/gui/library/Msg.h"

namespace Vantor::GLXVM {

/// The message the script bindings send: its copies are messages of the same
/// kind with the same id and properties.
class MsgVM final : public GLX::Msg {
  VANTOR_OBJECT_CLASS(MsgVM, GLX::Msg, "GLXVM::MsgVM")
 public:
  explicit MsgVM(Key32 id) : Msg(id) {}
  MsgVM(const MsgVM& other) : Msg(other) {}
  Reference<Msg> Clone() const override { return Reference<Msg>(new (Heap{}) MsgVM(*this)); }
};

}  // namespace Vantor::GLXVM
