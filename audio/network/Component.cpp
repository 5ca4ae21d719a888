/*
 * Links a component into its module's list and moves its state in and out as length-prefixed
 * blocks. Attaching or placing it points its notify function and counters at the module and the
 * network; detaching points them at null targets, so code that reports a change needs no test for
 * a connection. Undo images are the same blocks: Encode writes them and DecodeBlock reads them
 * back.
 */
#include "audio/network/Component.h"

#include "audio/network/DocumentModule.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/LengthPrefix.h"
#include "framework/core/Assert.h"

namespace Nodal {

namespace {

/// What a disconnected component counts its comings and goings into.
struct NullCounter final : Vantor::State {};
NullCounter gNullCounter;

/// The module a component built for access belongs to.
Module& ModuleOf(Core::Access& access) noexcept {
  VANTOR_ASSERT(access.GetModule().IsA<Module>());
  return static_cast<Module&>(access.GetModule());
}

}  // namespace

Component::Component(Core::Access& access, Vantor::Key32 key, Persistency persistency)
    : mKey(key), mModule(&ModuleOf(access)), mNetworkCounter(&gNullCounter), mPersistent(persistency != kNotPersistent) {
  Attach(access);
}

// Needs no connection test: Disconnect leaves the pointer at gNullCounter, never at null.
Component::~Component() { mNetworkCounter->CountChange(); }

void Component::OnBeginTransaction(Vantor::Data::Decoder&, Vantor::Data::Encoder& before) { Encode(before); }

void Component::OnEndTransaction(Vantor::Data::Decoder&, Vantor::Data::Encoder& after) { Encode(after); }

void Component::OnUndo(Vantor::Data::Decoder& decoder, bool redo) {
  if (!mPersistent) return;
  if (redo) {
    // The before-block comes first and the after-block second, so a redo steps over the first one:
    // its length, its two version bytes and its payload.
    std::uint32_t length = 0;
    Vantor::Data::Decode(decoder, length);
    decoder.Skip(sizeof(std::uint16_t));
    Detail::TakeBlock(decoder, length);
  }
  DecodeBlock(decoder, true);
  Notify();
}

void Component::Attach(Core::Access&) {
  mModule->mComponents.Add(*this);
  Connect();
}

void Component::InsertBefore(Core::Access&, Component& other) { Place(other, 0); }

void Component::InsertAfter(Core::Access&, Component& other) { Place(other, 1); }

void Component::SendTop(Core::Access&) {
  if (List* list = GetList()) list->Add(*this);
}

void Component::Detach(Core::Access&) {
  if (!mConnected) return;
  // Counted before Disconnect, which swaps in gNullCounter; any later and the network would miss
  // the change.
  mNetworkCounter->CountChange();
  Disconnect();
  ReleaseData();
  // The list's release may end the component: nothing after it.
  mModule->mComponents.Remove(*this);
}

void Component::Notify() {
  CountChange();
  mNotify(*mModule, 0);
}

void Component::Reset() {
  OnReset();
  Notify();
}

void Component::Encode(Vantor::Data::Encoder& encoder) const {
  if (!mPersistent) return;
  // The header goes out as zeros and is patched once the payload is there, since the length is not
  // known earlier. With start 100 and 10 payload bytes the target ends at 116, and 116 - 100 - 6
  // gives 10.
  const unsigned int start = encoder.GetTarget().GetSize();
  Vantor::Data::Encode(encoder, 0u);
  Vantor::Data::Encode(encoder, static_cast<std::uint16_t>(0));
  const std::uint16_t version = OnEncode(encoder);
  Detail::Patch(encoder, start, encoder.GetTarget().GetSize() - start - kBlockHeaderSize);
  Detail::Patch(encoder, start + 4, version);
}

void Component::Decode(Vantor::Data::Decoder& decoder, bool undo) {
  if (!mPersistent) return;
  DecodeBlock(decoder, undo);
  Notify();
}

void Component::NotifyNull(Module&, unsigned int) {}

void Component::Connect() noexcept {
  // Place also comes here with components that are already connected; moving one must not count as
  // another arrival in the network.
  if (mConnected) return;
  mConnected = true;
  mNotify = &Module::Notify;
  mEditCounter = &mModule->mEditCounter;
  mNetworkCounter = &mModule->GetNetwork();
  mNetworkCounter->CountChange();
}

void Component::Disconnect() noexcept {
  mConnected = false;
  mNotify = &NotifyNull;
  mEditCounter = &st_null;
  mNetworkCounter = &gNullCounter;
}

void Component::ReleaseData() {
  if (GetFlags() & kDataReleased) return;
  // Set before the hook runs, so a nested call or a later Detach does not release the data again.
  SetFlags(GetFlags() | kDataReleased);
  OnReleaseData(nullptr);
}

void Component::DecodeBlock(Vantor::Data::Decoder& decoder, bool undo) {
  std::uint32_t length = 0;
  std::uint16_t version = 0;
  Vantor::Data::Decode(decoder, length);
  Vantor::Data::Decode(decoder, version);
  Vantor::Data::Decoder payload = Detail::TakeBlock(decoder, length);
  // A failed block leaves the values untouched, yet Decode and OnUndo still notify afterwards.
  if (!payload.IsFailed()) OnDecode(version, payload, undo);
}

void Component::Place(Component& other, unsigned int offset) {
  if (other.mModule != mModule || &other == this) return;
  List* list = other.GetList();
  if (!list) return;
  list->Add(*this);
  // Now the head, so other's index is what it was: the items below it.
  unsigned int index = 0;
  for (const Component* below = other.GetNext(); below; below = below->GetNext()) ++index;
  // Indices count from the tail, where walks start. With two items below other, index 2 pushes
  // other up one place, so this is visited just before it; index 3 lands above other and is
  // visited just after.
  SetIndex(index + offset);
  Connect();
}

}  // namespace Nodal
