/*
 * Runs the operations of a record database: opening what its schema names, synchronising and
 * rebuilding, swapping in new table content, and checking changes to records. Refresh is where
 * most paths end: it reopens dependencies and extensions, marks the table modified and posts an
 * empty message to listeners. Synchronise, Rebuild and ClearCache visit the dependencies first,
 * between BeginWalk and EndWalk, and then do their own work. Adding, updating, removing and
 * clearing do nothing during a synchronisation; otherwise they check the request and hand it to an
 * On... hook, whose base version here is empty.
 */
#include "framework/core/Conversions.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/system/Files.h"
#include "services/quarry/ColumnData.h"
#include "services/quarry/Database.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Session.h"
#include "services/quarry/SessionImpl.h"
#include "services/quarry/Sort.h"
#include "services/quarry/TableData.h"

namespace Quarry {

namespace {

using Sheet = Vantor::File::PropertySheet::Format;
using Table = ORV::Database::Table;
using Column = ORV::Database::Column;

// Keys into the schema properties, each naming a list separated by semicolons that
// OpenDependencies reads. Pieces of the required and extension lists become keys from their text,
// while a dependency is written as a number.
constexpr Vantor::Key32 kRequired{"required"};
constexpr Vantor::Key32 kDependencies{"dependencies"};
constexpr Vantor::Key32 kExtensionList{"extensions"};

/// The largest value a heap block holds.
constexpr unsigned int kMaxHeapValue = 0xFFFFu;

// The cast is unchecked, so the table must carry Quarry's own client data. It also hands out
// mutable data from a const table, which SetSortColumnID and Initalise use to write through.
Database::TableData& TableDataOf(const Table& table) {
  return static_cast<Database::TableData&>(table.GetClientData());
}

const ColumnData& ColumnDataOf(const Column& column) { return static_cast<const ColumnData&>(column.GetClientData()); }

bool IsTextColumn(const Column& column) {
  const DataType type = ColumnDataOf(column).type;
  return type == DataType::kCString || type == DataType::kWString;
}

/// A text property of the schema's "Properties" element; empty when absent.
Vantor::CStringView Property(const Database& database, Vantor::Key32 key) {
  return Sheet::GetString(database.GetSchemaProperties(), key);
}

}  // namespace

// Prefers the column named in the table data, but only if it holds text; otherwise the first text
// column in table order is taken. Null means the table has no text column, and SwapContent then
// leaves the rows unsorted.
Column* Database::GetSortColumnOf(const Table& table) {
  Column* named = GetColumnByID(table, TableDataOf(table).sortColumn);
  if (named && IsTextColumn(*named)) return named;
  for (Column& column : const_cast<Table&>(table))
    if (IsTextColumn(column)) return &column;
  return nullptr;
}

// Linear search in column order; an unknown id gives null, which callers must test.
Column* Database::GetColumnByID(const Table& table, Vantor::Key32 id) {
  for (Column& column : const_cast<Table&>(table))
    if (column.GetKey() == id) return &column;
  return nullptr;
}

Column* Database::GetSortColumn() const { return GetSortColumnOf(*mTable); }

void Database::SetSortColumnID(Vantor::Key32 id) {
  // An unknown column, the column already in use and a running synchronisation all leave the table
  // as it is.
  if (!GetColumnByID(*mTable, id) || id == TableDataOf(*mTable).sortColumn || IsSynchronising()) return;
  const Vantor::Reference<Table> copy = mTable->CreateTemporary(true);
  // Set on the temporary table before SwapContent, because the sort there reads the sort column
  // from the table it is given.
  TableDataOf(*copy).sortColumn = id;
  SwapContent(*copy);
}

void Database::OpenDependencies() {
  mRequired.Clear();
  // The metadata key is skipped here and appended after the loop, so it is in the list exactly
  // once even if the schema names it. AddItem therefore demands a metadata chunk of every new
  // record.
  for (const Vantor::CStringView piece : Vantor::Explode<char>(Property(*this, kRequired), ';'))
    if (Vantor::Key32(piece) != kMetaData) mRequired.Append(Vantor::Key32(piece));
  mRequired.Append(kMetaData);

  ReleaseDependencies();
  // Retrieving may open further databases, whose own lists are read then.
  const Vantor::CString dependencies(Property(*this, kDependencies));
  for (const Vantor::CStringView piece : Vantor::Explode<char>(dependencies.GetView(), ';')) {
    // Dependencies are retrieved through the session, so a database without one opens none.
    if (!mSession) break;
    // The piece is parsed as a number and reinterpreted as unsigned: "-1" becomes 4294967295.
    const auto classKey = static_cast<std::uint32_t>(Vantor::ToInt(piece));
    mDependencies.Append(Vantor::Reference<Database>(&mSession->Retrieve(mDomain, Vantor::Key32(classKey))));
  }

  ReleaseExtensions();
  const Vantor::CString extensions(Property(*this, kExtensionList));
  for (const Vantor::CStringView piece : Vantor::Explode<char>(extensions.GetView(), ';')) {
    const Vantor::Key32 key(piece);
    // Without a session no entry is found, so each listed extension is reported as missing and
    // skipped; the loop goes on to the next name.
    const Session::ExtensionEntry* entry = mSession ? mSession->GetExtensions().SearchValue(key, nullptr) : nullptr;
    if (!entry) {
      Vantor::WString message(Private::kExtensionNotFound);
      message.Append(UidToWString(key.GetValue()));
      Private::PostMessage(*this, message.GetView());
      continue;
    }
    mExtensions.Append(Vantor::Reference<Extension>(&entry->Get<0>()(*this, entry->Get<1>().GetView())));
  }
}

void Database::Refresh() const {
  Database& self = const_cast<Database&>(*this);
  mTable->SetContentFilter(&self, &Private::PreFilter);
  // Raised before the table is modified and the message is posted, because a view compares this
  // count when it sees the table change, to decide whether its layout must be rebuilt.
  ++mRefreshCount;
  self.OpenDependencies();
  mTable->Modify();
  Private::PostMessage(*this, Vantor::WStringView());
}

void Database::Synchronise() {
  if (IsSynchronising() || !BeginWalk(kWalkSynchronise)) return;
  // Walks a list made from the member, not the member itself: if a dependency swaps its content,
  // SwapContent refreshes this database, which releases and refills mDependencies.
  for (const Vantor::Reference<Database>& dependency : Dependencies(mDependencies)) dependency->Synchronise();
  EndWalk(kWalkSynchronise);
  const TableData& data = TableDataOf(*mTable);
  OnSynchronise(data.checksum, data.revision);
}

void Database::Rebuild() {
  if (IsSynchronising() || !BeginWalk(kWalkRebuild)) return;
  for (const Vantor::Reference<Database>& dependency : Dependencies(mDependencies)) dependency->Rebuild();
  EndWalk(kWalkRebuild);
  // Clearing the cache ends in Refresh, which opens the extensions again. They are therefore
  // released after it, before the table is rebuilt, and the Refresh at the end opens them anew.
  ClearCache();
  ReleaseExtensions();
  mTable->Rebuild(GetAccess());
  Synchronise();
  Refresh();
}

void Database::SetSchema(const Vantor::Data::Dynamic& schema) {
  if (!CheckAccess(AccessLevel::kManage)) return;
  OnSetSchema(schema);
  Rebuild();
}

void Database::Initalise(const Vantor::Data::Dynamic& schema, std::uint32_t checksum) {
  // The cache clear refreshes, which may open dependencies whose new tables
  // would read the slot: it is set around this table's rebuild alone.
  ClearCache();
  Private::st_schema = &schema;
  mTable->Rebuild(GetAccess());
  Private::st_schema = nullptr;
  // The value that Synchronise later passes to OnSynchronise along with the revision.
  TableDataOf(*mTable).checksum = checksum;
  mTable->Modify();
  mTable->Commit();
  Refresh();
}

void Database::Clear() {
  if (IsSynchronising()) return;
  if (!CheckAccess(AccessLevel::kManage)) return Private::PostMessage(*this, Private::kAccessDenied);
  OnClear();
  mTable->Clear();
}

void Database::ClearCache() {
  if (IsSynchronising() || !BeginWalk(kWalkClearCache)) return;
  for (const Vantor::Reference<Database>& dependency : Dependencies(mDependencies)) dependency->ClearCache();
  EndWalk(kWalkClearCache);
  for (const Vantor::Reference<Extension>& extension : Extensions(mExtensions)) extension->OnClearCache();
  OnClearCache();
  // A database made without a session has no content folder: an empty path
  // would name the working folder.
  if (!mContent.Empty()) Vantor::File::DeleteDirectoryContent(mContent.GetView());
  Refresh();
}

void Database::SwapContent(Table& table) {
  // Sorted before the swap, so the live table receives rows already in order.
  if (Column* column = GetSortColumnOf(table); column && table.GetRecordCount() > 0) Sort(table, *column);
  mTable->Swap(table);
  mTable->Commit();
  if (mSession) {
    // Collected with references before any is refreshed, since a refresh rewrites mDependencies
    // and may open databases while the loops are still reading both. The break adds each dependent
    // once.
    Vantor::Array<Vantor::Reference<Database>> dependents;
    for (const auto& open : static_cast<SessionImpl&>(*mSession).GetOpenDatabases())
      for (const Vantor::Reference<Database>& dependency : open.value->mDependencies)
        if (dependency.Get() == this) {
          dependents.Append(open.value);
          break;
        }
    for (const Vantor::Reference<Database>& dependent : dependents) dependent->Refresh();
  }
  Refresh();
}

// Checks run in the order required chunks, access, sizes, OnCheckFields, and the first failure
// ends the call. True means the fields were handed to OnAddItem, not that a record exists already.
bool Database::AddItem(const Fields& fields, const Callback& refused) {
  if (IsSynchronising()) return false;
  for (const Vantor::Key32 required : mRequired) {
    if (fields.Search(required) != Fields::kNotFound) continue;
    Private::PostMessage(*this, Private::kMissingChunk);
    return false;
  }
  if (!CheckAccess(AccessLevel::kWrite)) {
    Private::PostMessage(*this, Private::kAccessDenied);
    return false;
  }
  if (!FitsTable(fields) || !OnCheckFields(fields)) return false;
  OnAddItem(fields, refused);
  return true;
}

void Database::UpdateItem(std::uint32_t uid, const Fields& fields) {
  // Every refusal comes before a chunk file goes: a change the back end
  // cannot send used to leave the record without them.
  if (IsSynchronising() || !MayChange(uid) || !FitsTable(fields) || !OnCheckFields(fields)) return;
  // Removes the chunk files of the changed fields alone; the record's other chunk files stay.
  if (!mContent.Empty())
    for (const auto& field : fields) Vantor::System::Delete(GetChunkPath(uid, field.key).GetView());
  OnUpdateItem(uid, fields);
}

void Database::RemoveItem(std::uint32_t uid) {
  if (IsSynchronising() || !MayChange(uid)) return;
  OnRemoveItem(uid);
}

bool Database::MayChange(std::uint32_t uid) {
  const bool writer = CheckAccess(AccessLevel::kWrite);
  const bool owner = IsItemOwner(uid);
  const bool manager = CheckAccess(AccessLevel::kManage);
  // Write access counts only together with ownership, while manage access is enough alone. With
  // the base IsItemOwner, which denies everything, only managers pass.
  if ((writer && owner) || manager) return true;
  Private::PostMessage(*this, Private::kAccessDenied);
  return false;
}

bool Database::FitsTable(const Fields& fields) {
  for (const auto& field : fields) {
    const Column* column = GetColumnByID(*mTable, field.key);
    // Fields without a column and columns of a type other than 0 are not limited. For the rest
    // 65535 bytes pass and 65536 are refused, with the column's name in the message.
    if (!column || column->GetType() != 0 || field.value.GetSize() <= kMaxHeapValue) continue;
    Vantor::WString name;
    Vantor::DecodeUTF8(ColumnDataOf(*column).name.GetView(), name);
    Vantor::WString message(Private::kValueTooLong);
    message.Append(name.GetView());
    Private::PostMessage(*this, message.GetView());
    return false;
  }
  return true;
}

bool Database::IsItemOwner(std::uint32_t) const { return false; }
void Database::RegisterClient() {}
void Database::UnregisterClient() {}
void Database::OnSetSchema(const Vantor::Data::Dynamic&) {}
void Database::OnClear() {}
void Database::OnAddItem(const Fields&, const Callback&) {}
void Database::OnUpdateItem(std::uint32_t, const Fields&) {}
void Database::OnRemoveItem(std::uint32_t) {}
void Database::OnSynchronise(std::uint32_t, std::uint32_t) {}
void Database::OnClearCache() {}
bool Database::OnCheckFields(const Fields&) { return true; }

}  // namespace Quarry
