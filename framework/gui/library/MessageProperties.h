#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/tree/Geometry.h"
#include "framework/gui/tree/MouseOver.h"
#include "framework/system/KeyCode.h"

namespace Vantor::GLX {

namespace Core {
class Object;
}
class Msg;
class Object;

/// The stage of an edit handshake message; kNoTransaction for any other message.
enum Transaction : unsigned int {
  kTransactionBegin = 0,
  kTransactionPerform = 1,
  kTransactionEnd = 2,
  kTransactionCancel = 3,
  kNoTransaction = 4,
};

/// A mouse-down handler's capture request: 2 captures, 3 captures with a
/// relative pointer, 1 (enable false) refuses.
void EnableCapture(Msg& msg, bool enable, bool relative = false);
/// A request handler's answer; false refuses.
void AllowEvent(Msg& msg, bool allow);

/// The nearest message with id whose dispatch encloses msg's, or null.
Msg* InheritsFrom(Msg& msg, Key32 id);
/// 0 unless a mouse-down; else 1 | secondary << 1 | double << 2.
unsigned char IsClick(const Msg& msg);
const Point* IsDrag(const Msg& msg);
wchar_t IsCharacter(const Msg& msg);
/// The key code when msg has id (key down or key up), else 0.
System::KeyCode IsKey(const Msg& msg, Key32 id);
/// The drag source when msg has id (one of the four drag ids), else null.
Object* IsDragDrop(Msg& msg, Key32 id);
Transaction IsTransaction(const Msg& msg);
/// The item index when msg has id, else 0xFFFFFFFF.
unsigned int GetEventIndex(const Msg& msg, Key32 id);
Object* GetEventItem(Msg& msg);

namespace Detail {

/// Emits a request from requester; granted when no handler refused it and
/// the requester outlived the dispatch.
bool EmitRequest(Vantor::Detail::WeakReference<Core::Object>& requester, Key32 id, Data::Dynamic&& properties);

}  // namespace Detail

}  // namespace Vantor::GLX
