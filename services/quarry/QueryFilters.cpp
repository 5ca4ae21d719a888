// The filters of a query's stages, one per DataType:
//
//   DataType               filter
//   ---------------------  -----------------------------------------------------
//   2 UInt32, 6 Date32     range: the rows whose cell v has from <= v < to
//   8 ArrayUInt32          list range: the rows with an element in the range
//   12 Enum, 13 Tags       label: counts the labelled keys of the input, prunes
//                          the selection to them, keeps the rows carrying a
//                          selected key (nothing selected on a `folder` column:
//                          the rows without a value); over the whole table,
//                          from the table's label index instead of the cells
//   any other, 14          pass-through: the input, the selection emptied
//
// Every filter keeps the order of its input. A range selection is two 32-bit
// numbers; any other leaves the range filters passing their input on.

#include "services/quarry/QueryImpl.h"
#include "services/quarry/TableIndexImpl.h"

#include <algorithm>
#include <bit>

namespace Quarry {

namespace {

using Results = Query::Results;
using Filter = Query::Filter;
using Column = ORV::Database::Column;
using Table = ORV::Database::Table;
using Bytes = Vantor::ArrayViewOfType<const unsigned char>;

/// Room reserved up front; results grow past it as rows are appended.
constexpr unsigned int kReservedRows = 1024;

Vantor::Reference<Results> NewResults(const Results& input) {
  Vantor::Reference<Results> output(new (Vantor::Heap{}) Results(input.GetTable()));
  output->GetIndices().Reserve(std::min(input.GetIndices().GetSize(), kReservedRows));
  return output;
}

/// The input rows for which keep(row) holds, in input order.
template <class Keep>
Vantor::Reference<const Results> Select(const Results& input, Keep&& keep) {
  Vantor::Reference<Results> output = NewResults(input);
  Vantor::Array<unsigned int>& kept = output->GetIndices();
  for (const unsigned int row : input.GetIndices())
    if (keep(row)) kept.Append(row);
  return output;
}

std::uint32_t ValueAt(Bytes bytes, unsigned int index) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.GetData() + 4 * std::size_t{index}, sizeof value);
  return value;
}

/// Whether selection is a range, which it gives as from and to.
bool ReadRange(const Vantor::Array<unsigned char>& selection, std::uint32_t& from, std::uint32_t& to) {
  if (selection.GetSize() != 8) return false;
  from = ValueAt(selection, 0);
  to = ValueAt(selection, 1);
  return true;
}

void RangeFilter(const Results& input, Filter& filter, const Column& column) {
  filter.counts.Clear();
  std::uint32_t from = 0, to = 0;
  if (!ReadRange(filter.selection, from, to)) {
    filter.output = &input;
    return;
  }
  const Table& table = input.GetTable();
  filter.output = Select(input, [&](unsigned int row) {
    const std::uint32_t value = Detail::CellValue(table, row, column);
    return from <= value && value < to;
  });
}

void ListRangeFilter(const Results& input, Filter& filter, const Column& column) {
  filter.counts.Clear();
  std::uint32_t from = 0, to = 0;
  if (!ReadRange(filter.selection, from, to)) {
    filter.output = &input;
    return;
  }
  const Table& table = input.GetTable();
  filter.output = Select(input, [&](unsigned int row) {
    const Bytes list = Detail::CellBlock(table, row, column);
    for (unsigned int i = 0; i < list.GetSize() / 4; ++i) {
      const std::uint32_t element = ValueAt(list, i);
      if (from <= element && element < to) return true;
    }
    return false;
  });
}

/// Removes, from the last key to the first, every selected key the counts
/// do not hold (and bytes short of a whole key).
void PruneSelection(Filter& filter) {
  Vantor::Array<unsigned char>& selection = filter.selection;
  selection.SetSize(selection.GetSize() / 4 * 4);
  for (unsigned int k = selection.GetSize() / 4; k-- > 0;)
    if (!filter.counts.SearchValue(Vantor::Key32(ValueAt(selection, k)), nullptr)) selection.Remove(4 * k, 4);
}

void PassThroughFilter(const Results& input, Filter& filter, const Column&) {
  filter.counts.Clear();
  filter.output = &input;
  PruneSelection(filter);
}

/// The label keys of a cell: an Enum cell's key, or each key of a Tags cell's block.
template <bool kTags>
struct Keys {
  Keys(const Table& table, unsigned int row, const Column& column) {
    if constexpr (kTags) {
      block = Detail::CellBlock(table, row, column);
    } else {
      key = Detail::CellValue(table, row, column);
      block = Bytes(reinterpret_cast<const unsigned char*>(&key), sizeof key);
    }
  }
  unsigned int GetCount() const noexcept { return block.GetSize() / 4; }
  Vantor::Key32 operator[](unsigned int index) const noexcept { return Vantor::Key32(ValueAt(block, index)); }
  /// Without a value: no tag, or an Enum cell of no label. A row written
  /// without the field holds 0 there, a reset one the empty key.
  bool IsEmpty() const noexcept {
    if constexpr (kTags)
      return GetCount() == 0;
    else
      return key == 0 || Vantor::Key32(key) == Vantor::Key32();
  }

  std::uint32_t key = 0;
  Bytes block;
};

/// The label index of column when input is the whole table in storage
/// order, which is what the index lists; null otherwise.
const LabelIndex* WholeTableLabels(const Results& input, const Column& column) {
  const Table& table = input.GetTable();
  TableIndexImpl* index = TableIndexImpl::Of(table);
  const Vantor::Array<unsigned int>& rows = input.GetIndices();
  if (!index || rows.GetSize() != table.GetRecordCount()) return nullptr;
  for (unsigned int i = 0; i < rows.GetSize(); ++i)
    if (rows[i] != i) return nullptr;
  return index->GetLabels(table, column);
}

/// The rows of the sorted lists, each once, ascending.
Vantor::Reference<const Results> UnionOf(const Results& input, Vantor::ArrayViewOfType<const LabelIndex::Rows*> lists) {
  Vantor::Reference<Results> output(new (Vantor::Heap{}) Results(input.GetTable()));
  Vantor::Array<unsigned int>& kept = output->GetIndices();
  if (lists.GetSize() <= 1) {
    if (!lists.Empty()) kept = lists[0]->GetView();
    return output;
  }
  Vantor::Array<std::uint64_t> marks;
  marks.SetSize(input.GetTable().GetRecordCount() / 64 + 1);
  for (const LabelIndex::Rows* list : lists)
    for (const unsigned int row : *list) marks[row / 64] |= std::uint64_t{1} << (row % 64);
  for (unsigned int word = 0; word < marks.GetSize(); ++word)
    for (std::uint64_t bits = marks[word]; bits != 0; bits &= bits - 1)
      kept.Append(64 * word + static_cast<unsigned int>(std::countr_zero(bits)));
  return output;
}

/// The label filter over the whole table, read from its label index: the
/// same counts, selection and rows as the walk over the cells.
template <bool kTags>
void IndexedLabelFilter(const Results& input, Filter& filter, const Column& column, const LabelIndex& index) {
  const ColumnData::Labels& labels = Detail::DataOf(column).labels;
  filter.counts.Clear();
  index.ForEach([&](std::uint32_t value, const LabelIndex::Entry& entry) {
    const Vantor::Key32 key(value);
    if (!kTags && key == Vantor::Key32()) return;
    const Vantor::CString* label = labels.SearchValue(key, nullptr);
    // The index visits its keys ascending, the order of the counts.
    if (label && !label->Empty()) filter.counts.Push(key, entry.occurrences);
  });
  filter.output = &input;
  PruneSelection(filter);
  const Bytes selection = filter.selection;
  if (selection.Empty() && !QueryImpl::gFolder) return;
  Vantor::Array<const LabelIndex::Rows*> lists;
  const auto add = [&lists, &index](std::uint32_t key) {
    if (const LabelIndex::Entry* entry = index.Find(key)) lists.Append(&entry->rows);
  };
  for (unsigned int k = 0; k < selection.GetSize() / 4; ++k) add(ValueAt(selection, k));
  if (selection.Empty() && kTags) lists.Append(&index.GetBareRows());
  // An Enum cell without a value: a row written without the field, or reset.
  if (selection.Empty() && !kTags) {
    add(0);
    add(Vantor::Key32().GetValue());
  }
  filter.output = UnionOf(input, lists);
}

template <bool kTags>
void LabelFilter(const Results& input, Filter& filter, const Column& column) {
  if (const LabelIndex* index = WholeTableLabels(input, column))
    return IndexedLabelFilter<kTags>(input, filter, column, *index);
  const ColumnData::Labels& labels = Detail::DataOf(column).labels;
  const Table& table = input.GetTable();
  filter.counts.Clear();
  for (const unsigned int row : input.GetIndices()) {
    const Keys<kTags> keys(table, row, column);
    for (unsigned int i = 0; i < keys.GetCount(); ++i) {
      const Vantor::Key32 key = keys[i];
      if (!kTags && key == Vantor::Key32()) continue;
      if (std::uint32_t* count = filter.counts.SearchValue(key, nullptr)) {
        ++*count;
        continue;
      }
      const Vantor::CString* label = labels.SearchValue(key, nullptr);
      if (label && !label->Empty()) filter.counts.Insert(key, 1u);
    }
  }
  filter.output = &input;
  PruneSelection(filter);
  const Bytes selection = filter.selection;
  if (!selection.Empty()) {
    filter.output = Select(input, [&](unsigned int row) {
      const Keys<kTags> keys(table, row, column);
      for (unsigned int i = 0; i < keys.GetCount(); ++i)
        for (unsigned int k = 0; k < selection.GetSize() / 4; ++k)
          if (keys[i].GetValue() == ValueAt(selection, k)) return true;
      return false;
    });
  } else if (QueryImpl::gFolder) {
    filter.output = Select(input, [&](unsigned int row) { return Keys<kTags>(table, row, column).IsEmpty(); });
  }
}

}  // namespace

const QueryImpl::ApplyFilter QueryImpl::kApplyFilterOfType[15] = {
    &PassThroughFilter,  // 0 UInt8
    &PassThroughFilter,  // 1 UInt16
    &RangeFilter,        // 2 UInt32
    &PassThroughFilter,  // 3 UInt64
    &PassThroughFilter,  // 4 Float32
    &PassThroughFilter,  // 5 Float64
    &RangeFilter,        // 6 Date32
    &PassThroughFilter,  // 7 Binary
    &ListRangeFilter,    // 8 ArrayUInt32
    &PassThroughFilter,  // 9 ArrayUInt64
    &PassThroughFilter,  // 10 CString
    &PassThroughFilter,  // 11 WString
    &LabelFilter<false>, // 12 Enum
    &LabelFilter<true>,  // 13 Tags
    &PassThroughFilter,  // 14 no type
};

}  // namespace Quarry
