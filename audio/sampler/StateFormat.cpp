/*
 * Reads and writes zones for stored state, imports property pairs and clears an engine's groups. A
 * zone is its sample's name, one byte, then the settings and properties. The legacy and current
 * forms share one template that differs in how it reads the name and the properties. Property
 * values from pairs and remembered ranges end up as raw byte arrays through StoreBytes.
 */
#include "audio/sampler/StateFormat.h"

#include "audio/dsp/Sample.h"
#include "audio/network/Transaction.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/Zone.h"
#include "framework/core/ObjectOf.h"
#include "shell/LegacyRegistry.h"

#include <cstring>

namespace Sampler {

namespace {

using Vantor::Data::Decoder;
using Vantor::Data::Encoder;
using Bytes = Vantor::ObjectOf<Vantor::Array<unsigned char>>;

/// The file name of a zone record: a wide string, or in the legacy form a
/// 32-bit count whose 0 is followed by two bytes older writers left.
template <bool kLegacy>
Vantor::WString DecodeName(Decoder& decoder) {
  Vantor::WString name;
  if constexpr (kLegacy) {
    const Vantor::ArrayViewOfType<const unsigned char> units = DecodeLegacyUnits(decoder);
    // The view counts bytes, two per unit: 5 units arrive as 10 bytes and are halved back to 5.
    Vantor::Data::Detail::DecodeUnits(units.GetData(), units.GetSize() / 2, name);
  } else {
    Vantor::Data::Decode(decoder, name);
  }
  return name;
}

/// The 32-bit key and value pairs of a property import or a legacy zone.
void ImportPairs(Vantor::File::PropertySet& set, Decoder& decoder) {
  // A pair takes 8 bytes, 4 of key and 4 of value; the value is stored uninterpreted.
  const unsigned int count = Vantor::Data::Detail::DecodeCount(decoder, 8);
  for (unsigned int i = 0; i < count; ++i) {
    Vantor::Key32 key;
    unsigned char value[4] = {};
    Vantor::Data::Decode(decoder, key);
    Vantor::Data::Decode(decoder, value);
    StoreBytes(set, key, {value, 4});
  }
}

void Remember(Zone& zone, Vantor::Key32 key, std::int32_t start, std::int32_t length) {
  unsigned char range[8];
  std::memcpy(range, &start, 4);
  std::memcpy(range + 4, &length, 4);
  StoreBytes(zone.GetProperties(), key, {range, 8});
}

}  // namespace

unsigned int DecodeShortCount(Decoder& decoder, unsigned int elementSize) {
  std::uint16_t count = 0;
  Vantor::Data::Decode(decoder, count);
  // Dividing what remains avoids a product that could overflow. With 20 bytes left and elements of
  // 8, a count of 2 passes and 3 fails. elementSize must not be 0.
  if (count <= decoder.GetRemaining() / elementSize) return count;
  decoder.Fail();
  return 0;
}

Vantor::ArrayViewOfType<const unsigned char> DecodeLegacyUnits(Decoder& decoder) {
  const unsigned int count = Vantor::Data::Detail::DecodeCount(decoder, 2);
  // A count of 0 still takes one unit, so the decoder passes the two leftover bytes. The product
  // is formed in size_t so that a large count cannot wrap it.
  const unsigned char* units = decoder.Take(std::size_t{2} * (count == 0 ? 1 : count));
  if (decoder.IsFailed() || count == 0) return {};
  return {units, 2 * count};
}

void EncodeZone(const Zone& zone, Encoder& encoder) {
  Vantor::Data::Encode(encoder, zone.GetSample().GetName());
  // DecodeZoneImpl skips this byte, so it has to stay between name and settings.
  Vantor::Data::Encode(encoder, std::uint8_t{0});
  zone.Store(encoder);
}

template <bool kLegacy>
Zone* DecodeZoneImpl(Component& component, Decoder& decoder) {
  const Vantor::WString name = DecodeName<kLegacy>(decoder);
  decoder.Skip(1);
  // Checked before the sample lookup, so a name that fails to decode creates no zone.
  if (decoder.IsFailed()) return nullptr;
  const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(name.GetView());
  Zone& zone = *new (Vantor::Heap{}) Zone(component, *sample);
  // Held until the function returns, so the property and settings changes below happen while the
  // record is open.
  const Vantor::Reference<Zone::Record> edit = zone.Begin();
  Detail::SampleProperties values;
  Vantor::Data::Detail::DecodeArgumentsR(decoder, values.trimStart, values.trimLength, values.fadeOut,
                                         values.loopFlags, values.loopStart, values.loopLength, values.loopXFade);
  if constexpr (kLegacy) {
    zone.GetProperties().Clear();
    ImportPairs(zone.GetProperties(), decoder);
  } else {
    ORV::ImportLegacyRegistry(zone.GetProperties(), decoder, false);
  }
  // The placeholder's single frame would clamp the ranges away; a later
  // relocation to the real file takes them back from here.
  if (sample->IsMissing()) {
    // Clamped as SampleRef does it, start 100 and length 5000 would become 0 and 1 in a one-frame
    // sample, so the decoded values are kept instead.
    Remember(zone, Zone::kRememberedTrim, values.trimStart, values.trimLength);
    Remember(zone, Zone::kRememberedLoop, values.loopStart, values.loopLength);
  }
  zone.SetProperties(values);
  return &zone;
}

// The template's body is in this source file, so both forms are instantiated here for callers
// elsewhere to link to.
template Zone* DecodeZoneImpl<false>(Component& component, Decoder& decoder);
template Zone* DecodeZoneImpl<true>(Component& component, Decoder& decoder);

void ImportPropertySet(Engine& engine, Decoder& decoder) { ImportPairs(engine.GetPropertySet(), decoder); }

void ImportPropertySet(Group& group, Decoder& decoder) { ImportPairs(group.GetSettings().GetProperties(), decoder); }

void StoreBytes(Vantor::File::PropertySet& set, Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> bytes) {
  Vantor::Reference<Vantor::Object> stored(new (Vantor::Heap{}) Bytes(bytes));
  set.OnStoreObject(Vantor::Address::Of<Bytes>(key), stored);
}

void ClearGroups(Engine& engine, bool) {
  // Opened before the first discard and alive until the loop ends, so it spans every group's
  // removal.
  const Nodal::Transaction transaction(engine, L"Clear Groups");
  GroupList& groups = engine.GetComponent().GetGroups();
  for (Group* group = groups.GetFirstGroup(); group;) {
    // Taken first: the discard unlinks the group.
    Group* next = group->GetPrevious();
    group->Discard(true);
    group = next;
  }
}

}  // namespace Sampler
