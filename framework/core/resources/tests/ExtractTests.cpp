/*
 * Checks Extract over the four stored forms an Item can have, against the original files on disk
 * and against small LZO frames written out by hand. Generated items are mostly looked up with
 * Item::Retrieve, while the handmade ones register during static initialisation and are used
 * through their variables. The file tests compare the stored bytes as well as the extracted
 * content, which pins the order of packing and scrambling and not just the round trip. The damage
 * tests expect an empty array.
 */
#include "framework/core/resources/Extract.h"

#include "framework/core/Compression.h"
#include "framework/core/Scrambler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace Vantor::Resources {

namespace TestData {
// The one generated item the tests name; it has no key to be found by.
extern Item unkeyed_shader_txt;
}  // namespace TestData

namespace {

using Bytes = Array<unsigned char>;

// Joins the macro and the name with nothing between, so the macro has to bring its own separator.
// A file that does not open is recorded as a failure but still yields an empty array, since ASSERT
// cannot be used in a function that returns a value.
Bytes ReadTestFile(const char* name) {
  std::ifstream file(std::string(VANTOR_RESOURCES_TEST_DATA) + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  // The braces keep this from being parsed as a function declaration.
  std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return Bytes({reinterpret_cast<const unsigned char*>(content.data()), static_cast<unsigned int>(content.size())});
}

Bytes StoredOf(const Item& item) { return Bytes(item.GetData()); }

struct EmbeddedFile {
  const char* name;
  bool packed;
  unsigned int seed;  // as given to kerf_embed_resources
};

const EmbeddedFile kEmbeddedFiles[] = {
    {"plain-sheet.txt", false, 0},
    {"empty.txt", false, 0},
    {"packed-sheet.txt", true, 0},
    {"empty-packed.txt", false, 0},  // asked to pack, but an empty file stays plain
    {"scrambled-bytes.bin", false, 2654435769u},
    {"packed-scrambled-sheet.txt", true, 305419896u},
};

TEST(ResourceExtract, EveryStoredFormGivesBackTheFileItWasMadeFrom) {
  for (const EmbeddedFile& file : kEmbeddedFiles) {
    SCOPED_TRACE(file.name);
    const Item* item = Item::Retrieve(Key32(file.name));
    ASSERT_NE(item, nullptr);
    Bytes content = ReadTestFile(file.name);
    EXPECT_EQ(item->IsPacked(), file.packed);
    // A plain item reports 0 whatever its length, so the content size is expected of packed files
    // alone.
    EXPECT_EQ(item->GetUnpackedSize(), file.packed ? content.GetSize() : 0);
    EXPECT_EQ(item->GetScrambleSeed(), file.seed);
    EXPECT_EQ(Extract(*item), content);
  }
}

// The packer must write exactly scramble(compress(content)), the form every
// other build of the framework reads.
TEST(ResourceExtract, StoredBytesAreTheContentPackedThenScrambled) {
  for (const EmbeddedFile& file : kEmbeddedFiles) {
    SCOPED_TRACE(file.name);
    const Item* item = Item::Retrieve(Key32(file.name));
    ASSERT_NE(item, nullptr);
    Bytes content = ReadTestFile(file.name);
    Bytes expected = file.packed ? Data::Compress(Data::kLZO, content) : content;
    // Works in place on the bytes prepared above, so it has to follow the compression.
    if (file.seed) Data::EncryptDecrypt32(file.seed, expected);
    EXPECT_EQ(StoredOf(*item), expected);
    if (file.packed) {
      // Counts the whole frame, size field included, so packing has to save more than its own
      // header.
      EXPECT_LT(item->GetData().GetSize(), content.GetSize());
    }
    if (file.seed) {
      // The expected bytes went through the same scrambler, so one that changed nothing would pass
      // the comparison above; this check catches it.
      EXPECT_NE(StoredOf(*item), file.packed ? Data::Compress(Data::kLZO, content) : content);
    }
  }
}

TEST(ResourceExtract, ChangingAnExtractedCopyLeavesTheItemUnchanged) {
  for (const char* name : {"plain-sheet.txt", "scrambled-bytes.bin", "packed-scrambled-sheet.txt"}) {
    SCOPED_TRACE(name);
    const Item* item = Item::Retrieve(Key32(name));
    ASSERT_NE(item, nullptr);
    Bytes stored = StoredOf(*item);
    Bytes copy = Extract(*item);
    ASSERT_FALSE(copy.Empty());
    // Flipping all eight bits is sure to change the byte, and the append changes the size, so a
    // copy sharing memory with the item would show below.
    copy[0] ^= 0xFF;
    copy.Append(0);
    EXPECT_EQ(Extract(*item), ReadTestFile(name));
    EXPECT_EQ(StoredOf(*item), stored);
  }
}

TEST(ResourceExtract, UnkeyedItemIsReachedThroughItsVariable) {
  const Item& item = TestData::unkeyed_shader_txt;
  EXPECT_TRUE(item.GetKey().IsEmpty());
  EXPECT_EQ(Item::Retrieve(Key32("unkeyed-shader.txt")), nullptr);
  EXPECT_EQ(Extract(item), ReadTestFile("unkeyed-shader.txt"));
}

TEST(ResourceExtract, ItemsExtractConcurrently) {
  const Item* item = Item::Retrieve(Key32("packed-scrambled-sheet.txt"));
  ASSERT_NE(item, nullptr);
  Bytes expected = ReadTestFile("packed-scrambled-sheet.txt");
  // Sized before the threads start, because each thread holds a reference to its own element. No
  // two write the same int, and the main thread reads them after the joins.
  std::vector<int> matches(4, 0);
  std::vector<std::thread> threads;
  for (int& matched : matches)
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) matched += Extract(*item) == expected;
    });
  for (std::thread& thread : threads) thread.join();
  for (int matched : matches) EXPECT_EQ(matched, 50);
}

// Packed items made by hand: the LZO1X stream of a first literal run of t
// bytes is 17 + t, the bytes, then the end marker 11 00 00.
const unsigned char kSlice[] = {5, 0, 0, 0, 17 + 5, 's', 'l', 'i', 'c', 'e', 0x11, 0, 0};
// The first four bytes are the size, lowest byte first, so this frame declares five bytes; its run
// promises five literals and ends after two.
const unsigned char kCutInsideLiterals[] = {5, 0, 0, 0, 17 + 5, 's', 'l'};
const unsigned char kNoEndMarker[] = {5, 0, 0, 0, 17 + 5, 's', 'l', 'i', 'c', 'e'};
const unsigned char kMatchBeforeStart[] = {5, 0, 0, 0, 17 + 2, 's', 'l', 0x7F, 0xFF, 0x11, 0, 0};
// Frame and descriptor both say 3, so the size comparison in Unpack cannot catch this one:
// Decompress has to refuse the run of five.
const unsigned char kSizeBelowContent[] = {3, 0, 0, 0, 17 + 5, 's', 'l', 'i', 'c', 'e', 0x11, 0, 0};
// 0x40 in the highest byte gives 0x40000000, the same 1u << 30 its item declares.
const unsigned char kForgedHugeSize[] = {0, 0, 0, 0x40, 17 + 5, 's', 'l', 'i', 'c', 'e', 0x11, 0, 0};
const unsigned char kShorterThanSize[] = {5, 0};

Item gSlice(Key32("slice.lzo"), kSlice, sizeof(kSlice), 5, 0);
Item gCutInsideLiterals(Key32(), kCutInsideLiterals, sizeof(kCutInsideLiterals), 5, 0);
Item gNoEndMarker(Key32(), kNoEndMarker, sizeof(kNoEndMarker), 5, 0);
Item gMatchBeforeStart(Key32(), kMatchBeforeStart, sizeof(kMatchBeforeStart), 5, 0);
Item gSizeBelowContent(Key32(), kSizeBelowContent, sizeof(kSizeBelowContent), 3, 0);
Item gForgedHugeSize(Key32(), kForgedHugeSize, sizeof(kForgedHugeSize), 1u << 30, 0);
Item gShorterThanSize(Key32(), kShorterThanSize, sizeof(kShorterThanSize), 5, 0);
// The unpacked size of 5 makes this count as packed, so the empty view still goes to Decompress.
Item gNoStoredBytes(Key32(), nullptr, 0, 5, 0);
// The frame is whole and unpacks to 5 bytes; comparing that with 9 in Unpack is what empties the
// result.
Item gFrameDisagreesWithDescriptor(Key32(), kSlice, sizeof(kSlice), 9, 0);
// The non-zero seed sends plain LZO bytes through the unscrambler before they are unpacked.
Item gWrongSeed(Key32(), kSlice, sizeof(kSlice), 5, 0x1234);

TEST(ResourceExtract, PackedItemExtractsToItsUnpackedSize) {
  Bytes content = Extract(gSlice);
  EXPECT_EQ(content.GetSize(), gSlice.GetUnpackedSize());
  EXPECT_EQ(content, Bytes({'s', 'l', 'i', 'c', 'e'}));
}

// Extract used to trust the descriptor and hand out an array of the stored
// unpacked size whatever the decompressor made of the bytes, so damage came
// back as content. Now every damaged item gives an empty array.
TEST(ResourceExtract, DamagedPackedItemGivesEmptyArray) {
  struct Case {
    const char* damage;
    const Item& item;
  };
  const Case cases[] = {
      {"stream cut inside the literals", gCutInsideLiterals},
      {"stream without end marker", gNoEndMarker},
      {"match reaching before the start", gMatchBeforeStart},
      {"frame size below the content", gSizeBelowContent},
      {"forged 1 GiB size", gForgedHugeSize},
      {"shorter than the size field", gShorterThanSize},
      {"no stored bytes", gNoStoredBytes},
      {"frame size disagrees with the descriptor", gFrameDisagreesWithDescriptor},
      {"unscrambled with a seed it was never scrambled with", gWrongSeed},
  };
  for (const Case& test : cases) EXPECT_TRUE(Extract(test.item).Empty()) << test.damage;
}

}  // namespace
}  // namespace Vantor::Resources
