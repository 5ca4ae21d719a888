/*
 * Covers tables that a database keeps in an archive file: how they are created, stored as four
 * partitions, restored, removed, and handled when the file is foreign or damaged. A typical test
 * fills a table through one database, lets that database end, which stores the table, and opens
 * the same path again to look at the result. The initial structure offered to a database matters
 * only for a table that the file does not hold. The archive's layout is checked by a Python
 * reader, so that the writing code is not verified by itself.
 */
#include "shell/Database.h"

#include "framework/core/Hex.h"
#include "framework/core/file/tests/DiskTest.h"
#include "shell/Table.h"
#include "shell/tests/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ORV {
namespace {

using Testing::AsString;
using Testing::ColumnEntry;
using Testing::Little;
using Testing::TestDatabase;
using Testing::View;
using Vantor::Key32;
using Vantor::Reference;
using Private = Database::Private;
using Table = Database::Table;
using FreeEntries = std::vector<std::pair<unsigned short, unsigned int>>;

constexpr Key32 kDatabaseKey{"Library"};
constexpr Key32 kOtherDatabaseKey{"Settings"};
constexpr Key32 kTable{"Samples"};
constexpr unsigned int kPath = Key32("Path").GetValue();
constexpr unsigned int kLength = Key32("Length").GetValue();

// Two columns, which together give the row width of 8 bytes that the tests expect.
const std::string kStructure = ColumnEntry(kPath, 0) + ColumnEntry(kLength, 4);

// Keeps the list's own order, so that a comparison also notices reordering. The first number is a
// block's length, the second its offset in the heap.
FreeEntries FreeListOf(const Table& table) {
  FreeEntries entries;
  for (const auto& entry : table.GetFreeList()) entries.emplace_back(entry.key, entry.value);
  return entries;
}

/// Reads the archive by its layout, as framework/core/file/Monolith.h gives
/// it: the client header, then per partition its key and bytes in hex.
const char kArchiveReader[] = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
magic, version, revision, client, index, capacity = struct.unpack_from('<IHHQII', data, 0)
assert magic == 0xF4ADC56F
print('%016x' % client)
count, = struct.unpack_from('<I', data, index)
for i in range(count):
    key, offset, size = struct.unpack_from('<QII', data, index + 4 + 16 * i)
    print('%016x %s' % (key, data[offset:offset + size].hex()))
)";

// Must agree with what bytes.hex() prints in the Python reader, that is lower case digits without
// separators.
std::string Hex(const std::string& bytes) { return Vantor::Data::BytesToHex(View(bytes), false).GetData(); }

class DatabaseTest : public Vantor::File::Testing::DiskTest {
 protected:
  // Databases of one test share the path store.dat, so a later call sees what an earlier database
  // stored. The key decides whether the file counts as the database's own.
  Reference<TestDatabase> Open(Key32 key = kDatabaseKey, bool writable = true) {
    Reference<TestDatabase> database(new (Vantor::Heap{})
                                         TestDatabase(key, Path("store.dat"), writable));
    database->initial[kTable.GetValue()] = kStructure;
    return database;
  }

  /// A table with two rows, heap blocks and released blocks of equal and
  /// of different lengths.
  static void Fill(Table& table) {
    for (unsigned int length : {7u, 8u}) {
      Table::RecordType record = table.AddRecord();
      const unsigned int path = table.AllocateData(static_cast<unsigned short>(length));
      // The first column of the new row receives the heap reference of the block allocated for it.
      record.Write(*table.begin(), &path);
    }
    // The three blocks are allocated before the first is released, so that they are distinct and
    // three entries reach the free list, with lengths 4, 4 and 9.
    const unsigned int blocks[] = {table.AllocateData(4), table.AllocateData(4), table.AllocateData(9)};
    for (unsigned int block : blocks) table.OnReleaseData(block);
  }
};

TEST_F(DatabaseTest, ANewTableComesFromOnInitaliseAndIsWrittenByCommit) {
  Reference<TestDatabase> database = Open();
  Table& table = database->RetrieveTable(kTable);
  EXPECT_EQ(table.GetRowWidth(), 8u);
  EXPECT_TRUE(table.IsDirty()) << "the archive belongs to this database";
  // Until Commit the new table exists in memory alone, and its partitions cannot be found in the
  // archive.
  EXPECT_EQ(database->Search(Private::PartitionKey(kTable, Private::kStructure)), nullptr);
  table.Commit();
  EXPECT_FALSE(table.IsDirty());
  for (unsigned int part : {Private::kStructure, Private::kRecords, Private::kHeap, Private::kFreeHeap})
    EXPECT_NE(database->Search(Private::PartitionKey(kTable, part)), nullptr) << std::hex << part;
}

TEST_F(DatabaseTest, TablesAreLoadedOnceAndOnlyWhenAskedFor) {
  // The temporary database ends with this statement and stores the table, so the next one finds it
  // on the file.
  Open()->RetrieveTable(kTable);
  Reference<TestDatabase> database = Open();
  EXPECT_EQ(database->SearchTable(kTable), nullptr) << "on the file, but not loaded";
  Table& table = database->RetrieveTable(kTable);
  // A second retrieval returns the same object rather than loading again, which tablesMade
  // confirms with a count of 1.
  EXPECT_EQ(&database->RetrieveTable(kTable), &table);
  EXPECT_EQ(database->SearchTable(kTable), &table);
  EXPECT_EQ(database->tablesMade, 1u);
}

TEST_F(DatabaseTest, AStoredTableComesBackWithItsRowsHeapAndFreeList) {
  std::string rows;
  std::string heap;
  FreeEntries free;
  {
    Reference<TestDatabase> database = Open();
    Table& table = database->RetrieveTable(kTable);
    Fill(table);
    rows = AsString(table.GetRows());
    heap = AsString(table.GetHeap());
    free = FreeListOf(table);
    // Stored by the database's end.
  }
  Reference<TestDatabase> database = Open();
  // Offers a structure that differs from the stored one, so that a rebuild in place of a restore
  // would show in the row width.
  database->initial[kTable.GetValue()] = ColumnEntry(1, 8);
  Table& table = database->RetrieveTable(kTable);
  EXPECT_EQ(table.GetRowWidth(), 8u) << "restored, not rebuilt";
  EXPECT_EQ(table.GetRecordCount(), 2u);
  EXPECT_EQ(AsString(table.GetRows()), rows);
  EXPECT_EQ(AsString(table.GetHeap()), heap);
  ASSERT_EQ(free.size(), 3u);
  // Stored as lengths 4, 4, 9, the entries come back as second, first, third: the order flips
  // within the pair of equal length, while the order of lengths stays.
  EXPECT_EQ(FreeListOf(table), (FreeEntries{free[1], free[0], free[2]})) << "equal lengths come back reversed";
  EXPECT_FALSE(table.IsDirty());
  EXPECT_TRUE(table.IsContentStale());
}

TEST_F(DatabaseTest, TheArchiveHoldsTheFourPartitionsUnderTheDatabasesHeader) {
  std::map<std::string, std::string> expected;
  {
    Reference<TestDatabase> database = Open();
    Table& table = database->RetrieveTable(kTable);
    Fill(table);
    table.Commit();
    // Formats the partition key as 16 hex digits, like the reader's %016x, so both sides can be
    // compared as strings. The buffer has one more place for the terminating zero.
    auto add = [&](unsigned int part, const std::string& bytes) {
      char key[17];
      std::snprintf(key, sizeof key, "%016llx",
                    static_cast<unsigned long long>(Private::PartitionKey(kTable, part).GetValue()));
      expected[key] = Hex(bytes);
    };
    add(Private::kStructure, kStructure);
    add(Private::kRecords, AsString(table.GetRows()));
    add(Private::kHeap, AsString(table.GetHeap()));
    // The free list is stored as a 4-byte count and then 6 bytes per entry, a 2-byte length and a
    // 4-byte offset. The three entries from Fill make 4 + 3 * 6 = 22 bytes.
    std::string free = Little(static_cast<unsigned int>(table.GetFreeList().GetSize()));
    for (const auto& entry : table.GetFreeList()) free += Little(entry.key) + Little(entry.value);
    add(Private::kFreeHeap, free);
  }
  // Runs after the scope above has closed the database, so the reader sees a finished file.
  std::istringstream lines(Testing::RunPython(kArchiveReader, Native("store.dat")));
  std::string client;
  lines >> client;
  char header[17];
  std::snprintf(header, sizeof header, "%016llx",
                static_cast<unsigned long long>(Private::ClientHeader(kDatabaseKey)));
  EXPECT_EQ(client, header);
  // The comparison above takes its value from ClientHeader itself and would follow a change there.
  // This literal pins the upper 32 bits.
  EXPECT_EQ(client.substr(0, 8), "7da9f5ba");
  std::map<std::string, std::string> found;
  for (std::string key, bytes; lines >> key;) {
    std::getline(lines, bytes);
    // After the key is read, the rest of the line starts with the separating space, which is
    // dropped. The check for an empty rest is needed because substr(1) throws on an empty string.
    found[key] = bytes.empty() ? bytes : bytes.substr(1);
  }
  EXPECT_EQ(found, expected);
}

TEST_F(DatabaseTest, RemoveTableLeavesALoadedTableAndRemovesAStoredOne) {
  {
    Reference<TestDatabase> database = Open();
    Fill(database->RetrieveTable(kTable));
    database->RetrieveTable(kTable).Commit();
    // The table is loaded here, so the call leaves it and its committed partitions alone.
    database->RemoveTable(kTable);
    EXPECT_NE(database->Search(Private::PartitionKey(kTable, Private::kStructure)), nullptr);
  }
  Reference<TestDatabase> database = Open();
  // Nothing has been retrieved from this second database yet, so the table is merely stored and
  // its four partitions go. The retrieval below then finds nothing to restore and builds an empty,
  // dirty table.
  database->RemoveTable(kTable);
  for (unsigned int part : {Private::kStructure, Private::kRecords, Private::kHeap, Private::kFreeHeap})
    EXPECT_EQ(database->Search(Private::PartitionKey(kTable, part)), nullptr) << std::hex << part;
  Table& table = database->RetrieveTable(kTable);
  EXPECT_EQ(table.GetRecordCount(), 0u) << "rebuilt from OnInitalise";
  EXPECT_TRUE(table.IsDirty());
}

TEST_F(DatabaseTest, AFileOfAnotherDatabaseStartsEmptyWhenOpenedForWriting) {
  Fill(Open()->RetrieveTable(kTable));
  // Same path, other key: the rows just stored must not appear, and the header becomes that of the
  // new database.
  Reference<TestDatabase> other = Open(kOtherDatabaseKey);
  EXPECT_EQ(other->GetClientHeader(), Private::ClientHeader(kOtherDatabaseKey));
  Table& table = other->RetrieveTable(kTable);
  EXPECT_EQ(table.GetRecordCount(), 0u);
  EXPECT_TRUE(table.IsDirty());
}

TEST_F(DatabaseTest, TablesOfAForeignFileOpenedReadOnlyNeverTurnDirty) {
  Fill(Open()->RetrieveTable(kTable));
  Reference<TestDatabase> other = Open(kOtherDatabaseKey, false);
  Table& table = other->RetrieveTable(Key32("Fresh"));
  // The row is added in memory, but a table that is not persistent has nothing to write back, so
  // the change does not mark it dirty.
  table.AddRecord();
  EXPECT_FALSE(table.IsPersistent());
  EXPECT_FALSE(table.IsDirty());
}

TEST_F(DatabaseTest, AnEmptyStructurePartitionGivesATableWithoutColumns) {
  {
    Reference<TestDatabase> database = Open();
    // Creates the partition with a size of 0. That it exists is what counts: the table is restored
    // without columns, although an initial structure is on offer.
    database->Retrieve(Private::PartitionKey(kTable, Private::kStructure), 0);
  }
  Reference<TestDatabase> database = Open();
  Table& table = database->RetrieveTable(kTable);
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_FALSE(table.IsDirty()) << "not rebuilt";
}

// A restore used to copy the heap partition as it was, so a missing or cut
// heap lost its reserved word and the first allocation handed out reference 0;
// free entries were taken as stored, naming blocks outside the heap.
TEST_F(DatabaseTest, DamagedPartitionsRestoreWithoutReadingPastThem) {
  // A block is its 2-byte length followed by its bytes. The heap below puts it after the 2-byte
  // reserved word, so the block has offset 2 and the heap is 2 + 2 + 3 = 7 bytes long.
  const std::string block = Little(static_cast<unsigned short>(3)) + "abc";
  const std::string heap = std::string(2, '\0') + block;
  auto entry = [](unsigned short length, unsigned int offset) { return Little(length) + Little(offset); };
  struct Case {
    const char* name;
    // Tells a partition that is absent from one that is present with no bytes, which the heap
    // string alone cannot express.
    bool withHeap;
    std::string heap;
    std::string free;
    std::string expectedHeap;
    FreeEntries expectedFree;
  };
  // In the fourth case, offsets 0 and 1 overlap the reserved word, and length 4 at offset 2 would
  // end at 2 + 2 + 4 = 8, past the 7 bytes; length 3 at offset 2 ends at exactly 7 and stays. In
  // the last case, a count of 3 needs 4 + 3 * 6 = 22 bytes and the partition has 10, so the list
  // is dropped whole, its valid first entry included.
  const Case cases[] = {
      {"no heap partition", false, "", "", std::string(2, '\0'), {}},
      {"an empty heap", true, "", "", std::string(2, '\0'), {}},
      {"a heap of one byte", true, std::string(1, '\7'), "", std::string(2, '\0'), {}},
      {"blocks over the reserved word or past the end", true, heap,
       Little(4u) + entry(3, 0) + entry(3, 1) + entry(3, 2) + entry(4, 2), heap, {{3, 2}}},
      {"a count past the partition", true, heap, Little(3u) + entry(3, 2), heap, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's name serves as the table key, so the cases share one file without touching each
    // other's partitions.
    const Key32 key(c.name);
    {
      Reference<TestDatabase> database = Open();
      // Writes a partition directly, sized to the bytes given, so that it can hold contents no
      // table would store.
      auto write = [&](unsigned int part, const std::string& bytes) {
        database->Write(database->Retrieve(Private::PartitionKey(key, part), static_cast<unsigned int>(bytes.size())))
            .Write(bytes.data(), static_cast<unsigned int>(bytes.size()));
      };
      write(Private::kStructure, kStructure);
      // One row and half of another.
      write(Private::kRecords, Little(2u) + Little(5u) + Little(9u));
      if (c.withHeap) write(Private::kHeap, c.heap);
      if (!c.free.empty()) write(Private::kFreeHeap, c.free);
    }
    Reference<TestDatabase> database = Open();
    Table& table = database->RetrieveTable(key);
    // The records partition has 12 bytes, and with rows of 8 bytes that makes one row; the last 4
    // are ignored.
    EXPECT_EQ(table.GetRecordCount(), 1u);
    EXPECT_EQ(AsString(table.GetHeap()), c.expectedHeap);
    EXPECT_EQ(FreeListOf(table), c.expectedFree);
    // Reference 0 would lie on the reserved word, so both allocations must avoid it, whether they
    // reuse a free block or extend the heap.
    EXPECT_NE(table.AllocateData(3), 0u);
    EXPECT_NE(table.AllocateData(3), 0u);
    table.AddRecord();
    // The new row has to be eight zero bytes. Had the leftover 9 stayed in the row storage, the
    // row would begin with it.
    EXPECT_EQ(AsString(table.GetRows()), Little(2u) + Little(5u) + std::string(8, '\0'))
        << "the half row is not part of the new one";
  }
}

}  // namespace
}  // namespace ORV
