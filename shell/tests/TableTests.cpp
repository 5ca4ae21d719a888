/*
 * Exercises Database::Table inside a database kept in a file of the test's own: packed rows, the
 * heap of variable-length blocks that rows refer to by offset, the list of released blocks, the
 * cached filtered content, the index told of row changes, and the encoding. The fixture hands a
 * column structure to the database, which builds the table from it on retrieval; rows then go in
 * through records. Small helpers copy the table's raw state into standard containers, so
 * expectations are compared byte for byte. Many expected numbers rest on two facts: a contact row
 * is 8 bytes wide, and the first heap block starts at offset 2.
 */
#include "shell/Table.h"

#include "framework/core/file/Log.h"
#include "framework/core/file/tests/DiskTest.h"
#include "shell/tests/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ORV {
namespace {

using Testing::ColumnEntry;
using Testing::Little;
using Testing::TestDatabase;
using Testing::AsString;
using Testing::View;
using Vantor::Array;
using Vantor::Key32;
using Vantor::Reference;
using Table = Database::Table;
using FreeEntries = std::vector<std::pair<unsigned short, unsigned int>>;

constexpr Key32 kDatabaseKey{"Tables"};
constexpr Key32 kTable{"Contacts"};
constexpr unsigned int kName = Key32("Name").GetValue();
constexpr unsigned int kAge = Key32("Age").GetValue();

// Each pair is a released block's length and its heap reference, in the table's own list order;
// the tests compare that order as well as the contents.
FreeEntries FreeListOf(const Table& table) {
  FreeEntries entries;
  for (const auto& entry : table.GetFreeList()) entries.emplace_back(entry.key, entry.value);
  return entries;
}

std::string RowsOf(const Table& table) { return AsString(table.GetRows()); }
std::string HeapOf(const Table& table) { return AsString(table.GetHeap()); }

/// Keys, types and offsets of the columns in list order.
std::vector<std::tuple<unsigned int, unsigned short, unsigned short>> ColumnsOf(const Table& table) {
  std::vector<std::tuple<unsigned int, unsigned short, unsigned short>> columns;
  for (const Database::Column& column : table)
    columns.emplace_back(column.GetKey().GetValue(), column.GetType(), column.GetOffset());
  return columns;
}

const Database::Column& ColumnAt(const Table& table, unsigned int index) {
  // The walk has no bounds check: index must be less than the number of columns, or the iterator
  // runs past the end.
  auto column = table.begin();
  while (index-- > 0) ++column;
  return *column;
}

/// Decodes table from its own encoding.
void DecodeOwnEncoding(Table& table) {
  // The encoding goes into an array separate from the table, so the decoder's input stays intact
  // while Decode replaces the table's rows and heap.
  Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  table.Encode(encoder);
  Vantor::Data::Decoder decoder(bytes.GetView());
  table.Decode(decoder);
}

class TableTest : public Vantor::File::Testing::DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    mDatabase = new (Vantor::Heap{})
        TestDatabase(kDatabaseKey, Path("tables.dat"), true);
  }
  void TearDown() override {
    // The database is dropped before the base class tears down, the reverse of SetUp, so it is not
    // left holding a file in a folder whose test has ended.
    mDatabase = nullptr;
    DiskTest::TearDown();
  }

  /// The table with key, built from structure when it is new.
  Table& MakeTable(const std::string& structure, Key32 key = kTable) {
    // The structure must be in place before RetrieveTable, which is where a new table gets its
    // columns.
    mDatabase->initial[key.GetValue()] = structure;
    return mDatabase->RetrieveTable(key);
  }

  /// A name (heap reference) and an age (4 bytes) per row.
  Table& MakeContacts(Key32 key = kTable) { return MakeTable(ColumnEntry(kName, 0) + ColumnEntry(kAge, 4), key); }

  // Writes the raw bytes of both numbers: name at offset 0, age at offset 4. The name is a heap
  // reference stored as given, with 0 for none; no block is allocated here, so a test wanting a
  // real one passes the result of AllocateData.
  static void AddContact(Table& table, unsigned int name, unsigned int age) {
    Table::RecordType record = table.AddRecord();
    record.Write(ColumnAt(table, 0), &name);
    record.Write(ColumnAt(table, 1), &age);
  }

  Reference<TestDatabase> mDatabase;
};

TEST_F(TableTest, ANewTableHasNoColumnsNoRowsAndTheReservedHeapWord) {
  Table& table = MakeTable("");
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(table.GetRowWidth(), 0u);
  EXPECT_EQ(table.GetRecordCount(), 0u);
  // The two zero bytes at the front keep offset 0 from being a block, which is what lets a stored
  // reference of 0 mean "no data".
  EXPECT_EQ(HeapOf(table), std::string(2, '\0'));
  EXPECT_TRUE(table.IsPersistent());
}

// Offsets are the running sum of the widths with no alignment padding. Type 0 takes 4 bytes, type
// 3 takes 3, type 8 takes 8 and type 1 takes 1, so the columns start at 0, 4, 7 and 15 and the row
// is 16 wide.
TEST_F(TableTest, ColumnsArePackedInStructureOrder) {
  Table& table = MakeTable(ColumnEntry(1, 0) + ColumnEntry(2, 3) + ColumnEntry(3, 8) + ColumnEntry(4, 1));
  using C = std::tuple<unsigned int, unsigned short, unsigned short>;
  EXPECT_EQ(ColumnsOf(table), (std::vector<C>{{1, 0, 0}, {2, 3, 4}, {3, 8, 7}, {4, 1, 15}}));
  EXPECT_EQ(table.GetRowWidth(), 16u);
  EXPECT_EQ(AsString(table.GetNullRow()), std::string(16, '\0'));
}

// A block takes a 2-byte length word plus its data. In the first case the empty block sits at 2
// and ends at 4, and the 10-byte one runs from 4 to 16. In the last, 7 bytes do not fit the
// released 6 and take the 20-byte block at 10; 21 bytes fit nothing, so they go to the end at 32
// and the heap grows to 32 + 2 + 21 = 55.
TEST_F(TableTest, HeapBlocksComeFromTheBestFittingReleasedBlockOrTheEnd) {
  // An allocation of n (expecting reference) or a release (n = -1) of reference.
  struct Step {
    int length;
    unsigned int reference;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    unsigned int heapSize;
    FreeEntries free;
  };
  const Case cases[] = {
      {"0 then 10 bytes", {{0, 2}, {10, 4}}, 16, {}},
      {"of two equal blocks the one released last", {{10, 2}, {10, 14}, {-1, 2}, {-1, 14}, {8, 14}, {-1, 14}}, 26,
       {{8, 14}, {10, 2}}},
      {"the smallest that holds it, or a new one", {{6, 2}, {20, 10}, {-1, 2}, {-1, 10}, {7, 10}, {21, 32}}, 55,
       {{6, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table& table = MakeTable("", Key32(c.name));
    for (const Step& step : c.steps) {
      // A negative length marks a release, since 0 is itself a valid length to allocate.
      if (step.length < 0) {
        table.OnReleaseData(step.reference);
        continue;
      }
      EXPECT_EQ(table.AllocateData(static_cast<unsigned short>(step.length)), step.reference);
      unsigned short word = 0;
      // Blocks may start at odd offsets, so the length word is copied out instead of being read
      // through a short pointer. After reuse it holds the new length: the 10-byte block given out
      // for 8 bytes later returns to the free list as 8.
      std::memcpy(&word, table.GetHeap().GetData() + step.reference, sizeof word);
      EXPECT_EQ(word, step.length) << "the length word names what was asked for";
    }
    EXPECT_EQ(table.GetHeap().GetSize(), c.heapSize);
    EXPECT_EQ(FreeListOf(table), c.free);
  }
}

TEST_F(TableTest, RemovingARowReleasesItsHeapBlocksAndMovesTheRestDown) {
  Table& table = MakeContacts();
  AddContact(table, 0, 41);
  const unsigned int name = table.AllocateData(5);
  AddContact(table, name, 42);
  AddContact(table, 0, 43);
  // The first row has name 0, so its removal frees nothing and only shifts the other two down. The
  // second call again takes row 0, which is now the row that owns the 5-byte block, and that block
  // joins the free list.
  table.RemoveRecord(0);
  EXPECT_TRUE(FreeListOf(table).empty()) << "a zero reference names no block";
  EXPECT_EQ(RowsOf(table), Little(name) + Little(42u) + Little(0u) + Little(43u));
  table.RemoveRecord(0);
  EXPECT_EQ(FreeListOf(table), (FreeEntries{{5, name}}));
  EXPECT_EQ(table.GetRecordCount(), 1u);
  EXPECT_EQ(RowsOf(table), Little(0u) + Little(43u));
}

TEST_F(TableTest, RemovingARowWhoseStoredReferenceNamesNoBlockReleasesNothing) {
  // A stored row may hold any reference: one past the heap used to be read
  // past it and put on the free list, where the next block was written.
  Table& table = MakeContacts();
  // The heap is 7 bytes: the reserved word, the length 3 at offset 2, and "abc". Reference 1 lies
  // in the reserved word and would read the bytes 0 and 3 as the length 768; 6 leaves a single
  // byte for the length word; 7 is the end of the heap; the last two lie far outside.
  const std::string heap = std::string(2, '\0') + Little(std::uint16_t{3}) + "abc";
  const unsigned int references[] = {1, 6, 7, 1000, 0xFFFFFFFFu};
  std::string rows;
  for (const unsigned int reference : references) rows += Little(reference) + Little(0u);
  const std::string structure = ColumnEntry(kName, 0) + ColumnEntry(kAge, 4);
  // Spells out the layout Decode reads: column structure, rows and heap, each preceded by its size
  // in bytes as a 4-byte number, then the number of released blocks, here 0.
  const std::string encoding = Little(static_cast<unsigned int>(structure.size())) + structure +
                               Little(static_cast<unsigned int>(rows.size())) + rows +
                               Little(static_cast<unsigned int>(heap.size())) + heap + Little(0u);
  Vantor::Data::Decoder decoder(View(encoding));
  ASSERT_TRUE(table.Decode(decoder));
  for (const unsigned int reference : references) {
    table.RemoveRecord(0);
    EXPECT_TRUE(FreeListOf(table).empty()) << reference;
  }
  EXPECT_EQ(HeapOf(table), heap);
}

TEST_F(TableTest, ContentFollowsTheFilterAndIsRebuiltOnlyAfterAChange) {
  Table& table = MakeContacts();
  for (unsigned int age : {10u, 11u, 12u}) AddContact(table, 0, age);
  // Holding a reference keeps the old results alive across the next rebuild, so the test can show
  // that a rebuild makes a new object and leaves the one a caller holds unchanged.
  const Reference<const Table::Results> before(&table.GetContent());
  EXPECT_EQ(before->GetIndices(), (Array<unsigned int>{0, 1, 2}));
  EXPECT_EQ(&table.GetContent(), before.Get()) << "nothing changed, nothing rebuilt";
  AddContact(table, 0, 13);
  EXPECT_EQ(table.GetContent().GetIndices(), (Array<unsigned int>{0, 1, 2, 3}));
  EXPECT_EQ(before->GetIndices(), (Array<unsigned int>{0, 1, 2})) << "a held content keeps its rows";

  // The filter receives results already filled with the rows 0 to 3 and may drop or reorder them.
  // Walking from the back and keeping odd indices gives 3, 1. Setting or clearing the filter takes
  // effect on the next GetContent although no row changed.
  table.SetContentFilter(nullptr, [](void*, const Table&, Table::Results& results) {
    Array<unsigned int>& rows = results.GetIndices();
    Array<unsigned int> odd;
    for (unsigned int i = rows.GetSize(); i-- > 0;)
      if (rows[i] % 2) odd.Append(rows[i]);
    rows = odd;
  });
  EXPECT_EQ(table.GetContent().GetIndices(), (Array<unsigned int>{3, 1}));
  EXPECT_EQ(&table.GetContent().GetTable(), &table);
  table.ClearContentFilter();
  EXPECT_EQ(table.GetContent().GetIndices().GetSize(), 4u);
}

// The messages are collected in a global because the log's output routine is passed as a plain
// function and gets no context to carry a container.
std::vector<std::string> gLogged;
void Capture(Key32, Vantor::Debug::LogType, Vantor::CStringView text) {
  gLogged.emplace_back(text.GetData(), text.GetSize());
}

TEST_F(TableTest, AFilterAskingForTheContentIsLoggedAndStillServed) {
  Table& table = MakeContacts();
  AddContact(table, 0, 1);
  gLogged.clear();
  const Vantor::Debug::OutputRoutine previous = Vantor::File::log.GetOutput();
  Vantor::File::log.SetOutput(&Capture);
  // The nested call rebuilds again; only the outer one asks, or it would never end.
  int calls = 0;
  // The outer GetContent runs the filter with calls at 0, which asks for the content again; that
  // nested call logs the message and runs the filter a second time. With calls now at 1 it asks no
  // more, so one message and two calls remain.
  table.SetContentFilter(&calls, [](void* context, const Table& self, Table::Results&) {
    if ((*static_cast<int*>(context))++ == 0) self.GetContent();
  });
  EXPECT_EQ(table.GetContent().GetIndices().GetSize(), 1u);
  // The previous output is restored before the expectations that follow, so later messages no
  // longer reach Capture.
  Vantor::File::log.SetOutput(previous);
  EXPECT_EQ(gLogged, (std::vector<std::string>{"GetContent re-entrant"}));
  EXPECT_EQ(calls, 2);
}

TEST_F(TableTest, ChangesCountAndMakeDirtyExceptForTheHeapAndRowOrderHelpers) {
  // counts says whether the change must raise the change count and make the table dirty; the two
  // are expected to go together.
  struct Case {
    const char* name;
    std::function<void(Table&, TestDatabase&)> change;
    bool counts;
  };
  const Case cases[] = {
      {"AddRecord", [](Table& t, TestDatabase&) { t.AddRecord(); }, true},
      {"RemoveRecord", [](Table& t, TestDatabase&) { t.RemoveRecord(0); }, true},
      {"Clear", [](Table& t, TestDatabase&) { t.Clear(); }, true},
      {"a record's Write", [](Table& t, TestDatabase&) { t.GetRecord(1).Write(ColumnAt(t, 1), "\1\2\3\4"); }, true},
      {"Decode", [](Table& t, TestDatabase&) { DecodeOwnEncoding(t); }, true},
      {"Rebuild", [](Table& t, TestDatabase& d) { t.Rebuild(d.GetAccess()); }, true},
      {"Swap", [](Table& t, TestDatabase&) { t.Swap(*t.CreateTemporary(true)); }, true},
      {"SwapRows",
       [](Table& t, TestDatabase&) {
         Array<unsigned char> scratch;
         t.SwapRows(0, 1, scratch);
       },
       false},
      {"Reorder",
       [](Table& t, TestDatabase&) {
         const unsigned int order[] = {1, 0};
         t.Reorder({order, 2});
       },
       false},
      {"AllocateData", [](Table& t, TestDatabase&) { t.AllocateData(3); }, false},
      {"OnReleaseData", [](Table& t, TestDatabase&) { t.OnReleaseData(t.AllocateData(3)); }, false},
      {"Allocate", [](Table& t, TestDatabase&) { t.Allocate(100); }, false},
      {"a filter change", [](Table& t, TestDatabase&) { t.ClearContentFilter(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table& table = MakeContacts(Key32(c.name));
    AddContact(table, 0, 1);
    AddContact(table, 0, 2);
    // Commit clears the dirty flag left by adding the rows, and GetContent brings the cached
    // content up to date. Both must come before the change, or the checks below would see the
    // setup's effects.
    table.Commit();
    table.GetContent();
    const unsigned int changes = table.GetChangeCount();
    c.change(table, *mDatabase);
    EXPECT_EQ(table.GetChangeCount() != changes, c.counts);
    EXPECT_EQ(table.IsDirty(), c.counts);
    // Staleness is checked only for changes that count. The reverse does not hold in general: a
    // new filter calls for new content without being a change of the table.
    if (c.counts) {
      EXPECT_TRUE(table.IsContentStale());
    }
  }
}

TEST_F(TableTest, SwapRowsExchangesTheBytesAndLeavesTheContentCached) {
  Table& table = MakeContacts();
  AddContact(table, 5, 50);
  AddContact(table, 6, 60);
  table.Commit();
  const Table::Results& content = table.GetContent();
  // The swap goes through the caller's scratch array, which ends up one row wide, here 8 bytes.
  // The names 5 and 6 need not be real blocks, as a swap only moves row bytes.
  Array<unsigned char> scratch;
  table.SwapRows(0, 1, scratch);
  EXPECT_EQ(RowsOf(table), Little(6u) + Little(60u) + Little(5u) + Little(50u));
  EXPECT_EQ(scratch.GetSize(), 8u);
  EXPECT_EQ(&table.GetContent(), &content);
}

TEST_F(TableTest, ReorderGivesEveryRowTheBytesOfTheRowItsOrderNames) {
  Table& table = MakeContacts();
  for (unsigned int i = 0; i < 3; ++i) AddContact(table, 5 + i, 50 + i);
  const std::string heap = HeapOf(table);
  const Table::Results& content = table.GetContent();
  // order[i] names the old row whose bytes row i receives. With {2, 0, 1}, row 0 gets the old row
  // 2 (7, 52), row 1 the old row 0 (5, 50) and row 2 the old row 1 (6, 51).
  const unsigned int order[] = {2, 0, 1};
  table.Reorder({order, 3});
  EXPECT_EQ(RowsOf(table), Little(7u) + Little(52u) + Little(5u) + Little(50u) + Little(6u) + Little(51u));
  EXPECT_EQ(HeapOf(table), heap);
  EXPECT_EQ(&table.GetContent(), &content);
}

// What an index is told, for every change of the rows: a row's change before
// it lands (so the index reads what the row held), a wholesale one after.
TEST_F(TableTest, TheIndexHearsOfEveryRowChange) {
  // The log is set before the first table is made, so the tables' indexes can report to it from
  // the start.
  mDatabase->indexLog = std::make_shared<std::vector<std::string>>();
  struct Case {
    const char* name;
    std::function<void(Table&, TestDatabase&)> change;
    std::vector<std::string> told;
  };
  // Each text is one call to the index. "write 1 @4 07000000 (was 02000000)" means row 1, column
  // offset 4, the new bytes, and the bytes still in the row at that moment: the age 2 written in
  // the setup. The number after "reset" is the row count the index finds, so Decode gives 2 and
  // Clear gives 0.
  const Case cases[] = {
      {"AddRecord", [](Table& t, TestDatabase&) { t.AddRecord(); }, {"add 2"}},
      {"a record's Write",
       [](Table& t, TestDatabase&) { t.GetRecord(1).Write(ColumnAt(t, 1), "\7\0\0\0"); },
       {"write 1 @4 07000000 (was 02000000)"}},
      {"RemoveRecord", [](Table& t, TestDatabase&) { t.RemoveRecord(0); }, {"remove 0"}},
      {"SwapRows",
       [](Table& t, TestDatabase&) {
         Array<unsigned char> scratch;
         t.SwapRows(0, 1, scratch);
       },
       {"swap 0 1"}},
      {"Reorder",
       [](Table& t, TestDatabase&) {
         const unsigned int order[] = {1, 0};
         t.Reorder({order, 2});
       },
       {"reorder 1 0"}},
      {"Clear", [](Table& t, TestDatabase&) { t.Clear(); }, {"reset 0"}},
      {"Decode", [](Table& t, TestDatabase&) { DecodeOwnEncoding(t); }, {"reset 2"}},
      {"Rebuild", [](Table& t, TestDatabase& d) { t.Rebuild(d.GetAccess()); }, {"reset 0", "reset 0"}},
      {"a copy with rows", [](Table& t, TestDatabase&) { t.CreateTemporary(true); }, {"copy"}},
      {"a copy without rows", [](Table& t, TestDatabase&) { t.CreateTemporary(false); }, {"reset 0"}},
      // The other table is left empty, with the index this one had.
      {"Swap", [](Table& t, TestDatabase&) { t.Swap(*t.CreateTemporary(true)); }, {"copy", "reset 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table& table = MakeContacts(Key32(c.name));
    AddContact(table, 0, 1);
    AddContact(table, 0, 2);
    // Drops what the two setup rows reported, leaving only the calls made by the change itself.
    mDatabase->indexLog->clear();
    c.change(table, *mDatabase);
    EXPECT_EQ(*mDatabase->indexLog, c.told);
  }
}

TEST_F(TableTest, SwapHandsTheIndexOverWithTheRows) {
  mDatabase->indexLog = std::make_shared<std::vector<std::string>>();
  Table& table = MakeContacts();
  const Reference<Table> worker = table.CreateTemporary(false);
  AddContact(*worker, 0, 20);
  // The addresses are taken before the swap, since afterwards each table answers GetIndex with the
  // other's index.
  Database::TableIndex* kept = &worker->GetIndex();
  Database::TableIndex* old = &table.GetIndex();
  table.Swap(*worker);
  EXPECT_EQ(&table.GetIndex(), kept);
  EXPECT_EQ(&worker->GetIndex(), old);
}

TEST_F(TableTest, ARestoredTableResetsItsIndexWithItsRows) {
  Table& table = MakeContacts();
  AddContact(table, 0, 1);
  AddContact(table, 0, 2);
  table.Commit();
  // The old database has to go in a statement of its own: assigning the new one directly would
  // construct it while the old one still existed on the same file.
  mDatabase = nullptr;
  mDatabase = new (Vantor::Heap{}) TestDatabase(kDatabaseKey, Path("tables.dat"), true);
  // Set after the reopening but before the table is retrieved, so the log catches the restore: one
  // reset with both rows already present, and no "add" for each row.
  mDatabase->indexLog = std::make_shared<std::vector<std::string>>();
  EXPECT_EQ(mDatabase->RetrieveTable(kTable).GetRecordCount(), 2u);
  EXPECT_EQ(*mDatabase->indexLog, (std::vector<std::string>{"reset 2"}));
}

TEST_F(TableTest, ATemporaryCopiesTheColumnsThroughTheCodersAndNeverTurnsDirty) {
  // With client data on, the structure carries extra coder bytes: a number for the table first,
  // then one after each column entry. The flag must be set before the table is made, or those
  // numbers would be taken for column entries.
  mDatabase->clientData = true;
  // Each coder reads and writes a 4-byte number.
  Table& table = MakeTable(Little(0u) + ColumnEntry(kName, 0) + Little(0u) + ColumnEntry(kAge, 4) + Little(0u));
  ASSERT_EQ(table.GetRowWidth(), 8u);
  // The numbers decoded as 0 are changed to 7 and 9 after the table is built, so finding 7 and 9
  // in the copy shows that it took the current values and not the original structure.
  static_cast<TestDatabase::Number&>(table.GetClientData()).GetValue() = 7;
  static_cast<TestDatabase::Number&>(ColumnAt(table, 1).GetClientData()).GetValue() = 9;
  AddContact(table, table.AllocateData(4), 30);
  // Leaves one released block behind, so that the comparison of free lists for the full copy has
  // an entry to compare.
  table.OnReleaseData(table.AllocateData(6));

  const Reference<Table> empty = table.CreateTemporary(false);
  EXPECT_EQ(ColumnsOf(*empty), ColumnsOf(table));
  EXPECT_EQ(empty->GetKey(), table.GetKey());
  EXPECT_EQ(empty->GetRecordCount(), 0u);
  EXPECT_EQ(HeapOf(*empty), std::string(2, '\0'));
  EXPECT_NE(&empty->GetClientData(), &table.GetClientData());
  EXPECT_EQ(static_cast<TestDatabase::Number&>(empty->GetClientData()).GetValue(), 7u);
  EXPECT_EQ(static_cast<TestDatabase::Number&>(ColumnAt(*empty, 1).GetClientData()).GetValue(), 9u);
  empty->AddRecord();
  EXPECT_FALSE(empty->IsDirty());
  EXPECT_FALSE(empty->IsPersistent());

  const Reference<Table> full = table.CreateTemporary(true);
  EXPECT_EQ(RowsOf(*full), RowsOf(table));
  EXPECT_EQ(HeapOf(*full), HeapOf(table));
  EXPECT_EQ(FreeListOf(*full), FreeListOf(table));
}

TEST_F(TableTest, SwapTakesTheOthersRowsAndLeavesItEmpty) {
  Table& table = MakeContacts();
  const Reference<Table> worker = table.CreateTemporary(false);
  AddContact(*worker, worker->AllocateData(2), 20);
  AddContact(*worker, 0, 21);
  const std::string rows = RowsOf(*worker);
  const std::string heap = HeapOf(*worker);
  // Commit makes the table clean first, so the dirty flag checked below can only come from Swap.
  // The worker loses its columns too, hence its row width of 0, and as a temporary it stays clean.
  table.Commit();
  table.Swap(*worker);
  EXPECT_EQ(RowsOf(table), rows);
  EXPECT_EQ(HeapOf(table), heap);
  EXPECT_EQ(table.GetRecordCount(), 2u);
  EXPECT_TRUE(table.IsDirty());
  EXPECT_TRUE(worker->IsEmpty());
  EXPECT_EQ(worker->GetRowWidth(), 0u);
  EXPECT_EQ(worker->GetRecordCount(), 0u);
  EXPECT_FALSE(worker->IsDirty());
}

TEST_F(TableTest, AnEncodedTableDecodesWhole) {
  Table& table = MakeContacts();
  AddContact(table, table.AllocateData(3), 1);
  const unsigned int a = table.AllocateData(8);
  const unsigned int b = table.AllocateData(8);
  const unsigned int c = table.AllocateData(2);
  // The blocks lie at a = 7, b = 17 and c = 27, after the row's 3-byte block at 2. The list runs
  // by rising length with the latest release first among equals: (2, 27), (8, 17), (8, 7).
  // Decoding takes the entries in that order and again puts the later one first, so the two 8-byte
  // blocks trade places.
  for (unsigned int block : {a, b, c}) table.OnReleaseData(block);
  Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  table.Encode(encoder);

  Table& copy = MakeTable("", Key32("Copy"));
  Vantor::Data::Decoder decoder(bytes.GetView());
  EXPECT_TRUE(copy.Decode(decoder));
  EXPECT_TRUE(decoder.AtEnd());
  EXPECT_EQ(ColumnsOf(copy), ColumnsOf(table));
  EXPECT_EQ(RowsOf(copy), RowsOf(table));
  EXPECT_EQ(HeapOf(copy), HeapOf(table));
  EXPECT_EQ(FreeListOf(table), (FreeEntries{{2, c}, {8, b}, {8, a}}));
  EXPECT_EQ(FreeListOf(copy), (FreeEntries{{2, c}, {8, a}, {8, b}})) << "equal lengths come back reversed";
}

TEST_F(TableTest, AnEmptyTableEncodesToNoRows) {
  Table& table = MakeTable("");
  Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  table.Encode(encoder);
  // 18 bytes in all: a structure size of 0, a row size of 0, a heap size of 2 with the reserved
  // word, and a released block count of 0. Decoding this over a filled table takes away its
  // columns as well as its rows.
  EXPECT_EQ(AsString(bytes), Little(0u) + Little(0u) + Little(2u) + std::string(2, '\0') + Little(0u));
  Table& other = MakeContacts(Key32("Other"));
  AddContact(other, 0, 1);
  Vantor::Data::Decoder decoder(bytes.GetView());
  other.Decode(decoder);
  EXPECT_EQ(other.GetRecordCount(), 0u);
  EXPECT_TRUE(other.IsEmpty());
}

TEST_F(TableTest, AnEmptyStructureDecodesToNoColumnsAndFalse) {
  Table& table = MakeContacts();
  // False here means "no columns", not only "damaged": empty input gives it too, and the columns
  // the table had before are gone.
  EXPECT_FALSE(Database::Private::DecodeStructure({}, table));
  EXPECT_TRUE(table.IsEmpty());
}

// Damaged structure data used to be read as given: an unknown type indexed
// past the width table, widths wrapped past 65535 and a short last piece or a
// greedy column coder read past the bytes.
TEST_F(TableTest, DamagedStructureDataGivesATableWithoutColumns) {
  const std::string good = ColumnEntry(kName, 0);
  std::string wide;
  // 8192 columns of 8 bytes make a row of 65536, one byte more than the widest row allowed.
  for (int i = 0; i < 8192; ++i) wide += ColumnEntry(i, 8);
  struct Case {
    const char* name;
    std::string structure;
    bool clientData;
  };
  const Case cases[] = {
      {"a type above 8", good + ColumnEntry(kAge, 9), false},
      {"a row past 65535 bytes", wide, false},
      {"a piece shorter than a column entry", good + ColumnEntry(kAge, 4).substr(0, 5), false},
      {"a column coder reading past the end", Little(0u) + good + Little(0u) + ColumnEntry(kAge, 4) + "\1\2", true},
      {"a table coder reading past the end", "\1\2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag is set for each case before its table is made, because it decides whether the bytes
    // between column entries are read by coders. The two trailing bytes "\1\2" are then too few
    // for the 4-byte number a coder reads.
    mDatabase->clientData = c.clientData;
    Table& table = MakeContacts(Key32(c.name));
    EXPECT_FALSE(Database::Private::DecodeStructure(View(c.structure), table));
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.GetRowWidth(), 0u);
    EXPECT_EQ(table.GetNullRow().GetSize(), 0u);
  }
}

TEST_F(TableTest, ARowOfExactly65535BytesIsAccepted) {
  std::string structure;
  // 8191 columns of 8 bytes give 65528, and a last one of type 7 adds 7 bytes to reach 65535, the
  // largest width an unsigned short can hold.
  for (int i = 0; i < 8191; ++i) structure += ColumnEntry(i, 8);
  structure += ColumnEntry(8191, 7);
  Table& table = MakeTable("");
  EXPECT_TRUE(Database::Private::DecodeStructure(View(structure), table));
  EXPECT_EQ(table.GetRowWidth(), 65535u);
}

// Decode used to take its lengths on trust and read past the decoder's data.
TEST_F(TableTest, ATruncatedEncodingDecodesToNothingAndFails) {
  Table& table = MakeContacts();
  // One row with a block and one released block give all four parts of the encoding some content,
  // so the cuts fall inside each of them as well as between them.
  AddContact(table, table.AllocateData(3), 1);
  table.OnReleaseData(table.AllocateData(4));
  Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  table.Encode(encoder);
  Table& target = MakeTable("", Key32("Target"));
  // Tries each proper prefix, from no bytes to all but the last. The same target is reused, so a
  // failed decode must also leave it fit for the next one.
  for (unsigned int length = 0; length < bytes.GetSize(); ++length) {
    SCOPED_TRACE(length);
    // A copy of exactly length bytes, so the sanitizer sees any read past it.
    const Array<unsigned char> cut(Vantor::ArrayViewOfType<const unsigned char>(bytes.GetData(), length));
    Vantor::Data::Decoder decoder(cut.GetView());
    EXPECT_FALSE(target.Decode(decoder));
    EXPECT_TRUE(decoder.IsFailed());
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_EQ(target.GetRecordCount(), 0u);
    EXPECT_EQ(HeapOf(target), std::string(2, '\0'));
  }
}

TEST_F(TableTest, TheNullRecordReadsAsZerosAndIgnoresWrites) {
  Table& table = MakeContacts();
  AddContact(table, 0, 3);
  // There is only one row, so index 5 yields an invalid record whose data is the table's null row,
  // 8 zero bytes. Its Write must change nothing, as the null row has to go on reading as zeros.
  Table::RecordType record = table.GetRecord(5);
  EXPECT_FALSE(record.IsValid());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.GetData()), 8), std::string(8, '\0'));
  table.Commit();
  record.Write(ColumnAt(table, 1), "\7\7\7\7");
  EXPECT_EQ(AsString(table.GetNullRow()), std::string(8, '\0'));
  EXPECT_FALSE(table.IsDirty());
}

}  // namespace
}  // namespace ORV
