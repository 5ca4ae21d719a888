/*
 * Assembles a sampler engine module and changes its number of stereo outputs on request. The
 * constructor builds the component, pins, tables, a null map and a first group, and registers the
 * component last. The hooks defined here do nothing, or answer the null object or false, so a
 * product overrides just those it needs.
 */
#include "audio/sampler/Engine.h"

#include "audio/network/EventStream.h"
#include "audio/network/ExtIn.h"
#include "audio/network/Network.h"
#include "audio/network/Pin.h"
#include "audio/network/StereoStream.h"
#include "audio/sampler/EngineX.h"
#include "audio/sampler/Group.h"

namespace Sampler {

Engine::Engine(Nodal::Network& network, Class& engineClass)
    : Plexa::Engine::Module(network, engineClass),
      mComponent(new (Vantor::Heap{}) ComponentImpl(GetAccess(), engineClass)) {
  mComponent->SetHostInput(Nodal::RetrieveModule<Nodal::ExtIn>(network));
  new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(GetAccess(), true);
  Vantor::Reference<Vantor::Object> standard(mComponent->GetStandardEngine());
  OnStoreObject(EngineX::AddressOf(Vantor::Key32()), standard);
  for (unsigned int bus = 0; bus < ComponentImpl::kMaxOutputs; ++bus)
    new (Vantor::Heap{}) Nodal::PinOf<Nodal::StereoStream>(GetAccess(), false);
  mComponent->SetUpPlaceholders();
  // OnCreateMap is pure virtual and the derived engine is not constructed yet, so the component
  // starts on a null map.
  mComponent->SetCurrentMap(*new (Vantor::Heap{}) ComponentImpl::NullMap(*mComponent));
  Group::Make(*this);
  RegisterStaticComponent_(*mComponent);
}

Engine::~Engine() = default;

Vantor::Object& Engine::OnCreateGroupData(Group&) { return Vantor::Detail::gNullObject; }

void Engine::OnSetCustomParameters(Group&, Nodal::Param::Values) noexcept {}

bool Engine::OnImportLegacy(std::uint32_t, LegacyChunks, bool, Vantor::WString&) { return false; }

void Engine::SetSessionFlags(std::uint32_t flags) {
  mComponent->SetSessionFlags(flags);
  Nodal::Module::Notify(*this, Nodal::Module::kChanged);
}

namespace {

bool IsBus(const Nodal::Core::Pin& pin) { return pin.GetStreamClass().Get<0>() == &Nodal::StereoStream::kObjectType; }

}  // namespace

// At most one of the two loops runs. With buses 0 and 1, an event output behind them and a count
// of 4, new pins take indices 2 and 3 and the event output ends at 4.
void Engine::SetOutputPins(unsigned int count) {
  const Nodal::Core::Network::Lock lock(GetNetwork());
  // The buses are the first outputs, numbered as the groups address them;
  // another output (an event output a script asked for) stays behind them.
  Nodal::Core::Module::PinList& outputs = GetOutputs(GetAccess());
  const auto lastBus = [&outputs]() {
    Nodal::Core::Pin* last = nullptr;
    for (Nodal::Core::Pin& pin : outputs)
      if (IsBus(pin)) last = &pin;
    return last;
  };
  unsigned int buses = 0;
  for (const Nodal::Core::Pin& pin : outputs) buses += IsBus(pin) ? 1 : 0;
  for (; buses < count; ++buses)
    (new (Vantor::Heap{}) Nodal::PinOf<Nodal::StereoStream>(GetAccess(), false))->SetIndex(GetAccess(), buses);
  // Looked up afresh for each removal, since the list has changed; buses > count means at least
  // one bus is left to find.
  for (; buses > count; --buses) RemovePin(*lastBus());
}

}  // namespace Sampler
