/*
 * Keeps a documentation database entirely in its in-memory table, with no fetching of item data.
 * Create installs a schema that names this database's own extension, after which added items
 * become rows with ids counted up from 1. ListNamespaces scans the rows present at that moment, so
 * it has to be called after the records are added and again when new namespaces should appear.
 */
#include "services/documentation/MemoryDocumentation.h"

#include "framework/core/Checksum.h"
#include "framework/core/Sequence.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/XML.h"
#include "services/documentation/Cells.h"
#include "services/documentation/Documentation.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Session.h"

#include <cstring>
#include <string_view>

namespace Creator {

namespace {

using Table = ORV::Database::Table;

constexpr Vantor::Key32 kDomain{"documentation"};
constexpr Vantor::Key32 kClass{"Memory"};
constexpr Vantor::Key32 kNamespace{"Namespace"};

/// The documentation schema with this database's own extension entry.
Vantor::Array<unsigned char> SchemaText() {
  std::string_view text(kDocumentationSchema);
  constexpr std::string_view kListed = "extensions=\"Documentation\"";
  // The entry must occur in the schema exactly as spelled, quotes included, since both cuts below
  // are measured from this position.
  const std::size_t at = text.find(kListed);
  std::string schema(text.substr(0, at));
  schema += "extensions=\"MemoryDocumentation\"";
  schema += text.substr(at + kListed.size());
  return Vantor::Array<unsigned char>(Vantor::ArrayViewOfType<const unsigned char>(
      reinterpret_cast<const unsigned char*>(schema.data()), static_cast<unsigned int>(schema.size())));
}

}  // namespace

Vantor::Reference<MemoryDocumentation> MemoryDocumentation::Create() {
  Vantor::Reference<MemoryDocumentation> database(new (Vantor::Heap{}) MemoryDocumentation());
  const Vantor::Array<unsigned char> text = SchemaText();
  Vantor::Data::Dynamic schema;
  Vantor::File::kXML.OnReset(schema);
  Vantor::File::kXML.OnUnpack(text.GetView(), schema, Vantor::File::ErrorHandler());
  // The checksum is taken over the altered text, the same bytes that were parsed, and not over
  // kDocumentationSchema.
  database->Initalise(schema, Vantor::Data::CalculateChecksum32(text.GetView()));
  // Installed whole at once: nothing is left initialising, so no view shows it busy.
  database->EndActivity(Vantor::WStringView());
  return database;
}

MemoryDocumentation::MemoryDocumentation() : Database(kDomain, kClass) {}

void MemoryDocumentation::OnAddItem(const Fields& fields, const Callback&) {
  const unsigned int at = fields.Search(Quarry::kMetaData);
  // Tested before AddRecord, so an item without metadata leaves no blank row behind.
  if (at == Fields::kNotFound) return;
  Table& table = GetTable();
  Table::RecordType row = table.AddRecord();
  Quarry::MetaDataToRecord((fields.begin() + at)->value.GetView(), row);
  // Counts up before use: the first row gets 1, the second 2. No row gets 0, the id an info panel
  // starts with.
  const std::uint32_t uid = ++mLastUid;
  if (const ORV::Database::Column* first = table.GetLast()) row.Write(*first, &uid);
  table.Modify();
}

// Writes the metadata over the existing row, so its unique id keeps pointing at the same record. A
// missing row or missing metadata changes nothing.
void MemoryDocumentation::OnUpdateItem(std::uint32_t uid, const Fields& fields) {
  const unsigned int at = fields.Search(Quarry::kMetaData);
  Table::RecordType row = Quarry::GetRecordByUniqueID(GetTable(), uid);
  if (at == Fields::kNotFound || !row.IsValid()) return;
  Quarry::MetaDataToRecord((fields.begin() + at)->value.GetView(), row);
  GetTable().Modify();
  Refresh();
}

Vantor::Reference<Quarry::Request> MemoryDocumentation::OnGetChunks(UIDs, Keys, const Callback& done,
                                                                  const Callback&) const {
  // Every record is whole in the table: there is nothing to fetch.
  done();
  return Vantor::Reference<Quarry::Request>();
}

void MemoryDocumentation::ListNamespaces() {
  Table& table = GetTable();
  // Used as a set: a namespace found in many rows is kept once, by its 32-bit key.
  Vantor::Sequence<Vantor::Key32, Vantor::Detail::Null> found;
  if (const ORV::Database::Column* column = GetColumnByID(table, kNamespace))
    for (unsigned int i = 0; i < table.GetRecordCount(); ++i)
      found.Retrieve(Vantor::Key32(Detail::Load<std::uint32_t>(Table::RecordType(table, i), *column)));
  Vantor::Array<unsigned char> bytes;
  for (const auto& entry : found) {
    // Each key adds its 4 bytes in native order. Rows in namespaces A, B and A give two entries, 8
    // bytes in all; a table without the column gives an empty list.
    const std::uint32_t value = entry.key.GetValue();
    bytes.Append(Vantor::ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(&value), 4));
  }
  // Without a session there is nowhere to register the extension, and only the refresh takes
  // place.
  if (Quarry::Session* owner = GetSession()) owner->RegisterExtension(kExtension, &Documentation::Create, bytes.GetView());
  Refresh();
}

}  // namespace Creator
