#pragma once

#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

/// A typed view of the messages of one id, for handlers that take only
/// those (SetDelegate below).
template <unsigned int kIDValue>
class MsgType {
 public:
  static constexpr Key32 kID{kIDValue};

  explicit MsgType(Msg& msg) noexcept : mMsg(msg) {}
  Msg& GetMsg() const noexcept { return mMsg; }

 private:
  Msg& mMsg;
};

/// The edit handshake: its stage and the index of what is edited.
class TransactionMsg : public MsgType<MsgID::kTransaction.GetValue()> {
 public:
  using MsgType::MsgType;
  Transaction GetStage() const { return IsTransaction(GetMsg()); }
  unsigned int GetIndex() const { return GetEventIndex(GetMsg(), kID); }
};

/// Stores handler on object as its delegate under the message type's id; it
/// is called only for messages of that id. Returns object.
template <class M>
Object& SetDelegate(Object& object, const FnOfType<bool(Object& source, M& msg)>& handler) {
  object.SetDelegate(M::kID, [handler](Object& source, Msg& msg) {
    if (msg.GetID() != M::kID) return false;
    M typed(msg);
    return handler(source, typed);
  });
  return object;
}

}  // namespace Vantor::GLX
