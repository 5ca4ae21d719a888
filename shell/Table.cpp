/*
 * Keeps fixed-width rows packed in one byte array and variable-length field data in a separate
 * heap, which type 0 fields name by offset. Adding, removing or writing a row tells the index and
 * calls Modify, which drops the cached row selection and marks a persistent table dirty for Commit
 * to store. GetContent rebuilds that selection on demand by running the filter. Structure passes
 * between tables as encoded bytes, so copying, swapping, decoding and rebuilding all go through
 * DecodeStructure. Rows, heap and free list depend on each other's offsets and have to be replaced
 * together.
 */
#include "shell/Table.h"

#include "framework/core/Allocator.h"
#include "framework/core/file/Log.h"
#include "framework/system/DebugPrint.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace ORV {

using Vantor::Array;
using Vantor::Reference;
namespace Data = Vantor::Data;
using Table = Database::Table;

namespace {

constexpr unsigned int kReservedWord = 2;

/// The coders every table and column starts with: no client data to write,
/// and reading none succeeds.
void WriteNothing(const Table&, Data::Encoder&) {}
bool ReadNothing(Table&, Data::Decoder&) { return true; }

/// Grows bytes to size, doubling the buffer when short as appending does.
void GrowTo(Array<unsigned char>& bytes, unsigned int size) {
  if (size > bytes.GetCapacity()) bytes.Reserve(Array<unsigned char>::CalculateExpandedCapacity(size));
  bytes.SetSize(size);
}

/// count rows of width bytes; a table cannot hold more than one array.
unsigned int RowBytes(unsigned int count, unsigned short width) {
  // The product is formed in 64 bits so that the limit check sees its true size: 70000 rows of
  // 65535 bytes are 4587450000 bytes, which 32 bits would wrap to 292482704.
  const std::uint64_t bytes = std::uint64_t{count} * width;
  if (bytes > Vantor::Detail::ArrayCore::kMaxSize) Vantor::Detail::ArrayCore::TooLarge(count);
  return static_cast<unsigned int>(bytes);
}

}  // namespace

Table::Table(Database& database, Vantor::Key32 key)
    : mDatabase(&database), mKey(key), mEncode(&WriteNothing), mDecode(&ReadNothing) {
  mClientData = database.OnCreateTableClientData(*this, mEncode, mDecode);
  mIndex = database.OnCreateTableIndex(*this);
  mPersist = database.valid;
  mHeap.Reserve(kHeapCapacity);
  ResetHeap();
  mRows.Reserve(kRowsCapacity);
}

Table::Table()
    : mDatabase(Vantor::Detail::NullInstance<Database>::instance), mEncode(&WriteNothing), mDecode(&ReadNothing) {
  mPersist = mDatabase->valid;
  mHeap.Reserve(kHeapCapacity);
  ResetHeap();
}

Table::Table(const Table& source, bool withRows)
    : Object(),
      State(),
      List(),
      mDatabase(source.mDatabase),
      mKey(source.mKey),
      mFilterContext(source.mFilterContext),
      mFilter(source.mFilter),
      mEncode(&WriteNothing),
      mDecode(&ReadNothing) {
  // Comes before the structure is decoded, because the structure bytes begin with the table's
  // client data. mPersist keeps its default of false, so Modify never marks the copy dirty and the
  // Commit in its destructor stores nothing.
  mClientData = mDatabase->OnCreateTableClientData(*this, mEncode, mDecode);
  Array<unsigned char> structure;
  Private::EncodeStructure(source, structure);
  Private::DecodeStructure(structure, *this);
  if (withRows) {
    mRecordCount = source.mRecordCount;
    mRows = source.mRows;
    mHeap = source.mHeap;
    mFree = source.mFree;
    // Copied last, so that OnCopy finds the rows, heap and free list already in place.
    mIndex = source.mIndex->OnCopy(*this);
    return;
  }
  mRows.Reserve(source.mRows.GetSize());
  mHeap.Reserve(source.mHeap.GetSize());
  ResetHeap();
  mIndex = mDatabase->OnCreateTableIndex(*this);
  ResetIndex();
}

Table::~Table() { Commit(); }

Reference<Table> Table::CreateTemporary(bool withRows) const {
  return Reference<Table>(new (Vantor::Heap{})
                              Table(*this, withRows));
}

Table::RecordType Table::AddRecord() {
  const unsigned int index = mRecordCount;
  // The new row starts after the whole rows, not at the end of the array. With width 10, two
  // records and 25 bytes, it starts at 20, the array grows to 30, and bytes 20 to 29 are zeroed.
  const unsigned int start = RowBytes(index, mRowWidth);
  // Bytes left over behind the last whole row (a damaged records partition)
  // become part of the new row, which is zeroed whole.
  GrowTo(mRows, start + mRowWidth);
  if (mRowWidth) std::memset(mRows.GetData() + start, 0, mRowWidth);
  Modify();
  ++mRecordCount;
  mIndex->OnAdd(*this, index);
  return RecordType(*this, index);
}

Table::RecordType Table::GetRecord(unsigned int index) { return RecordType(*this, index); }

void Table::RemoveRecord(unsigned int index) {
  assert(index < mRecordCount);
  mIndex->OnRemove(*this, index);
  const unsigned int start = RowBytes(index, mRowWidth);
  for (const Column& column : *this) {
    if (column.GetType() != 0) continue;
    // A type 0 field holds a 32-bit heap reference. It is copied out because packed rows give no
    // alignment, and it has to be read before the row's bytes are removed below.
    unsigned int reference = 0;
    std::memcpy(&reference, mRows.GetData() + start + column.GetOffset(), sizeof reference);
    // Stored rows hold whatever the file held: a reference that names no
    // block of the heap used to be read past the heap and put on the free
    // list, to be written through at the next block handed out.
    if (reference && NamesBlock(reference)) OnReleaseData(reference);
  }
  mRows.Remove(start, mRowWidth);
  --mRecordCount;
  Modify();
}

void Table::SwapRows(unsigned int a, unsigned int b, Array<unsigned char>& scratch) {
  assert(a < mRecordCount && b < mRecordCount);
  scratch.SetSize(mRowWidth);
  if (a == b || mRowWidth == 0) return;
  mIndex->OnSwap(*this, a, b);
  unsigned char* rowA = mRows.GetData() + RowBytes(a, mRowWidth);
  unsigned char* rowB = mRows.GetData() + RowBytes(b, mRowWidth);
  std::memcpy(scratch.GetData(), rowA, mRowWidth);
  std::memcpy(rowA, rowB, mRowWidth);
  std::memcpy(rowB, scratch.GetData(), mRowWidth);
}

// Builds the new order in a second array, since a source row may already have been overwritten in
// place. Rows A, B, C with order 2, 0, 1 become C, A, B.
void Table::Reorder(Vantor::ArrayViewOfType<const unsigned int> order) {
  assert(order.GetSize() == mRecordCount);
  if (mRowWidth == 0) return;
  Array<unsigned char> rows;
  rows.SetSizeForOverwrite(mRows.GetSize());
  const unsigned int whole = RowBytes(mRecordCount, mRowWidth);
  for (unsigned int i = 0; i < mRecordCount; ++i)
    std::memcpy(rows.GetData() + RowBytes(i, mRowWidth), mRows.GetData() + RowBytes(order[i], mRowWidth), mRowWidth);
  // Bytes behind the last whole row (a damaged records partition) stay behind it.
  if (whole < mRows.GetSize()) std::memcpy(rows.GetData() + whole, mRows.GetData() + whole, mRows.GetSize() - whole);
  mRows.Swap(rows);
  mIndex->OnReorder(*this, order);
}

void Table::Allocate(unsigned int count) { mRows.Reserve(RowBytes(count, mRowWidth)); }

void Table::Clear() {
  mRecordCount = 0;
  mRows.Clear();
  ResetHeap();
  // Free entries are offsets into the heap just discarded; one left here would hand out a block
  // that no longer exists.
  mFree.Clear();
  Modify();
  ResetIndex();
}

unsigned int Table::AllocateData(unsigned short length) {
  // The free list ascends by length, so this finds the first block of at least the wanted length.
  // With free lengths 4 and 10, a request for 6 takes the 10; a request for 12 finds none and
  // extends the heap.
  const unsigned int fitting = mFree.InsertionPoint(length);
  unsigned int reference;
  if (fitting < mFree.GetSize()) {
    // The block stays where it is; a surplus stays unused until it is released again.
    reference = mFree[fitting].value;
    mFree.Remove(fitting);
  } else {
    // A heap of only the reserved word has size 2, so a first block of 5 bytes gets reference 2
    // and grows the heap to 9, the next block's reference.
    reference = mHeap.GetSize();
    GrowTo(mHeap, reference + sizeof length + length);
  }
  std::memcpy(mHeap.GetData() + reference, &length, sizeof length);
  return reference;
}

void Table::OnReleaseData(unsigned int reference) {
  assert(reference >= kReservedWord && reference + kReservedWord <= mHeap.GetSize());
  mFree.Insert(GetLength(reference), reference);
}

unsigned char* Table::GetBlockData(unsigned int reference) noexcept {
  return NamesBlock(reference) ? mHeap.GetData() + reference + kReservedWord : nullptr;
}

// The tests run in order: the length word must lie inside the heap before GetLength may read it.
// Sums are 64-bit so that a reference near the 32-bit limit cannot wrap. In a heap of 9 bytes,
// reference 2 passes with length 5 (2 + 2 + 5 = 9) and fails with length 6.
bool Table::NamesBlock(unsigned int reference) const noexcept {
  const std::uint64_t size = mHeap.GetSize();
  return reference >= kReservedWord && reference + std::uint64_t{kReservedWord} <= size &&
         reference + std::uint64_t{kReservedWord} + GetLength(reference) <= size;
}

unsigned short Table::GetLength(unsigned int reference) const noexcept {
  unsigned short length = 0;
  std::memcpy(&length, mHeap.GetData() + reference, sizeof length);
  return length;
}

const Table::Results& Table::GetContent() const {
  // A filter that asks for the content of the table it is filtering ends up here; the nested call
  // is logged, not refused.
  if (mContentGuard) Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogFailure, "GetContent re-entrant");
  mContentGuard = true;
  if (IsContentStale()) {
    Reference<Results> fresh(new (Vantor::Heap{})
                                 Results(*this));
    Array<unsigned int>& indices = fresh->GetIndices();
    indices.SetSize(mRecordCount);
    for (unsigned int i = 0; i < mRecordCount; ++i) indices[i] = i;
    mFilter(mFilterContext, *this, *fresh);
    // Replaced only after the filter has finished, and by a new object, so a caller that retained
    // the earlier content keeps its indices unchanged.
    mContent = std::move(fresh);
  }
  mContentGuard = false;
  return *mContent;
}

void Table::SetContentFilter(void* context, Filter filter) {
  mFilterContext = context;
  mFilter = filter;
  // The rows are unchanged, so Modify is not called: the table does not turn dirty, and the next
  // GetContent runs the new filter.
  mContent = nullptr;
}

void Table::ClearContentFilter() { SetContentFilter(nullptr, &DefaultFilter); }

void Table::DefaultFilter(void*, const Table& table, Results& results) {
  Array<unsigned int>& indices = results.GetIndices();
  indices.SetSize(table.mRecordCount);
  for (unsigned int i = 0; i < table.mRecordCount; ++i) indices[i] = i;
}

bool Table::IsContentStale() const noexcept {
  // An emptied reference yields the shared null Results, so a stale content is recognised by that
  // instance, not by a null pointer.
  return mContent.Get() == Vantor::Detail::NullInstance<Results>::instance;
}

void Table::Encode(Data::Encoder& encoder) const {
  Array<unsigned char> structure;
  Private::EncodeStructure(*this, structure);
  Data::Encode(encoder, structure.GetView());
  // Cut to whole rows, so bytes left over behind the last one are not written.
  Data::Encode(encoder, Vantor::ArrayViewOfType<const unsigned char>(mRows.GetData(), RowBytes(mRecordCount, mRowWidth)));
  Data::Encode(encoder, mHeap.GetView());
  Private::EncodeFreeList(*this, encoder);
}

bool Table::Decode(Data::Decoder& decoder) {
  Vantor::ArrayViewOfType<const unsigned char> structure;
  Vantor::ArrayViewOfType<const unsigned char> rows;
  Vantor::ArrayViewOfType<const unsigned char> heap;
  Data::Detail::DecodeArgumentsR(decoder, structure, rows, heap);
  // Every part is checked before any is taken, so damage anywhere leaves
  // nothing half decoded.
  Data::Decoder freeList = decoder;
  // Steps over the free list to prove that it is complete, while the copy made above stays at its
  // start for DecodeFreeList.
  decoder.Skip(std::size_t{Data::Detail::DecodeCount(decoder, Private::kFreeEntrySize)} * Private::kFreeEntrySize);
  if (decoder.IsFailed()) {
    DropStructure();
    Clear();
    return false;
  }
  Private::DecodeStructure(structure, *this);
  mRows = rows;
  // Needs the row width that DecodeStructure has just set. The division rounds down: 25 bytes at
  // width 10 make 2 records, and the 5 left over stay in mRows.
  mRecordCount = mRowWidth ? rows.GetSize() / mRowWidth : 0;
  AdoptHeap(Array<unsigned char>(heap));
  Private::DecodeFreeList(freeList, *this);
  Modify();
  ResetIndex();
  return true;
}

void Table::Rebuild(Access) {
  Clear();
  Private::DecodeStructure(mDatabase->OnInitalise(mKey), *this);
  Modify();
  // Clear reset the index while the old columns were in place, so it is told again now that they
  // have changed.
  ResetIndex();
}

void Table::Commit() {
  if (!mDirty) return;
  Private::Store(*this);
  mDirty = false;
}

void Table::Swap(Table& other) {
  if (&other == this) return;
  Array<unsigned char> structure;
  Private::EncodeStructure(other, structure);
  Private::DecodeStructure(structure, *this);
  // These three move together: the rows name blocks by offset in this heap, and the free list
  // holds offsets into it too.
  mRows.Swap(other.mRows);
  mHeap.Swap(other.mHeap);
  mFree.Swap(other.mFree);
  mRecordCount = other.mRecordCount;
  // The index goes with its rows; the other's was kept for the same columns.
  mIndex.Swap(other.mIndex);
  other.DropStructure();
  other.Clear();
  // Clear ends in Modify, which marks a persistent table dirty again; without this line the
  // emptied table would be stored at its next Commit.
  other.mDirty = false;
  Modify();
}

void Table::Modify() {
  CountChange();
  mDirty = mPersist;
  mContent = nullptr;
}

void Table::DropStructure() noexcept {
  while (Column* column = GetFirst()) Remove(*column);
  mRowWidth = 0;
  mNullRow.Clear();
}

void Table::AdoptHeap(Array<unsigned char>&& bytes) {
  if (bytes.GetSize() < kReservedWord) return ResetHeap();
  mHeap = std::move(bytes);
}

void Table::ResetHeap() {
  mHeap.Clear();
  mHeap.SetSize(kReservedWord);
}

Table::Results::Results() noexcept : mTable(Vantor::Detail::NullInstance<Table>::instance) {}

Table::Results::Results(const Results& source)
    : ObjectOf<Vantor::State>(), mTable(source.mTable), mIndices(source.mIndices.GetView()) {}

Table::RecordType::RecordType(Table& table, unsigned int index) noexcept
    : mTable(table), mRowWidth(table.mRowWidth), mValid(index < table.mRecordCount), mRowIndex(index) {
  // An invalid record reads the table's null row, so field reads need no separate check.
  mRow = mValid ? table.mRows.GetData() + RowBytes(index, mRowWidth) : table.mNullRow.GetData();
}

void Table::RecordType::Write(const Column& column, const void* bytes) noexcept {
  if (!mValid) return;
  // Told before the copy, so the index can still read the field's old value from the row while it
  // receives the new bytes.
  mTable->mIndex->OnWrite(*mTable, mRowIndex, column, static_cast<const unsigned char*>(bytes));
  std::memcpy(mRow + column.GetOffset(), bytes, column.GetWidth());
  mTable->Modify();
}

}  // namespace ORV
