#pragma once

#include "audio/network/Component.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/ide/client/Client.h"
#include "framework/script/Context.h"
#include "framework/script/TBindings.h"
#include "framework/script/compiler/Compiler.h"
#include "instrument/engine/iComponent.h"

namespace DSP {
class Sample;
}

namespace Vantor::VM::Detail {
struct ScriptFunction;
}

namespace Plexa::Engine {

/// The script component of a module: a program compiled into a context of
/// its own (the main context) that initialises the component, declares its
/// views, chooses its processor, keeps its state and answers invocations,
/// and a processor compiled into a second context that runs once per block
/// on the audio thread. Modules make it under kClassID through their
/// component request (Detail::CreateVantorVM):
///
///   auto& vm = static_cast<VantorVM&>(module.EnableComponent2(VantorVM::kClassID, key));
///   vm.SetProgram(path);
///   vm.opInvoke(Vantor::Key32("Go"), argument);
///
/// The program's handlers are global functions found by name and exact
/// signature:
///
///   handler     script name    signature                      called
///   ----------  -------------  -----------------------------  ----------------------------------------
///   initialise  OnInitalise    void ()                        once, after the program's global code
///   teardown    OnTeardown     void ()                        before the program is replaced or unloaded
///   update      OnUpdate       Object ()                      at each refresh that processes; the
///                                                             processor's state object
///   invoke      OnInvoke       Object (Key32, Object)         by opInvoke and opInvokeFromUI
///   store       OnStore        Int32 (Array@UInt8)            by OnEncode and Reload; fills the array
///   restore     OnRestore      void (Int32, Array@UInt8)      by OnDecode and Reload
///
/// Besides the names of PlexaVM::BindContextSpecific a program sees
/// "SetView" (VantorVM, Key32, String, String), "SetProcessor" (VantorVM,
/// String path, String prepare, String block) and the method
/// "Update" of VantorVM. Objects reach the program from other contexts only
/// as copies (opInvokeFromUI). Main thread only, but for the process
/// functions.
///
/// The processor reads the module's inputs and writes its event outputs.
/// The module's components that run after it (higher priorities; at equal
/// priority its static components) get its first event output in place of
/// the module's first event input: a sampler of the module plays the notes
/// the processor sent. A module without an event output hands its input
/// on unchanged; its host may give it one when the program declares it
/// (iHost::OnSetIO).
class VantorVM : public DynamicComponentOf<Nodal::Component> {
  VANTOR_OBJECT_CLASS(VantorVM, Nodal::Component, "Plexa::VantorVM")

  class iHost;
  /// A view the program declared: its key and two texts.
  struct View {
    Vantor::Key32 key;
    Vantor::WString text;
    Vantor::CString narrow;
  };
  using Views = Vantor::Array<View>;

  /// The class identifier modules create script components under: the key
  /// of the class record's name, 0x49D16410.
  static constexpr Vantor::Key32 kClassID = kObjectType.GetKey();
  /// Where a module keeps its script host: an ObjectOf<iHost*> at this key.
  static constexpr Vantor::Key32 kHostKey{};
  /// The input/output declaration in the module's store, a byte array.
  static constexpr Vantor::Key32 kIODeclarationKey{0x0059783Du};
  /// The product's answer to the content folder.
  static constexpr Vantor::Key32 kContentPathKey{0xEA63D285u};

  /// The handlers' script names (table above).
  static constexpr const char* kInitialiseHandler = "OnInitalise";
  static constexpr const char* kTeardownHandler = "OnTeardown";
  static constexpr const char* kUpdateHandler = "OnUpdate";
  static constexpr const char* kInvokeHandler = "OnInvoke";
  static constexpr const char* kStoreHandler = "OnStore";
  static constexpr const char* kRestoreHandler = "OnRestore";

  using DynamicComponentOf::DynamicComponentOf;

  Vantor::WString GetClassName() const override { return L"VantorVM"; }

  /// Loads the program at path; nothing when it is the current one.
  virtual void SetProgram(const Vantor::WString& path) = 0;
  /// Rebuilds the current program, keeping the script state through the
  /// store and restore handlers.
  virtual void Reload() = 0;
  /// One undo step "Enable"; the module re-connects.
  virtual void Enable(bool on) = 0;
  virtual bool Enabled() const = 0;
  /// Tears the program down and removes the component from its module; nothing without a program.
  virtual void Unload() = 0;
  /// The main context; the shared null context while there is no program.
  virtual Vantor::VM::Context& GetContext() const = 0;
  virtual const Views& GetViews() const = 0;
  /// The program's answer to (key, object), or the null object when it has
  /// no invoke handler or the call fails. The object must belong to the
  /// main context.
  virtual Vantor::Reference<Vantor::Object> opInvoke(Vantor::Key32 key, Vantor::Object& object) = 0;
  /// opInvoke from another context: the object crosses into the main
  /// context and the answer back into caller by their types' copies; a copy
  /// that fails logs "cross-context copy failed" on VM::log and the null
  /// object goes in its place.
  virtual Vantor::Reference<Vantor::Object> opInvokeFromUI(Vantor::VM::Context& caller, Vantor::Key32 key,
                                                           Vantor::Object& object) = 0;
  /// Properties of any object type, at (type index of Vantor::Object, key);
  /// emptied whenever a program is set, never stored.
  virtual Vantor::Data::Dynamic& GetProperties() noexcept = 0;

  /// The product's content folder (kContentPathKey); empty when it gives none.
  static Vantor::WString GetContentPath();
};

/// What the module that holds script components offers them. Main thread.
class VantorVM::iHost {
 public:
  /// The program a component loads at its first reset.
  virtual Vantor::WString GetDefaultProgram() { return {}; }
  /// The program declared its inputs and outputs, four counts: event
  /// inputs, event outputs, other inputs, other outputs. A program declares
  /// them in its OnInitalise as an Array@UInt8 under 'io' in its module's
  /// store ("Dynamic store = module; store['io'] = io;").
  virtual void OnSetIO(Vantor::ArrayViewOfType<const unsigned char> /*io*/) {}
  /// May replace the process function of a component that bypasses.
  virtual void BindBypass(iComponent::ProcessFn& /*function*/) {}
  /// Folders (ending in "/") whose programs a decoded state may load.
  virtual Vantor::Array<Vantor::WString> GetAllowedFolders() { return {}; }
  /// The program the user named for this run (the application's
  /// KERF_SCRIPT), an absolute path as the disk resolves it: a decoded state
  /// that names another loads this one in its place. Empty: none.
  virtual Vantor::WString GetNamedProgram() { return {}; }

 protected:
  ~iHost() = default;
};

/// The host of a module that keeps none: no default program, no folders.
VantorVM::iHost& iHostNull() noexcept;

namespace Detail {

/// A new persistent script component with its own key on access's module.
Nodal::Component& CreateVantorVM(Nodal::Core::Access& access, Vantor::Key32 key);

}  // namespace Detail

/// Whether the sample was edited: never, in this framework.
bool IsEdited(const DSP::Sample& sample) noexcept;

}  // namespace Plexa::Engine

namespace PlexaVM {

/// object's copy for target by the copy of its class's script type in
/// target's bindings: the same object for a shared type, a new one for a
/// type that copies; null when target knows no such type or the type
/// cannot cross.
Vantor::Reference<Vantor::Object, false> CopyIntoContext(Vantor::VM::Context& target, Vantor::Object& object);
/// The log line of a copy that failed.
void LogCopyFailed();
/// object crossed into target, or the null object after the log line.
Vantor::Reference<Vantor::Object> CrossOrNull(Vantor::VM::Context& target, Vantor::Object& object);

}  // namespace PlexaVM
