#pragma once

#include "framework/core/Allocator.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/core/file/PropertySheetFormatImpl.h"
#include "framework/gui/tree/Object.h"
#include "framework/script/bindings/GLXVMObject.h"

namespace Vantor::VM {
class Context;
namespace Detail {
class FnObject;
class Type;
}  // namespace Detail
}  // namespace Vantor::VM

namespace Vantor::GLXVM {

/// One delivery of a message to a script handler: what the toolkit passes
/// and what the handler entry binds.
struct HandlerCall {
  /// The object the message started from.
  GLX::Object& source;
  GLX::Msg& msg;
  /// The registering context, null once it has ended.
  VM::Context* context;
  /// The object the handler is set on.
  GLX::Object& holder;
  VM::Detail::FnObject& fn;
  /// The script Array<String> of the registering bindings, for drops.
  const VM::Detail::Type* strings;
};

/// Translates a message of one kind for the script, calls its handler and
/// copies the answer back; whether the message was handled.
using Adapter = bool (*)(const HandlerCall& call);

/// The adapters of one message kind: for handlers without arguments and with.
struct Adapters {
  Adapter bare = nullptr;
  Adapter withArguments = nullptr;
};

/// Message id to the adapters of its kind.
using AdapterTable = Sequence<Key32, Adapters>;

/// The process-wide object behind the "GLX" bindings: the allocator it is
/// known by, the table of message adapters, the drag listeners that turn the desktop's drag start and end
/// into messages, and the shared empty callbacks record and invoke map that
/// every script object points at until it has its own. Counted: every
/// registry it is bound into holds it (and every script object), and the
/// last release destroys it; the next Bind makes a new one. Main thread only.
class Library final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Library, Vantor::Object, "GLXVM::Library")
 public:
  /// The message the drag listeners emit, the dragged object under kDraggedKey.
  static constexpr Key32 kDragStartMessage{967766673u};
  static constexpr Key32 kDragEndMessage{2268647514u};
  static constexpr Key32 kDraggedKey{473628534u};
  /// The key the library's allocator is made with, which names it in reports.
  static constexpr Key32 kAllocatorKey{2663621100u};

  /// The library, made on the first call (not retained for the caller).
  static Library& Aquire();
  /// The library when one lives, else null.
  static Library* Get() noexcept { return st_self; }

  /// Connects the drag listeners to the current desktop unless they already
  /// listen to a desktop: the first desktop may have closed since.
  void ConnectDesktop();
  bool IsDesktopConnected() const noexcept;

  Vantor::Detail::Allocator& GetAllocator() const noexcept { return *mAllocator; }
  GLXVM::Object::Callbacks& GetSharedCallbacks() noexcept { return mSharedCallbacks; }
  InvokeMap& GetSharedInvokeMap() noexcept { return mSharedInvokeMap; }
  /// The property-sheet format that reads layout documents (GLX::kLayoutFormat).
  const File::PropertySheet::FormatImpl& GetLayoutFormat() const noexcept { return *mLayoutFormat; }
  /// The adapters of message id, null when the table has none for it.
  const Adapters* FindAdapters(Key32 id) const noexcept { return mAdapters.SearchValue(id, nullptr); }
  /// Files the adapters under id; an id filed already keeps its own.
  void AddAdapters(Key32 id, const Adapters& adapters);
  const AdapterTable& GetAdapterTable() const noexcept { return mAdapters; }

  /// Drag messages emitted so far.
  unsigned int GetDragMessages() const noexcept { return mDragMessages; }

 private:
  Library();
  ~Library() override;

  void EmitDrag(Key32 id, GLX::Core::Object& dragged);

  static Library* st_self;

  Reference<Vantor::Detail::Allocator> mAllocator;
  Reference<const File::PropertySheet::FormatImpl> mLayoutFormat;
  AdapterTable mAdapters;
  /// What the listeners are made on before a desktop takes them.
  Signal<GLX::Core::Object&> mUnconnected;
  SignalListener<GLX::Core::Object&> mDragStart;
  SignalListener<GLX::Core::Object&> mDragEnd;
  GLXVM::Object::Callbacks mSharedCallbacks;
  InvokeMap mSharedInvokeMap;
  unsigned int mDragMessages = 0;
};

}  // namespace Vantor::GLXVM
