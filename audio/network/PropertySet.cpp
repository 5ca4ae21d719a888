/*
 * Saves a module's keyed properties and restores them from three encodings. OnDecode goes by the
 * version first and, for other versions, by the shape of the bytes; the result lands in
 * mProperties whichever way it came. OnEncode writes the current form only, so an older block is
 * converted by the next save.
 */
#include "audio/network/PropertySet.h"

#include "framework/core/Address.h"
#include "framework/core/Allocator.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "shell/LegacyRegistry.h"

#include <cstring>

namespace Nodal {

namespace {

using Bytes = Vantor::ObjectOf<Vantor::Array<unsigned char>>;

/// A legacy registry without spare words: exactly its empty form, or a first
/// key whose high half shows at offset 2 where the oldest form's 32-bit count
/// has zeros.
bool IsLegacyRegistry(const Vantor::Data::Decoder& decoder) noexcept {
  // Two bytes are too few for the oldest form's 32-bit count.
  if (decoder.GetRemaining() == 2) return true;
  if (decoder.GetRemaining() < 4) return false;
  std::uint16_t word = 0;
  std::memcpy(&word, decoder.GetCursor() + 2, sizeof word);
  // An oldest-form count of 3 is stored as 03 00 00 00, so the word at offset 2 is 0, as it is for
  // each count below 65536.
  return word != 0;
}

}  // namespace

PropertySet::PropertySet(Core::Access& access, Vantor::Key32 key) : Component(access, key, kPersistent) {}

void PropertySet::ImportLegacy(Vantor::Data::Decoder& decoder) {
  const unsigned int count = Vantor::Data::Detail::DecodeCount(decoder, sizeof(std::uint64_t));
  for (unsigned int i = 0; i < count; ++i) {
    Vantor::Key32 key;
    std::uint32_t value = 0;
    Vantor::Data::Decode(decoder, key);
    Vantor::Data::Decode(decoder, value);
    // A failed read ends the import; entries stored before it stay.
    if (decoder.IsFailed()) return;
    Vantor::Reference<Vantor::Object> bytes(new (Vantor::Heap{})
                                                Bytes(Vantor::ArrayViewOfType<const unsigned char>(
                                                    reinterpret_cast<const unsigned char*>(&value), sizeof value)));
    // The address joins the key with the Bytes type, so a lookup must ask for that type too.
    mProperties.OnStoreObject(Vantor::Address::Of<Bytes>(key), bytes);
  }
}

void PropertySet::OnReset() { mProperties.Reset(); }

void PropertySet::OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool) {
  if (version == kVersion)
    mProperties.Decode(decoder);
  else if (IsLegacyRegistry(decoder))
    ORV::ImportLegacyRegistry(mProperties, decoder, false);
  else
    ImportLegacy(decoder);
}

std::uint16_t PropertySet::OnEncode(Vantor::Data::Encoder& encoder) const {
  mProperties.Encode(encoder);
  return kVersion;
}

}  // namespace Nodal
