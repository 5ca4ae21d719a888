#pragma once

#include "audio/network/Component.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/ide/client/Client.h"
#include "framework/script/Context.h"
#include "framework/script/TBindings.h"
#include "framework/script/compiler/Compiler.h"
#include "instrument/engine/iComponent.h"

namespace Vantor::VM::Detail {
struct ScriptFunction;
}

namespace Plexa::Engine {

/// The script component of a module: a program compiled into a context of
/// its own (the main context), a keyed property store that every context of
/// the component shares, and invocation of the program's handler. Made on
/// its module's edit handle like any component:
///
///   VantorVM& vm = *new (Vantor::Heap{}) VantorVM(module.Edit(), key);
///   vm.SetProgram(L"main.txt", programBindings, compiler, client);
///   vm.opInvoke(Vantor::Key32("Go"), argument);
///
/// The program answers invocations with a global function
/// `Object OnInvoke(Key32 key, Object argument)`. Objects reach the program
/// from other contexts only as copies (opInvokeFromUI). The contexts refer
/// back to the component (its script type's default instance and "self"),
/// so the component drops them when its data is released (its module ends
/// or detaches it). Main thread only; not persistent.
class VantorVM : public DynamicComponentOf<Nodal::Component> {
  VANTOR_OBJECT_CLASS(VantorVM, Nodal::Component, "Plexa::VantorVM")

  /// The class identifier modules create script components under: the key
  /// of the class record's name, 0x49D16410.
  static constexpr Vantor::Key32 kClassID = kObjectType.GetKey();
  /// The name of the program's invoke handler.
  static constexpr const char* kInvokeHandler = "OnInvoke";

  VantorVM(Nodal::Core::Access& access, Vantor::Key32 key);
  ~VantorVM() override;

  Vantor::WString GetClassName() const override { return L"VantorVM"; }
  void OnReset() override {}
  void OnDecode(std::uint16_t, Vantor::Data::Decoder&, bool) override {}
  std::uint16_t OnEncode(Vantor::Data::Encoder&) const override { return 0; }
  /// Empties the property store and drops the program's context.
  bool OnReleaseData(void* data) override;

  /// Makes path the program: empties the property store and drops the old
  /// program, binds this component's names (domain 1) into a clone of
  /// program, then compiles path against the clone and runs it. The main
  /// context is the result, the null context when the build fails.
  void SetProgram(Vantor::WStringView path, const Vantor::VM::TBindings& program, Vantor::VM::Compiler& compiler,
                  Vantor::IDE::Client& client);

  /// The main context; the shared null context while there is no program.
  Vantor::VM::Context& GetContext() const noexcept { return *mContext; }
  /// Properties of any object type, at (type index of Vantor::Object, key).
  Vantor::Data::Dynamic& GetProperties() noexcept { return mProperties; }

  /// The program's answer to (key, object), or the null object when it has
  /// no invoke handler or the call fails. The object must belong to the
  /// main context.
  Vantor::Reference<Vantor::Object> opInvoke(Vantor::Key32 key, Vantor::Object& object);
  /// opInvoke from another context: the object crosses into the main
  /// context and the answer back into caller by their types' copies; a copy
  /// that fails logs "cross-context copy failed" on VM::log and the null
  /// object goes in its place.
  Vantor::Reference<Vantor::Object> opInvokeFromUI(Vantor::VM::Context& caller, Vantor::Key32 key,
                                                   Vantor::Object& object);

 private:
  /// Drops the main context and what refers into it.
  void DropProgram();

  Vantor::Data::Dynamic mProperties;
  // The executable holds its registry, not the environment the registry
  // came from; the clone is kept for the program's life too.
  Vantor::Reference<Vantor::VM::TBindings> mBindings;
  Vantor::Reference<Vantor::VM::Context> mContext;
  const Vantor::VM::Detail::ScriptFunction* mInvoke = nullptr;
};

}  // namespace Plexa::Engine

namespace PlexaVM {

/// object's copy for target by the copy of its class's script type in
/// target's bindings: the same object for a shared type, a new one for a
/// type that copies; null when target knows no such type or the type
/// cannot cross.
Vantor::Reference<Vantor::Object, false> CopyIntoContext(Vantor::VM::Context& target, Vantor::Object& object);
/// The log line of a copy that failed.
void LogCopyFailed();

}  // namespace PlexaVM
