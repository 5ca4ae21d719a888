/*
 * Saves, restores and resets the values of a module's parameters and replays single edits for
 * undo. Decoding copies the values straight over when the stored keys equal the allocation's own,
 * and otherwise, as for legacy data, assigns them by key. Transactions and undo tell a
 * one-parameter record from a whole block by its leading tag. Values are written through the
 * allocation, which marks the pages as pending for the audio thread.
 */
#include "audio/network/ParamComponent.h"

#include "audio/network/DocumentModule.h"
#include "audio/network/DynamicParameterSet.h"
#include "audio/network/LegacyKeys.h"
#include "audio/network/Log.h"
#include "framework/core/Address.h"
#include "framework/system/DebugPrint.h"

#include <cstring>

namespace Nodal::Param {

namespace {

using Vantor::Data::Decoder;
using Vantor::Data::Encoder;

/// The bytes of one stored key or value.
constexpr unsigned int kCellSize = 4;
/// A legacy parameter: its 64-bit id and its value.
constexpr unsigned int kLegacyEntrySize = 12;

/// The parameter a one-parameter edit context names; false for any other context.
bool ReadEditContext(Decoder context, std::uint16_t& index) noexcept {
  // The context is exactly a 4-byte tag and a 2-byte index. The decoder is a copy, so the caller's
  // position does not move; index means something only when the result is true.
  if (context.GetRemaining() != Component::kEditContextSize) return false;
  std::uint32_t tag = 0;
  Vantor::Data::Decode(context, tag);
  Vantor::Data::Decode(context, index);
  return tag == Component::kEditTag;
}

/// Whether a record starts with the one-parameter context.
bool StartsWithEditTag(const Decoder& decoder) noexcept {
  // A minimum here, not an exact size, because a record carries the two images after the context.
  // The tag is peeked at without moving the decoder, so OnUndo can still read the record from its
  // start.
  if (decoder.GetRemaining() < Component::kEditContextSize) return false;
  std::uint32_t tag = 0;
  std::memcpy(&tag, decoder.GetCursor(), sizeof tag);
  return tag == Component::kEditTag;
}

DSP::Integral32 CellAt(const unsigned char* cells, unsigned int index) noexcept {
  std::uint32_t bits = 0;
  // Copied bytewise because the cells may be unaligned: in a block they start at offset 2 + 4n.
  std::memcpy(&bits, cells + index * kCellSize, sizeof bits);
  return DSP::Integral32::FromBits(bits);
}

}  // namespace

Component::Component(Core::Access& access, Vantor::Key32 key)
    : Nodal::Component(access, key, kPersistent), mAccess(&access) {}

// A View can hold the allocation longer than this component lives, so its owner pointer must not
// keep pointing here.
Component::~Component() { mAllocation->mOwner = Vantor::Detail::NullInstance<Component>::instance; }

void Component::OnReset() {
  const Allocation& allocation = *mAllocation;
  // Stored without marking, so that the whole reset counts as one change.
  for (unsigned int i = 0; i < allocation.GetCount(); ++i)
    allocation.Store(i, allocation.GetDescription(i).GetDefault());
  allocation.UpdateMT();
}

void Component::OnDecode(std::uint16_t version, Decoder& decoder, bool) {
  if (version != kVersion) {
    std::uint16_t count = 0;
    Vantor::Data::Decode(decoder, count);
    if (!decoder.IsFailed()) DecodeLegacy(count, decoder);
    return;
  }
  // Asked before the count is decoded, because the check reads a copy of the decoder that must
  // stand at the start of the block.
  const bool ownLayout = HasOwnLayout(decoder);
  std::uint16_t count = 0;
  Vantor::Data::Decode(decoder, count);
  const unsigned char* keys = decoder.Take(std::size_t{count} * kCellSize);
  const unsigned char* values = decoder.Take(std::size_t{count} * kCellSize);
  // Tested before keys or values is read; a block that is too short leaves the current values as
  // they are.
  if (decoder.IsFailed()) return;
  if (ownLayout) {
    CopyValues(values);
    return;
  }
  Vantor::Array<Vantor::Key32> stored(count);
  // An empty array has no storage to copy into.
  if (count != 0) std::memcpy(stored.GetData(), keys, std::size_t{count} * kCellSize);
  MatchByKey(count, stored.GetData(), values);
}

std::uint16_t Component::OnEncode(Encoder& encoder) const {
  const Allocation& allocation = *mAllocation;
  const unsigned int count = allocation.GetCount();
  Vantor::Data::Encode(encoder, static_cast<std::uint16_t>(count));
  for (unsigned int i = 0; i < count; ++i) Vantor::Data::Encode(encoder, allocation.GetKey(i));
  for (unsigned int i = 0; i < count; ++i) Vantor::Data::Encode(encoder, allocation.GetValue(i).GetBits());
  return kVersion;
}

void Component::OnBeginTransaction(Decoder& context, Encoder& before) { Image(context, before); }

void Component::OnEndTransaction(Decoder& context, Encoder& after) { Image(context, after); }

void Component::OnUndo(Decoder& decoder, bool redo) {
  if (!StartsWithEditTag(decoder)) {
    Nodal::Component::OnUndo(decoder, redo);
    return;
  }
  std::uint32_t tag = 0;
  std::uint16_t index = 0;
  std::uint32_t before = 0;
  std::uint32_t after = 0;
  // Reads 4 + 2 + 4 + 4 = 14 bytes: the context, then the value before and the value after.
  Vantor::Data::Detail::DecodeArgumentsR(decoder, tag, index, before, after);
  // A record of a parameter this allocation does not have restores nothing.
  if (decoder.IsFailed() || index >= mAllocation->GetCount()) return;
  mAllocation->SetValueMT(index, DSP::Integral32::FromBits(redo ? after : before));
}

void Component::Populate(Core::Access&, Allocation& allocation) {
  // The old allocation is unbound while mAllocation still holds it, as the assignment may release
  // it. This order also leaves the owner set when the same allocation is passed again.
  mAllocation->mOwner = Vantor::Detail::NullInstance<Component>::instance;
  mAllocation = &allocation;
  allocation.mOwner = this;
}

void Component::ExportLegacy64(Decoder& decoder, LegacyValues& values) {
  values.Clear();
  std::uint16_t count = 0;
  Vantor::Data::Decode(decoder, count);
  // Three entries need 36 bytes: 24 of ids, then 12 of values. With fewer left, the result stays
  // empty and the decoder stands just behind the count.
  if (decoder.GetRemaining() < std::size_t{count} * kLegacyEntrySize) return;
  const unsigned char* ids = decoder.Take(std::size_t{count} * sizeof(std::uint64_t));
  const unsigned char* cells = decoder.Take(std::size_t{count} * kCellSize);
  for (unsigned int i = 0; i < count; ++i) {
    std::uint64_t id = 0;
    std::memcpy(&id, ids + i * sizeof id, sizeof id);
    values.Retrieve(id) = CellAt(cells, i);
  }
}

DynamicParameterSet& Component::CreateDynamic(Core::Access& access, Vantor::Key32 key) {
  return *new (Vantor::Heap{}) DynamicParameterSet(access, key);
}

bool Component::HasOwnLayout(Decoder block) const noexcept {
  std::uint16_t count = 0;
  Vantor::Data::Decode(block, count);
  const Allocation& allocation = *mAllocation;
  if (count != allocation.GetCount()) return false;
  const unsigned char* keys = block.Take(std::size_t{count} * kCellSize);
  // The failure test comes first, so memcmp sees only keys that were really taken. The counts are
  // equal by now, so both sides hold count keys.
  return !block.IsFailed() && std::memcmp(keys, allocation.GetKeys().GetData(), std::size_t{count} * kCellSize) == 0;
}

// Needs one cell for each parameter of the allocation, in index order; HasOwnLayout has
// established that before OnDecode calls this.
void Component::CopyValues(const unsigned char* values) {
  const Allocation& allocation = *mAllocation;
  for (unsigned int i = 0; i < allocation.GetCount(); ++i) allocation.Store(i, CellAt(values, i));
  allocation.UpdateMT();
}

void Component::MatchByKey(unsigned int count, const Vantor::Key32* keys, const unsigned char* values) {
  Vantor::Sequence<Vantor::Key32, DSP::Integral32> stored;
  // A key stored twice keeps its last value. Stored keys that the allocation does not have are
  // never looked up and so drop out.
  for (unsigned int i = 0; i < count; ++i) stored.Retrieve(keys[i]) = CellAt(values, i);
  const Allocation& allocation = *mAllocation;
  for (unsigned int i = 0; i < allocation.GetCount(); ++i) {
    const Properties& description = allocation.GetDescription(i);
    if (const DSP::Integral32* value = stored.SearchValue(allocation.GetKey(i), nullptr)) {
      allocation.SetValueMT(i, *value);
      continue;
    }
    allocation.SetValueMT(i, description.GetDefault());
    Vantor::Debug::Detail::Print(Core::log, Vantor::Debug::kLogTrace, "[missing]", description.GetName());
  }
  // SetValueMT marks nothing for a value that did not change, so all pages are marked here
  // whatever was stored.
  allocation.UpdateMT();
}

void Component::DecodeLegacy(unsigned int count, Decoder& decoder) {
  // Too short: nothing taken, and the damage shows (headerless legacy data reads on).
  if (decoder.GetRemaining() < std::size_t{count} * kLegacyEntrySize) {
    decoder.Fail();
    return;
  }
  // The module fills this table when asked for the property; it stays empty if the module leaves
  // it alone.
  LegacyIds ids;
  GetModule().OnGetProperty2(Vantor::Address::Of<LegacyIds>(kLegacyIds), &ids);
  const unsigned char* stored = decoder.Take(std::size_t{count} * sizeof(std::uint64_t));
  const unsigned char* values = decoder.Take(std::size_t{count} * kCellSize);
  Vantor::Array<Vantor::Key32> keys(count);
  for (unsigned int i = 0; i < count; ++i) {
    std::uint64_t id = 0;
    std::memcpy(&id, stored + i * sizeof id, sizeof id);
    // Once the ids are turned into keys, legacy values take the same path as a block with another
    // layout.
    keys[i] = RemapLegacyID(id, ids);
  }
  MatchByKey(count, keys.GetData(), values);
}

void Component::Image(Decoder& context, Encoder& image) const {
  std::uint16_t index = 0;
  if (!ReadEditContext(context, index)) {
    Encode(image);
    return;
  }
  const Allocation& allocation = *mAllocation;
  // An unknown index still writes four bytes, which keeps the record's layout intact; OnUndo then
  // ignores that record.
  const std::uint32_t bits = index < allocation.GetCount() ? allocation.GetValue(index).GetBits() : 0;
  Vantor::Data::Encode(image, bits);
}

void Component::View::Bind(Component& component) {
  // The reference keeps mValues valid after Populate replaces the allocation, but the view shows
  // the old values until it is bound again. Bind only once all parameters are added, since
  // AddParam may move the array.
  mAllocation = &component.GetAllocation();
  mValues = mAllocation->GetValues();
  mCount = mAllocation->GetCount();
}

}  // namespace Nodal::Param
