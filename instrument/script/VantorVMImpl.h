#pragma once

#include "audio/network/Access.h"
#include "audio/network/EventStream.h"
#include "audio/network/KeyboardState.h"
#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Singleton.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/ide/client/Client.h"
#include "framework/script/Context.h"
#include "framework/script/String.h"
#include "framework/script/TBindings.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/compiler/Compiler.h"
#include "instrument/script/NodalVM.h"
#include "instrument/script/VantorVM.h"
#include "instrument/script/VantorVMState.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>

namespace Vantor::VM::Detail {
class Type;
struct ScriptFunction;
}

namespace Plexa::Engine {

/// The script component (VantorVM.h). The program's half lives in
/// VantorVMProgram.cpp, its state in VantorVMState.cpp, its processor and
/// the process functions in VantorVMProcessor.cpp.
class VantorVMImpl final : public VantorVM {
 public:
  class Bindings;
  struct ProcessData;
  using Bytes = Vantor::VM::DynamicArray<unsigned char>;

  /// Persistent, with the host of access's module; the first component of
  /// the process builds the shared bindings.
  VantorVMImpl(Nodal::Core::Access& access, Vantor::Key32 key);
  ~VantorVMImpl() override;

  // Nodal::Component.
  /// Reloads the program, or loads the host's default one; enables.
  void OnReset() override;
  void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool undo) override;
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override;
  /// Drops the program, the processor, the handlers and the properties.
  bool OnReleaseData(void* data) override;

  // VantorVM.
  void SetProgram(const Vantor::WString& path) override;
  void Reload() override;
  void Enable(bool on) override;
  bool Enabled() const override { return mEnabled; }
  void Unload() override;
  Vantor::VM::Context& GetContext() const override { return *mContext; }
  const Views& GetViews() const override { return mViews; }
  Vantor::Reference<Vantor::Object> opInvoke(Vantor::Key32 key, Vantor::Object& object) override;
  Vantor::Reference<Vantor::Object> opInvokeFromUI(Vantor::VM::Context& caller, Vantor::Key32 key,
                                                   Vantor::Object& object) override;
  Vantor::Data::Dynamic& GetProperties() noexcept override { return mProperties; }

  // iComponent.
  /// Processes when enabled with an update handler and a block function; bypasses otherwise.
  void OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data) override;
  /// Runs the teardown handler: the instance stores its last state next.
  void OnClose() override;

  /// The main thread's look at what the audio thread and the handlers left,
  /// at every tick: a processor whose block failed is reported once (its
  /// error published, as a handler's is) and stays bypassed; a program
  /// whose call aborted goes (Drop).
  void CheckFailures();

  /// Builds path against program (a shared binding set of domain 1) with
  /// compiler and client in place of the shared bindings' and client 1,
  /// whatever the current path: steps after the same-path test of SetProgram.
  /// An empty path unloads the program and builds nothing.
  void SetProgram(const Vantor::WString& path, const Vantor::VM::TBindings& program, Vantor::VM::Compiler& compiler,
                  Vantor::IDE::Client& client);

  /// Builds path against program and runs its initialisation handler: the
  /// body of SetProgram for a path that is not empty.
  void Load(const Vantor::WString& path, const Vantor::VM::TBindings& program, Vantor::VM::Compiler& compiler,
            Vantor::IDE::Client& client);

  /// The processor at path (resolved against the program's folder) with its
  /// prepare and block functions, as the program's "SetProcessor" does.
  void SetProcessor(const Vantor::WString& path, Vantor::CStringView prepare, Vantor::CStringView block);

  /// What this component's program and processor are built against: a
  /// clone of program (a shared binding set of domain 1), or of the shared
  /// processor set, with the component's own names. The reference of the
  /// script names documents these.
  Vantor::Reference<Vantor::VM::TBindings> MakeProgramBindings(const Vantor::VM::TBindings& program);
  Vantor::Reference<Vantor::VM::TBindings> MakeProcessorBindings();

  /// The process functions: the first block after a refresh, then the steady ones.
  template <bool kFirst>
  static void OnProcess(ProcessInfo& info) noexcept;
  template <bool kFirst>
  static void OnBypass(ProcessInfo& info) noexcept;
  /// A prepare or block call that aborted: the failure marked for the main
  /// thread, and the block bypassed from here on.
  static void Fail(ProcessInfo& info) noexcept;
  /// A Choke event at offset 0 for each held note of keys, lowest note first.
  static void AllNoteOff(Nodal::EventStream& stream, const Nodal::KeyboardState& keys) noexcept;

  /// Calls function on context with its arguments pushed; a call that
  /// aborts publishes its run-time error (through pool, as a compile error
  /// is). False when it did not complete.
  static bool CallHandler(Vantor::VM::Context& context, const Vantor::VM::Detail::ScriptFunction& function,
                          Vantor::File::ResourcePool& pool);

  iHost& GetHost() const noexcept { return *mHost; }
  const Vantor::WString& GetProgramPath() const noexcept { return mProgramPath; }
  /// The stored program the host's folders did not allow, kept for the next
  /// encode while no program is set; empty when none.
  const Vantor::WString& GetRefusedProgram() const noexcept { return mRefused.program; }
  const Vantor::WString& GetProcessorPath() const noexcept { return mProcessorPath; }
  Vantor::VM::Context& GetProcessorContext() const noexcept { return *mProcessorContext; }
  Vantor::IDE::Client& GetProgramClient() const noexcept { return *mClient1; }
  Vantor::IDE::Client& GetProcessorClient() const noexcept { return *mClient2; }
  Nodal::KeyboardState& GetKeyboardState() noexcept { return mKeys; }
  std::uint64_t GetInputSignature() const noexcept { return mSignature; }

 private:
  /// Looks the handlers up in the main context.
  void FindHandlers();
  /// Calls the teardown handler of a valid program, once for each program.
  void Teardown();
  /// A program whose call aborted refuses every later one: its context,
  /// processor, handlers and views go, its path stays for a reload. Nothing
  /// for a program that runs, or none.
  void DropAborted();
  /// Empties the processor, the handlers, the views and the properties.
  void ClearProgramState();
  /// Marks the module and its network for re-connection and notifies.
  void Changed();
  /// Hands the module's input/output declaration, cut or grown to 4 bytes, to the host.
  void DeclareIO();
  /// Takes a stored declaration out of the module's store and tells the
  /// host nothing is declared; nothing when none is stored.
  void ResetIO();
  /// What a block call may take per frame (ProcessData::budgetPerFrame), at
  /// the network's sample rate.
  double BlockBudgetPerFrame() const;
  /// Gives the module's event outputs the fixed room the process functions write within.
  void ReserveEventOutputs();
  /// Runs the store handler into the byte array: its number, 0 without one.
  int Store() const;
  /// Runs the restore handler with (number, the byte array); false without one.
  bool Restore(int number);
  /// Hands a decoded state's bytes of version to the restore handler.
  void RestoreDecoded(std::uint16_t version, const VantorVMState& state);
  /// Registers "SetView", "SetProcessor" and "Update" into a program's bindings.
  void RegisterProgramNames(Vantor::VM::TBindings& bindings);

  // The natives of the program's names.
  static void SetViewNative(VantorVM& vm, Vantor::Key32 key, Vantor::VM::String& text, Vantor::VM::String& narrow);
  static void SetProcessorNative(VantorVM& vm, Vantor::VM::String& path, Vantor::VM::String& prepare,
                                 Vantor::VM::String& block);
  static void UpdateNative(VantorVM& vm);

  Vantor::Data::Dynamic mProperties;
  iHost* mHost;
  Nodal::Core::Access* mAccess;
  Vantor::Reference<Bindings> mShared;
  /// Carries state bytes to the store handler and from it.
  Vantor::Reference<Vantor::Object> mBytes;
  Vantor::Reference<Vantor::IDE::Client> mClient1;
  Vantor::Reference<Vantor::IDE::Client> mClient2;
  Vantor::WString mProgramPath;
  /// A decoded state whose program was not allowed: encoded again as it came
  /// while no program is set, so that a start that may not run it (another
  /// host, no script named) does not lose it.
  struct Refused {
    Vantor::WString program;
    std::int32_t number = 0;
    Vantor::Array<unsigned char> bytes;
  } mRefused;
  Vantor::WString mProcessorPath;
  Vantor::CString mPrepareName;
  Vantor::CString mBlockName;
  Vantor::Reference<Vantor::VM::Context> mContext;
  Vantor::Reference<Vantor::VM::Context> mProcessorContext;
  const Vantor::VM::Detail::ScriptFunction* mUpdate = nullptr;
  const Vantor::VM::Detail::ScriptFunction* mInvoke = nullptr;
  const Vantor::VM::Detail::ScriptFunction* mStore = nullptr;
  const Vantor::VM::Detail::ScriptFunction* mRestore = nullptr;
  const Vantor::VM::Detail::ScriptFunction* mPrepare = nullptr;
  const Vantor::VM::Detail::ScriptFunction* mBlock = nullptr;
  /// The program's and the processor's own bindings, kept for their contexts' life.
  Vantor::Reference<Vantor::VM::TBindings> mProgramBindings;
  Vantor::Reference<Vantor::VM::TBindings> mProcessorBindings;
  Nodal::KeyboardState mKeys;
  std::uint64_t mSignature = 0;
  Views mViews;
  bool mEnabled = false;
  /// Whether the current program's teardown handler ran.
  bool mTornDown = false;
  /// What the last refresh that processes made, watched for a failed block.
  Vantor::Reference<ProcessData> mProcess;
  /// Calls CheckFailures at every tick of the main timer.
  Vantor::Reference<Vantor::Object> mTicks;
};

/// The process-wide binding sets, library holds and compiler: made by the
/// first component, gone with the last.
class VantorVMImpl::Bindings : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Bindings, Vantor::Object, "Plexa::VantorVMImpl::Bindings")

  /// The shared instance, made when absent; the caller retains it.
  static Bindings& Aquire();
  static bool Exists() noexcept;

  Bindings();
  ~Bindings() override;

  Vantor::VM::TBindings& GetInterface() const noexcept { return *mInterface; }
  Vantor::VM::TBindings& GetProcessor() const noexcept { return *mProcessor; }
  const Vantor::VM::Detail::Type* GetByteArrayType() const noexcept { return mByteArray; }
  const Vantor::VM::Detail::Type* GetByteType() const noexcept { return mByte; }
  Vantor::VM::Compiler& GetCompiler() const noexcept { return *mCompiler; }
  Vantor::File::ResourcePool& GetPool() const noexcept { return *mPool; }

 private:
  Vantor::Reference<Vantor::Object, false> mLibrary;
  Vantor::Reference<Vantor::Object, false> mNetworkLibrary;
  /// The pool the file names and the compiler read: the shell's, else one of our own.
  Vantor::Reference<Vantor::Object, false> mOwnFiles;
  Vantor::Reference<Vantor::File::ResourcePool> mPool;
  Vantor::Reference<Vantor::VM::TBindings> mInterface;
  Vantor::Reference<Vantor::VM::TBindings> mProcessor;
  const Vantor::VM::Detail::Type* mByteArray = nullptr;
  const Vantor::VM::Detail::Type* mByte = nullptr;
  Vantor::Reference<Vantor::VM::Compiler> mCompiler;
};

/// What the process functions run on: the processor's context and
/// functions, the module's access, the event streams of the module's pins
/// and the block's stream views.
struct VantorVMImpl::ProcessData : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ProcessData, Vantor::Object, "Plexa::VantorVMImpl::ProcessData")

  Vantor::Reference<Vantor::VM::Context> context;
  const Vantor::VM::Detail::ScriptFunction* prepare = nullptr;
  const Vantor::VM::Detail::ScriptFunction* block = nullptr;
  /// The component, whose key-state record and input signature the blocks keep.
  VantorVMImpl* component = nullptr;
  NodalVM::AccessData access;
  NodalVM::Streams inputs;
  NodalVM::Streams outputs;
  NodalVM::ProcessData streams;
  /// Every event stream of the module's pins, inputs first, in order.
  Vantor::Array<Nodal::EventStream*> events;
  /// The inputs the components after the processor get, one per input of
  /// the module: the block's, with its first event output in place of its
  /// first event input.
  Vantor::Array<Nodal::Core::Stream*> passed;
  /// The update handler's answer, copied into the processor's context.
  Vantor::Reference<Vantor::Object> state;
  /// Milliseconds of each frame a prepare or block call may take: a block
  /// runs within half its own length, so the script can never make it late.
  double budgetPerFrame = 0;
  /// Set by the audio thread when a call aborted: the processor bypasses
  /// from then on, and the main thread reports it.
  std::atomic<bool> failed{false};
  /// Whether the main thread has reported the failure.
  bool reported = false;
};

/// The global script function name of exactly that result and those
/// parameters (each taken by value or as an object reference, none by
/// address), or null; a byte array may be a template instance tied to the
/// same native class, and a null type matches nothing. The types come from
/// the executable's registry, so a lookup raises no binding error.
const Vantor::VM::Detail::ScriptFunction* FindHandler(
    const Vantor::VM::Context& context, Vantor::Key32 name, const Vantor::VM::Detail::Type* result,
    std::initializer_list<const Vantor::VM::Detail::Type*> parameters);

}  // namespace Plexa::Engine
