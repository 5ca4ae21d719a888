#pragma once

#include "framework/core/Allocator.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/core/file/PropertySheetFormatImpl.h"
#include "framework/gui/tree/Object.h"
#include "framework/script/bindings/GLXVMObject.h"

namespace Vantor::GLXVM {

/// The process-wide object behind the "GLX" bindings: the allocator it is
/// known by, the drag listeners that turn the desktop's drag start and end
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
  /// Drag messages emitted so far.
  unsigned int GetDragMessages() const noexcept { return mDragMessages; }

 private:
  Library();
  ~Library() override;

  void EmitDrag(Key32 id, GLX::Core::Object& dragged);

  static Library* st_self;

  Reference<Vantor::Detail::Allocator> mAllocator;
  Reference<const File::PropertySheet::FormatImpl> mLayoutFormat;
  /// What the listeners are made on before a desktop takes them.
  Signal<GLX::Core::Object&> mUnconnected;
  SignalListener<GLX::Core::Object&> mDragStart;
  SignalListener<GLX::Core::Object&> mDragEnd;
  GLXVM::Object::Callbacks mSharedCallbacks;
  InvokeMap mSharedInvokeMap;
  unsigned int mDragMessages = 0;
};

}  // namespace Vantor::GLXVM
