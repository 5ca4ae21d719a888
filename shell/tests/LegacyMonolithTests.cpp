/*
 * Writes containers through one instance, closes it by letting its reference go out of scope, then
 * reads the file back through a fresh instance or as raw bytes. The layout relied on is a 32-byte
 * header that starts with the magic, a table of partitions and free blocks that first sits at
 * offset 32 with 1024 bytes of space, and partition data from 1056 on. The tests follow freed
 * blocks as they are reused, a table that outgrows its space, files of version 0, damaged files
 * and the 32-bit limit on offsets.
 */
#include "shell/LegacyMonolith.h"

#include "framework/core/Allocator.h"
#include "framework/core/Conversions.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/core/file/tests/DiskTest.h"
#include "framework/system/Files.h"
#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ORV {
namespace {

using Testing::Little;
using Testing::View;
using Vantor::Reference;
using Vantor::WString;
using Vantor::File::InStream;
using Free = std::vector<std::pair<unsigned int, unsigned int>>;
namespace fs = std::filesystem;

/// Capacity and offset of every free block, in list order.
Free FreeOf(const LegacyMonolith& container) {
  Free blocks;
  for (const auto& entry : container.GetFreeList()) blocks.emplace_back(entry.key, entry.value.offset);
  return blocks;
}

// Sizes the buffer by what the stream claims to hold, then trims it to what Read delivered. A
// stream that ends early therefore gives a shorter string, and an empty stream gives "".
std::string ReadAll(InStream stream) {
  std::string bytes(static_cast<std::size_t>(stream.remaining), '\0');
  bytes.resize(stream.Read(bytes.data(), static_cast<unsigned int>(bytes.size())));
  return bytes;
}

/// A version-0 container as an older program wrote it: names with
/// backslashes, visible words of 0, and the free list after the names.
const char kVersionZero[] = R"(
import struct, sys
def name(text):
    return struct.pack('<I', len(text)) + text.encode('utf-16-le') + b'\0\0'
data = b'kick drum' + b'readme'
table = struct.pack('<I', 2)
table += name('Samples\\Kick.wav') + struct.pack('<IIII', 1056, 9, 9, 0)
table += name('doc') + struct.pack('<IIII', 1065, 6, 6, 0)
table += struct.pack('<I', 1) + struct.pack('<I', 40) + struct.pack('<IIII', 2000, 40, 0, 0)
header = b'Monolith' + struct.pack('<IIIIII', 0, 7, 32, 1024, len(table), 0)
body = header + table + bytes(1024 - len(table)) + data
open(sys.argv[1], 'wb').write(body + bytes(2040 - len(body)))
)";

// Path(name) goes to the container and Native(name) to the file system calls and shell tools; both
// lead to the same file.
class LegacyMonolithTest : public Vantor::File::Testing::DiskTest {
 protected:
  // Each call builds a separate container, so a test that reopens a file must first let the
  // earlier reference go, or the file may not yet hold what was changed.
  Reference<LegacyMonolith> Open(const std::string& name, bool writable) {
    return Reference<LegacyMonolith>(new (Vantor::Heap{})
                                         LegacyMonolith(Path(name), writable));
  }

  static bool Put(LegacyMonolith& container, const wchar_t* name, const std::string& bytes, bool visible = true) {
    return container.WritePartition(name, View(bytes), visible);
  }
};

// 1056 is the 32-byte header plus 1024 bytes of table space. The table itself uses 8 of those
// bytes, a zero partition count and a zero free block count, and the other 1016 are zero.
TEST_F(LegacyMonolithTest, ANewContainerIsTheEmpty1056ByteLayout) {
  Testing::RunPython(R"(
import struct, sys
open(sys.argv[1], 'wb').write(b'Monolith' + struct.pack('<IIIIII', 1, 0, 32, 1024, 8, 0) + bytes(8) + bytes(1016))
)",
                     "'" + Native("expected") + "'");
  {
    Reference<LegacyMonolith> container = Open("new", true);
    EXPECT_TRUE(container->Status());
    EXPECT_EQ(container->GetNumPartition(), 0u);
    EXPECT_EQ(fs::file_size(Native("new")), 1056u);
  }
  Testing::RunTool("cmp '" + Native("expected") + "' '" + Native("new") + "'");
}

TEST_F(LegacyMonolithTest, PartitionsAreListedInNameOrderAndReadBack) {
  {
    Reference<LegacyMonolith> container = Open("box", true);
    // Written in the order b, a, so that index 0 naming "a" proves the list is sorted and not kept
    // in order of arrival.
    EXPECT_TRUE(Put(*container, L"b", "second"));
    EXPECT_TRUE(Put(*container, L"a", "first"));
    EXPECT_EQ(Text(container->GetPartitionID(0)), L"a");
    container->SetHeader(0x1234);
  }
  Reference<LegacyMonolith> container = Open("box", false);
  ASSERT_TRUE(container->Status());
  EXPECT_EQ(container->GetHeader(), 0x1234u);
  ASSERT_EQ(container->GetNumPartition(), 2u);
  EXPECT_EQ(Text(container->GetPartitionID(0)), L"a");
  EXPECT_EQ(container->Search(L"b"), 1);
  EXPECT_EQ(container->Search(L"c"), -1);
  EXPECT_EQ(ReadAll(container->OpenPartition(L"b")), "second");
  EXPECT_EQ(ReadAll(container->OpenPartition(0u)), "first");
  // An unknown name and an index one past the last both give an empty stream instead of failing.
  EXPECT_EQ(ReadAll(container->OpenPartition(L"c")), "");
  EXPECT_EQ(ReadAll(container->OpenPartition(2u)), "");
}

TEST_F(LegacyMonolithTest, FreedSpaceIsReusedWholeByTheSmallestBlockThatHoldsTheData) {
  Reference<LegacyMonolith> container = Open("box", true);
  Put(*container, L"big", std::string(100, 'b'));
  Put(*container, L"other", std::string(30, 'o'));
  // Index 0 is "big", since it sorts before "other". The offset has to be taken before the
  // removal, which drops the entry.
  const unsigned int bigOffset = container->GetPartition(0).offset;
  container->RemovePartition(L"big");
  // Removing a name that is not there must leave the free list alone; the check below still finds
  // just the one block of 100 bytes.
  container->RemovePartition(L"unknown");
  EXPECT_EQ(FreeOf(*container), (Free{{100, bigOffset}}));
  const std::uintmax_t size = fs::file_size(Native("box"));

  Put(*container, L"small", std::string(10, 's'));
  const LegacyMonolith::Partition& small = container->GetPartition(container->Search(L"small"));
  EXPECT_EQ(small.offset, bigOffset);
  EXPECT_EQ(small.capacity, 100u) << "a block is never split";
  EXPECT_EQ(small.size, 10u);
  EXPECT_TRUE(FreeOf(*container).empty());

  // Rewriting a partition frees its old block before looking for space. With the free list empty,
  // the 20 bytes can land at bigOffset again only because the block of 100 is given back first;
  // otherwise the file would grow.
  Put(*container, L"small", std::string(20, 't'));
  EXPECT_EQ(container->GetNumPartition(), 2u) << "one entry per name";
  EXPECT_EQ(container->GetPartition(container->Search(L"small")).offset, bigOffset) << "its own space came back";
  EXPECT_EQ(ReadAll(container->OpenPartition(L"small")), std::string(20, 't'));

  container->Clear();
  EXPECT_EQ(container->GetNumPartition(), 0u);
  // The blocks of 100 and 30 bytes stay two separate entries; they are not merged into one of 130.
  EXPECT_EQ(FreeOf(*container).size(), 2u);
  EXPECT_EQ(fs::file_size(Native("box")), size) << "the file never shrinks";
}

TEST_F(LegacyMonolithTest, ATableThatOutgrowsItsSpaceMovesAndReopensWhole) {
  struct Case {
    const char* name;
    std::size_t spare;
  };
  // Without a free block the table goes to the end; a removed partition of
  // 8000 bytes is the smallest block that holds it.
  for (const Case c : {Case{"to the end", 0}, Case{"into a free block", 8000}}) {
    SCOPED_TRACE(c.name);
    const std::string file = c.spare ? "spare" : "end";
    std::vector<std::wstring> names;
    unsigned int spareOffset = 0;
    {
      Reference<LegacyMonolith> container = Open(file, true);
      // Sixty names of 22 characters each cannot fit in the first 1024 bytes of table space: the
      // 59 that remain hold 1298 characters, before any sizes or offsets are counted.
      for (int i = 0; i < 60; ++i) {
        names.push_back(L"Samples/Drums/kit-" + std::to_wstring(1000 + i));
        Put(*container, names.back().c_str(), std::to_string(i));
      }
      // Frees a block of a single byte, the text "7". It is too small for the table, so it must be
      // passed over in both cases.
      container->RemovePartition(names[7].c_str());
      if (c.spare) {
        // The spare partition is written and removed before the container closes, so its block is
        // free by the time the table has to find a new place. Its offset is noted in between,
        // while the entry still exists.
        Put(*container, L"spare", std::string(c.spare, 'x'));
        spareOffset = container->GetPartition(container->Search(L"spare")).offset;
        container->RemovePartition(L"spare");
      }
    }
    Reference<LegacyMonolith> container = Open(file, false);
    ASSERT_TRUE(container->Status());
    EXPECT_EQ(container->GetNumPartition(), 59u);
    for (int i = 0; i < 60; ++i) {
      if (i == 7) continue;
      EXPECT_EQ(ReadAll(container->OpenPartition(names[i].c_str())), std::to_string(i));
    }
    const LegacyMonolith::Partition& table = container->GetTableRecord();
    const Free free = FreeOf(*container);
    // Once the table has moved, its first home, 1024 bytes at offset 32, becomes an ordinary free
    // block.
    EXPECT_NE(std::find(free.begin(), free.end(), std::make_pair(1024u, 32u)), free.end()) << "the old table area";
    for (const auto& [capacity, offset] : free) EXPECT_NE(offset, table.offset) << "the table's block is not free";
    if (c.spare) {
      EXPECT_EQ(table.offset, spareOffset);
      EXPECT_EQ(table.capacity, 8000u);
    } else {
      // A table put at the end of the file reserves twice its size, so later additions can grow it
      // in place. One put in a free block takes that block whole, here all 8000 bytes.
      EXPECT_EQ(std::uint64_t{table.offset} + table.capacity, fs::file_size(Native(file)));
      EXPECT_EQ(table.capacity, 2 * table.size);
    }
  }
}

TEST_F(LegacyMonolithTest, AVersionZeroFileReadsWithStrokesAndEveryPartitionVisible) {
  Testing::RunPython(kVersionZero, "'" + Native("old") + "'");
  {
    Reference<LegacyMonolith> container = Open("old", false);
    ASSERT_TRUE(container->Status());
    EXPECT_EQ(container->GetHeader(), 7u);
    ASSERT_EQ(container->GetNumPartition(), 2u);
    // The file stores this name with a backslash and a visible word of 0; reading version 0 turns
    // the stroke round and counts the partition as visible. It comes before "doc" because capitals
    // sort before small letters.
    EXPECT_EQ(Text(container->GetPartitionID(0)), L"Samples/Kick.wav");
    EXPECT_EQ(container->GetPartition(0).visible, 1u);
    EXPECT_EQ(FreeOf(*container), (Free{{40, 2000}}));
    WString path(L"Samples/Kick.wav");
    InStream stream;
    std::uint64_t time = 0;
    EXPECT_TRUE(container->OnOpen(path, stream, time));
    EXPECT_EQ(ReadAll(std::move(stream)), "kick drum");
  }
  { Reference<LegacyMonolith> rewritten = Open("old", true); }
  const std::string bytes = ReadNative(Native("old"));
  // The version is the word straight after the 8 bytes of the magic.
  EXPECT_EQ(bytes.substr(8, 4), Little(1u)) << "closed as writable, it is version 1";
  Reference<LegacyMonolith> container = Open("old", false);
  EXPECT_EQ(Text(container->GetPartitionID(1)), L"doc");
  EXPECT_EQ(container->GetPartition(1).visible, 1u);
  EXPECT_EQ(ReadAll(container->OpenPartition(L"doc")), "readme");
}

TEST_F(LegacyMonolithTest, OnlyAReadOnlyContainerOpensItsVisiblePartitions) {
  {
    Reference<LegacyMonolith> container = Open("box", true);
    Put(*container, L"shown", "visible bytes", true);
    Put(*container, L"hidden", "document", false);
    WString path(L"shown");
    InStream stream;
    std::uint64_t time = 0;
    EXPECT_FALSE(container->OnOpen(path, stream, time)) << "a writable container opens nothing";
  }
  // Set after the writable container has closed, since its last write would otherwise replace this
  // time with the current one.
  ASSERT_TRUE(Vantor::System::SetFileTime(Path("box"), 1600000000u));
  Reference<LegacyMonolith> container = Open("box", false);
  struct Case {
    const wchar_t* path;
    bool opens;
  };
  // Names are matched by exact case, so "Shown" does not find "shown". A hidden partition is
  // refused just as a missing one is.
  for (const Case c : {Case{L"shown", true}, Case{L"hidden", false}, Case{L"Shown", false}, Case{L"missing", false}}) {
    SCOPED_TRACE(Vantor::ToCString(Vantor::WStringView(c.path)).GetData());
    WString path(c.path);
    InStream stream;
    std::uint64_t time = 0;
    EXPECT_EQ(container->OnOpen(path, stream, time), c.opens);
    if (!c.opens) continue;
    // The time reported for a partition is that of the container file, as the table holds no time
    // for each partition.
    EXPECT_EQ(time, 1600000000u);
    EXPECT_EQ(ReadAll(std::move(stream)), "visible bytes");
  }
  EXPECT_EQ(container->GetKey(), Vantor::Key32("Monolith"));
}

TEST_F(LegacyMonolithTest, AReadOnlyContainerChangesNothing) {
  {
    Reference<LegacyMonolith> container = Open("box", true);
    Put(*container, L"a", "bytes");
  }
  const std::string before = ReadNative(Native("box"));
  {
    Reference<LegacyMonolith> container = Open("box", false);
    // The new header value is kept in memory and can be read back, but it never reaches the file.
    // Removal and clearing, in contrast, do not even change the list in memory.
    container->SetHeader(99);
    EXPECT_EQ(container->GetHeader(), 99u);
    EXPECT_FALSE(Put(*container, L"b", "more"));
    container->RemovePartition(L"a");
    container->Clear();
    EXPECT_EQ(container->GetNumPartition(), 1u);
  }
  EXPECT_EQ(ReadNative(Native("box")), before);
  // Opening a missing file as read-only must fail without creating it.
  Reference<LegacyMonolith> missing = Open("missing", false);
  EXPECT_FALSE(missing->Status());
  EXPECT_FALSE(fs::exists(Native("missing")));
}

// Without the magic the file counts as foreign and a new container is laid over its start. Of the
// 2000 bytes, the first 1056 are replaced and the last 944 stay. A file that has the magic but is
// damaged is treated differently: it is left alone.
TEST_F(LegacyMonolithTest, AWritableContainerTakesOverAFileWithoutTheMagic) {
  WriteNative(Native("other"), std::string(2000, 'z'));
  { Reference<LegacyMonolith> container = Open("other", true); }
  const std::string bytes = ReadNative(Native("other"));
  EXPECT_EQ(bytes.substr(0, 8), "Monolith");
  EXPECT_EQ(bytes.substr(1056), std::string(2000 - 1056, 'z')) << "bytes past the new container stay";
  EXPECT_TRUE(Open("other", false)->Status());
}

// The table's offset, size, counts and name lengths used to be taken as
// stored: a damaged or truncated file made the reader run past the table
// or the file, and a writable container would then write a table of what
// little it had read over the real one.
TEST_F(LegacyMonolithTest, ADamagedContainerOpensEmptyAndIsNeverWritten) {
  std::string good;
  {
    Reference<LegacyMonolith> container = Open("good", true);
    for (const wchar_t* name : {L"one", L"two", L"three"}) Put(*container, name, "data of a partition");
    // Leaves one free block, so the table holds entries in both of its lists and cuts can fall in
    // either.
    container->RemovePartition(L"two");
  }
  good = ReadNative(Native("good"));
  // Reads a word in the byte order of the machine, which matches the file only on a little-endian
  // one. The copy avoids an unaligned access.
  auto word = [&](std::size_t at) {
    unsigned int value = 0;
    std::memcpy(&value, good.data() + at, sizeof value);
    return value;
  };
  // Offset 16 holds where the table starts and offset 24 how many bytes it uses, so this is the
  // first byte after its contents, not after the space reserved for it.
  const unsigned int tableEnd = word(16) + word(24);
  // Overwrites as many bytes as it is given, so the length of the file stays the same and only the
  // stored value is wrong.
  auto damaged = [&](std::size_t at, const std::string& bytes) {
    std::string file = good;
    file.replace(at, bytes.size(), bytes);
    return file;
  };
  struct Case {
    std::string name;
    std::string bytes;
  };
  // Each case breaks one stored word. The table offset leaves just 8 bytes up to the end of the
  // file, and the last case states a table size 4 bytes short of the real one.
  std::vector<Case> cases{
      {"version 2", damaged(8, Little(2u))},
      {"a table past the file", damaged(16, Little(static_cast<unsigned int>(good.size() - 8)))},
      {"a partition count past the table", damaged(32, Little(1000u))},
      {"a name past the table", damaged(36, Little(0x10000000u))},
      {"a table cut before its free list", damaged(24, Little(tableEnd - 32 - 4))},
  };
  // Cuts the file at every third length below the end of the table, from an empty file on.
  for (std::size_t length = 0; length < tableEnd; length += 3) cases.push_back({"cut", good.substr(0, length)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + ", " + std::to_string(c.bytes.size()) + " bytes");
    WriteNative(Native("damaged"), c.bytes);
    {
      Reference<LegacyMonolith> container = Open("damaged", false);
      EXPECT_FALSE(container->Status());
      EXPECT_EQ(container->GetNumPartition(), 0u);
      // The undamaged file has a free block, so an empty list here shows that nothing read before
      // the damage was found is kept.
      EXPECT_TRUE(container->GetFreeList().Empty());
      EXPECT_EQ(ReadAll(container->OpenPartition(L"one")), "");
    }
    // Files that lack the full magic are skipped, because a writable container takes those over
    // and would rewrite them. The cuts to 0, 3 and 6 bytes fall under this.
    if (c.bytes.size() <= 8 || c.bytes.compare(0, 8, "Monolith") != 0) continue;
    {
      Reference<LegacyMonolith> container = Open("damaged", true);
      EXPECT_FALSE(container->Status());
      EXPECT_FALSE(Put(*container, L"new", "bytes"));
    }
    EXPECT_EQ(ReadNative(Native("damaged")), c.bytes) << "left as it is";
  }
  // From this length on the table is complete. Opening succeeds even where the partition data is
  // cut off, since only the table decides the status.
  for (std::size_t length = tableEnd; length <= good.size(); ++length) {
    WriteNative(Native("damaged"), good.substr(0, length));
    EXPECT_TRUE(Open("damaged", false)->Status()) << length << " bytes hold the whole table";
  }
}

// A partition's length used to be the low 32 bits of the source's length,
// and offsets wrapped past 4 GiB.
TEST_F(LegacyMonolithTest, AWriteThatWouldPassFourGiBIsRefusedAndChangesNothing) {
  Reference<LegacyMonolith> container = Open("box", true);
  Put(*container, L"kept", "bytes");
  // This length needs 33 bits; its low 32 bits alone are 0. No file stands behind the stream, so
  // the refusal has to rest on the length.
  InStream huge(Reference<Vantor::System::File>(), std::uint64_t{1} << 32);
  EXPECT_FALSE(container->WritePartition(L"kept", huge, true));
  // A sparse file just short of the limit.
  fs::resize_file(Native("box"), 0xFFFFFFFFu - 100);
  EXPECT_FALSE(Put(*container, L"kept", std::string(200, 'x')));
  EXPECT_FALSE(Put(*container, L"new", std::string(200, 'x')));
  // The refused rewrite of "kept" must not have given up its old entry or its bytes.
  EXPECT_EQ(container->GetNumPartition(), 1u);
  EXPECT_EQ(ReadAll(container->OpenPartition(L"kept")), "bytes");
  EXPECT_EQ(fs::file_size(Native("box")), 0xFFFFFFFFu - 100);
  // A refusal does not put the container into a failed state; a write that fits still succeeds
  // afterwards.
  EXPECT_TRUE(Put(*container, L"new", std::string(50, 'y')));
  EXPECT_EQ(ReadAll(container->OpenPartition(L"new")), std::string(50, 'y'));
}

TEST_F(LegacyMonolithTest, AStreamIsCopiedWholeAndAShortOneLeavesZeros) {
  Reference<LegacyMonolith> container = Open("box", true);
  const std::string data(3000, 'd');
  InStream source = Vantor::File::ReadMemory(View(data));
  EXPECT_TRUE(container->WritePartition(L"copied", source, true));
  EXPECT_EQ(source.remaining, 0u);
  EXPECT_EQ(ReadAll(container->OpenPartition(L"copied")), data);
  InStream promised = Vantor::File::ReadMemory(View(data));
  // The stream now claims 4000 bytes while the memory behind it holds 3000. The partition takes
  // the claimed size, and the 1000 bytes that never arrive read as zeros.
  promised.remaining = 4000;
  EXPECT_TRUE(container->WritePartition(L"short", promised, true));
  // Written straight after the short one, to show that it starts past all 4000 bytes and not where
  // the copied data ended.
  Put(*container, L"next", "after");
  EXPECT_EQ(ReadAll(container->OpenPartition(L"short")), data + std::string(1000, '\0'));
  EXPECT_EQ(ReadAll(container->OpenPartition(L"next")), "after") << "the next partition lies past the claimed space";
}

}  // namespace
}  // namespace ORV
