/*
 * Ties a module's life and edits to its network: construction enrols it, destruction withdraws it,
 * and structural changes raise dirty marks. The destructor still uses the plain network pointer,
 * so the network must outlive its modules.
 */
#include "audio/network/Module.h"

#include "audio/network/Network.h"
#include "audio/network/Pin.h"

namespace Nodal::Core {

Module::Module(Network& network) : mNetwork(&network) {
  network.mNewModules.Add(mToken);
  Mark();
}

Module::~Module() {
  mProcessData = Vantor::Reference<Vantor::Object>();
  if (mForceActive) {
    // The list was given this module's address, which must not stay there once the module is gone.
    mNetwork->mForceActive.RemoveEvery(this);
    mConnectionHash = 0;
    Mark();
  }
  mNetwork->CountChange();
  while (Pin* pin = mOutputs.GetLast()) mOutputs.Remove(*pin);
  while (Pin* pin = mInputs.GetLast()) mInputs.Remove(*pin);
  // The token may already have left the list of new modules, and then there is no list.
  if (Token<Module>::TokenList* list = mToken.GetList()) list->Remove(mToken);
  // Released here, while this is still a whole module: a dying child marks
  // the modules it was connected to, this one among them.
  while (Module* child = GetLast()) Remove(*child);
}

void Module::OnSetVariable(Vantor::Key32, DSP::Integral32) {}

void Module::OnConnect(ConnectFlags, TProcessInfo<true>&) {}

void Module::Mark() noexcept {
  mDirty |= kConnectionChanged;
  mNetwork->MarkDirty(Network::kReparse);
}

void Module::MarkRecompile() noexcept {
  mDirty |= kProcessDataChanged;
  mNetwork->MarkDirty(Network::kRecompile);
}

void Module::Attach(Access& parent) { parent.GetModule().Add(*this); }

void Module::Detach(Access&) {
  // These steps still use the module, so they come before the parent lets go of it.
  if (mForceActive) ForceActive(false);
  Disconnect();
  if (auto* parent = GetList()) parent->Remove(*this);
}

void Module::ForceActive(bool on) {
  // Keeps a repeated call from entering the module in the list twice.
  if (mForceActive == on) return;
  mForceActive = on;
  if (on)
    mNetwork->mForceActive.Append(this);
  else
    mNetwork->mForceActive.RemoveEvery(this);
  mConnectionHash = 0;
  Mark();
}

void Module::RemovePin(Pin& pin) noexcept {
  (pin.IsInput() ? mInputs : mOutputs).Remove(pin);
  // Touches only the module, as the pin may be gone after its removal.
  Mark();
}

void Module::SetProcessData(Vantor::Object& data) {
  mProcessData = &data;
  MarkRecompile();
}

// Ends the connections but leaves the pins in their lists.
void Module::Disconnect() {
  for (Pin& pin : mInputs) pin.Disconnect(mAccess);
  for (Pin& pin : mOutputs) pin.Disconnect(mAccess);
}

}  // namespace Nodal::Core
