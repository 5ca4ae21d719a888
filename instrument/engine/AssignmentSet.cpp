/*
 * Converts one type's assignments to bytes and back, and reads a legacy two-block layout into one
 * flat list. Encode and Decode must agree on field order: version, type, edit count, entry count,
 * then a source and address per entry. Nothing here resolves a parameter against the engine; the
 * assignment manager does that when it places the decoded entries.
 */
#include "instrument/engine/AssignmentSet.h"

namespace Plexa::Engine {

namespace {

/// The address encoding the sets use.
constexpr unsigned int kAddressVersion = 2;
/// The least an entry takes: its source and an address without a path.
constexpr std::size_t kLeastEntrySize = 4 + 9;

template <class T>
T Read(Vantor::Data::Decoder& decoder) noexcept {
  T value{};
  Vantor::Data::Decode(decoder, value);
  return value;
}

/// One block of the legacy form, appended to entries.
void DecodeLegacyBlock(Vantor::Data::Decoder& decoder, Vantor::Array<LegacyAssignment>& entries) {
  const unsigned int count = Vantor::Data::Detail::DecodeCount(decoder, AssignmentSet::kLegacyEntrySize);
  for (unsigned int i = 0; i < count; ++i) {
    const auto source = Read<std::uint32_t>(decoder);
    const auto component = Read<std::uint32_t>(decoder);
    decoder.Skip(4);
    const auto parameter = Read<std::uint32_t>(decoder);
    // Checked before appending, so an entry cut short is dropped while those before it stay.
    if (decoder.IsFailed()) return;
    entries.Append({AssignmentManager::Source(source), MakeParamID(Vantor::Key32(component), Vantor::Key32(parameter))});
  }
}

}  // namespace

AssignmentSet AssignmentSet::Decode(Vantor::Data::Decoder& decoder, unsigned int type) {
  AssignmentSet set;
  const auto version = Read<std::uint16_t>(decoder);
  const auto storedType = Read<std::uint8_t>(decoder);
  if (decoder.IsFailed() || storedType != type) return set;
  set.typeMatches = true;
  set.editCount = Read<std::uint32_t>(decoder);
  // Another version still yields its edit count, but no entries, so the manager ends up with an
  // empty set.
  if (version != kVersion) return set;
  // A count the bytes cannot hold reads as many entries as they do hold.
  const auto count = Read<std::uint16_t>(decoder);
  // With 30 bytes left and a count of 5, at most two entries of 13 bytes are read, as the
  // remaining 4 cannot hold a third.
  for (unsigned int i = 0; i < count && decoder.GetRemaining() >= kLeastEntrySize; ++i) {
    const Source source(Read<std::uint32_t>(decoder));
    Vantor::Reference<ParamAddress> address = ParamAddress::Decode(decoder, kAddressVersion);
    if (decoder.IsFailed()) break;
    set.entries.Append({source, std::move(address)});
  }
  return set;
}

void AssignmentSet::Encode(Vantor::Data::Encoder& encoder, unsigned int type, std::uint32_t editCount,
                           const AssignmentManager::Assignments& assignments) {
  Vantor::Data::Encode(encoder, kVersion);
  Vantor::Data::Encode(encoder, static_cast<std::uint8_t>(type));
  Vantor::Data::Encode(encoder, editCount);
  // Sixteen bits suffice for the manager's sets: IsValid admits at most 16 * 128 = 2048 controller
  // sources, and fewer host slots.
  Vantor::Data::Encode(encoder, static_cast<std::uint16_t>(assignments.GetSize()));
  for (const auto& item : assignments) {
    Vantor::Data::Encode(encoder, item.key.value);
    item.value.Get<2>()->Encode(encoder);
  }
}

Vantor::Array<LegacyAssignment> DecodeLegacyAssignments(Vantor::Data::Decoder& decoder) {
  Vantor::Array<LegacyAssignment> entries;
  if (Read<std::uint16_t>(decoder) != AssignmentSet::kLegacyVersion || decoder.IsFailed()) return entries;
  DecodeLegacyBlock(decoder, entries);
  // Import assigns in list order, so a later entry displaces an earlier one with the same
  // parameter and source type.
  DecodeLegacyBlock(decoder, entries);
  return entries;
}

}  // namespace Plexa::Engine
