/*
 * Builds legacy presets byte by byte, imports them into an engine, and checks what the engine then
 * holds or that a refused preset left it alone. Chunk writes the bytes, and the Preset functions
 * of the fixture gather them into a list: the standard component first, the engine's or sampler's
 * data second, chunks for the groups last. Import passes such a list to OnImportLegacy under a
 * version number, and Fingerprint turns the engine's state into a string that can be compared
 * before and after. The presets refer to audio files by path, so each Preset function also makes
 * the files it names.
 */
#include "product/engine/tests/EngineTesting.h"

#include "audio/sampler/Group.h"
#include "audio/sampler/Zone.h"
#include "framework/core/Encoder.h"
#include "product/engine/Importer.h"

#include <cstring>
#include <memory>

namespace Kerf::Testing {
namespace {

using ChunkBytes = std::vector<unsigned char>;
using Importer = EngineImpl::Importer;

/// Little-endian fields appended to a chunk.
struct Chunk {
  ChunkBytes bytes;
  // T alone decides how many bytes are written, so callers spell it out for literals:
  // Put<std::uint8_t>(0) adds one byte, while a plain Put(0) would add four and shift every later
  // field. The bytes are copied in the order the host keeps them, which is little-endian only on a
  // little-endian host.
  template <class T>
  Chunk& Put(T value) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
    return *this;
  }
  // Fills the fields a test does not care about. The filler is not zero, so a reader that takes a
  // value from the wrong offset gets a conspicuous number instead of a plausible 0.
  Chunk& Skip(unsigned int count) {
    bytes.insert(bytes.end(), count, 0xEE);
    return *this;
  }
  Chunk& Append(const ChunkBytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  /// 32-bit unit count, then the units.
  Chunk& Units32(const std::string& text) {
    // The count is in units, not bytes: "Old" becomes the count 3 and three 16-bit units, 10 bytes
    // in all. Each char is widened by itself, so a UTF-8 path with characters outside ASCII would
    // not come out as the same text.
    Put<std::uint32_t>(static_cast<std::uint32_t>(text.size()));
    for (const char c : text) Put<std::uint16_t>(static_cast<unsigned char>(c));
    return *this;
  }
};

/// The standard component as its version 0: no reserved bytes, a product id, a label.
ChunkBytes StandardChunk() {
  // 18 bytes: two single bytes, the 4-byte id, 10 bytes for the label and a closing 16-bit zero.
  return Chunk().Put<std::uint8_t>(0).Put<std::uint8_t>(0).Put<std::uint32_t>(0x02000033u).Units32("Old").Put<std::uint16_t>(0).bytes;
}

/// A legacy zone record over the file at path: its whole length trimmed.
ChunkBytes LegacyZone(const std::string& path, std::int32_t frames) {
  // After the path come one byte and eight 4-byte fields, so a path of n characters gives 37 + 2n
  // bytes. The order and widths are the format itself; the fields carry no tags by which a reader
  // could find its place again.
  return Chunk()
      .Units32(path)
      .Put<std::uint8_t>(0)
      .Put<std::int32_t>(0)
      .Put<std::int32_t>(frames)
      .Put<float>(15.0f)
      .Put<std::uint32_t>(0)
      .Put<std::int32_t>(0)
      .Put<std::int32_t>(0)
      .Put<float>(0.0f)
      .Put<std::uint32_t>(0)
      .bytes;
}

/// A component block of version 0 around payload.
ChunkBytes Block(const ChunkBytes& payload) {
  // The size counts the payload only, not the six header bytes before it. Block({}) is therefore
  // six zero bytes, a complete block with nothing in it, which the presets use where a component
  // has to be present but has no settings.
  return Chunk().Put<std::uint32_t>(static_cast<std::uint32_t>(payload.size())).Put<std::uint16_t>(0).Append(payload).bytes;
}

// Packs the name into an integer with its first character in the lowest byte, so "AB" would give
// 0x4241. Eight characters fill the 64 bits, as "AEnvGate" does; a ninth would shift by 64, which
// is undefined.
constexpr std::uint64_t LegacyId(const char* name) {
  std::uint64_t id = 0;
  for (unsigned int i = 0; name[i]; ++i) id |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  return id;
}

/// A legacy parameter block holding only the envelope switches.
ChunkBytes Switches(std::uint32_t ampEnv, std::uint32_t sustain, std::uint32_t modSustain) {
  // All the ids come first and then all the values, matched by position, so the two runs must keep
  // the same order. The payload is 2 + 3 * 8 + 3 * 4 = 38 bytes.
  return Block(Chunk()
                   .Put<std::uint16_t>(3)
                   .Put(LegacyId("AEnvOn"))
                   .Put(LegacyId("AEnvGate"))
                   .Put(LegacyId("MEnvGate"))
                   .Put(ampEnv)
                   .Put(sustain)
                   .Put(modSustain)
                   .bytes);
}

/// A property import of pairs.
ChunkBytes PropertyImport(std::vector<std::pair<std::uint32_t, std::int32_t>> pairs) {
  Chunk chunk;
  chunk.Put<std::uint32_t>(static_cast<std::uint32_t>(pairs.size()));
  // Key and value are four bytes each because of the pair's types, so one pair makes a chunk of 4
  // + 8 = 12 bytes.
  for (const auto& [key, value] : pairs) chunk.Put(key).Put(value);
  return chunk.bytes;
}

class LegacyImport : public EngineTest {
 protected:
  // One group of a preset. The output is kept at 32 bits because Preset0601 writes it whole;
  // Preset4601 narrows it to a byte.
  struct Record {
    std::uint32_t output;
    std::int32_t position;
  };

  /// A 0x0601 preset over the two-second bursts: root key 48, the records,
  /// each group's envelope switches off.
  std::vector<ChunkBytes> Preset0601(const std::vector<Record>& records) {
    // The last argument gives the file its 8 beats, which the test of the beats reads back. Two
    // seconds at 44100 Hz are the 88200 frames written in the zone record below.
    Bursts("loop.wav", {0.0, 0.5, 1.0, 1.5}, 2.0, 8);
    Chunk engineData;
    engineData.Skip(3).Put<std::uint8_t>(48).Append(LegacyZone(Native("loop.wav"), 88200)).Skip(4);
    // The 16-bit 6 is the polyphony the first test expects, and the record count after it must
    // match the number of records appended.
    engineData.Put<std::uint8_t>(4).Put<std::uint16_t>(6).Put<std::uint16_t>(static_cast<std::uint16_t>(records.size()));
    for (const Record& record : records)
      engineData.Skip(2).Put(record.output).Put(record.position).Skip(12).Units32("Slice name");
    engineData.Skip(2);
    std::vector<ChunkBytes> chunks{StandardChunk(), engineData.bytes};
    for (std::size_t i = 0; i < records.size(); ++i) {
      // Three chunks for each record, in the records' order: the switches and two empty blocks.
      // Eight records thus give 2 + 8 * 3 = 26 chunks.
      chunks.push_back(Switches(0, 0, 0));
      chunks.push_back(Block({}));
      chunks.push_back(Block({}));
    }
    return chunks;
  }

  /// A 0x4601 preset: zones over a one- and a two-second file, root key 50
  /// in the engine's properties, the groups' starts in theirs.
  std::vector<ChunkBytes> Preset4601(const std::vector<Record>& records) {
    // The two files differ in length, so the frame count after an import tells which zone the
    // engine took: 44100 for the first, 88200 for the last.
    Bursts("short.wav", {0.0}, 1.0);
    Bursts("loop.wav", {0.0, 0.5, 1.0, 1.5}, 2.0);
    Chunk engineData;
    engineData.Skip(5).Put<std::uint8_t>(2).Put<std::uint16_t>(3).Put<std::uint16_t>(2);
    engineData.Append(LegacyZone(Native("short.wav"), 44100)).Append(LegacyZone(Native("loop.wav"), 88200));
    engineData.Put<std::uint16_t>(static_cast<std::uint16_t>(records.size())).Skip(2);
    for (const Record& record : records)
      engineData.Put(static_cast<std::uint8_t>(record.output)).Put<std::uint16_t>(2).Put<std::uint16_t>('A').Put<std::uint16_t>('B').Skip(2);
    std::vector<ChunkBytes> chunks{StandardChunk(), engineData.bytes, PropertyImport({{kRootKey.GetValue(), 50}})};
    for (const Record& record : records) {
      chunks.push_back(PropertyImport({{kPosition.GetValue(), record.position}}));
      chunks.push_back(Block({}));
      chunks.push_back(Block({}));
      chunks.push_back(Block({}));
    }
    return chunks;
  }

  /// A 0x02000000 preset made from another engine with slices at starts:
  /// its sampler block, and its groups' starts as property imports.
  std::vector<ChunkBytes> Preset2000(const std::vector<std::int32_t>& starts) {
    EngineImpl& source = EngineImpl::Of(Engine::Create(*network));
    Nodal::Core::Access root(network->GetRoot());
    source.Attach(root);
    source.SetSample(*Bursts("source.wav", {0.0, 0.5, 1.0, 1.5}, 2.0), false);
    // Starts at index 1 because the sample brings its first slice at 0 by itself; starts[0] only
    // documents that slice and has no effect.
    for (std::size_t i = 1; i < starts.size(); ++i) source.AddSlice(starts[i], false);
    Vantor::Array<unsigned char> block;
    Vantor::Data::Encoder encoder(block);
    source.GetComponent().Encode(encoder);
    std::vector<ChunkBytes> chunks{StandardChunk(), ChunkBytes(block.begin(), block.end()), PropertyImport({{kRootKey.GetValue(), 40}})};
    // Each group gives four chunks: its own start, read back from its settings, and three empty
    // blocks.
    for (Sampler::Group& group : source.GetComponent().GetGroups()) {
      chunks.push_back(PropertyImport({{kPosition.GetValue(), ReadValue<std::int32_t>(SettingsOf(group), kPosition, 0)}}));
      for (int i = 0; i < 3; ++i) chunks.push_back(Block({}));
    }
    return chunks;
  }

  /// Imports chunks, each in a heap block of its own size, so that a read
  /// past one is caught.
  bool Import(std::uint32_t version, const std::vector<ChunkBytes>& chunks) {
    // The decoders hold bare pointers into these blocks, so copies has to live until
    // OnImportLegacy returns. Growing the vector moves only the owning pointers, never the bytes
    // they own.
    std::vector<std::unique_ptr<unsigned char[]>> copies;
    Vantor::Array<Vantor::Tuple<std::uint64_t, Vantor::Data::Decoder>> list;
    for (const ChunkBytes& chunk : chunks) {
      copies.emplace_back(new unsigned char[chunk.size() + 1]);
      std::memcpy(copies.back().get(), chunk.data(), chunk.size());
      // Each chunk gets the same number 0, so the importer can tell them apart by their position
      // in the list only.
      list.Append(Vantor::Tuple<std::uint64_t, Vantor::Data::Decoder>(
          0, Vantor::Data::Decoder(copies.back().get(), copies.back().get() + chunk.size())));
    }
    Vantor::WString error;
    return engine.OnImportLegacy(version, list.GetView(), false, error);
  }

  /// What an import would change.
  std::string Fingerprint() {
    // Contains only what the tests need to notice: sample name, slice starts, root key, zone
    // count, polyphony, label length and group outputs. A change to anything else would leave the
    // string as it is.
    const std::wstring name = Text(engine.GetSample().GetName().GetView());
    std::string print(name.begin(), name.end());
    print += ":";
    for (const std::int32_t start : Starts()) print += std::to_string(start) + ",";
    print += "|root " + std::to_string(engine.GetRootKey()) + "|zones " + std::to_string(engine.GetComponent().GetZones().GetCount());
    print += "|poly " + std::to_string(engine.GetComponent().GetPolyphony()) + "|label " +
             std::to_string(engine.GetStandardComponent().GetLabel().GetSize());
    for (Sampler::Group* group : Groups()) print += "|out " + std::to_string(group->GetOutput());
    return print;
  }
};

TEST_F(LegacyImport, Version0601GivesASlicePerRecordAtItsStartAndOutputWithTheRootKey) {
  std::vector<Record> records;
  // The outputs carry 0xAB in their second byte and the test expects plain 0 to 7, so 0xAB03 has
  // to arrive as 3. The starts lie a quarter of a second apart, 11025 frames, and the last one is
  // 7 * 11025 = 77175.
  for (std::uint32_t i = 0; i < 8; ++i) records.push_back({0xAB00u | i, static_cast<std::int32_t>(i * 11025)});
  ASSERT_TRUE(Import(Importer::kVersion0601, Preset0601(records)));
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, 11025, 22050, 33075, 44100, 55125, 66150, 77175}));
  std::vector<unsigned int> outputs;
  for (Sampler::Group* group : Groups()) outputs.push_back(group->GetOutput());
  EXPECT_EQ(outputs, (std::vector<unsigned int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(engine.GetRootKey(), 48);
  EXPECT_EQ(engine.GetSample().GetFrames(), 88200u);
  EXPECT_EQ(engine.GetComponent().GetPolyphony(), 6u);
  EXPECT_EQ(engine.GetTailDefault(), 1);
  for (Sampler::Group* group : Groups()) {
    EXPECT_FALSE(group->AmpEnvEnabled());
    EXPECT_FALSE(group->SustainEnabled());
    EXPECT_FALSE(group->ModEnvSustainEnabled(0));
  }
}

TEST_F(LegacyImport, Version0601WithoutRecordsStillHasOneSlice) {
  ASSERT_TRUE(Import(Importer::kVersion0601, Preset0601({})));
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0}));
}

TEST_F(LegacyImport, Version0601SetsTheBeatsAtTheFirstNotificationOnly) {
  ASSERT_TRUE(Import(Importer::kVersion0601, Preset0601({{0, 0}, {0, 44100}})));
  EXPECT_FALSE(HasValue(engine.GetPropertySet(), kBeats));
  // Changing the root key serves only to cause a notification, and each call uses a new value. The
  // beats are then removed by hand, so that a second notification would show if it set them again.
  engine.SetRootKey(50);
  // The acid chunk says 8 beats.
  EXPECT_FLOAT_EQ(ReadValue<float>(engine.GetPropertySet(), kBeats, 0.0f), 8.0f);
  RemoveValue(engine.GetPropertySet(), kBeats);
  engine.SetRootKey(51);
  EXPECT_FALSE(HasValue(engine.GetPropertySet(), kBeats));
}

TEST_F(LegacyImport, Version4601TakesTheZonesGroupsAndSettingsAndPlaysTheLastZone) {
  ASSERT_TRUE(Import(Importer::kVersion4601, Preset4601({{1, 0}, {2, 30000}, {3, 60000}})));
  EXPECT_EQ(engine.GetComponent().GetZones().GetCount(), 2u);
  EXPECT_EQ(engine.GetSample().GetFrames(), 88200u);
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, 30000, 60000}));
  std::vector<unsigned int> outputs;
  for (Sampler::Group* group : Groups()) outputs.push_back(group->GetOutput());
  EXPECT_EQ(outputs, (std::vector<unsigned int>{1, 2, 3}));
  EXPECT_EQ(engine.GetRootKey(), 50);
  EXPECT_EQ(engine.GetComponent().GetPolyphony(), 3u);
  EXPECT_EQ(engine.GetTailDefault(), 1);
}

TEST_F(LegacyImport, Version2000RestoresTheSamplerBlockAndTheGroupsSettings) {
  const std::vector<ChunkBytes> chunks = Preset2000({0, 22050, 44100});
  ASSERT_TRUE(Import(Importer::kVersion2000, chunks));
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, 22050, 44100}));
  EXPECT_EQ(engine.GetSample().GetFrames(), 88200u);
  EXPECT_EQ(engine.GetRootKey(), 40);
  EXPECT_EQ(engine.GetTailDefault(), 1);
}

TEST_F(LegacyImport, AnUnknownVersionChangesNothing) {
  engine.SetSample(*Bursts("mine.wav"), true);
  const std::string before = Fingerprint();
  // The chunks are a valid 0x0601 preset, so the version number is the only reason left to refuse
  // them.
  EXPECT_FALSE(Import(0x0602u, Preset0601({{0, 0}})));
  EXPECT_EQ(Fingerprint(), before);
}

// Chunks used to be read as their counts announced, past their ends: every
// cut chunk and every missing chunk now refuses the preset whole.
TEST_F(LegacyImport, EveryCutOrMissingChunkGivesFalseAndChangesNothing) {
  struct Case {
    std::uint32_t version;
    std::vector<ChunkBytes> chunks;
  };
  // All presets are built before the engine gets its own sample and the fingerprint is taken, so
  // that building them cannot count as a change.
  const std::vector<Case> cases = {
      {Importer::kVersion0601, Preset0601({{0, 0}, {1, 44100}})},
      {Importer::kVersion4601, Preset4601({{0, 0}, {1, 44100}})},
      {Importer::kVersion2000, Preset2000({0, 44100})},
  };
  engine.SetSample(*Bursts("mine.wav", {0.0, 1.0}), true);
  const std::string before = Fingerprint();
  for (const Case& preset : cases) {
    for (std::size_t chunk = 0; chunk < preset.chunks.size(); ++chunk) {
      // Tries each shorter length from 0 to one byte less than the whole, so an 18-byte chunk is
      // imported 18 times. The full length is left out because that preset would be accepted.
      for (std::size_t cut = 0; cut < preset.chunks[chunk].size(); ++cut) {
        std::vector<ChunkBytes> damaged = preset.chunks;
        damaged[chunk].resize(cut);
        EXPECT_FALSE(Import(preset.version, damaged)) << std::hex << preset.version << " chunk " << chunk << " cut " << cut;
      }
    }
    std::vector<ChunkBytes> fewer = preset.chunks;
    fewer.pop_back();
    EXPECT_FALSE(Import(preset.version, fewer)) << std::hex << preset.version << " without its last chunk";
    EXPECT_EQ(Fingerprint(), before) << std::hex << preset.version;
  }
}

}  // namespace
}  // namespace Kerf::Testing
