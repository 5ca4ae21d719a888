/*
 * Keeps the one Library that the script bindings share and turns desktop drags into messages.
 * Aquire makes it on first use; its constructor builds the layout format and hooks up two drag
 * listeners, which both lead to EmitDrag.
 */
#include "framework/script/bindings/GLXVMLibrary.h"

#include "framework/core/NullInstance.h"
#include "framework/core/file/PropertySheetCustomFormat.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/script/bindings/GLXVMLayout.h"
#include "framework/script/bindings/GLXVMMsg.h"

namespace Vantor::GLXVM {

Library* Library::st_self = nullptr;

Library& Library::Aquire() {
  if (!st_self) st_self = new (Heap{}) Library();
  return *st_self;
}

Library::Library()
    : mAllocator(&Vantor::Detail::CreateAllocator(kAllocatorKey)),
      mLayoutFormat(&File::PropertySheet::CreateFormat(GLX::kLayoutFormat, {})),
      mDragStart(mUnconnected, [this](GLX::Core::Object& dragged) { EmitDrag(kDragStartMessage, dragged); }),
      mDragEnd(mUnconnected, [this](GLX::Core::Object& dragged) { EmitDrag(kDragEndMessage, dragged); }) {
  // The listeners need a signal to be made on but must not stay there: ConnectDesktop takes a null
  // list as the sign that a listener is free.
  mUnconnected.Remove(mDragStart);
  mUnconnected.Remove(mDragEnd);
  ConnectDesktop();
}

Library::~Library() {
  // Lets the next Aquire make a new library instead of returning this destroyed one.
  if (st_self == this) st_self = nullptr;
}

void Library::AddAdapters(Key32 id, const Adapters& adapters) {
  if (!FindAdapters(id)) mAdapters.Insert(id, adapters);
}

bool Library::IsDesktopConnected() const noexcept { return mDragStart.GetList() != nullptr; }

void Library::ConnectDesktop() {
  if (!GLX::Core::Desktop::Exists()) return;
  if (!mDragStart.GetList()) GLX::Core::desktop->ConnectOnDragStart(mDragStart);
  if (!mDragEnd.GetList()) GLX::Core::desktop->ConnectOnDragEnd(mDragEnd);
}

void Library::EmitDrag(Key32 id, GLX::Core::Object& dragged) {
  ++mDragMessages;
  Reference<GLX::Msg> msg(new (Heap{}) MsgVM(id));
  Reference<Vantor::Object> stored(&dragged);
  msg->OnStoreObject(Address::Of<Vantor::Object>(kDraggedKey), stored);
  Vantor::Detail::NullInstance<GLX::Object>::instance->Emit(*msg);
}

}  // namespace Vantor::GLXVM
