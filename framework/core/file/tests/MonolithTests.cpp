#include "framework/core/file/Monolith.h"

#include "framework/core/file/tests/ChildProcess.h"
#include "framework/core/file/tests/DiskTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Vantor::File {
namespace {

using Testing::ChildProcess;
/// key, offset, size
using Partitions = std::vector<std::tuple<std::uint64_t, unsigned int, unsigned int>>;
/// size, offset
using FreeAreas = std::vector<std::pair<unsigned int, unsigned int>>;

constexpr std::uint64_t kClient = 0x1122334455667788u;
constexpr std::uint64_t kOtherClient = 0x99AABBCCDDEEFF00u;

template <class T>
std::string Little(T value) {
  std::string bytes(sizeof(T), '\0');
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bytes[i] = static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i));
  return bytes;
}

template <class T>
T Load(const std::string& bytes, std::size_t offset) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    value |= std::uint64_t{static_cast<unsigned char>(bytes.at(offset + i))} << (8 * i);
  return static_cast<T>(value);
}

/// An archive file taken apart by its layout, independently of the archive's code.
struct Stored {
  explicit Stored(const std::string& bytes)
      : magic(Load<std::uint32_t>(bytes, 0)),
        version(Load<std::uint16_t>(bytes, 4)),
        revision(Load<std::uint16_t>(bytes, 6)),
        client(Load<std::uint64_t>(bytes, 8)),
        indexOffset(Load<std::uint32_t>(bytes, 16)),
        indexCapacity(Load<std::uint32_t>(bytes, 20)) {
    std::size_t at = indexOffset;
    for (auto count = Load<std::uint32_t>(bytes, at); count > 0; --count, at += 16)
      partitions.emplace_back(Load<std::uint64_t>(bytes, at + 4), Load<std::uint32_t>(bytes, at + 12),
                              Load<std::uint32_t>(bytes, at + 16));
    at += 4;
    for (auto count = Load<std::uint32_t>(bytes, at); count > 0; --count, at += 8)
      free.emplace_back(Load<std::uint32_t>(bytes, at + 4), Load<std::uint32_t>(bytes, at + 8));
  }

  std::uint32_t magic;
  std::uint16_t version;
  std::uint16_t revision;
  std::uint64_t client;
  std::uint32_t indexOffset;
  std::uint32_t indexCapacity;
  Partitions partitions;
  FreeAreas free;
};

/// What is wrong with the layout of an archive file, read independently of
/// the archive's code; empty when the index area, the partitions and the free
/// areas lie after the header, inside the file and apart from each other,
/// and, when tiled, cover all of the file after the header.
std::string LayoutFault(const std::string& bytes, bool tiled = true) {
  const Stored stored(bytes);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> areas = {
      {stored.indexOffset, std::uint64_t{stored.indexOffset} + stored.indexCapacity}};
  for (const auto& [key, offset, size] : stored.partitions)
    if (size) areas.emplace_back(offset, std::uint64_t{offset} + size);
  for (const auto& [size, offset] : stored.free)
    if (size) areas.emplace_back(offset, std::uint64_t{offset} + size);
  std::sort(areas.begin(), areas.end());
  std::uint64_t end = 24;
  for (const auto& [offset, areaEnd] : areas) {
    if (offset < end) return "the area at " + std::to_string(offset) + " overlaps the one before it";
    if (tiled && offset > end) return "nothing lists " + std::to_string(end) + " to " + std::to_string(offset);
    end = areaEnd;
  }
  if (end > bytes.size()) return "an area runs past the end of the file";
  if (tiled && end < bytes.size()) return "nothing lists the end of the file";
  return "";
}

Partitions PartitionsOf(const Monolith& archive) {
  Partitions partitions;
  for (const auto& item : archive.GetPartitions())
    partitions.emplace_back(item.key.GetValue(), item.value.offset, item.value.size);
  return partitions;
}

FreeAreas FreeAreasOf(const Monolith& archive) {
  FreeAreas areas;
  for (const auto& item : archive.GetFreeList()) areas.emplace_back(item.key, item.value);
  return areas;
}

void Put(Monolith& archive, std::uint64_t key, const std::string& bytes) {
  const Monolith::PartitionInfo* partition = archive.Retrieve(Key64(key), static_cast<unsigned int>(bytes.size()));
  archive.Write(partition).Write(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

/// The partition's bytes as its read stream gives them.
std::string Get(const Monolith& archive, std::uint64_t key) {
  InStream stream = archive.Read(Key64(key));
  std::string bytes(stream.remaining, '\0');
  bytes.resize(stream.Read(bytes.data(), static_cast<unsigned int>(bytes.size())));
  return bytes;
}

/// Each partition's bytes by key: what reopening after a crash must give back.
std::map<std::uint64_t, std::string> ContentsOf(const Monolith& archive) {
  std::map<std::uint64_t, std::string> contents;
  for (const auto& item : archive.GetPartitions()) contents[item.key.GetValue()] = Get(archive, item.key.GetValue());
  return contents;
}

/// djb2 in 64-bit arithmetic, the key the older layout's names map to.
std::uint64_t NameKey(const std::string& name) {
  std::uint64_t hash = 5381;
  for (unsigned char c : name) hash = hash * 33 + c;
  return hash;
}

/// Stops a commit after the index, as a crash before the header would.
class HaltingArchive final : public Monolith {
 public:
  using Monolith::Monolith;
  void AddWithoutCommit(std::uint64_t key, unsigned int size) { ASSERT_NE(Allocate(Key64(key), size), nullptr); }
  void CommitIndexOnly() { ASSERT_TRUE(WriteIndex()); }
};

/// The file as a crash halfway through the writes from before to after
/// leaves it: only the first half of the bytes that changed are written
/// (after is at least as long; what it adds was zeros first).
std::string TornBetween(std::string before, const std::string& after) {
  before.resize(after.size(), '\0');
  std::size_t first = 0;
  while (first < after.size() && before[first] == after[first]) ++first;
  std::size_t last = after.size();
  while (last > first && before[last - 1] == after[last - 1]) --last;
  const std::size_t cut = first + (last - first) / 2;
  EXPECT_LT(cut, last) << "nothing was written";
  return after.substr(0, cut) + before.substr(cut);
}

class MonolithTest : public Testing::DiskTest {
 protected:
  std::string Bytes() const { return ReadNative(Native("db")); }
  WString Archive() const { return Path("db"); }
};

TEST_F(MonolithTest, ANewArchiveIs152BytesWithAnEmptyIndex) {
  Monolith archive(Archive(), kClient, true);
  EXPECT_TRUE(archive.writable);
  EXPECT_TRUE(archive.valid);
  const std::string expected = Little(0xF4ADC56Fu) + Little<std::uint16_t>(1) + Little<std::uint16_t>(0) +
                               Little(kClient) + Little(24u) + Little(128u) + std::string(128, '\0');
  EXPECT_EQ(Bytes(), expected);
  EXPECT_EQ(Bytes().substr(0, 4), "\x6F\xC5\xAD\xF4");
  EXPECT_EQ(archive.GetSize(), 152u);
}

TEST_F(MonolithTest, ReopeningComparesTheClientHeader) {
  Partitions stored;
  FreeAreas emptied;
  {
    Monolith archive(Archive(), kClient, true);
    Put(archive, 1, std::string(100, 'a'));
    Put(archive, 2, std::string(50, 'b'));
    stored = PartitionsOf(archive);
    emptied = FreeAreasOf(archive);
  }
  for (const auto& [key, offset, size] : stored) emptied.emplace_back(size, offset);
  std::sort(emptied.begin(), emptied.end());
  {
    Monolith same(Archive(), kClient, true);
    EXPECT_TRUE(same.valid);
    EXPECT_EQ(PartitionsOf(same), stored);
  }
  {
    Monolith reader(Archive(), kOtherClient, false);
    EXPECT_FALSE(reader.valid);
    EXPECT_EQ(PartitionsOf(reader), stored);
    EXPECT_EQ(Get(reader, 2), std::string(50, 'b'));
  }
  const std::string before = Bytes();
  {
    Monolith other(Archive(), kOtherClient, true);
    EXPECT_TRUE(other.valid);
    EXPECT_TRUE(PartitionsOf(other).empty());
    // What was free before, and the former partitions' areas.
    FreeAreas free = FreeAreasOf(other);
    std::sort(free.begin(), free.end());
    EXPECT_EQ(free, emptied);
    EXPECT_EQ(other.GetClientHeader(), kOtherClient);
  }
  // The emptying reaches the file only with a commit; closing does not commit.
  EXPECT_EQ(Bytes(), before);
}

TEST_F(MonolithTest, PartitionsAreAllocatedBestFitAndTheIndexFollows) {
  Monolith archive(Archive(), kClient, true);
  const Monolith::PartitionInfo* grown = nullptr;
  struct Step {
    const char* name;
    std::function<void()> act;
    Partitions partitions;
    FreeAreas free;
    unsigned int indexOffset;
    std::uint64_t fileSize;
  };
  // Each commit writes the index into an area other than the header's: the
  // end of the file at first, then the smallest free one, so with an index
  // that keeps fitting 128 bytes it alternates between two areas.
  const Step steps[] = {
      {"a new key goes to the end, the index after it",
       [&] { Put(archive, 1, std::string(100, 'a')); },
       {{1, 152, 100}},
       {{128, 24}},
       252,
       380},
      {"the next key takes the first index area",
       [&] { Put(archive, 2, std::string(50, 'b')); },
       {{1, 152, 100}, {2, 24, 50}},
       {{78, 74}, {128, 252}},
       380,
       508},
      {"a removal lists the area",
       [&] { EXPECT_TRUE(archive.Remove(Key64(1))); },
       {{2, 24, 50}},
       {{78, 74}, {100, 152}, {128, 380}},
       252,
       508},
      {"a key takes the smallest area that fits",
       [&] { Put(archive, 3, std::string(90, 'c')); },
       {{2, 24, 50}, {3, 152, 90}},
       {{10, 242}, {78, 74}, {128, 252}},
       380,
       508},
      {"growing moves to the end and lists the old area",
       [&] { grown = archive.Retrieve(Key64(3), 200); },
       {{2, 24, 50}, {3, 508, 200}},
       {{10, 242}, {78, 74}, {90, 152}, {128, 380}},
       252,
       708},
      {"shrinking keeps the offset and lists the rest",
       [&] { archive.Retrieve(Key64(3), 120); },
       {{2, 24, 50}, {3, 508, 120}},
       {{10, 242}, {78, 74}, {80, 628}, {90, 152}, {128, 252}},
       380,
       708},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(PartitionsOf(archive), step.partitions);
    EXPECT_EQ(FreeAreasOf(archive), step.free);
    EXPECT_EQ(archive.GetSize(), step.fileSize);
    const Stored stored(Bytes());
    EXPECT_EQ(stored.partitions, step.partitions);
    EXPECT_EQ(stored.free, step.free);
    EXPECT_EQ(stored.indexOffset, step.indexOffset);
    EXPECT_EQ(stored.indexCapacity, 128u);
    EXPECT_EQ(LayoutFault(Bytes()), "");
  }
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(Get(archive, 3), std::string(90, 'c') + std::string(30, '\0'));
  EXPECT_EQ(Get(archive, 2), std::string(50, 'b'));

  // Three writes, a removal and a move; neither a new key nor a shrink counts.
  EXPECT_EQ(archive.GetRevision(), 5);
  EXPECT_EQ(Stored(Bytes()).revision, 5);

  const std::string before = Bytes();
  EXPECT_EQ(archive.Retrieve(Key64(3), 120), archive.Search(Key64(3)));
  EXPECT_EQ(Bytes(), before);
  EXPECT_FALSE(archive.Remove(Key64(1)));
  EXPECT_EQ(Bytes(), before);
}

TEST_F(MonolithTest, AnIndexThatOutgrowsItsAreaMovesToTheEndOfTheFile) {
  Monolith archive(Archive(), kClient, true);
  std::vector<unsigned int> indexOffsets;
  std::uint64_t sizeBefore = 0;
  Stored stored(Bytes());
  while (stored.indexCapacity == 128) {
    sizeBefore = archive.GetSize();
    Put(archive, indexOffsets.size() + 1, std::string(10, 'x'));
    stored = Stored(Bytes());
    indexOffsets.push_back(stored.indexOffset);
    ASSERT_EQ(LayoutFault(Bytes()), "");
  }
  // Seven partitions, the rest of the area they share, the spare index area
  // and the entry for the area the index leaves pass 128 bytes.
  ASSERT_EQ(indexOffsets.size(), 7u);
  EXPECT_EQ(stored.indexCapacity, 256u);
  // The partition took free space; only the index went to the end.
  EXPECT_EQ(stored.indexOffset, sizeBefore);
  EXPECT_EQ(archive.GetSize(), sizeBefore + 256);
  const FreeAreas free = FreeAreasOf(archive);
  EXPECT_EQ(std::count_if(free.begin(), free.end(), [](const auto& area) { return area.first == 128; }), 2);

  // No free area holds 256 bytes yet, so the next commit goes to the end too.
  Put(archive, 8, std::string(10, 'x'));
  EXPECT_EQ(Stored(Bytes()).indexOffset, sizeBefore + 256);
  const std::uint64_t sizeAfter = archive.GetSize();
  EXPECT_EQ(sizeAfter, sizeBefore + 512);

  // 100 bytes fit the 128-byte area the index left last; the index goes back
  // to its first 256-byte area and the file stays as it is.
  Put(archive, 9, std::string(100, 'y'));
  stored = Stored(Bytes());
  EXPECT_EQ(archive.Search(Key64(9))->offset, indexOffsets[5]);
  EXPECT_EQ(stored.indexOffset, sizeBefore);
  EXPECT_EQ(archive.GetSize(), sizeAfter);
  EXPECT_EQ(LayoutFault(Bytes()), "");
  EXPECT_EQ(Get(archive, 9), std::string(100, 'y'));
  for (std::uint64_t key = 1; key <= 8; ++key) EXPECT_EQ(Get(archive, key), std::string(10, 'x'));
}

TEST_F(MonolithTest, CommitsOfAnUnchangedIndexKeepTheFileSize) {
  std::uint64_t size = 0;
  {
    Monolith archive(Archive(), kClient, true);
    Put(archive, 1, std::string(100, 'a'));
    Put(archive, 2, std::string(30, 'b'));
    size = archive.GetSize();
  }
  // The index alternates between two areas, also across reopening.
  std::set<unsigned int> indexOffsets;
  for (int session = 0; session < 10; ++session) {
    Monolith archive(Archive(), kClient, true);
    for (int commit = 0; commit < 100; ++commit) {
      archive.Commit();
      indexOffsets.insert(Stored(Bytes()).indexOffset);
    }
    EXPECT_EQ(archive.GetSize(), size);
  }
  EXPECT_EQ(indexOffsets.size(), 2u);
  EXPECT_EQ(LayoutFault(Bytes()), "");
  Monolith archive(Archive(), kClient, false);
  EXPECT_EQ(Get(archive, 1), std::string(100, 'a'));
  EXPECT_EQ(Get(archive, 2), std::string(30, 'b'));
}

TEST_F(MonolithTest, ManyChangesKeepTheLayoutSoundAndTheDataWhole) {
  std::map<std::uint64_t, std::string> model;
  {
    Monolith archive(Archive(), kClient, true);
    for (unsigned int step = 0; step < 300; ++step) {
      SCOPED_TRACE(step);
      const std::uint64_t key = 1 + step * 7 % 12;
      const std::uint64_t sizeBefore = archive.GetSize();
      unsigned int size = 0;
      if (step % 5 == 4) {
        EXPECT_EQ(archive.Remove(Key64(key)), model.erase(key) == 1);
      } else {
        size = 1 + step * 37 % 300;
        model[key] = std::string(size, static_cast<char>('a' + step % 26));
        Put(archive, key, model[key]);
      }
      const Stored stored(Bytes());
      ASSERT_EQ(LayoutFault(Bytes()), "");
      EXPECT_EQ(stored.partitions, PartitionsOf(archive));
      EXPECT_EQ(stored.free, FreeAreasOf(archive));
      // A commit appends at most the partition and one index area.
      EXPECT_LE(archive.GetSize(), sizeBefore + size + stored.indexCapacity);
    }
    EXPECT_EQ(ContentsOf(archive), model);
  }
  Monolith archive(Archive(), kClient, false);
  EXPECT_EQ(ContentsOf(archive), model);
}

TEST_F(MonolithTest, AnIndexOfCapacityZeroGetsAnAreaAtTheFirstCommit) {
  WriteNative(Native("db"), Little(Monolith::kHeader) + Little<std::uint16_t>(1) + Little<std::uint16_t>(3) +
                                Little(kClient) + Little(0u) + Little(0u));
  Monolith archive(Archive(), kClient, true);
  ASSERT_TRUE(archive.valid);
  EXPECT_TRUE(PartitionsOf(archive).empty());
  // Doubling a capacity of 0 until the index fits used to loop for ever.
  Put(archive, 1, "x");
  const Stored stored(Bytes());
  EXPECT_EQ(stored.indexOffset, 25u);
  EXPECT_EQ(stored.indexCapacity, 128u);
  EXPECT_EQ(stored.partitions, (Partitions{{1, 24, 1}}));
  EXPECT_EQ(archive.GetSize(), 25u + 128);
  EXPECT_EQ(LayoutFault(Bytes()), "");
}

TEST_F(MonolithTest, PartitionStreamsStayInsideTheirPartition) {
  Monolith archive(Archive(), kClient, true);
  Put(archive, 1, std::string(10, 'a'));
  Put(archive, 2, std::string(10, 'b'));

  // A write past the end used to run on into the next partition.
  OutStream writer = archive.Write(Key64(1));
  writer.Write(std::string(20, 'A').data(), 20);
  writer.file->SetPosition(9);
  writer.file->Write("xyz", 3);
  EXPECT_EQ(Get(archive, 1), std::string(9, 'A') + "x");
  EXPECT_EQ(Get(archive, 2), std::string(10, 'b'));

  InStream reader = archive.Read(Key64(1));
  EXPECT_EQ(reader.remaining, 10u);
  char bytes[20];
  EXPECT_EQ(reader.file->Read(bytes, sizeof bytes), 10u);
  reader.file->SetPosition(100);
  EXPECT_EQ(reader.file->Read(bytes, sizeof bytes), 0u);

  EXPECT_EQ(archive.Read(Key64(7)).remaining, 0u);
  EXPECT_EQ(archive.Read(nullptr).file.Get(), Vantor::Detail::NullInstance<System::File>::instance);
  EXPECT_EQ(archive.Write(Key64(7)).file.Get(), Vantor::Detail::NullInstance<System::File>::instance);
}

TEST_F(MonolithTest, DataSurvivesReopeningAndClearWaitsForACommit) {
  Partitions stored;
  {
    Monolith archive(Archive(), kClient, true);
    Put(archive, 1, "first");
    Put(archive, 2, "second");
    stored = PartitionsOf(archive);
  }
  {
    Monolith archive(Archive(), kClient, true);
    EXPECT_EQ(Get(archive, 1), "first");
    archive.Clear();
    EXPECT_EQ(archive.Search(Key64(1)), nullptr);
  }
  {
    Monolith archive(Archive(), kClient, true);
    EXPECT_EQ(Get(archive, 2), "second");
    archive.Clear();
    archive.Commit();
  }
  Monolith archive(Archive(), kClient, false);
  EXPECT_TRUE(archive.valid);
  EXPECT_TRUE(PartitionsOf(archive).empty());
  const FreeAreas free = FreeAreasOf(archive);
  for (const auto& [key, offset, size] : stored)
    EXPECT_NE(std::find(free.begin(), free.end(), std::pair{size, offset}), free.end()) << key;
  EXPECT_EQ(LayoutFault(Bytes()), "");
}

TEST_F(MonolithTest, ADamagedArchiveIsRefusedAndLeftAsItIs) {
  {
    Monolith archive(Archive(), kClient, true);
    Put(archive, 1, std::string(100, 'a'));
    Put(archive, 2, std::string(50, 'b'));
    Put(archive, 3, std::string(30, 'c'));
    archive.Remove(Key64(2));
  }
  const std::string good = Bytes();
  const Stored layout(good);
  ASSERT_EQ(LayoutFault(good), "");
  ASSERT_EQ(layout.partitions.size(), 2u);
  ASSERT_EQ(std::get<2>(layout.partitions[0]), 100u);
  ASSERT_GE(layout.free.size(), 1u);
  const auto fileSize = static_cast<std::uint32_t>(good.size());
  const std::uint32_t first = std::get<1>(layout.partitions[0]);
  // From the index offset: the count, then key, offset and size of key 1 at
  // +4, +12, +16 and of key 3 at +20, +28, +32; the free count at +36, then
  // the free areas' sizes and offsets from +40.
  const std::uint32_t index = layout.indexOffset;
  const std::uint32_t lastFree = index + 40 + 8 * static_cast<std::uint32_t>(layout.free.size() - 1);
  struct Case {
    const char* name;
    std::size_t at;
    std::uint32_t value;
  };
  const Case cases[] = {
      {"index capacity past the end", 20, fileSize - index + 1},
      {"index capacity wraps the offset", 20, 0xFFFFFFF0},
      {"index inside the header", 16, 8},
      {"index past the end", 16, 0x7FFFFFFF},
      {"partition count past the index", index, 9},
      {"partition count of the whole range", index, 0xFFFFFFFF},
      {"free count past the index", index + 36, 20},
      {"free count past what a sequence holds", index + 36, 0x10000000},
      {"partition past the end", index + 12, fileSize - 99},
      {"partition size past the end", index + 16, 0xFFFFFFFF},
      {"partition over the index", index + 12, index},
      {"partition over another", index + 28, first + 50},
      {"free area over a partition", index + 44, first + 8},
      {"free area past the end", lastFree, 0x7FFFFFFF},
      {"keys out of order", index + 20, 0},
      {"a key twice", index + 20, 1},
  };
  auto expectRefused = [&](const std::string& bytes) {
    WriteNative(Native("db"), bytes);
    for (bool writing : {true, false}) {
      {
        Monolith archive(Archive(), kClient, writing);
        EXPECT_FALSE(archive.writable);
        EXPECT_FALSE(archive.valid);
        EXPECT_TRUE(PartitionsOf(archive).empty());
        EXPECT_EQ(Get(archive, 1), "");
        archive.Retrieve(Key64(4), 10);
        archive.Commit();
      }
      EXPECT_EQ(Bytes(), bytes);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    bytes.replace(c.at, 4, Little(c.value));
    expectRefused(bytes);
  }
  for (std::size_t length : {std::size_t{23}, std::size_t{index}, std::size_t{index} + 20, std::size_t{index} + 70}) {
    SCOPED_TRACE(testing::Message() << "cut to " << length << " bytes");
    expectRefused(good.substr(0, length));
  }
}

TEST_F(MonolithTest, AFileThatIsNoArchiveIsNeverFormattedOver) {
  for (const std::string& bytes : {std::string("hello"), std::string("sixteen bytes!!!"), std::string(300, 'z'),
                                   std::string("Monolit") + std::string(40, '\0'),
                                   std::string(100, '\0') + "x" + std::string(51, '\0'), std::string(153, '\0')}) {
    SCOPED_TRACE(bytes.size());
    WriteNative(Native("db"), bytes);
    {
      Monolith archive(Archive(), kClient, true);
      EXPECT_FALSE(archive.writable);
      EXPECT_FALSE(archive.valid);
      archive.Retrieve(Key64(1), 10);
      archive.Commit();
    }
    EXPECT_EQ(Bytes(), bytes);
  }
  // Zeros are what a crash while making an archive leaves: nothing to lose.
  for (const std::string& bytes : {std::string(), std::string(152, '\0'), std::string(24, '\0')}) {
    SCOPED_TRACE(bytes.size());
    WriteNative(Native("db"), bytes);
    Monolith archive(Archive(), kClient, true);
    EXPECT_TRUE(archive.valid);
    EXPECT_EQ(Stored(Bytes()).magic, Monolith::kHeader);
  }
}

TEST_F(MonolithTest, ACrashBeforeTheHeaderLeavesTheLastCommitWhole) {
  const auto addOne = [](HaltingArchive& archive) { archive.AddWithoutCommit(10, 40); };
  const auto addSix = [](HaltingArchive& archive) {
    for (std::uint64_t key = 10; key < 16; ++key) archive.AddWithoutCommit(key, 40);
  };
  struct Case {
    const char* name;
    std::function<void(HaltingArchive&)> change;
    /// The index outgrows its 128 bytes and goes to the end of the file.
    bool grows;
    /// Only the first half of what the index write changed reaches the file.
    bool torn;
  };
  const Case cases[] = {
      {"an index that still fits", addOne, false, false},
      {"an index that outgrows its area", addSix, true, false},
      {"partitions cleared", [](HaltingArchive& archive) { archive.Clear(); }, false, false},
      {"half of an index that still fits", addOne, false, true},
      {"half of an index that outgrows its area", addSix, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Native("db"));
    {
      Monolith archive(Archive(), kClient, true);
      // Cleared, the first partition's area is the best fit for an index.
      Put(archive, 1, std::string(128, 'a'));
      Put(archive, 2, std::string(20, 'b'));
      Put(archive, 3, std::string(20, 'c'));
    }
    const std::string before = Bytes();
    const Stored committed(before);
    {
      HaltingArchive archive(Archive(), kClient, true);
      c.change(archive);
      archive.CommitIndexOnly();
    }
    const std::string after = c.torn ? TornBetween(before, Bytes()) : Bytes();
    WriteNative(Native("db"), after);
    EXPECT_EQ(after.size() >= before.size() + 256, c.grows);
    EXPECT_EQ(after.substr(0, 24), before.substr(0, 24));

    // An index that still fit its area used to be rewritten in place, so
    // the old header then read the new or a half-written index; and a
    // cleared partition's area could take the index, so the data the old
    // header still lists was overwritten.
    Monolith archive(Archive(), kClient, true);
    ASSERT_TRUE(archive.valid);
    EXPECT_EQ(PartitionsOf(archive), committed.partitions);
    EXPECT_EQ(FreeAreasOf(archive), committed.free);
    EXPECT_EQ(Get(archive, 1), std::string(128, 'a'));
    EXPECT_EQ(Get(archive, 2), std::string(20, 'b'));
    EXPECT_EQ(Get(archive, 3), std::string(20, 'c'));
    // What the halted commit appended is listed nowhere, and lost.
    Put(archive, 4, "more");
    EXPECT_EQ(LayoutFault(Bytes(), !c.grows), "");
    EXPECT_EQ(Stored(Bytes()).partitions.size(), 4u);
  }
}

/// A file in the older layout: a 32-byte header, partition data, then the
/// index area. Each entry: name, offset (its high 32 bits ignored), data.
std::string LegacyFile(std::uint32_t version, std::uint32_t client,
                       const std::vector<std::tuple<std::string, std::uint64_t, std::string>>& entries,
                       std::uint32_t indexOffset, std::uint32_t capacity, std::uint32_t fileSize) {
  std::string file(fileSize, '\0');
  std::string index = Little(static_cast<std::uint32_t>(entries.size()));
  for (const auto& [name, offset, data] : entries) {
    index += Little(static_cast<std::uint16_t>(name.size()));
    for (char c : name) index += Little(static_cast<std::uint16_t>(c));
    index += Little(offset) + Little(static_cast<std::uint32_t>(data.size())) + Little(0u);
    file.replace(static_cast<std::uint32_t>(offset), data.size(), data);
  }
  const std::string header = "Monolith" + Little(version) + Little(client) + Little(indexOffset) + Little(capacity) +
                             Little(static_cast<std::uint32_t>(index.size())) + Little(0u);
  file.replace(0, header.size(), header);
  file.replace(indexOffset, index.size(), index);
  return file;
}

TEST_F(MonolithTest, AnArchiveInTheOlderLayoutIsReadAndRewritten) {
  // alpha at 32, a 3-byte gap, beta at 40, the index area at 44 (64 bytes),
  // 10 bytes nobody lists at the end.
  const std::string legacy =
      LegacyFile(1, static_cast<std::uint32_t>(kClient),
                 {{"alpha", 32, "AAAAA"}, {"beta", 40 | (std::uint64_t{7} << 32), "BBBB"}}, 44, 64, 118);
  WriteNative(Native("db"), legacy);
  const Partitions partitions = {{NameKey("alpha"), 32, 5}, {NameKey("beta"), 40, 4}};
  const Partitions sorted =
      std::get<0>(partitions[0]) < std::get<0>(partitions[1]) ? partitions : Partitions{partitions[1], partitions[0]};
  {
    Monolith reader(Archive(), kOtherClient, false);
    EXPECT_FALSE(reader.valid);
    EXPECT_EQ(PartitionsOf(reader), sorted);
  }
  {
    HaltingArchive converting(Archive(), kClient, true);
    converting.AddWithoutCommit(1, 2);
    converting.CommitIndexOnly();
  }
  // The older index is never overwritten in place: until a header points
  // elsewhere the old one still finds it.
  EXPECT_EQ(Bytes().substr(0, 108), legacy.substr(0, 108));
  {
    Monolith archive(Archive(), kClient, true);
    EXPECT_TRUE(archive.valid);
    EXPECT_EQ(PartitionsOf(archive), sorted);
    // The gaps: the header's last 8 bytes, the 3 bytes between the
    // partitions and everything after the index area.
    const std::uint32_t end = static_cast<std::uint32_t>(Bytes().size());
    EXPECT_EQ(FreeAreasOf(archive), (FreeAreas{{3, 37}, {8, 24}, {end - 108, 108}}));
    EXPECT_EQ(Get(archive, NameKey("alpha")), "AAAAA");
    EXPECT_EQ(Get(archive, NameKey("beta")), "BBBB");
    archive.Commit();
  }
  const Stored stored(Bytes());
  EXPECT_EQ(stored.magic, Monolith::kHeader);
  EXPECT_EQ(stored.client, kClient);
  EXPECT_EQ(stored.partitions, sorted);
  Monolith archive(Archive(), kClient, false);
  EXPECT_TRUE(archive.valid);
  EXPECT_EQ(Get(archive, NameKey("alpha")), "AAAAA");
  EXPECT_EQ(Get(archive, NameKey("beta")), "BBBB");
  const FreeAreas free = FreeAreasOf(archive);
  EXPECT_NE(std::find(free.begin(), free.end(), std::pair<unsigned int, unsigned int>{64, 44}), free.end());
  EXPECT_EQ(LayoutFault(Bytes()), "");
}

TEST_F(MonolithTest, AnOlderHeaderIsNeverWrittenOverBeforeTheNewOne) {
  const std::string legacy =
      LegacyFile(1, static_cast<std::uint32_t>(kClient), {{"alpha", 32, "AAAAA"}, {"beta", 40, "BBBB"}}, 44, 64, 118);
  WriteNative(Native("db"), legacy);
  std::string moved;
  {
    Monolith archive(Archive(), kClient, true);
    // The 8 bytes at 24 are free in the new layout and the best fit for 6,
    // but the older header reads its index length there: the move used to
    // copy beta over it before the new header was written.
    const Monolith::PartitionInfo* beta = archive.Retrieve(Key64(NameKey("beta")), 6);
    EXPECT_NE(beta->offset, 24u);
    moved = Bytes();
    // Once the new header is written they are free like any other area.
    EXPECT_EQ(archive.Retrieve(Key64(1), 8)->offset, 24u);
  }
  // What a crash just before the new header leaves.
  moved.replace(0, 24, legacy.substr(0, 24));
  WriteNative(Native("db"), moved);
  Monolith archive(Archive(), kClient, false);
  EXPECT_TRUE(archive.valid);
  EXPECT_EQ(Get(archive, NameKey("alpha")), "AAAAA");
  EXPECT_EQ(Get(archive, NameKey("beta")), "BBBB");
}

TEST_F(MonolithTest, OlderVersionsTurnBackslashesIntoStrokes) {
  for (std::uint32_t version : {1u, 2u}) {
    SCOPED_TRACE(version);
    WriteNative(Native("db"), LegacyFile(version, 0, {{"dir\\take", 32, "T"}}, 40, 48, 88));
    Monolith archive(Archive(), 0, false);
    EXPECT_EQ(Get(archive, NameKey(version == 1 ? "dir\\take" : "dir/take")), "T");
  }
}

TEST_F(MonolithTest, ADamagedOlderIndexIsRefused) {
  // Index at 40: the count, the name length at 44, the name at 46, then
  // offset, size and flag of the record at 56, 64 and 68.
  const std::string good = LegacyFile(1, 0, {{"alpha", 32, "AAAAA"}}, 40, 32, 72);
  struct Case {
    const char* name;
    std::size_t at;
    std::string value;
  };
  const Case cases[] = {
      {"index length past its capacity", 24, Little(33u)},
      {"capacity past the end", 20, Little(0x7FFFFFFFu)},
      {"index inside the header", 16, Little(20u)},
      {"entry count past the index", 40, Little(2u)},
      {"name length past the index", 44, Little<std::uint16_t>(0xFFFF)},
      {"partition past the end", 56, Little(70u)},
      {"partition over the index", 56, Little(38u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    bytes.replace(c.at, c.value.size(), c.value);
    WriteNative(Native("db"), bytes);
    {
      Monolith archive(Archive(), 0, true);
      EXPECT_FALSE(archive.valid);
      EXPECT_FALSE(archive.writable);
      EXPECT_TRUE(PartitionsOf(archive).empty());
    }
    EXPECT_EQ(Bytes(), bytes);
  }
}

TEST_F(MonolithTest, AReadOnlyArchiveWritesNothing) {
  {
    Monolith archive(Archive(), kClient, true);
    Put(archive, 1, "data");
  }
  const std::string before = Bytes();
  {
    Monolith archive(Archive(), kClient, false);
    EXPECT_FALSE(archive.writable);
    EXPECT_TRUE(archive.valid);
    // Other readers may be reading these bytes: a write used to land anyway.
    archive.Write(Key64(1)).Write("XXXX", 4);
    archive.Retrieve(Key64(2), 10);
    archive.Retrieve(Key64(1), 40);
    archive.Remove(Key64(2));
    archive.Commit();
    EXPECT_EQ(archive.Write(Key64(1)).file.Get(), Vantor::Detail::NullInstance<System::File>::instance);
  }
  EXPECT_EQ(Bytes(), before);
}

TEST_F(MonolithTest, APartitionThatWouldPassFourGiBIsRefused) {
  { Monolith archive(Archive(), kClient, true); }
  // A sparse file just short of 4 GiB; the space past the index is listed nowhere.
  std::filesystem::resize_file(Native("db"), 0xFFFFFF00u);
  {
    Monolith archive(Archive(), kClient, true);
    ASSERT_TRUE(archive.valid);
    const Monolith::PartitionInfo* refused = archive.Retrieve(Key64(1), 0x1000);
    EXPECT_EQ(refused->size, 0u);
    EXPECT_EQ(archive.Search(Key64(1)), nullptr);
    EXPECT_EQ(archive.Write(refused).file.Get(), Vantor::Detail::NullInstance<System::File>::instance);
    EXPECT_EQ(archive.GetSize(), 0xFFFFFF00u);

    // Its commit needs a new index area of 128 bytes at the end as well: a
    // partition that left no room for it used to be handed out although the
    // commit listing it could never be written.
    EXPECT_EQ(archive.Retrieve(Key64(2), 0x80)->size, 0u);
    const Monolith::PartitionInfo* last = archive.Retrieve(Key64(2), 0x7F);
    EXPECT_EQ(last->offset, 0xFFFFFF00u);
    EXPECT_EQ(archive.GetSize(), 0xFFFFFFFFu);
  }
  Monolith archive(Archive(), kClient, false);
  ASSERT_NE(archive.Search(Key64(2)), nullptr);
  EXPECT_EQ(archive.Search(Key64(2))->offset, 0xFFFFFF00u);
  EXPECT_EQ(archive.Search(Key64(2))->size, 0x7Fu);
}

TEST_F(MonolithTest, TwoProcessesShareAnArchiveUnderTheFolderLock) {
  {
    Monolith archive(Archive(), kClient, true);
    Put(archive, 1, "shared");
  }
  const WString path = Archive();
  // Bit 0: a reader got the data; bit 1: a writer was refused and saw nothing.
  auto probe = [&path](ChildProcess& self) {
    unsigned char result = 0;
    {
      Monolith reader(path, kClient, false);
      if (reader.valid && Get(reader, 1) == "shared") result |= 1;
    }
    {
      Monolith writer(path, kClient, true);
      if (!writer.writable && !writer.valid && PartitionsOf(writer).empty()) result |= 2;
    }
    self.Send(result);
  };
  {
    Monolith reader(path, kClient, false);
    ASSERT_TRUE(reader.valid);
    ChildProcess child(probe);
    EXPECT_EQ(child.Receive(), 3);
    EXPECT_EQ(Get(reader, 1), "shared");
  }
  {
    Monolith writer(path, kClient, true);
    ASSERT_TRUE(writer.writable);
    ChildProcess child([&path](ChildProcess& self) {
      Monolith reader(path, kClient, false);
      self.Send(!reader.valid && PartitionsOf(reader).empty() && Get(reader, 1).empty());
    });
    EXPECT_EQ(child.Receive(), 1);
  }
  EXPECT_FALSE(std::filesystem::exists(Native("db~")));
}

}  // namespace
}  // namespace Vantor::File
