#include "instrument/script/VantorVM.h"

#include "audio/network/Transaction.h"
#include "framework/core/Dynamic.h"
#include "framework/ide/client/Global.h"
#include "framework/script/Executable.h"
#include "framework/script/Log.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Library.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/Module.h"
#include "instrument/script/GetConfig.h"
#include "instrument/script/VantorVMImpl.h"
#include "shell/Library.h"

#include <cstdint>
#include <cstring>

// Every program linking the unit keeps the answer table below (kerf_unit_registrations).
extern "C" {
extern const unsigned char kerf_plexa_script_components;
const unsigned char kerf_plexa_script_components = 1;
}

namespace Plexa::Engine {

namespace {

/// The host of modules that keep none.
class NullHost final : public VantorVM::iHost {};
constinit NullHost gNullHost;

/// The module's host: its ObjectOf<iHost*> at the empty key, else the null host.
VantorVM::iHost& HostOf(Nodal::Module& module) {
  VantorVM::iHost* host = Vantor::Data::Detail::Setter<VantorVM::iHost*>::Get(module, VantorVM::kHostKey, nullptr);
  return host ? *host : gNullHost;
}

/// Whether the shell runs its in-application IDE.
bool IsShellIDEOn() {
  return ORV::Library::Exists() &&
         &ORV::global->GetIDEClient() != Vantor::Detail::NullInstance<Vantor::IDE::Client>::instance &&
         Vantor::IDE::Global::IsEnabled();
}

/// Answers component requests for script components: programs without a
/// product make them here; a product's own table answers in its place.
Vantor::Array<unsigned char> AnswerComponents(Vantor::Key32 id, Vantor::ArrayViewOfType<const unsigned char> argument) {
  if (id != kCreateComponentRequest || argument.GetSize() != 24) return {};
  std::uint64_t words[3];
  std::memcpy(words, argument.GetData(), sizeof words);
  if (words[1] != VantorVM::kClassID.GetValue() || !words[0]) return {};
  auto& access = *reinterpret_cast<Nodal::Core::Access*>(static_cast<std::uintptr_t>(words[0]));
  return WriteAddress(&Detail::CreateVantorVM(access, Vantor::Key32(static_cast<std::uint32_t>(words[2]))));
}

const bool kAnswering = (RegisterDefaultCallback(&AnswerComponents), true);

void CheckFailures(void* component) { static_cast<VantorVMImpl*>(component)->CheckFailures(); }

}  // namespace

VantorVM::iHost& iHostNull() noexcept { return gNullHost; }

Nodal::Component& Detail::CreateVantorVM(Nodal::Core::Access& access, Vantor::Key32 key) {
  return *new (Vantor::Heap{}) VantorVMImpl(access, key);
}

bool IsEdited(const DSP::Sample&) noexcept { return false; }

Vantor::WString VantorVM::GetContentPath() { return Plexa::GetConfig<Vantor::WString>(kContentPathKey, Vantor::WString()); }

VantorVMImpl::VantorVMImpl(Nodal::Core::Access& access, Vantor::Key32 key)
    : VantorVM(access, key, kPersistent),
      mHost(&HostOf(GetModule())),
      mAccess(&access),
      mShared(&Bindings::Aquire()) {
  (void)kAnswering;
  if (const Vantor::VM::Detail::Type* bytes = mShared->GetByteArrayType())
    mBytes = Vantor::Reference<Vantor::Object>(&Bytes::CreateWithSize(*mContext, *bytes, 0));
  if (IsShellIDEOn()) {
    Vantor::IDE::Global& ide =
        Vantor::IDE::Global::Enable(ORV::global->GetSettings(), ORV::global->GetResourcePool(), {});
    mClient1 = Vantor::IDE::Client::Create(ide, {});
    mClient2 = Vantor::IDE::Client::Create(ide, {});
    // The component owns both clients: their callbacks never outlive it.
    mClient1->SetOnReload([this] { Reload(); });
    mClient2->SetOnReload([this] { Reload(); });
  }
  mTicks = Vantor::Reference<Vantor::Object>(
      Vantor::System::CreateListener(Vantor::System::kNotifyTick, this, &Plexa::Engine::CheckFailures));
}

VantorVMImpl::~VantorVMImpl() {
  mTicks = Vantor::Reference<Vantor::Object>();
  mProcess = Vantor::Reference<ProcessData>();
  // No teardown here: the module that held the component is gone, or was
  // detached and ran it then (OnReleaseData).
  // The stored values and the handlers belong to the contexts: they go first.
  mProperties.Clear();
  ClearProgramState();
  mContext = Vantor::Reference<Vantor::VM::Context>();
  mProgramBindings = Vantor::Reference<Vantor::VM::TBindings>();
  mBytes = Vantor::Reference<Vantor::Object>();
}

void VantorVMImpl::OnReset() {
  if (!mProgramPath.Empty())
    Reload();
  else
    SetProgram(mHost->GetDefaultProgram());
  mEnabled = true;
}

bool VantorVMImpl::OnReleaseData(void* data) {
  // A module being destroyed is no longer whole (its own parts went first):
  // a teardown handler would reach them. A detached one still is.
  if (GetModule().IsA<Module>()) Teardown();
  mProcess = Vantor::Reference<ProcessData>();
  mProgramPath.Clear();
  mProperties.Clear();
  ClearProgramState();
  mContext = Vantor::Reference<Vantor::VM::Context>();
  mProgramBindings = Vantor::Reference<Vantor::VM::TBindings>();
  VantorVM::OnReleaseData(data);
  return true;
}

void VantorVMImpl::Enable(bool on) {
  const Record record(*this, Vantor::WStringView(L"Enable", 6));
  mEnabled = on;
  GetModule().MarkRecompile();
}

void VantorVMImpl::Unload() {
  if (!mContext->IsValid()) return;
  Teardown();
  Nodal::Module& module = GetModule();
  if (!module.IsA<Module>()) return;
  static_cast<Module&>(module).DisableComponent2(Vantor::Key32("Plexa::VantorVM"), GetKey());
}

}  // namespace Plexa::Engine

namespace PlexaVM {

Vantor::Reference<Vantor::Object, false> CopyIntoContext(Vantor::VM::Context& target, Vantor::Object& object) {
  const Vantor::VM::Detail::Bindings& registry = target.GetExecutable().GetBindings();
  const Vantor::VM::Detail::Type* type = registry.GetTypeByRTTID(object.GetClass().GetTypeIndex());
  if (!type || !type->threadSafeCopy) return Vantor::Reference<Vantor::Object, false>();
  return Vantor::Reference<Vantor::Object, false>(type->threadSafeCopy(target, object, *type));
}

void LogCopyFailed() {
  Vantor::Debug::Detail::Print(Vantor::VM::log, Vantor::Debug::kLogFailure,
                               Vantor::CStringView("cross-context copy failed"));
}

Vantor::Reference<Vantor::Object> CrossOrNull(Vantor::VM::Context& target, Vantor::Object& object) {
  const Vantor::Reference<Vantor::Object, false> copy = CopyIntoContext(target, object);
  if (copy.Get()) return Vantor::Reference<Vantor::Object>(copy.Get());
  LogCopyFailed();
  return Vantor::Reference<Vantor::Object>();
}

}  // namespace PlexaVM
