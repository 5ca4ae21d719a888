// libFuzzer target: any bytes as a stored assignment set, the first byte
// choosing the reader (bit 1: the legacy form, else a set) and the type
// asked for (bit 0). Reading must stay inside the input (AddressSanitizer),
// keep no more entries than the stored counts and the bytes hold, and give
// a set that, written again, reads back with the same sources, addresses
// and edit count.

#include "framework/core/fuzz/FuzzCheck.h"
#include "instrument/engine/AssignmentSet.h"

#include <cstddef>

namespace {

using Plexa::Engine::AssignmentSet;
using Vantor::Fuzz::Check;

/// The set written as a stored one of type, version 5.
Vantor::Array<unsigned char> Write(const AssignmentSet& set, unsigned int type) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Vantor::Data::Encode(encoder, AssignmentSet::kVersion);
  Vantor::Data::Encode(encoder, static_cast<std::uint8_t>(type));
  Vantor::Data::Encode(encoder, set.editCount);
  Vantor::Data::Encode(encoder, static_cast<std::uint16_t>(set.entries.GetSize()));
  for (const AssignmentSet::Item& item : set.entries) {
    Vantor::Data::Encode(encoder, item.source.value);
    item.address->Encode(encoder);
  }
  return bytes;
}

void CheckSet(const unsigned char* data, std::size_t size, unsigned int type) {
  Vantor::Data::Decoder decoder(data, data + size);
  const AssignmentSet set = AssignmentSet::Decode(decoder, type);
  if (!set.typeMatches) {
    Check(set.entries.Empty() && set.editCount == 0, "a set of another type reads nothing");
    return;
  }
  const unsigned int stored = size >= 9 ? data[7] | data[8] << 8 : 0;
  Check(set.entries.GetSize() <= stored, "no more entries than stored");
  Check(set.entries.GetSize() * 13 <= size, "no more entries than the bytes hold");

  const Vantor::Array<unsigned char> written = Write(set, type);
  Vantor::Data::Decoder again(written.GetView());
  const AssignmentSet back = AssignmentSet::Decode(again, type);
  Check(again.AtEnd() && !again.IsFailed(), "a written set reads back whole");
  Check(back.typeMatches && back.editCount == set.editCount, "with its type and edit count");
  Check(back.entries.GetSize() == set.entries.GetSize(), "and every entry");
  for (unsigned int i = 0; i < set.entries.GetSize(); ++i) {
    Check(back.entries[i].source == set.entries[i].source, "the same sources");
    Check(*back.entries[i].address == *set.entries[i].address, "the same addresses");
  }
}

void CheckLegacy(const unsigned char* data, std::size_t size) {
  Vantor::Data::Decoder decoder(data, data + size);
  const Vantor::Array<Plexa::Engine::LegacyAssignment> entries = Plexa::Engine::DecodeLegacyAssignments(decoder);
  Check(entries.GetSize() * AssignmentSet::kLegacyEntrySize <= size, "no more legacy entries than the bytes hold");
  Check(entries.Empty() || (size >= 2 && data[0] == 4 && data[1] == 0), "only version 4 has entries");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned int mode = data[0];
  if (mode & 2)
    CheckLegacy(data + 1, size - 1);
  else
    CheckSet(data + 1, size - 1, mode & 1);
  return 0;
}
