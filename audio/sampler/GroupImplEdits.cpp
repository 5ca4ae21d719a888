/*
 * Makes the group's changes under a Record that is opened on the component first and stays in
 * scope until the function returns. Its context is built before the change, so SetIndex records
 * the index the group is moving from. Copy and Paste share one byte layout, the output bus
 * followed by the parts in GetParts order, so Stream and Paste must change together.
 */
#include "audio/sampler/GroupImpl.h"

#include "audio/network/Transaction.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/ComponentImpl.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"

#include <algorithm>

// The group's edits that the sampler component records: their contexts
// carry the group's index after the handler's key, so the component's
// handlers can image and replay the group.

namespace Sampler {

using Record = Nodal::Component::Record;

// Building a context also reports the group through NoteEdited, so call this only when an edit is
// about to follow.
RecordContext GroupImpl::ContextOf(std::uint32_t key) noexcept {
  GetComponent().NoteEdited(*this);
  return RecordContext(key, GetIndex());
}

Vantor::WString GroupImpl::Describe(const wchar_t* verb) const {
  Vantor::WString description(verb);
  description.Append(GetComponent().GetEngineClass().GetConfig().groupName);
  return description;
}

void GroupImpl::Discard(bool choke) {
  // A repeated discard does nothing, and its choke request is dropped too.
  if (IsPendingDeletion()) return;
  // Outlives the record, since locals are destroyed in reverse order, so the group is still held
  // when the record closes.
  const Vantor::Reference<Group> held(this);
  const Record record(GetComponent(), Describe(L"Remove ").GetView(), ContextOf(kRemoveGroup).GetView());
  mPendingChoke |= choke ? 1 : 0;
  GetComponent().DiscardGroup(*this);
}

void GroupImpl::SetIndex(std::uint32_t position) {
  const Record record(GetComponent(), L"Set Group Index", ContextOf(kSetGroupIndex).GetView());
  GetComponent().MoveGroup(*this, position);
  GetComponent().OrderParts();
}

void GroupImpl::SetOutput(std::uint8_t bus) {
  const Record record(GetComponent(), L"Set Group Output", ContextOf(kSetGroupOutput).GetView());
  mOutputBus = std::min(bus, kLastBus);
}

void GroupImpl::Reset() {
  const Record record(GetComponent(), Describe(L"Reset ").GetView(), ContextOf(kRestoreGroup).GetView());
  for (Nodal::Component* component : GetParts()) component->Reset();
}

Vantor::Array<unsigned char> GroupImpl::Copy() const {
  Vantor::Array<unsigned char> block;
  Vantor::Data::Encoder encoder(block);
  Stream(encoder);
  return block;
}

void GroupImpl::Stream(Vantor::Data::Encoder& encoder) const {
  Vantor::Data::Encode(encoder, mOutputBus);
  for (const Nodal::Component* component : GetParts()) component->Encode(encoder);
}

void GroupImpl::Paste(Vantor::ArrayViewOfType<const unsigned char> block) {
  const Record record(GetComponent(), ContextOf(kRestoreGroup).GetView());
  Vantor::Data::Decoder decoder(block);
  std::uint8_t bus = 0;
  Vantor::Data::Decode(decoder, bus);
  // A bus that can't be read leaves the bus and the parts as they were, though the record is
  // already open.
  if (decoder.IsFailed()) return;
  // As stored: a bus past the outputs is the refresh's to handle.
  mOutputBus = bus;
  for (Nodal::Component* component : GetParts()) component->Decode(decoder, true);
}

}  // namespace Sampler
