/*
 * Carries a document module through its life in the tree: first attach, reset, session encode and
 * restore, moved files, detach. Reset and RelocateResources share one shape: open a transaction,
 * take the module record from it, change the state, then call Notify, which marks for
 * recompilation, signals listeners and bubbles a message to the ancestors. Decode opens no
 * transaction itself and leaves that to its callers. The mInitialised flag ties the steps
 * together: attaching resets a module only while it is unset.
 */
#include "audio/network/DocumentModule.h"

#include "audio/network/Document.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Transaction.h"
#include "framework/core/Address.h"
#include "framework/core/Object.h"

namespace Nodal {

Module::Module(Network& network, Vantor::Key32 classId)
    : Core::Module(network), mDocumentNetwork(&network), mClassId(classId) {}

Module::~Module() {
  for (Component& component : mComponents) {
    component.ReleaseData();
    component.Disconnect();
  }
}

void Module::OnSetMainThread() {
  for (Component& component : mComponents) component(kSetMainThread, Vantor::Detail::gNullObject);
}

std::uint32_t Module::OnEncodeChunk(Vantor::Data::Encoder&) const { return 0; }

bool Module::OnDecodeChunk(std::uint32_t, Vantor::Data::Decoder&, bool, Vantor::WString&) { return false; }

bool Module::OnImportChunk(Vantor::Key32, std::uint32_t, Vantor::Data::Decoder&, bool, Vantor::WString&) {
  return false;
}

bool Module::OnImport(Vantor::WStringView, Vantor::WString&) { return false; }

void Module::OnCollectResources(ResourceMap&) const {}

void Module::OnRelocateResources(const RelocationMap&) {}

void Module::Attach(Core::Access& parent) {
  if (&parent.GetModule().GetNetwork() != &Core::Module::GetNetwork()) return;
  // A new module may still be unowned: the reset's transaction must not be its first and last holder.
  const Vantor::Reference<Core::Module> held(this);
  if (!mInitialised) {
    // Raised before Reset because Reset returns early while a module transaction is open; the next
    // attach then still finds the module initialised.
    mInitialised = true;
    // Joined, or a null one: the first reset records nothing.
    const Nodal::Transaction held(GetNetwork());
    Reset();
  }
  Core::Module::Attach(parent);
}

void Module::Detach(Core::Access& access) {
  // Flag and component data go before the base call, since leaving the graph can end the module;
  // no member is touched after it.
  mInitialised = false;
  for (Component& component : mComponents) component.ReleaseData();
  Core::Module::Detach(access);
}

void Module::Reset() {
  // This asks about the module's own transaction, not the network's: inside the network
  // transaction that Attach holds, a reset still runs.
  if (IsDuringTransaction()) return;
  const Transaction transaction(*this, L"Reset");
  const Internal::ModuleRecord record(transaction.GetModuleTransaction());
  const TransactionContext context(kContextReset);
  OnResetComponents();
  mFileName.Clear();
  mMonolith = false;
  mProperties.Reset();
  mInitialised = true;
  mEditCounter = 0;
  Notify(*this, kChanged);
}

void Module::Notify(Module& module, unsigned int code) {
  module.MarkRecompile();
  module.GetNetwork().CountChange();
  module.mProperties.Notify(code);
  // Bubbling comes last because a handler may end the module. Codes 0, 1 and 2 bubble; code 3 only
  // announces an encode, so the ancestors hear nothing.
  if (code != kPropertiesEncoding) Detail::EmitMessage(module, kUpdate);
}

void Module::Encode(Vantor::Data::Encoder& encoder) const {
  Detail::StoreSession(*this, mProperties, mFileName, mMonolith, mEditCounter, encoder);
}

bool Module::Decode(Vantor::Data::Decoder& decoder) {
  Network& network = GetNetwork();
  const bool restored = Detail::RestoreSession(network.GetFileSystem(), *this, decoder, mFileName, mMonolith,
                                               mEditCounter, mProperties, network.GetLastError());
  if (restored) {
    // Keeps the first Attach from resetting what was just restored.
    mInitialised = true;
  } else {
    Vantor::WString message(L"Could not restore state [");
    message.Append(network.GetLastError().GetView());
    message.Append(L']');
    PostMessage(message);
  }
  Notify(*this, kChanged);
  return restored;
}

void Module::RelocateResources(const RelocationMap& relocations) {
  if (relocations.Empty()) return;
  // Unlike Reset, this runs while a module transaction is open and joins it, which SaveRelocated
  // relies on.
  const Transaction transaction(*this, L"Relocate Files");
  const Internal::ModuleRecord record(transaction.GetModuleTransaction());
  OnRelocateResources(relocations);
  Notify(*this, kChanged);
}

Internal::ModuleTransaction& Module::AquireTransaction(Internal::NetworkTransaction& network) {
  if (mOpenTransaction) return *mOpenTransaction;
  return *new (Vantor::Heap{})
      Internal::ModuleTransaction(network, *this);
}

Module* Module::GetParentModule() const noexcept {
  return Vantor::Cast<Module>(static_cast<Core::Module*>(GetList()));
}

void Module::PostMessage(Vantor::WStringView text) {
  Network& network = GetNetwork();
  network.GetLastError() = text;
  network.PostMessage(text);
}

namespace Detail {

void EmitMessage(Module& module, Vantor::Key32 key) {
  const Vantor::Address address = Vantor::Address::Of<Message>(key);
  const Message message;
  Module* const null = Vantor::Detail::NullInstance<Module>::instance;
  for (Vantor::Detail::WeakReference<Module> at(module); at.Get() != null;) {
    at->OnSetProperty2(address, &message);
    // A handler that ended the module left the reference on the null module.
    if (at.Get() == null) return;
    // Read after the handler, so a module it moved passes the message to its new ancestors.
    at = at->GetParentModule();
  }
}

}  // namespace Detail

}  // namespace Nodal
