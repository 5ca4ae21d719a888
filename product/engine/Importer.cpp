/*
 * Rebuilds an engine from the chunk lists of three legacy preset formats, picked by version
 * number. Each import first runs throwaway readers over the chunks to check counts and lengths,
 * and only then clears the engine and decodes the same chunks with fresh readers. For two of the
 * formats the parsers gather chunk 1 into an EngineData, which the changing phase uses to make
 * zones and groups. Groups have to exist before their own chunks are decoded, because those loops
 * walk the component's groups and the chunk list side by side. The 0x0601 path ends later, in a
 * listener that sets the beat count.
 */
#include "product/engine/Importer.h"

#include "audio/network/LengthPrefix.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/StateFormat.h"
#include "audio/sampler/Zone.h"
#include "framework/core/Signal.h"

namespace Kerf {

namespace {

using Reader = Vantor::Data::Decoder;
using Chunks = EngineImpl::Importer::Chunks;
using ImportListener = Vantor::SignalListener<unsigned int>;

/// Where the one-shot beats listener of a 0x0601 import lives.
constexpr Vantor::Key32 kImportListenerKey{0x7D1E6B2Fu};

// The value starts at zero, so a Decode that writes nothing still gives a defined result. A short
// read is not reported here; callers ask the decoder with IsFailed.
template <class T>
T Read(Reader& decoder) {
  T value{};
  Vantor::Data::Decode(decoder, value);
  return value;
}

/// A 32-bit count n then n 16-bit units, read over.
void SkipUnits32(Reader& decoder) { decoder.Skip(std::size_t{2} * Vantor::Data::Detail::DecodeCount(decoder, 2)); }

/// One legacy zone record, read over.
void SkipLegacyZone(Reader& decoder) {
  // Records vary in length (units, 29 fixed bytes, then a counted list of 8-byte entries), so the
  // end of a zone list is found only by walking it. The steps must cover the same bytes as
  // Sampler::LegacyDecodeZone reads.
  Sampler::DecodeLegacyUnits(decoder);
  decoder.Skip(1 + 28);
  decoder.Skip(std::size_t{8} * Vantor::Data::Detail::DecodeCount(decoder, 8));
}

/// The payload of a component block (32-bit length, two bytes, length
/// bytes); failed when the block falls short.
Reader BlockPayload(Reader block) {
  const auto length = Read<std::uint32_t>(block);
  block.Skip(2);
  // The length is used only once the whole header has been read. The reader is a copy, so the
  // caller's own position stays where it was.
  if (block.IsFailed()) return block;
  return Nodal::Detail::TakeBlock(block, length);
}

/// A whole component block: header and payload.
bool IsBlock(Reader decoder) { return !BlockPayload(decoder).IsFailed(); }

/// A whole property import.
bool IsPropertyImport(Reader decoder) {
  Vantor::Data::Detail::DecodeCount(decoder, 8);
  return !decoder.IsFailed();
}

/// A whole standard component of version 0: reserved byte, r, r bytes,
/// product id, label (count, units, a zero unit).
bool IsStandardChunk(Reader decoder) {
  decoder.Skip(1);
  decoder.Skip(Read<std::uint8_t>(decoder));
  decoder.Skip(4);
  SkipUnits32(decoder);
  decoder.Skip(2);
  return !decoder.IsFailed();
}

/// Chunks first to first + count - 1 are all there and each of kinds
/// (repeating) is whole.
template <size_t kKinds>
bool HasChunks(Chunks chunks, unsigned int first, unsigned int count, bool (*const (&kinds)[kKinds])(Reader)) {
  // The sum is formed in size_t, so it is not cut to 32 bits on a 64-bit build. With a count of 0
  // this is the only test.
  if (chunks.GetSize() < std::size_t{first} + count) return false;
  // The kind repeats with the group: with four kinds, i = 5 gives kinds[1], the second group's
  // parameter block.
  for (unsigned int i = 0; i < count; ++i)
    if (!kinds[i % kKinds](chunks[first + i].Get<1>())) return false;
  return true;
}

constexpr bool (*const kThreeBlocks[3])(Reader) = {IsBlock, IsBlock, IsBlock};
// The order is the one in which DecodeGroupChunks consumes the chunks; change both together.
constexpr bool (*const kGroupChunks[4])(Reader) = {IsPropertyImport, IsBlock, IsBlock, IsBlock};

// Gives a new reader at the start of the chunk on each call, so a chunk can be checked, then
// decoded, then read once more. The index is not checked here; callers compare it with the chunk
// count first.
Reader ChunkAt(Chunks chunks, unsigned int index) { return chunks[index].Get<1>(); }

/// An eight-character legacy parameter name as its 64-bit id: ASCII, zero
/// padded, least significant byte first.
constexpr std::uint64_t LegacyName(const char* name) {
  // "AEnvOn" becomes 0x00006E4F766E4541: 'A' (0x41) in the lowest byte, 'n' (0x6E) in the sixth,
  // the top two left zero.
  std::uint64_t id = 0;
  for (unsigned int i = 0; i < 8 && name[i]; ++i) id |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  return id;
}

/// The group switches in a 0x0601 parameter block's legacy table.
void ApplyEnvelopeSwitches(Sampler::Group& group, Reader block) {
  Reader payload = BlockPayload(block);
  Nodal::Param::Component::LegacyValues values;
  Nodal::Param::Component::ExportLegacy64(payload, values);
  const auto byteOf = [&values](const char* name, void (*apply)(Sampler::Group&, bool), Sampler::Group& target) {
    // A switch the table lacks stays as decoded.
    if (const DSP::Integral32* value = values.SearchValue(LegacyName(name), nullptr)) apply(target, (value->GetInt() & 0xFF) != 0);
  };
  // Only the low byte of a value counts: 0x00000001 switches on, 0x00000100 switches off.
  byteOf("AEnvOn", [](Sampler::Group& g, bool on) { g.EnableAmpEnv(on); }, group);
  byteOf("AEnvGate", [](Sampler::Group& g, bool on) { g.EnableSustain(on); }, group);
  byteOf("MEnvGate", [](Sampler::Group& g, bool on) { g.EnableModEnvSustain(0, on); }, group);
}

/// The property import and the three component blocks of each group, from chunk first on.
void DecodeGroupChunks(EngineImpl& engine, Chunks chunks, unsigned int first) {
  unsigned int index = first;
  for (Sampler::Group& group : engine.GetComponent().GetGroups()) {
    // Ends quietly when fewer than four chunks are left; the remaining groups keep the state they
    // have.
    if (index + 4 > chunks.GetSize()) return;
    Reader properties = ChunkAt(chunks, index);
    Sampler::ImportPropertySet(group, properties);
    Reader parameters = ChunkAt(chunks, index + 1);
    group.GetParameters().Decode(parameters, false);
    Reader matrix = ChunkAt(chunks, index + 2);
    group.GetMatrix().Decode(matrix, false);
    Reader effects = ChunkAt(chunks, index + 3);
    group.GetVoiceFX().Decode(effects, false);
    index += 4;
  }
}

/// The group count at the end of a sampler component block (16-bit count,
/// three bytes per group, 16-bit group counter) matches groups.
bool EndsWithGroups(Reader block, unsigned int groups) {
  const Reader payload = BlockPayload(block);
  // The groups are found from the back, since what precedes them is not parsed here. For 2 groups
  // the tail is 2 + 6 + 2 = 10 bytes, and the 16-bit value at its start must be 2. A number of
  // groups above 65535 can never match.
  const std::size_t tail = 2 + std::size_t{3} * groups + 2;
  if (payload.IsFailed() || payload.GetRemaining() < tail) return false;
  Reader count(payload.GetEnd() - tail, payload.GetEnd());
  return Read<std::uint16_t>(count) == groups;
}

}  // namespace

bool EngineImpl::OnDecodeChunk(std::uint32_t version, Vantor::Data::Decoder& chunk, bool session, Vantor::WString& error) {
  bool read = false;
  {
    // The pause covers the base class's decode alone. It ends with the inner block, before Purge
    // and UpdateKeyMap, which run whether or not the read succeeded.
    const ListenerPause pause(*this);
    read = Engine::OnDecodeChunk(version, chunk, session, error);
  }
  Purge(true);
  UpdateKeyMap();
  return read;
}

// The session flag and the error text go unused, so a refusal shows only as false. An unknown
// version is refused in the same way.
bool EngineImpl::OnImportLegacy(std::uint32_t version, LegacyChunks chunks, bool, Vantor::WString&) {
  StopLoopingVoices();
  // The import rebuilds the zones and groups whole; the notifications after it purge.
  const ListenerPause pause(*this);
  switch (version) {
    case Importer::kVersion0601:
      return Importer::Import0601(*this, chunks);
    case Importer::kVersion4601:
      return Importer::Import4601(*this, chunks);
    case Importer::kVersion2000:
      return Importer::Import2000(*this, chunks);
    default:
      return false;
  }
}

bool EngineImpl::Importer::Parse0601(Reader decoder, EngineData& data) {
  decoder.Skip(3);
  data.rootKey = Read<std::uint8_t>(decoder);
  // The record is measured rather than decoded: the cursors before and after the skip bound
  // data.zones, which the import decodes once the checks have passed.
  const unsigned char* zone = decoder.GetCursor();
  SkipLegacyZone(decoder);
  if (decoder.IsFailed()) return false;
  data.zones = Reader(zone, decoder.GetCursor());
  data.zoneCount = 1;
  decoder.Skip(4);
  data.outputs = Read<std::uint8_t>(decoder);
  data.polyphony = Read<std::uint16_t>(decoder);
  const auto count = Read<std::uint16_t>(decoder);
  // The test for failure stops a large count at the first record the bytes do not cover, instead
  // of running on to 65535. The return value then reports it.
  for (unsigned int i = 0; i < count && !decoder.IsFailed(); ++i) {
    decoder.Skip(2);
    Group group;
    // The output is stored in 32 bits but only its low byte is kept: 0x00000102 gives 2.
    group.output = static_cast<std::uint8_t>(Read<std::uint32_t>(decoder));
    group.position = Read<std::int32_t>(decoder);
    decoder.Skip(12);
    SkipUnits32(decoder);
    data.groups.Append(group);
  }
  decoder.Skip(2);
  return !decoder.IsFailed();
}

bool EngineImpl::Importer::Parse4601(Reader decoder, EngineData& data) {
  decoder.Skip(5);
  data.outputs = Read<std::uint8_t>(decoder);
  data.polyphony = Read<std::uint16_t>(decoder);
  data.zoneCount = Read<std::uint16_t>(decoder);
  const unsigned char* zones = decoder.GetCursor();
  for (unsigned int i = 0; i < data.zoneCount && !decoder.IsFailed(); ++i) SkipLegacyZone(decoder);
  if (decoder.IsFailed()) return false;
  data.zones = Reader(zones, decoder.GetCursor());
  const auto count = Read<std::uint16_t>(decoder);
  decoder.Skip(2);
  for (unsigned int i = 0; i < count && !decoder.IsFailed(); ++i) {
    Group group;
    group.output = Read<std::uint8_t>(decoder);
    // The name count is 16 bits wide in this version, against 32 bits in 0x0601, so SkipUnits32
    // does not fit here. No position is stored either, and Group::position stays 0.
    decoder.Skip(std::size_t{2} * Read<std::uint16_t>(decoder));
    decoder.Skip(2);
    data.groups.Append(group);
  }
  return !decoder.IsFailed();
}

bool EngineImpl::Importer::Import0601(EngineImpl& engine, Chunks chunks) {
  EngineData data;
  if (chunks.GetSize() < 2 || !IsStandardChunk(ChunkAt(chunks, 0)) || !Parse0601(ChunkAt(chunks, 1), data)) return false;
  const unsigned int groups = data.groups.GetSize();
  // Two groups need chunks 2 to 7, so a list of at least 8.
  if (!HasChunks(chunks, 2, 3 * groups, kThreeBlocks)) return false;

  // The checks end here. From this point the engine's old contents are given up, and nothing below
  // returns false.
  Reader standard = ChunkAt(chunks, 0);
  engine.ImportRasChunk(standard);
  engine.Clear();
  engine.SetRootKey(data.rootKey);
  // A zone with a negative index is not discarded. mZone is not to be used again until it is bound
  // anew below, to the decoded zone or, when decoding gives null, to a silent one.
  if (engine.mZone->GetIndex() >= 0) engine.mZone->Discard();
  Sampler::Zone* zone = Sampler::LegacyDecodeZone(engine.GetComponent(), data.zones);
  engine.mZone = zone ? zone : engine.CreateSilentZone();
  engine.mTailDefault = 1;
  engine.SetNumOutput(data.outputs);
  engine.GetComponent().SetPolyphony(data.polyphony);
  for (const Group& record : data.groups) {
    Sampler::Group& group = Sampler::Group::Create(engine);
    group.SetOutput(record.output);
    engine.SetSliceProperty(group, kPosition, record.position, L"Set Property");
  }
  // An empty record list still leaves one group to play and to serve as mLastPlayed.
  if (data.groups.Empty()) Sampler::Group::Create(engine);

  unsigned int index = 2;
  for (Sampler::Group& group : engine.GetComponent().GetGroups()) {
    // The group made for an empty record list may come without chunks.
    if (index + 3 > chunks.GetSize()) break;
    Reader parameters = ChunkAt(chunks, index);
    group.GetParameters().Decode(parameters, false);
    // Runs after Decode so that the switches in the legacy table have the last word. It needs a
    // fresh reader, as the one above has been consumed.
    ApplyEnvelopeSwitches(group, ChunkAt(chunks, index));
    Reader matrix = ChunkAt(chunks, index + 1);
    group.GetMatrix().Decode(matrix, false);
    Reader effects = ChunkAt(chunks, index + 2);
    group.GetVoiceFX().Decode(effects, false);
    index += 3;
  }
  engine.mLastPlayed = engine.GetComponent().GetGroups().GetFirstGroup();

  Vantor::Reference<Vantor::Object> listener(new (Vantor::Heap{}) ImportListener(
      engine.GetChangeSignal(), [&engine](unsigned int) { OnCompleteImport(engine); }));
  // Storing the listener in the engine keeps it alive once the local reference goes. The key is
  // the one OnCompleteImport uses to remove it.
  engine.OnStoreObject(Vantor::Address::Of<ImportListener>(kImportListenerKey), listener);
  return true;
}

void EngineImpl::Importer::OnCompleteImport(EngineImpl& engine) {
  // Removed before anything else, so a change signal raised by SetNumBeats below cannot lead back
  // here.
  engine.OnRemoveObject(Vantor::Address::Of<ImportListener>(kImportListenerKey));
  bool stored = false;
  const SliceData settings = SliceData::Read(engine.GetPropertySet(), &stored);
  const float legacy = settings.GetLegacyBeats();
  // Stored beats count only when settings were found and the value is above zero: 8 is taken as it
  // is, 0 falls back to the sample. The Kerf:: prefix is needed because a plain GetNumBeats would
  // find the engine's member first.
  engine.SetNumBeats(stored && legacy > 0.0f ? legacy : Kerf::GetNumBeats(engine.GetSampleRef()));
}

bool EngineImpl::Importer::Import4601(EngineImpl& engine, Chunks chunks) {
  EngineData data;
  if (chunks.GetSize() < 3 || !IsStandardChunk(ChunkAt(chunks, 0)) || !Parse4601(ChunkAt(chunks, 1), data) ||
      !IsPropertyImport(ChunkAt(chunks, 2)))
    return false;
  // Two groups need chunks 3 to 10, so a list of at least 11.
  if (!HasChunks(chunks, 3, 4 * data.groups.GetSize(), kGroupChunks)) return false;

  engine.Clear();
  Reader standard = ChunkAt(chunks, 0);
  engine.ImportRasChunk(standard);
  engine.SetNumOutput(data.outputs);
  engine.GetComponent().SetPolyphony(data.polyphony);
  // All calls share one reader, each going on where the previous record ended.
  for (unsigned int i = 0; i < data.zoneCount; ++i) Sampler::LegacyDecodeZone(engine.GetComponent(), data.zones);
  for (const Group& record : data.groups) Sampler::Group::Create(engine).SetOutput(record.output);
  Reader properties = ChunkAt(chunks, 2);
  Sampler::ImportPropertySet(engine, properties);
  DecodeGroupChunks(engine, chunks, 3);

  // The newest zone, the last one decoded.
  Sampler::Zone* last = engine.GetComponent().GetZones().GetFirst();
  engine.mZone = last ? last : engine.CreateSilentZone();
  engine.mTailDefault = 1;
  engine.mLastPlayed = engine.GetComponent().GetGroups().GetFirstGroup();
  return true;
}

bool EngineImpl::Importer::Import2000(EngineImpl& engine, Chunks chunks) {
  // The size is tested first because the subtraction is unsigned and would wrap below 3. The group
  // count follows from the list: 11 chunks give 2 groups, 10 are refused.
  if (chunks.GetSize() < 3 || (chunks.GetSize() - 3) % 4 != 0) return false;
  const auto groups = static_cast<unsigned int>((chunks.GetSize() - 3) / 4);
  if (!IsStandardChunk(ChunkAt(chunks, 0)) || !IsBlock(ChunkAt(chunks, 1)) || !EndsWithGroups(ChunkAt(chunks, 1), groups) ||
      !IsPropertyImport(ChunkAt(chunks, 2)) || !HasChunks(chunks, 3, 4 * groups, kGroupChunks))
    return false;

  engine.Clear();
  Reader standard = ChunkAt(chunks, 0);
  engine.ImportRasChunk(standard);
  Reader component = ChunkAt(chunks, 1);
  // This decode makes the groups, which is why their number was compared with the chunk list
  // beforehand. DecodeGroupChunks then fills them.
  engine.GetComponent().Decode(component, false);
  Reader properties = ChunkAt(chunks, 2);
  Sampler::ImportPropertySet(engine, properties);
  DecodeGroupChunks(engine, chunks, 3);
  // The zone is rebound by the purge the settings' notifications bring.
  engine.mTailDefault = 1;
  engine.mLastPlayed = engine.GetComponent().GetGroups().GetFirstGroup();
  return true;
}

}  // namespace Kerf
