#pragma once

#include "framework/core/Array.h"
#include "framework/core/List.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/State.h"
#include "shell/Column.h"
#include "shell/Database.h"
#include "shell/TableIndex.h"

// Structure encoding (no count, no terminator; the end of the bytes ends the
// column list):
//
//   size    field
//   ------  ------------------------------------------------------------------
//   any     the table's client data, as its encode function writes it
//   per column, in list order:
//   4       column key
//   2       column type, 0 to 8
//   any     the column's client data, as its encode function writes it
//
// Table encoding (Encode and Decode), lengths and counts 32-bit:
//
//   size    field
//   ------  ------------------------------------------------------------------
//   4 + S   S, then the structure encoding
//   4 + R   R, then the rows: record count x row width bytes
//   4 + H   H, then the heap, from its reserved zero word on
//   4 + 6F  F, then per free block 2 length and 4 offset, in free-list order
//
// Rows: the fields follow the columns in list order, packed; a column's
// offset is the sum of the widths before it. Heap: bytes 0 and 1 are a
// reserved zero, so reference 0 names no block; a block is a 16-bit length L
// and L bytes, and its reference is the offset of the length word.

namespace ORV {

/// Records of one fixed width: typed columns, every row in one byte block,
/// a heap for variable-length field data with a free list, and a cached
/// content (the row indices the content filter selects).
///
/// Every change of rows or structure ends with the modification step
/// (Modify): the change count goes up, the table turns dirty when it
/// persists, and the content turns stale. Writing back happens only through
/// Commit, the table's end or its database's end. One thread at a time; a
/// worker fills a temporary table and the main thread takes it over with Swap.
class Database::Table : public Vantor::Object,
                        public Vantor::State,
                        public Vantor::List<Column, Vantor::ListPolicy<true, true>> {
  VANTOR_OBJECT_CLASS(Table, Vantor::Object, "ORV::Database::Table")
 public:

  using Object::operator new;
  using Object::operator delete;
  using Object::OnReleaseData;

  class Results;
  class RecordType;
  /// Leaves in results the rows it selects, in the order it wants; results
  /// arrive holding every row in storage order. Must not change the table.
  using Filter = void (*)(void* context, const Table& table, Results& results);

  /// A new empty table of database: no columns, a heap of the reserved word.
  Table(Database& database, Vantor::Key32 key);
  /// The null table, of the null database.
  Table();
  /// A copy with source's columns (through the coders), not dirty and not
  /// persistent; with withRows also its rows, heap and free list.
  Table(const Table& source, bool withRows);
  /// Stores the table when dirty, then releases everything.
  ~Table() override;

  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  /// A new copy (see the copy constructor) that never becomes dirty.
  Vantor::Reference<Table> CreateTemporary(bool withRows) const;

  // Rows.

  /// Appends a row of zeros and returns its record.
  RecordType AddRecord();
  /// The record of row index, or the null record past the last row.
  RecordType GetRecord(unsigned int index);
  /// Releases the row's heap blocks and moves the following rows down.
  void RemoveRecord(unsigned int index);
  /// Exchanges two rows through scratch; no modification step.
  void SwapRows(unsigned int a, unsigned int b, Vantor::Array<unsigned char>& scratch);
  /// Gives every row i the bytes row order[i] held, order naming each row
  /// once; no modification step, as for SwapRows.
  void Reorder(Vantor::ArrayViewOfType<const unsigned int> order);
  /// Makes room for count rows; nothing else changes.
  void Allocate(unsigned int count);
  /// Removes every row and all variable data; the columns stay.
  void Clear();

  // Variable data. No modification step: the field that holds the reference changes.

  /// A heap block for length bytes: the smallest released block that holds
  /// them, or a new one at the end. Never 0.
  unsigned int AllocateData(unsigned short length);
  /// Puts the block at reference (not 0) on the free list under its current length.
  void OnReleaseData(unsigned int reference);
  /// The bytes of the block at reference, for its writer to fill; valid
  /// until the heap next grows. Null when reference names no block.
  unsigned char* GetBlockData(unsigned int reference) noexcept;

  // Content.

  /// The rows the filter selects, rebuilt when stale. Stays this table's
  /// until its next change; retain it to keep it longer.
  const Results& GetContent() const;
  void SetContentFilter(void* context, Filter filter);
  void ClearContentFilter();
  /// Every row, in storage order.
  static void DefaultFilter(void* context, const Table& table, Results& results);

  // Structure and persistence.

  void Encode(Vantor::Data::Encoder& encoder) const;
  /// Replaces structure, rows, heap and free list with an encoding's. False,
  /// failing the decoder, when a length runs past its data: the table is
  /// then left without columns and rows.
  bool Decode(Vantor::Data::Decoder& decoder);
  /// Clears the table and gives it the structure its database has for its key.
  void Rebuild(Access access);
  /// Stores the table when dirty.
  void Commit();
  /// Takes the other table's structure, rows, heap and free list; the other
  /// is left empty, without columns and not dirty.
  void Swap(Table& other);
  /// The modification step, for every writer of rows (record accessors too).
  void Modify();

  Database& GetDatabase() const noexcept { return *mDatabase; }
  Vantor::Object& GetClientData() const noexcept { return *mClientData; }
  /// What the table keeps in step with its rows (TableIndex.h).
  TableIndex& GetIndex() const noexcept { return *mIndex; }
  Vantor::Key32 GetKey() const noexcept { return mKey; }
  unsigned short GetRowWidth() const noexcept { return mRowWidth; }
  unsigned int GetRecordCount() const noexcept { return mRecordCount; }
  const Vantor::Array<unsigned char>& GetRows() const noexcept { return mRows; }
  const Vantor::Array<unsigned char>& GetHeap() const noexcept { return mHeap; }
  /// Released blocks: length to offset, ascending length, of equal lengths
  /// the latest released first.
  using FreeList = Vantor::Sequence<unsigned short, unsigned int, Vantor::StandardCompare, true>;
  const FreeList& GetFreeList() const noexcept { return mFree; }
  const Vantor::Array<unsigned char>& GetNullRow() const noexcept { return mNullRow; }
  bool IsPersistent() const noexcept { return mPersist; }
  bool IsDirty() const noexcept { return mDirty; }
  bool IsContentStale() const noexcept;

 private:
  friend struct Database::Private;
  friend class RecordType;

  static constexpr unsigned int kHeapCapacity = 4096;
  static constexpr unsigned int kRowsCapacity = 1024;

  /// No columns, row width 0, an empty null row.
  void DropStructure() noexcept;
  /// The heap becomes bytes, or the reserved word alone when they cannot
  /// hold it, so that no block is ever handed out at reference 0.
  void AdoptHeap(Vantor::Array<unsigned char>&& bytes);
  void ResetHeap();
  /// Whether reference is the offset of a block's length word with the whole block inside the heap.
  bool NamesBlock(unsigned int reference) const noexcept;
  unsigned short GetLength(unsigned int reference) const noexcept;
  /// Tells the index the table changed wholesale.
  void ResetIndex() noexcept { mIndex->OnReset(*this); }

  Database* mDatabase;
  Vantor::Reference<Vantor::Object> mClientData;
  Vantor::Reference<TableIndex> mIndex;
  Vantor::Key32 mKey;
  unsigned short mRowWidth = 0;
  unsigned int mRecordCount = 0;
  Vantor::Array<unsigned char> mRows;
  Vantor::Array<unsigned char> mHeap;
  FreeList mFree;
  void* mFilterContext = nullptr;
  Filter mFilter = &DefaultFilter;
  mutable Vantor::Reference<Results> mContent;
  Vantor::Array<unsigned char> mNullRow;
  bool mPersist = false;
  bool mDirty = false;
  TableEncoder mEncode;
  TableDecoder mDecode;
  mutable bool mContentGuard = false;
};

/// The rows of a table's content, as row indices in content order.
class Database::Table::Results : public Vantor::ObjectOf<Vantor::State> {
 public:
  /// Of the null table: the null content.
  Results() noexcept;
  explicit Results(const Table& table) noexcept : mTable(&table) {}
  /// The same table and a copy of the indices, sized exactly.
  Results(const Results& source);
  Results& operator=(const Results&) = delete;

  const Table& GetTable() const noexcept { return *mTable; }
  Vantor::Array<unsigned int>& GetIndices() noexcept { return mIndices; }
  const Vantor::Array<unsigned int>& GetIndices() const noexcept { return mIndices; }

 private:
  const Table* mTable;
  Vantor::Array<unsigned int> mIndices;
};

/// The accessor of one record: its table, held, and its row's bytes. The
/// null record points at the table's row of zeros. The pointer into the rows
/// is valid until the table's rows move (the next AddRecord, RemoveRecord,
/// Clear or Decode). Typed field accessors belong to the record store; a
/// writer performs the table's modification step, as Write does.
class Database::Table::RecordType {
 public:
  /// Bytes a field of each column type holds when copied out of a row.
  static constexpr unsigned int kNullSize[Private::kTypeCount] = {2, 1, 2, 0, 4, 0, 0, 0, 8};

  /// The record of row index, or the null record when there is no such row.
  RecordType(Table& table, unsigned int index) noexcept;

  bool IsValid() const noexcept { return mValid; }
  Table& GetTable() const noexcept { return *mTable; }
  unsigned short GetRowWidth() const noexcept { return mRowWidth; }
  const unsigned char* GetData() const noexcept { return mRow; }
  /// The column's field, its width in bytes.
  const unsigned char* GetField(const Column& column) const noexcept { return mRow + column.GetOffset(); }

  /// Copies the column's width of bytes into its field, then the table's
  /// modification step. Nothing for the null record.
  void Write(const Column& column, const void* bytes) noexcept;

 private:
  Vantor::Reference<Table> mTable;
  unsigned short mRowWidth;
  bool mValid;
  unsigned int mRowIndex;
  unsigned char* mRow;
};

}  // namespace ORV

namespace Vantor::Detail {
/// The null table and the null content; they live as long as the process.
template <>
ORV::Database::Table* NullInstance<ORV::Database::Table>::instance;
template <>
ORV::Database::Table::Results* NullInstance<ORV::Database::Table::Results>::instance;
}  // namespace Vantor::Detail
