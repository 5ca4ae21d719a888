/*
 * Stores tables in a partitioned file, four partitions to a table: structure, rows, heap and free
 * list. RetrieveTable loads a table on first request through Private::Restore and keeps it in
 * mTables until the database ends; Private::Store writes the partitions. Restoring has a fixed
 * order: the structure gives the row width that divides the row bytes into records, and the heap's
 * size is needed to check the free list.
 */
#include "shell/Database.h"

#include "framework/core/Allocator.h"
#include "framework/core/Key.h"
#include "shell/Column.h"
#include "shell/Table.h"

#include <utility>

namespace ORV {

using Vantor::Array;
using Vantor::Key32;
using Vantor::Reference;
namespace Data = Vantor::Data;
using PartitionInfo = Vantor::File::Monolith::PartitionInfo;
using Table = Database::Table;

// The constants must equal the keys of these names; the build stops if a constant or the key
// function changes, as stored partitions would no longer be found.
static_assert(Key32("Database").GetValue() == Database::Private::kDatabase);
static_assert(Key32("Records").GetValue() == Database::Private::kRecords);
static_assert(Key32("Heap").GetValue() == Database::Private::kHeap);
static_assert(Key32("FreeHeap").GetValue() == Database::Private::kFreeHeap);

namespace {

constexpr unsigned int kColumnEntrySize = sizeof(Key32) + sizeof(unsigned short);

/// Every byte of a partition; none for a missing one or one too large for
/// an array (which no table could have stored).
Array<unsigned char> ReadWhole(Vantor::File::InStream stream) {
  Array<unsigned char> bytes;
  if (stream.remaining > Vantor::Detail::ArrayCore::kMaxSize) return bytes;
  bytes.SetSize(static_cast<unsigned int>(stream.remaining));
  // Cut to the count really read, so a short read leaves no unread bytes at the end.
  bytes.SetSize(stream.Read(bytes.GetData(), bytes.GetSize()));
  return bytes;
}

void WritePartition(Database& database, Key32 table, unsigned int part,
                    Vantor::ArrayViewOfType<const unsigned char> bytes) {
  const PartitionInfo* partition = database.Retrieve(Database::Private::PartitionKey(table, part), bytes.GetSize());
  database.Write(partition).Write(bytes.GetData(), bytes.GetSize());
}

}  // namespace

Database::Database(Key32 key, Vantor::WStringView path, bool writable)
    : Monolith(path, Private::ClientHeader(key), writable) {}

Database::Database() = default;

Database::~Database() {
  // Tables are committed and released in this body, while the Monolith base they write to is still
  // alive.
  for (auto& item : mTables) item.value->Commit();
  mTables.Clear();
}

// Null means not loaded; the file may still hold the table.
Table* Database::SearchTable(Key32 key) const {
  const Reference<Table>* table = mTables.SearchValue(key, nullptr);
  return table ? table->Get() : nullptr;
}

Table& Database::RetrieveTable(Key32 key) {
  if (Table* loaded = SearchTable(key)) return *loaded;
  // The map owns the table before it is filled, so a search for the key already finds it.
  Table& table = **mTables.Insert(
      key, Reference<Table>(new (Vantor::Heap{}) Table(*this, key)));
  if (const PartitionInfo* structure = Search(Private::PartitionKey(key, Private::kStructure)))
    Private::Restore(table, key, *structure);
  else
    table.Rebuild(GetAccess());
  return table;
}

void Database::RemoveTable(Key32 key) {
  // Does nothing while the table is loaded.
  if (SearchTable(key)) return;
  for (unsigned int part : {Private::kStructure, Private::kRecords, Private::kHeap, Private::kFreeHeap})
    Remove(Private::PartitionKey(key, part));
}

Database::Access Database::GetAccess() noexcept { return Access(); }

void Database::Private::Store(const Table& table) {
  Database& database = *table.mDatabase;
  Array<unsigned char> bytes;
  EncodeStructure(table, bytes);
  WritePartition(database, table.mKey, kStructure, bytes);
  // Only the counted rows go out: 3 records of 12 bytes write 36 bytes, whatever else mRows holds.
  WritePartition(database, table.mKey, kRecords,
                 {table.mRows.GetData(), static_cast<unsigned int>(table.mRecordCount * table.mRowWidth)});
  WritePartition(database, table.mKey, kHeap, table.mHeap);
  bytes.Clear();
  Data::Encoder encoder(bytes);
  EncodeFreeList(table, encoder);
  WritePartition(database, table.mKey, kFreeHeap, bytes);
}

void Database::Private::Restore(Table& table, Key32 key, const PartitionInfo& structure) {
  Database& database = *table.mDatabase;
  table.mKey = key;
  const Array<unsigned char> layout = ReadWhole(database.Read(&structure));
  // Success also promises a row width other than zero, which the division below relies on.
  if (layout.Empty() || !DecodeStructure(layout, table)) return table.ResetIndex();
  table.mRows = ReadWhole(database.Read(PartitionKey(key, kRecords)));
  // Whole rows only: 40 bytes at a width of 12 make 3 records.
  table.mRecordCount = table.mRows.GetSize() / table.mRowWidth;
  table.AdoptHeap(ReadWhole(database.Read(PartitionKey(key, kHeap))));
  const Array<unsigned char> free = ReadWhole(database.Read(PartitionKey(key, kFreeHeap)));
  Data::Decoder decoder(free.GetView());
  DecodeFreeList(decoder, table);
  table.ResetIndex();
}

// Writes the table's client bytes, then key, type and client bytes for each column. Neither a
// column count nor offsets are stored: DecodeColumns reads to the end and works the offsets out
// again, so the order of the columns must be kept.
void Database::Private::EncodeStructure(const Table& table, Array<unsigned char>& bytes) {
  bytes.Clear();
  Data::Encoder encoder(bytes);
  table.mEncode(table, encoder);
  for (const Column& column : table) {
    Data::Detail::EncodeArgumentsR(encoder, column.mKey, column.mType);
    column.mEncode(column, encoder);
  }
}

bool Database::Private::DecodeStructure(Vantor::ArrayViewOfType<const unsigned char> bytes, Table& table) {
  table.DropStructure();
  Data::Decoder decoder(bytes);
  // The table's decoder must consume exactly its own bytes, since the first column entry is read
  // from where it stops. A failure drops the columns already made.
  if (!table.mDecode(table, decoder) || decoder.IsFailed() || !DecodeColumns(decoder, table)) {
    table.DropStructure();
    return false;
  }
  table.mNullRow.SetSize(table.mRowWidth);
  return table.mRowWidth != 0;
}

bool Database::Private::DecodeColumns(Data::Decoder& decoder, Table& table) {
  unsigned int width = 0;
  while (!decoder.AtEnd()) {
    if (decoder.GetRemaining() < kColumnEntrySize) return false;
    Key32 key;
    unsigned short type = 0;
    Data::Detail::DecodeArgumentsR(decoder, key, type);
    // The type is checked before it indexes the size table. The sum is made in unsigned int, so it
    // cannot wrap at 16 bits before the comparison.
    if (type >= kTypeCount || width + kDataTypeSize[type] > kMaxRowWidth) return false;
    // The table's list holds the column from here on.
    Column& column = *new (Vantor::Heap{}) Column(table, key, type);
    // Fields are packed without padding: widths of 4, 2 and 8 give offsets 0, 4 and 6 and a row of
    // 14 bytes.
    column.mOffset = static_cast<unsigned short>(width);
    width += kDataTypeSize[type];
    table.mRowWidth = static_cast<unsigned short>(width);
    // Its result is not consulted; only reading past the end counts as damage.
    column.mDecode(column, decoder);
    if (decoder.IsFailed()) return false;
  }
  return true;
}

void Database::Private::EncodeFreeList(const Table& table, Data::Encoder& encoder) {
  Data::Encode(encoder, table.mFree.GetSize());
  for (const auto& entry : table.mFree) Data::Detail::EncodeArgumentsR(encoder, entry.key, entry.value);
}

bool Database::Private::DecodeFreeList(Data::Decoder& decoder, Table& table) {
  table.mFree.Clear();
  const unsigned int count = Data::Detail::DecodeCount(decoder, kFreeEntrySize);
  // 64 bits wide, like the sum below, so an offset near the 32-bit limit cannot wrap and pass. A
  // block takes its length word plus length bytes: in a heap of 100 bytes, offset 90 with length 8
  // ends at 100 and is kept, while length 9 is skipped.
  const std::uint64_t heapSize = table.mHeap.GetSize();
  for (unsigned int i = 0; i < count; ++i) {
    unsigned short length = 0;
    unsigned int offset = 0;
    Data::Detail::DecodeArgumentsR(decoder, length, offset);
    // A block over the reserved word or past the heap's end would be handed
    // out as reference 0 or written outside the heap.
    if (offset < sizeof length || offset + std::uint64_t{sizeof length} + length > heapSize) continue;
    table.mFree.Insert(length, offset);
  }
  // Skipped blocks do not count as failure; only running out of bytes does.
  return !decoder.IsFailed();
}

}  // namespace ORV
