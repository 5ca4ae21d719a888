/*
 * Keeps a list of effect slots and ties the leading ones to a fixed page of parameters. CreatePage
 * reserves the page once, with an equal run of parameters for each slot. Setting or decoding a
 * slot then binds its run to the descriptions of the slot's type. Edits build a Record before they
 * change a member, so that the before-image shows the old state.
 */
#include "audio/network/VoiceFXComponent.h"

#include "audio/network/ParamTransaction.h"
#include "audio/network/Transaction.h"

#include <algorithm>

namespace Nodal::VoiceFX {

namespace {

using Vantor::Data::Decoder;
using Vantor::Data::Encoder;

// Slot 0 starts at offset 33 * 49 + 65 = 1682 and slot 1 at 1715. Keys stay distinct only up to 33
// parameters per slot, as parameter 33 of slot 0 would also give 1715.
Vantor::Key32 PageKey(unsigned int slot, unsigned int parameter) noexcept {
  return Vantor::Key32(Component::kPageKey + 33u * (49u + slot) + (65u + parameter));
}

}  // namespace

void Slot::Encode(Encoder& encoder) const { Vantor::Data::Detail::EncodeArgumentsR(encoder, type, enabled, options); }

void Slot::Decode(Decoder& decoder) { Vantor::Data::Detail::DecodeArgumentsR(decoder, type, enabled, options); }

Component::Component(Core::Access& access, Map& map, Param::Component& parameters, Vantor::Key32 key)
    : Nodal::Component(access, key, kPersistent), mMap(map), mParameters(parameters), mAccess(&access) {}

// Adds the parameters slot by slot, since the other methods find parameter j of slot i at
// mPageStart + i * perSlot + j. They begin with the null type's descriptions. Returns the number
// added, 0 if the page already exists.
unsigned int Component::CreatePage(Param::Allocation& allocation, std::uint8_t pageMask) {
  if (mPageStart != kNoPage) return 0;
  mPageStart = allocation.GetCount();
  const Type& null = mMap->GetNullType();
  const unsigned int perSlot = mMap->GetNumParamsPerSlot();
  for (unsigned int i = 0; i < mMap->GetMaxSlots(); ++i)
    for (unsigned int j = 0; j < perSlot; ++j) allocation.AddParam(*mAccess, pageMask, PageKey(i, j), *null.parameters[j]);
  return mMap->GetMaxSlots() * perSlot;
}

void Component::Enable(bool enabled) {
  const Record record(*this);
  mEnabled = enabled;
}

void Component::SetNumSlot(unsigned int count) {
  const Record record(*this);
  mSlots.SetSize(std::min(count, kMaxSlots));
}

void Component::SetSlot(unsigned int index, const Slot& slot) {
  if (index >= mSlots.GetSize()) return;
  const Record record(*this);
  // Looked up before the slot is overwritten, because the loop below compares the old names with
  // the new.
  const Type& old = mMap->GetTypeByID(mSlots[index].type);
  const Type& type = mMap->GetTypeByID(slot.type);
  mSlots[index] = slot;
  if (!HasParameters(index)) return;
  Bind(index, type);
  const unsigned int perSlot = mMap->GetNumParamsPerSlot();
  for (unsigned int j = 0; j < perSlot; ++j) {
    // A parameter with the same name at the same position keeps its value across the type change;
    // the others are reset after Bind has given them their new descriptions. With the page at 10
    // and 3 parameters per slot, parameter 1 of slot 2 is number 10 + 6 + 1 = 17.
    if (type.parameters[j]->GetName() == old.parameters[j]->GetName()) continue;
    Param::Component::Transaction reset(*mParameters, static_cast<std::uint16_t>(mPageStart + index * perSlot + j),
                                        false);
    reset.Reset();
  }
}

void Component::Clear() {
  const Record record(*this);
  mSlots.Clear();
}

Param::Values Component::GetPage() const noexcept {
  if (mPageStart == kNoPage) return {};
  return {mParameters->GetAllocation().GetValues() + mPageStart, mMap->GetMaxSlots() * mMap->GetNumParamsPerSlot()};
}

void Component::OnReset() { mSlots.Clear(); }

void Component::OnDecode(std::uint16_t, Decoder& decoder, bool) {
  std::uint8_t count = 0;
  // Passes over the 16-bit zero that OnEncode writes first.
  decoder.Skip(2);
  Vantor::Data::Decode(decoder, count);
  Vantor::Data::Decode(decoder, mEnabled);
  // Takes no more slots than the remaining bytes can fill: a count of 5 with room for 3 whole
  // slots gives 3, and the decoder is failed at the end.
  const auto held = static_cast<unsigned int>(std::min<std::size_t>(count, decoder.GetRemaining() / Slot::kSize));
  mSlots.SetSize(held);
  for (Slot& slot : mSlots) Vantor::Data::Decode(decoder, slot);
  for (unsigned int i = 0; i < held; ++i)
    if (HasParameters(i)) Bind(i, mMap->GetTypeByID(mSlots[i].type));
  // The slots kept, yet the damage shows (headerless legacy data reads on).
  if (held < count) decoder.Fail();
}

std::uint16_t Component::OnEncode(Encoder& encoder) const {
  Vantor::Data::Detail::EncodeArgumentsR(encoder, std::uint16_t{0}, static_cast<std::uint8_t>(mSlots.GetSize()),
                                         mEnabled);
  for (const Slot& slot : mSlots) Vantor::Data::Encode(encoder, slot);
  return kVersion;
}

// The list may be longer than the page; slots from GetMaxSlots() on are stored but have no
// parameters.
bool Component::HasParameters(unsigned int index) const noexcept {
  return mPageStart != kNoPage && index < mMap->GetMaxSlots();
}

void Component::Bind(unsigned int index, const Type& type) {
  Param::Allocation& allocation = mParameters->GetAllocation();
  const unsigned int perSlot = mMap->GetNumParamsPerSlot();
  for (unsigned int j = 0; j < perSlot; ++j)
    allocation.SetDescription(mPageStart + index * perSlot + j, *type.parameters[j]);
}

// An index past the list gives a disabled slot with a default key. Otherwise the copy's enabled
// flag is IsActive(), not the stored flag.
Slot GetSlot(const Component& component, unsigned int index) noexcept {
  if (index >= component.GetNumSlot()) return Slot{Vantor::Key32(), false, 0};
  Slot slot = component.GetSlot(index);
  slot.enabled = slot.IsActive();
  return slot;
}

// Growing and setting are separate records, so a caller who wants one undo step holds a
// transaction around the call. SetNumSlot stops at kMaxSlots, and an index beyond that is then
// ignored by the member SetSlot.
void SetSlot(Component& component, unsigned int index, const Slot& slot) {
  if (index >= component.GetNumSlot()) component.SetNumSlot(index + 1);
  component.SetSlot(index, slot);
}

}  // namespace Nodal::VoiceFX
