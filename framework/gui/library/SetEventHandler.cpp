/*
 * Wraps a handler in a delegate that compares the message's id first and returns false on a
 * mismatch; id and handler are captured by copy, so neither argument need outlive the call.
 */
#include "framework/gui/library/SetEventHandler.h"

#include "framework/gui/library/Msg.h"

namespace Vantor::GLX {

void SetEventHandler(Object& object, Key32 id, const Object::Delegate& handler) {
  object.SetDelegate(id, [id, handler](Object& source, Msg& msg) { return msg.GetID() == id && handler(source, msg); });
}

void SetEventHandlerVoid(Object& object, Key32 id, const FnOfType<void()>& handler) {
  object.SetDelegate(id, [id, handler](Object&, Msg& msg) {
    if (msg.GetID() != id) return false;
    handler();
    return true;
  });
}

}  // namespace Vantor::GLX
