#include "audio/sampler/EngineDecoder.h"

#include "audio/network/LengthPrefix.h"
#include "audio/network/Transaction.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/GroupImpl.h"
#include "audio/sampler/StateFormat.h"
#include "audio/sampler/Zone.h"
#include "framework/core/Array.h"

namespace Sampler {

namespace {

using Vantor::Data::Decoder;
using Vantor::Data::Encoder;

/// The regions older writers left that no reader interprets.
constexpr std::size_t kLegacySkip = 12;

/// The session flags, output count and polyphony (older versions skip a
/// byte after the flags), applied only once all three were read; then the
/// component is cleared, as every state replaces the engine's.
template <bool kLegacy>
bool DecodeHead(ComponentImpl& component, Decoder& decoder, bool session) {
  std::uint32_t flags = 0;
  std::uint8_t outputs = 0;
  std::uint16_t polyphony = 0;
  Vantor::Data::Decode(decoder, flags);
  if constexpr (kLegacy) decoder.Skip(1);
  Vantor::Data::Detail::DecodeArgumentsR(decoder, outputs, polyphony);
  if (decoder.IsFailed()) return false;
  if (session) component.SetSessionFlags(flags);
  component.SetNumOutput(outputs);
  component.SetPolyphony(polyphony);
  component.Clear();
  return true;
}

template <bool kLegacy>
void DecodeZones(ComponentImpl& component, Decoder& decoder) {
  const unsigned int count = DecodeShortCount(decoder, kLegacy ? kMinLegacyZoneRecord : kMinZoneRecord);
  for (unsigned int i = 0; i < count && !decoder.IsFailed(); ++i) DecodeZoneImpl<kLegacy>(component, decoder);
}

/// The group records, each group made with its stored index and bus, then
/// handed to rest for what the version keeps after the record; then the
/// group counter.
template <class Rest>
void DecodeGroups(ComponentImpl& component, Decoder& decoder, Rest&& rest) {
  const unsigned int count = DecodeShortCount(decoder, kGroupRecord);
  for (unsigned int i = 0; i < count; ++i) {
    std::uint16_t index = 0;
    std::uint8_t bus = 0;
    Vantor::Data::Detail::DecodeArgumentsR(decoder, index, bus);
    if (decoder.IsFailed()) return;
    GroupImpl& group = *new (Vantor::Heap{}) GroupImpl(component, index);
    group.StoreOutputBus(bus);
    rest(group);
  }
  std::uint16_t counter = 0;
  Vantor::Data::Decode(decoder, counter);
  if (!decoder.IsFailed()) component.SetNextGroupIndex(counter);
}

/// A version 0x2000000 label: kept as the group's label when not empty.
void DecodeLegacyLabel(Group& group, Decoder& decoder) {
  const Vantor::ArrayViewOfType<const unsigned char> units = DecodeLegacyUnits(decoder);
  if (!units.Empty()) StoreBytes(group.GetSettings().GetProperties(), kGroupLabel, units);
}

}  // namespace

bool Engine::Decoder::DecodeComponentBlock(ComponentImpl& component, Vantor::Data::Decoder& decoder, bool session) {
  if (!DecodeHead<false>(component, decoder, session)) return false;
  DecodeZones<false>(component, decoder);
  DecodeGroups(component, decoder, [](GroupImpl&) {});
  return !decoder.IsFailed();
}

template <>
bool Engine::Decoder::DecodeChunkOfVersion<Engine::Decoder::kVersion2004>(Engine& engine, Vantor::Data::Decoder& decoder,
                                                                          bool session) {
  ComponentImpl& component = engine.GetComponent();
  decoder.Skip(4);
  engine.ImportRasChunk(decoder);
  if (!DecodeHead<true>(component, decoder, session)) return false;
  DecodeZones<false>(component, decoder);
  DecodeGroups(component, decoder, [&decoder, session](GroupImpl& group) {
    for (Nodal::Component* part : group.GetParts()) LegacyDecodeComponent(*part, decoder, session);
  });
  return !decoder.IsFailed();
}

template <>
bool Engine::Decoder::DecodeChunkOfVersion<Engine::Decoder::kVersion2000>(Engine& engine, Vantor::Data::Decoder& decoder,
                                                                          bool session) {
  ComponentImpl& component = engine.GetComponent();
  decoder.Skip(kLegacySkip);
  engine.ImportRasChunk(decoder);
  engine.GetStandardComponent().SetLabel(Vantor::WStringView());
  decoder.Skip(kLegacySkip);
  if (!DecodeHead<true>(component, decoder, session)) return false;
  DecodeZones<true>(component, decoder);
  DecodeGroups(component, decoder, [&decoder](GroupImpl& group) { DecodeLegacyLabel(group, decoder); });
  decoder.Skip(kLegacySkip);
  ImportPropertySet(engine, decoder);
  for (Group& group : component.GetGroups()) {
    if (decoder.IsFailed()) break;
    decoder.Skip(kLegacySkip);
    ImportPropertySet(group, decoder);
    const auto parts = GroupImpl::Of(group).GetParts();
    for (unsigned int part = 1; part < parts.size(); ++part) LegacyImportComponentChunk(*parts[part], decoder, session);
  }
  return !decoder.IsFailed();
}

bool Engine::Decoder::ImportLegacy(Engine& engine, std::uint32_t version, Vantor::Data::Decoder& decoder, bool session) {
  Vantor::Array<Vantor::Tuple<std::uint64_t, Vantor::Data::Decoder>> chunks;
  while (!decoder.AtEnd()) {
    std::uint32_t length = 0;
    std::uint64_t key = 0;
    Vantor::Data::Detail::DecodeArgumentsR(decoder, length, key);
    const Vantor::Data::Decoder payload = Nodal::Detail::TakeBlock(decoder, length);
    // A block cut short is no block: what came before it is no whole chunk either.
    if (decoder.IsFailed()) return false;
    chunks.Append(Vantor::Tuple<std::uint64_t, Vantor::Data::Decoder>(key, payload));
  }
  Vantor::WString error;
  return engine.OnImportLegacy(version, chunks.GetView(), session, error);
}

bool Engine::OnDecodeChunk(std::uint32_t version, Vantor::Data::Decoder& chunk, bool session, Vantor::WString& error) {
  // Restoring a state is no edit: outside a transaction its clear, zones
  // and settings join a null one. They used to file "Set Polyphony" and
  // "Add Zone" steps with nothing for the zones and groups cleared, whose
  // undo left a broken engine.
  const Nodal::Transaction transaction(GetNetwork());
  const auto decode = [&](std::uint32_t of, Vantor::Data::Decoder& bytes, Vantor::WString& failure) {
    switch (of) {
      case Class::kChunkVersion: {
        mComponent->TakeDecodeFailure();
        const bool read = Plexa::Engine::Module::OnDecodeChunk(of, bytes, session, failure);
        return !mComponent->TakeDecodeFailure() && read && !bytes.IsFailed();
      }
      case Decoder::kVersion2004:
        return Decoder::DecodeChunkOfVersion<Decoder::kVersion2004>(*this, bytes, session);
      case Decoder::kVersion2000:
        return Decoder::DecodeChunkOfVersion<Decoder::kVersion2000>(*this, bytes, session);
      default:
        return Decoder::ImportLegacy(*this, of, bytes, session);
    }
  };
  // What the engine holds now, to go back to: a refused chunk used to leave
  // what was read before its damage (its settings, an older chunk's label).
  Vantor::Array<unsigned char> kept;
  Encoder keeper(kept);
  const std::uint32_t keptVersion = OnEncodeChunk(keeper);
  if (decode(version, chunk, error)) return true;
  Vantor::Data::Decoder back(kept.GetView());
  Vantor::WString ignored;
  decode(keptVersion, back, ignored);
  return false;
}

void ComponentImpl::OnDecode(std::uint16_t, Vantor::Data::Decoder& decoder, bool undo) {
  mDecodeFailed = !Engine::Decoder::DecodeComponentBlock(*this, decoder, undo);
}

std::uint16_t ComponentImpl::OnEncode(Encoder& encoder) const {
  Vantor::Data::Detail::EncodeArgumentsR(encoder, mSessionFlags, mOutputs, static_cast<std::uint16_t>(mPolyphony),
                                         static_cast<std::uint16_t>(GetZones().GetCount()));
  for (const Zone& zone : GetZones()) EncodeZone(zone, encoder);
  Vantor::Data::Encode(encoder, static_cast<std::uint16_t>(GetGroups().GetCount()));
  for (const Group& group : GetGroups()) Vantor::Data::Detail::EncodeArgumentsR(encoder, group.GetIndex(), group.GetOutput());
  Vantor::Data::Encode(encoder, mNextGroupIndex);
  return 1;
}

}  // namespace Sampler
