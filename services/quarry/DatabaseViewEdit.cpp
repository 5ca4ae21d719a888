/*
 * Works out what the selected records have in common, opens the matching metadata form and writes
 * its result back. CollectMetaData fills two sets of fields, common for shared values and partial
 * for placeholders or tags that only some records carry, and ShowEditForm passes them to one of
 * four forms. The editing callbacks hold the database and the record IDs instead of the view. They
 * end in Multi::Call or Single::Call, which skip records that are gone and store through Write and
 * Database::UpdateItem.
 */
#include "framework/core/NullInstance.h"
#include "framework/gui/widgets/Window.h"
#include "services/quarry/Coders.h"
#include "services/quarry/ColumnData.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/MetaDataEditor.h"
#include "services/quarry/RecordEditor.h"

#include <cstring>

// The selection's metadata form: the values the selected records share,
// the fields where they differ, and the write-back of what the form hands
// back. The bytes compared per DataType when the shared values are found:
//
//   DataType                        compared
//   ------------------------------  -------------------------------------
//   UInt8                           1 byte
//   UInt16                          2 bytes
//   UInt32, Float32, Date32         4 bytes
//   UInt64, Float64                 8 bytes
//   ArrayUInt32, ArrayUInt64        not compared: the first record's list
//   Enum, Tags                      counted by text instead
//   any other                       the whole value (placeholder: empty)

namespace Quarry {

namespace {

namespace GLX = Vantor::GLX;
using Bytes = Vantor::Array<unsigned char>;
using Counts = Vantor::Sequence<Vantor::CString, std::uint32_t>;

/// How many bytes a field of type is compared by; -1 for a field that is not.
int ComparedWidth(DataType type) {
  // A result of 0 or more sends the column through CompareSingleValue, which compares the whole
  // stored values and uses the number as the size of the zero placeholder. With -1 the column is
  // left out of that comparison.
  switch (type) {
    case DataType::kUInt8:
      return 1;
    case DataType::kUInt16:
      return 2;
    case DataType::kUInt32:
    case DataType::kFloat32:
    case DataType::kDate32:
      return 4;
    case DataType::kUInt64:
    case DataType::kFloat64:
      return 8;
    case DataType::kArrayUInt32:
    case DataType::kArrayUInt64:
    case DataType::kEnum:
    case DataType::kTags:
      return -1;
    default:
      return 0;
  }
}

const ColumnData& DataOf(const ORV::Database::Column& column) {
  return static_cast<const ColumnData&>(column.GetClientData());
}

void RemoveField(Vantor::Data::Dynamic& record, Vantor::Key32 key) {
  record.OnRemoveObject(Vantor::Address::Of<Field>(key));
}

/// Keeps key in common while record holds the same bytes; otherwise partial
/// gets width zero bytes under key and common loses it.
void CompareSingleValue(Vantor::Key32 key, Vantor::Data::Dynamic& record, Vantor::Data::Dynamic& common,
                        Vantor::Data::Dynamic& partial, unsigned int width) {
  // A record lacking the field counts as different, and so does an empty shared value. Two kUInt16
  // values 3 and 4, for example, leave two zero bytes in partial and nothing in common.
  const Bytes* shared = FindField(common, key);
  const Bytes* own = FindField(record, key);
  if (shared && !shared->Empty() && own && own->GetSize() == shared->GetSize() &&
      std::memcmp(own->GetData(), shared->GetData(), own->GetSize()) == 0)
    return;
  SetField(partial, DataType::kBinary, key, Bytes(width, Vantor::Detail::GetGlobalAllocator()).GetView(), true);
  RemoveField(common, key);
}

/// The metadata of record uid, or of the table's empty record.
Vantor::Reference<Vantor::Data::Dynamic> MetaDataOf(const Database& database, std::uint32_t uid) {
  return RecordToMetaData(GetRecordByUniqueID(database.GetTable(), uid));
}

void StoreTags(Vantor::Data::Dynamic& record, Vantor::Key32 key, const Vantor::Array<Vantor::CStringView>& tags) {
  // An empty list stores no field at all, so the key stays absent.
  if (!tags.Empty()) SetMetaData(record, DataType::kTags, key, tags, false);
}

// Sends the encoded metadata as the one chunk of the update. Access and size are checked by
// UpdateItem, which may refuse it.
void Write(Database& database, std::uint32_t uid, Vantor::Data::Dynamic& record) {
  Database::Fields chunks;
  chunks.Insert(kMetaData, EncodeMetaData(record));
  database.UpdateItem(uid, chunks);
}

}  // namespace

void DatabaseViewImpl::CollectMetaData(const Database& database, const Vantor::Array<std::uint32_t>& uids,
                                       Vantor::Data::Dynamic& common, Vantor::Data::Dynamic& partial) {
  // Both outputs are emptied first, so with no records they come back empty whatever they held.
  common.Clear();
  partial.Clear();
  if (uids.Empty()) return;
  // Starts with all values of the first record; the loops below only take away what the others do
  // not share.
  common = *MetaDataOf(database, uids[0]);
  const ORV::Database::Table& table = database.GetTable();
  Vantor::Sequence<Vantor::Key32, Counts> counts;
  for (const ORV::Database::Column& column : table) {
    const DataType type = DataOf(column).type;
    if (type != DataType::kEnum && type != DataType::kTags) continue;
    // Enum and tag values are put back from the counts at the end, so the first record's own
    // values must not remain.
    RemoveField(common, column.GetKey());
    counts.Retrieve(column.GetKey());
  }
  for (const std::uint32_t uid : uids) {
    const Vantor::Reference<Vantor::Data::Dynamic> record = MetaDataOf(database, uid);
    for (const ORV::Database::Column& column : table) {
      const int width = ComparedWidth(DataOf(column).type);
      // Once a difference has removed a column from common, later records skip it, so one mismatch
      // settles the column.
      if (width >= 0 && FindField(common, column.GetKey()))
        CompareSingleValue(column.GetKey(), *record, common, partial, static_cast<unsigned int>(width));
    }
    for (auto& counted : counts) {
      const Bytes* field = FindField(*record, counted.key);
      // A record without the field adds to no count, so no text of this column can then reach the
      // number of records.
      if (!field) continue;
      if (DataOf(*Database::GetColumnByID(table, counted.key)).type == DataType::kEnum) {
        ++counted.value.Retrieve(
            Vantor::CString(Vantor::CStringView(reinterpret_cast<const char*>(field->GetData()), field->GetSize())),
            0u);
        continue;
      }
      Vantor::Array<Vantor::CStringView> tags;
      Detail::DecodeTags(*field, tags, {});
      // Counted under copies of the text, because the record that was decoded ends with this pass
      // of the loop.
      for (const Vantor::CStringView tag : tags) ++counted.value.Retrieve(Vantor::CString(tag), 0u);
    }
  }
  for (const auto& counted : counts) {
    Vantor::Array<Vantor::CStringView> everyone;
    Vantor::Array<Vantor::CStringView> some;
    // A text counted once per record is shared by all. For three records tagged {a, b}, {a} and
    // {a, c}, a reaches 3 and goes to everyone, while b and c stay at 1 and go to some.
    for (const auto& text : counted.value) (text.value == uids.GetSize() ? everyone : some).Append(text.key.GetView());
    if (DataOf(*Database::GetColumnByID(table, counted.key)).type == DataType::kTags) {
      StoreTags(common, counted.key, everyone);
      StoreTags(partial, counted.key, some);
    } else if (!everyone.Empty()) {
      // Each record adds at most one enum text, so at most one can reach the full count and the
      // first entry is the only one.
      SetMetaData(common, DataType::kEnum, counted.key, everyone[0], false);
    } else if (!counted.value.Empty()) {
      // Some record has a value but none is shared by all: an empty field marks the difference. If
      // no record has a value, the key is in neither set.
      SetField(partial, DataType::kEnum, counted.key, {}, true);
    }
  }
}

void DatabaseViewImpl::ShowEditForm(DatabaseViewImpl& view, const Vantor::Array<std::uint32_t>& uids, bool mayEdit,
                                    const Vantor::Data::Dynamic& common, const Vantor::Data::Dynamic& partial) {
  if (!view.GetWindow().IsA<GLX::Window>() || uids.Empty()) return;
  GLX::Object& anchor = static_cast<GLX::Window&>(view.GetWindow()).GetForeground();
  const GLX::Style& style = view.GetAppliedStyle().QueryChildByID(Vantor::Key32("Editor"),
                                                                  *Vantor::Detail::NullInstance<GLX::Style>::instance);
  Database& database = view.GetDatabase();
  const Vantor::Array<Vantor::Key32> fields = CollectFields(database);
  const auto count = static_cast<std::uint32_t>(uids.GetSize());
  // Captured by the callbacks, so the database lives as long as the form may still write to it.
  const Vantor::Reference<Database> held(&database);
  RecordEditor* form;
  // The form depends on permission and number: three editable records get the batch editor, one
  // gets the plain editor, and without permission the matching viewer opens, which has no
  // callback.
  if (mayEdit && count > 1) {
    form = &ShowMetaDataBatchEditor(
        anchor, style, database, fields.GetView(), count, common, partial,
        [held, uids](const Vantor::Data::Dynamic& changes, const Vantor::Data::Dynamic& clears) {
          Multi::Call(changes, clears, *held, uids);
        });
  } else if (mayEdit) {
    const std::uint32_t uid = uids[0];
    form =
        &ShowMetaDataEditor(anchor, style, database, fields.GetView(), common,
                            [held, uid](const Vantor::Data::Dynamic& metadata) { Single::Call(metadata, *held, uid); });
  } else if (count > 1) {
    form = &ShowMetaDataBatchViewer(anchor, style, database, fields.GetView(), count, common, partial);
  } else {
    form = &ShowMetaDataViewer(anchor, style, database, fields.GetView(), common);
  }
  // Edit forms are watched like the add form, so both share one remembered size.
  view.WatchAddRecordForm(*form);
}

void DatabaseViewImpl::Multi::Call(const Vantor::Data::Dynamic& changes, const Vantor::Data::Dynamic& clears,
                                   Database& database, const Vantor::Array<std::uint32_t>& uids) {
  for (const std::uint32_t uid : uids) {
    // The record may have been removed while the form was open; it is skipped and the others are
    // still written.
    if (!GetRecordByUniqueID(database.GetTable(), uid).IsValid()) continue;
    // Read afresh for each record, so fields the form did not change keep that record's own
    // values. Nothing is written when ApplyChanges returns false.
    const Vantor::Reference<Vantor::Data::Dynamic> record = MetaDataOf(database, uid);
    if (ApplyChanges(database, const_cast<Vantor::Data::Dynamic&>(changes), const_cast<Vantor::Data::Dynamic&>(clears),
                     *record))
      Write(database, uid, *record);
  }
}

void DatabaseViewImpl::Single::Call(const Vantor::Data::Dynamic& metadata, Database& database, std::uint32_t uid) {
  if (!GetRecordByUniqueID(database.GetTable(), uid).IsValid()) return;
  // The form's metadata replaces the record's whole metadata chunk; nothing is merged here.
  Write(database, uid, const_cast<Vantor::Data::Dynamic&>(metadata));
}

}  // namespace Quarry
