/*
 * Converts table rows to metadata records and back, merges edits into a record, and answers access
 * and label questions about a table. Fixed-width values sit in their cells, an enum cell holds a
 * label key, and the heap types hold a reference to a block, which for tags is a list of label
 * keys. Reading turns keys into label text, and writing turns text into keys through the
 * ColumnData that a column's rows share. MetaDataToRecord replaces a whole row, while ApplyChanges
 * touches only the columns named in its two edit records.
 */
#include "framework/core/Conversions.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "services/quarry/Coders.h"
#include "services/quarry/ColumnData.h"
#include "services/quarry/MetaData.h"

#include <algorithm>
#include <cstring>

namespace Quarry {

namespace {

using Table = ORV::Database::Table;
using Column = ORV::Database::Column;
using Row = Table::RecordType;
using Bytes = Vantor::ArrayViewOfType<const unsigned char>;
using Sheet = Vantor::File::PropertySheet::Format;

constexpr Vantor::Key32 kChainFlag{"chain"};
// Schema property with the label overrides GetChains applies, as column=label pairs separated by
// semicolons.
constexpr Vantor::Key32 kChainAliases{"chain-aliases"};
/// The largest value a heap block holds.
constexpr unsigned int kMaxBlock = 0xFFFFu;

// The cast is unchecked: the client data of every column passed here must be a ColumnData.
const ColumnData& DataOf(const Column& column) { return static_cast<const ColumnData&>(column.GetClientData()); }

/// Bytes per element of a variable type's value.
unsigned int ElementWidth(DataType type) {
  switch (type) {
    case DataType::kArrayUInt32:
      return 4;
    case DataType::kArrayUInt64:
      return 8;
    case DataType::kWString:
      return 2;
    default:
      return 1;
  }
}

// Relies on the order of DataType: a value inserted between kBinary and kWString is treated as a
// heap reference here, and its cells are then released as such.
bool IsHeapType(DataType type) {
  return (type >= DataType::kBinary && type <= DataType::kWString) || type == DataType::kTags;
}

// Reads four bytes whatever the column's width, by copy, so the cell needs no alignment. GetEnum
// uses it too, where the number is a label key and not a heap reference.
std::uint32_t CellReference(const Row& row, const Column& column) {
  std::uint32_t reference = 0;
  std::memcpy(&reference, row.GetField(column), sizeof reference);
  return reference;
}

/// The bytes of the heap block a cell names; none for 0 or a reference
/// outside the heap (a damaged file).
Bytes BlockOf(const Row& row, const Column& column) {
  const std::uint32_t reference = CellReference(row, column);
  const unsigned char* data = row.GetTable().GetBlockData(reference);
  if (reference == 0 || !data) return {};
  // The block's 16-bit length stands in the two bytes before its data, which is why kMaxBlock
  // bounds what WriteBlock stores.
  std::uint16_t length = 0;
  std::memcpy(&length, data - 2, sizeof length);
  return Bytes(data, length);
}

/// The label keys of a Tags cell.
Vantor::ArrayViewOfType<const unsigned char> KeysOf(const Row& row, const Column& column) {
  const Bytes block = BlockOf(row, column);
  // Cuts the block to whole keys: 10 bytes give 10 / 4 * 4 = 8, so two keys and no read past the
  // end.
  return Bytes(block.GetData(), block.GetSize() / 4 * 4);
}

// The caller keeps index below the key count; nothing is checked here.
Vantor::Key32 KeyAt(Bytes keys, unsigned int index) {
  std::uint32_t value = 0;
  std::memcpy(&value, keys.GetData() + 4 * index, 4);
  return Vantor::Key32(value);
}

// Shorter input is padded with zeros and longer input is cut to the column's width. With size 0
// bytes may be null, and the cell becomes zero.
void WriteCell(Row& row, const Column& column, const void* bytes, unsigned int size) {
  unsigned char cell[8] = {};
  if (size) std::memcpy(cell, bytes, std::min<unsigned int>(size, column.GetWidth()));
  row.Write(column, cell);
}

/// Gives the cell's heap block back, then empties the cell.
void ReleaseCell(Row& row, const Column& column) {
  const std::uint32_t reference = CellReference(row, column);
  // A reference that names no block is not released, only overwritten with zero below.
  if (reference != 0 && row.GetTable().GetBlockData(reference)) row.GetTable().OnReleaseData(reference);
  WriteCell(row, column, nullptr, 0);
}

/// Puts bytes in a new heap block named by the cell, after the old block went back.
void WriteBlock(Row& row, const Column& column, Bytes bytes) {
  ReleaseCell(row, column);
  // The old block is already gone here, so empty or oversized input leaves the cell at 0, which
  // BlockOf reads as no bytes.
  if (bytes.Empty() || bytes.GetSize() > kMaxBlock) return;
  Table& table = row.GetTable();
  const std::uint32_t reference = table.AllocateData(static_cast<unsigned short>(bytes.GetSize()));
  std::memcpy(table.GetBlockData(reference), bytes.GetData(), bytes.GetSize());
  row.Write(column, &reference);
}

// Stores one encoded field in the form its column needs. Enum text becomes a single key in the
// cell; tags become an array of 4-byte keys in a heap block, so three tags take 12 bytes; the
// remaining variable types are copied to a block unchanged.
void WriteField(Row& row, const Column& column, const Vantor::Array<unsigned char>& field) {
  ColumnData& data = const_cast<ColumnData&>(DataOf(column));
  if (IsFixedWidth(data.type)) return WriteCell(row, column, field.GetData(), field.GetSize());
  if (data.type == DataType::kEnum) {
    const Vantor::Key32 key = data.AquireTag({reinterpret_cast<const char*>(field.GetData()), field.GetSize()});
    return WriteCell(row, column, &key, sizeof key);
  }
  if (data.type != DataType::kTags) return WriteBlock(row, column, field.GetView());
  Vantor::Array<Vantor::CStringView> tags;
  Detail::DecodeTags(field, tags, {});
  Vantor::Array<Vantor::Key32> keys;
  for (const Vantor::CStringView tag : tags) keys.Append(data.AquireTag(tag));
  WriteBlock(row, column, Bytes(reinterpret_cast<const unsigned char*>(keys.GetData()), keys.GetSize() * 4));
}

/// The record's tags under key, as views into its field.
Vantor::Array<Vantor::CStringView> TagsOf(Vantor::Data::Dynamic& record, Vantor::Key32 key) {
  Vantor::Array<Vantor::CStringView> tags;
  if (const Vantor::Array<unsigned char>* field = FindField(record, key)) Detail::DecodeTags(*field, tags, {});
  return tags;
}

// Compares bytes, so case matters. The test for empty keeps memcmp from getting a null pointer.
bool SameText(Vantor::CStringView a, Vantor::CStringView b) {
  return a.GetSize() == b.GetSize() && (a.Empty() || std::memcmp(a.GetData(), b.GetData(), a.GetSize()) == 0);
}

/// Calls visit(key, bytes) for every field of record in ascending key order.
template <class Visit>
void ForEachField(Vantor::Data::Dynamic& record, Visit&& visit) {
  // A copy of the keys: visit may store into the record it walks.
  Vantor::Array<Vantor::Key32> keys;
  Sheet::ForEach(record, Vantor::RunTimeTypeIndex<Field>::value,
                 [&keys](Vantor::Key32 key, Vantor::Object&) { keys.Append(key); });
  // Each key is looked up again, so a field that visit removed earlier is skipped.
  for (const Vantor::Key32 key : keys)
    if (const Vantor::Array<unsigned char>* field = FindField(record, key)) visit(key, *field);
}

}  // namespace

Vantor::Reference<Vantor::Data::Dynamic> RecordToMetaData(const Row& row) {
  Vantor::Reference<Vantor::Data::Dynamic> record(new (Vantor::Heap{}) Vantor::Data::Dynamic());
  for (const Column& column : row.GetTable()) {
    const ColumnData& data = DataOf(column);
    const Vantor::Key32 key = column.GetKey();
    if (IsFixedWidth(data.type)) {
      SetField(*record, data.type, key, Bytes(row.GetField(column), column.GetWidth()), false);
    } else if (data.type == DataType::kEnum) {
      const Vantor::CStringView label = GetEnum(row, column);
      SetField(*record, data.type, key, Bytes(reinterpret_cast<const unsigned char*>(label.GetData()), label.GetSize()),
               false);
    } else if (data.type == DataType::kTags) {
      Vantor::Array<Vantor::CStringView> labels;
      // GetTags gives an empty label for a key the column doesn't know; such tags are dropped from
      // the record.
      for (const Vantor::CStringView label : GetTags(row, column))
        if (!label.Empty()) labels.Append(label);
      SetMetaData(*record, data.type, key, labels, false);
    } else if (IsHeapType(data.type)) {
      const Bytes block = BlockOf(row, column);
      const unsigned int width = ElementWidth(data.type);
      // Leaves out a partial last element: a 10-byte kArrayUInt64 block yields 10 / 8 * 8 = 8
      // bytes, one value.
      SetField(*record, data.type, key, Bytes(block.GetData(), block.GetSize() / width * width), false);
    }
  }
  return record;
}

// Overwrites the row with the record: a column without a field in it is emptied, not kept. Use
// ApplyChanges on a full record first when only some fields are to change.
void MetaDataToRecord(Vantor::Data::Dynamic& record, Row& row) {
  const Column* first = row.GetTable().GetLast();
  if (!first || !row.IsValid()) return;
  unsigned char uid[4];
  // The loop below also writes this column, from the record or with zeros, so its four bytes are
  // saved here and put back at the end. The row thus keeps its uid whatever the record says.
  std::memcpy(uid, row.GetField(*first), sizeof uid);
  for (const Column& column : row.GetTable()) {
    const DataType type = DataOf(column).type;
    if (type == DataType::kNoType) continue;
    const Vantor::Array<unsigned char>* field = FindField(record, column.GetKey());
    // An empty field of a variable type counts as missing, so empty enum text never reaches
    // AquireTag. Heap cells must go through ReleaseCell, since zeroing them directly would lose
    // the reference to their block.
    if (field && !(field->Empty() && !IsFixedWidth(type)))
      WriteField(row, column, *field);
    else if (IsHeapType(type))
      ReleaseCell(row, column);
    else
      WriteCell(row, column, nullptr, 0);
  }
  row.Write(*first, uid);
}

// The decoded record is a temporary that lives until the call it is passed to returns.
void MetaDataToRecord(Bytes bytes, Row& row) { MetaDataToRecord(*DecodeMetaData(bytes), row); }

// Grants the level when uid is listed for it or for a level with a higher index. Asked for index 1
// with list 1 empty and list 2 holding 7;12, uid 12 passes, while uid 5 gets the emptyGrants value
// of index 1.
bool CheckAccess(Vantor::Data::Dynamic& description, std::uint32_t uid, AccessLevel level) {
  const auto asked = static_cast<unsigned int>(level);
  if (asked >= std::size(Detail::kAccessLevels)) return false;
  bool askedListEmpty = false;
  for (unsigned int l = asked; l < std::size(Detail::kAccessLevels); ++l) {
    const Vantor::CStringView list = Sheet::GetString(description, Detail::kAccessLevels[l].property);
    if (list.Empty()) {
      // Only an empty list at the asked level can grant access by itself; empty lists further up
      // are passed over.
      askedListEmpty = askedListEmpty || l == asked;
      continue;
    }
    for (const Vantor::CStringView piece : Vantor::Explode<char>(list, ';'))
      if (static_cast<std::uint32_t>(Vantor::ToInt(piece)) == uid) return true;
  }
  return askedListEmpty && Detail::kAccessLevels[asked].emptyGrants;
}

// The first match in the table's column order, or null when no column has the type.
const Column* GetColumnByType(const Table& table, DataType type) {
  for (const Column& column : table)
    if (DataOf(column).type == type) return &column;
  return nullptr;
}

const Vantor::CString& GetTagLabel(const Column& column, Vantor::Key32 key) {
  // Static, so the reference returned for an unknown key stays valid after the call.
  static const Vantor::CString kNone;
  const Vantor::CString* label = DataOf(column).labels.SearchValue(key, nullptr);
  return label ? *label : kNone;
}

// Keeps one entry per key, empty for an unknown one, so positions match the key list in the cell.
Vantor::Array<Vantor::CStringView> GetTags(const Row& row, const Column& column) {
  const Bytes keys = KeysOf(row, column);
  Vantor::Array<Vantor::CStringView> labels;
  for (unsigned int i = 0; i < keys.GetSize() / 4; ++i) labels.Append(GetTagLabel(column, KeyAt(keys, i)).GetView());
  return labels;
}

Vantor::CStringView GetEnum(const Row& row, const Column& column) {
  const Vantor::Key32 key(CellReference(row, column));
  return key == Vantor::Key32() ? Vantor::CStringView() : GetTagLabel(column, key).GetView();
}

// Applies set before remove, so a tag named in both ends up removed. Fields whose key is no column
// of the table are ignored. The result tells whether target changed, though setting a field that
// isn't Tags counts even if the value is equal.
bool ApplyChanges(const Database& database, Vantor::Data::Dynamic& set, Vantor::Data::Dynamic& remove,
                  Vantor::Data::Dynamic& target) {
  const Table& table = database.GetTable();
  bool changed = false;
  ForEachField(set, [&](Vantor::Key32 key, const Vantor::Array<unsigned char>& field) {
    const Column* column = Database::GetColumnByID(table, key);
    if (!column) return;
    if (DataOf(*column).type != DataType::kTags) {
      SetField(target, DataOf(*column).type, key, field.GetView(), true);
      changed = true;
      return;
    }
    // The merged list is encoded before the old field, which its views point into, goes.
    Vantor::Array<Vantor::CStringView> current = TagsOf(target, key);
    Vantor::Array<Vantor::CStringView> added;
    Detail::DecodeTags(field, added, {});
    // The list being searched grows with each append, so repeats within added are dropped too:
    // red, blue plus blue, green, green gives red, blue, green.
    for (const Vantor::CStringView tag : added) {
      if (std::any_of(current.begin(), current.end(), [&tag](Vantor::CStringView held) { return SameText(held, tag); }))
        continue;
      current.Append(tag);
      changed = true;
    }
    SetMetaData(target, DataType::kTags, key, current, false);
  });
  ForEachField(remove, [&](Vantor::Key32 key, const Vantor::Array<unsigned char>& field) {
    const Column* column = Database::GetColumnByID(table, key);
    if (!column) return;
    if (DataOf(*column).type != DataType::kTags) {
      // Must look before the removal below; clearing a field target doesn't have is no change.
      changed = changed || FindField(target, key);
      target.OnRemoveObject(Vantor::Address::Of<Field>(key));
      return;
    }
    Vantor::Array<Vantor::CStringView> current = TagsOf(target, key);
    Vantor::Array<Vantor::CStringView> removed;
    Detail::DecodeTags(field, removed, {});
    for (const Vantor::CStringView tag : removed) {
      const auto found = std::find_if(current.begin(), current.end(),
                                      [&tag](Vantor::CStringView held) { return SameText(held, tag); });
      if (found == current.end()) continue;
      current.Remove(static_cast<unsigned int>(found - current.begin()));
      changed = true;
    }
    SetMetaData(target, DataType::kTags, key, current, false);
  });
  return changed;
}

ChainLabels GetChains(const Database& database, Vantor::ArrayViewOfType<const DataType> types) {
  ChainLabels chains;
  for (const Column& column : database.GetTable()) {
    const ColumnData& data = DataOf(column);
    const bool listed = types.Empty() || std::find(types.begin(), types.end(), data.type) != types.end();
    if (!listed || data.CheckFlag(kChainFlag)) continue;
    Vantor::WString name;
    Vantor::DecodeUTF8(data.name.GetView(), name);
    chains.Insert(&column, std::move(name));
  }
  const Vantor::CStringView aliases = Sheet::GetString(database.GetSchemaProperties(), kChainAliases);
  for (const Vantor::CStringView piece : Vantor::Explode<char>(aliases, ';')) {
    // Splits at the first equals sign: Size=Dimensions has 15 characters and nameLength 4, so the
    // label takes 15 - 4 - 1 = 10. A piece without the sign is skipped.
    const char* equals = std::find(piece.begin(), piece.end(), '=');
    if (equals == piece.end()) continue;
    const auto nameLength = static_cast<unsigned int>(equals - piece.GetData());
    const Column* column =
        Database::GetColumnByID(database.GetTable(), Vantor::Key32(Vantor::CStringView(piece.GetData(), nameLength)));
    // An alias only renames a column collected above; it can't add one that was left out.
    Vantor::WString* label = column ? chains.SearchValue(column, nullptr) : nullptr;
    if (!label) continue;
    label->Clear();
    Vantor::DecodeUTF8(Vantor::CStringView(equals + 1, piece.GetSize() - nameLength - 1), *label);
  }
  return chains;
}

}  // namespace Quarry
