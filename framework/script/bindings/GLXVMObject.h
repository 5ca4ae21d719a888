#pragma once

#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/gui/library/Object.h"
#include "framework/script/FnObject.h"
#include "framework/script/bindings/WidgetOf.h"

#include <optional>

namespace Vantor::GLXVM {

class Library;

/// The keys a GUI object's store files its script callbacks under; the type
/// half of each address is that of FnObject, so clearing needs no registry.
inline constexpr Key32 kCallbacksKey{2064964834u};
inline constexpr Key32 kAttachKey{396216183u};
inline constexpr Key32 kDetachKey{495833547u};
inline constexpr Key32 kUpdateKey{1173605925u};
inline constexpr Key32 kClockKey{3397999150u};
inline constexpr Key32 kRefreshKey{3395620909u};

/// The align-override bit of a styled object's align flags: its layout runs
/// the script's refresh function before the toolkit's align step.
inline constexpr unsigned char kAlignOverride = 0x40;

/// Key to script function, sorted; each function held. Stored in a GUI
/// object's bag at (its type index, kCallbacksKey).
using InvokeMap = ObjectOf<Sequence<Key32, Reference<VM::Detail::FnObject>>>;

/// A script-owned plain GUI object whose toolkit events call script
/// functions: attach and detach, the update pass, the desktop clock, the
/// align step of its layout (before the children are placed) and keyed
/// invocation by native code. The functions live in the object's own store;
/// the object caches where their record and its invoke map are, falling back
/// to the library's shared empty ones. When its context ends it releases its
/// store and leaves the clock and attach delivery, and calls nothing more.
/// Main thread only.
class Object : public WidgetOf<GLX::Object> {
  VANTOR_OBJECT_CLASS(Object, GLX::Object, "GLXVM::Object")
 public:
  /// Which script function each event calls; the store owns the functions.
  /// The record's context is the one that made it: held weakly (the record
  /// is tracked by that context), so once the context has ended the record
  /// forgets it and its functions and calls nothing.
  class Callbacks : public Vantor::Object {
    VANTOR_OBJECT_CLASS(Callbacks, Vantor::Object, "GLXVM::Object::Callbacks")
   public:
    /// The library's shared record: no context, nothing to call.
    Callbacks() noexcept = default;
    explicit Callbacks(VM::Context& context);
    ~Callbacks() override;

    /// The context still running the record's functions, or null.
    VM::Context* GetContext() const noexcept { return mContext; }
    /// A record whose context ended is taken over by the next setter's.
    void Adopt(VM::Context& context);
    /// Its context ends: forget it and every function.
    bool OnReleaseData(void* data) override;

    /// The toolkit's own align function, saved by the layout override.
    GLX::Core::Object::LayoutFn alignFn = nullptr;
    VM::Detail::FnObject* attachFn = nullptr;
    VM::Detail::FnObject* detachFn = nullptr;
    VM::Detail::FnObject* updateFn = nullptr;
    VM::Detail::FnObject* clockFn = nullptr;
    VM::Detail::FnObject* refreshFn = nullptr;

   private:
    VM::Context* mContext = nullptr;
    std::optional<VM::Detail::Circular> mTracking;
  };

  explicit Object(VM::Context& context);
  Object(VM::Context& context, const VM::Detail::Type& type);
  ~Object() override;

  /// The factory of the script type "Object".
  static Reference<Vantor::Object> Create(VM::Context& context, const VM::Detail::Type& type);

  /// The script function stored under key, else the toolkit's answer.
  Vantor::Object& operator()(Key32 key, Vantor::Object& argument) override;
  bool OnReleaseData(void* data) override;
  void OnRemoveObject(Address address) override;
  void OnStoreObject(Address address, Reference<Vantor::Object>& object) override;
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  void OnClock(float seconds) override;
  void OnAttachWindow() override;
  void OnDetachWindow() override;
  void OnUpdate() override;

  /// The align step while the override bit is set: the refresh function
  /// with the object's size, then the toolkit's own align function (also
  /// when no refresh function is left, so the children are still placed).
  static void OnAlignOverride(GLX::Core::Object& node, Vantor::Object& layoutData);

  VM::Context& GetContext() const noexcept { return *mContext; }
  const Callbacks& GetCallbacks() const noexcept { return *mCallbacks; }
  const InvokeMap& GetInvokeMap() const noexcept { return *mInvokeMap; }

 private:
  /// Calls fn on the context with this object as its only argument.
  void CallWithSelf(VM::Detail::FnObject* fn);

  VM::Context* mContext;
  /// Keeps the shared record and map alive for as long as this object.
  Reference<Library> mLibrary;
  Callbacks* mCallbacks;
  InvokeMap* mInvokeMap;
  /// The align function the layout selector gave at the last layout rebuild.
  LayoutFn mOwnAlign = nullptr;
  /// The last invocation's result, which its caller borrows.
  Reference<Vantor::Object> mInvokeResult;
};

/// The record stored on object, or null.
Object::Callbacks* FindCallbacks(GLX::Object& object);
/// The record stored on object, made with context and stored when absent.
Object::Callbacks& RetrieveCallbacks(GLX::Object& object, VM::Context& context);
/// The invoke map stored on object, made empty and stored when absent.
InvokeMap& RetrieveInvokeMap(GLX::Object& object);

}  // namespace Vantor::GLXVM
