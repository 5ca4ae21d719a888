/*
 * Connects pins into source chains and keeps both ends of each link in step: a pin's mSource and
 * the entry in that source's mDestinations change together. Changes mark the modules on both sides
 * of a link. The module's pin lists are filled by the constructor and emptied by the clear
 * functions at the end.
 */
#include "audio/network/Pin.h"

#include "audio/network/Module.h"
#include "audio/network/Stream.h"

#include <stdexcept>
#include <string>

namespace Nodal::Core {

namespace {

const Network::StreamClass& Registered(Module& module, const Vantor::ObjectClass& streamClass) {
  if (const Network::StreamClass* entry = module.GetNetwork().FindStreamClass(streamClass)) return *entry;
  throw std::invalid_argument(std::string("a pin of a stream class the network has not registered: ") +
                              streamClass.GetName());
}

}  // namespace

Pin::Pin(Access& access, const Vantor::ObjectClass& streamClass, bool input)
    : mModule(&access.GetModule()),
      mStreamClass(&Registered(*mModule, streamClass)),
      mInput(input),
      mStream(mStreamClass->Get<2>()) {
  (input ? mModule->mInputs : mModule->mOutputs).Add(*this);
  mModule->Mark();
  mModule->GetNetwork().CountChange();
}

// Cuts the links in both directions, so no other pin keeps a pointer to this one.
Pin::~Pin() {
  ForgetSource();
  RemoveDestinations(mModule->mAccess);
}

bool Pin::AddDestination(Access&, Pin& destination) {
  // Compared before anything changes, so a refused connection leaves the old source in place.
  if (destination.mStreamClass != mStreamClass) return false;
  // Also covers a destination this pin already feeds: the old entry goes first, so connecting
  // twice leaves one entry.
  destination.ForgetSource();
  mDestinations.Append(&destination);
  destination.mSource = this;
  mModule->Mark();
  destination.mModule->Mark();
  return true;
}

void Pin::RemoveSource(Access&) { ForgetSource(); }

void Pin::RemoveDestinations(Access&) {
  for (Pin* destination : mDestinations) {
    destination->mModule->Mark();
    destination->mSource = nullptr;
  }
  mDestinations.Clear();
  mModule->Mark();
}

void Pin::Disconnect(Access& access) {
  RemoveSource(access);
  RemoveDestinations(access);
}

void Pin::SetIndex(Access&, unsigned int index) {
  Item::SetIndex(index);
  mModule->Mark();
}

void Pin::Update() noexcept { mModule->Mark(); }

Stream& Pin::GetEffectiveStream() const noexcept {
  // An unconnected pin is its own root; if A feeds B and B feeds C, C yields A's stream.
  const Pin* root = this;
  while (root->mSource) root = root->mSource;
  return *root->mStream;
}

void Pin::ForgetSource() noexcept {
  if (!mSource) return;
  mSource->mModule->Mark();
  // Must come before mSource is cleared, since the list to clean is reached through it.
  mSource->mDestinations.RemoveEvery(this);
  mSource = nullptr;
  mModule->Mark();
}

}  // namespace Nodal::Core

namespace Nodal {

namespace {

// Takes the first pin again each round, because removing a pin may destroy it and an iterator
// would then stand on a dead item.
void Clear(Core::Access& access, Core::Module::PinList& pins) {
  while (Core::Pin* pin = pins.GetFirst()) pins.Remove(*pin);
  access.GetModule().Mark();
}

}  // namespace

void ClearInputs(Core::Access& access) { Clear(access, access.GetModule().GetInputs(access)); }

void ClearOutputs(Core::Access& access) { Clear(access, access.GetModule().GetOutputs(access)); }

}  // namespace Nodal
