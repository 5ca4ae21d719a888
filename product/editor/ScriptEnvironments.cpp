#include "product/editor/ScriptEnvironments.h"

#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "framework/script/Library.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/script/bindings/FileVM.h"
#include "framework/script/bindings/GLXVM.h"
#include "instrument/engine/Module.h"
#include "instrument/script/NodalVM.h"
#include "instrument/script/PlexaVM.h"
#include "instrument/script/VantorVMImpl.h"

namespace Kerf::Editor {

namespace {

using Plexa::Engine::VantorVM;
using Plexa::Engine::VantorVMImpl;
using Vantor::Reference;

/// Where a view's bindings keep the set they were cloned from.
constexpr Vantor::Key32 kSourceKey{"Source"};
/// The script component's instance key on the environments' module.
constexpr Vantor::Key32 kComponentKey{"Documented"};

/// The module the environments' component lives on: it processes nothing.
class Holder final : public Plexa::Engine::Module {
 public:
  Holder(Nodal::Network& network, const Plexa::Engine::Class& engineClass) : Module(network, engineClass) {}
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }
};

}  // namespace

Reference<Vantor::VM::TBindings> MakeViewBindings(VantorVM& vm, Vantor::File::ResourcePool& pool) {
  const Reference<Vantor::VM::TBindings> shared = Vantor::VM::TBindings::Create();
  Vantor::VM::BindCore(*shared);
  Vantor::FileVM::Bind(pool, *shared, Vantor::DataVM::Bind(*shared));
  Vantor::GLXVM::Bind(*shared);
  PlexaVM::Bind(NodalVM::kDomainInterface, *shared);
  Reference<Vantor::VM::TBindings> bindings = shared->Clone();
  PlexaVM::BindContextSpecific(NodalVM::kDomainInterface, *bindings, vm);
  // A clone refers to objects its source owns; the compiler may keep the
  // clone past the view, so the clone keeps its source.
  Reference<Vantor::Object> source(shared.Get());
  static_cast<Vantor::VM::Detail::Bindings&>(*bindings).OnStoreObject(
      Vantor::Address::Of<Vantor::VM::TBindings>(kSourceKey), source);
  return bindings;
}

ScriptEnvironments::ScriptEnvironments()
    : mClass(0, L"Script Names", Vantor::Key32("Script Names"), 1, 0, L""), mLibrary(&Vantor::VM::AquireLibrary()) {
  // The component's shared bindings hold the libraries and the pool its
  // names read files through.
  const Reference<VantorVMImpl::Bindings> shared(&VantorVMImpl::Bindings::Aquire());
  mNetworkLibrary = Reference<Vantor::Object, false>(&Nodal::AquireLibrary(shared->GetPool()));
  mNetwork = new (Vantor::Heap{}) Nodal::Network(shared->GetPool());
  auto& holder = *new (Vantor::Heap{}) Holder(*mNetwork, mClass);
  holder.Attach(mNetwork->GetRoot().GetAccess(holder.Edit()));
  auto& vm = static_cast<VantorVMImpl&>(Plexa::Engine::Detail::CreateVantorVM(holder.Edit(), kComponentKey));
  mProgram = vm.MakeProgramBindings(shared->GetInterface());
  mProcessor = vm.MakeProcessorBindings();
  mView = MakeViewBindings(vm, shared->GetPool());
}

ScriptEnvironments::~ScriptEnvironments() = default;

}  // namespace Kerf::Editor
