#include "services/quarry/Database.h"

#include "framework/core/ByteOrder.h"
#include "framework/core/Encoder.h"

namespace Quarry {

namespace {

/// The table-store column type of a 32-bit plain field.
constexpr unsigned short kUInt32Column = 4;

constexpr Vantor::Key32 kNullDomain{"null"};

}  // namespace

Database::Database(Vantor::Key32 domain, Vantor::Key32 classKey)
    : mDomain(domain), mClass(classKey), mTable(&RetrieveTable(Vantor::Key32("Data"))) {}

Vantor::Reference<Request> Database::GetChunks(Keys keys, UIDs uids, const Callback& done,
                                               const Callback& failed) const {
  if (CheckAccess(AccessLevel::kRead)) return OnGetChunks(uids, keys, done, failed);
  failed();
  return Vantor::Reference<Request>();
}

Vantor::Reference<Vantor::Object> Database::OnCreateTableClientData(Table&, TableEncoder&, TableDecoder&) {
  return Vantor::Reference<Vantor::Object>();
}

Vantor::Reference<Vantor::Object> Database::OnCreateColumnClientData(Column&, ColumnEncoder&, ColumnDecoder&) {
  return Vantor::Reference<Vantor::Object>();
}

Vantor::Array<unsigned char> Database::OnInitalise(Vantor::Key32) {
  Vantor::Array<unsigned char> structure;
  Vantor::Data::Encoder encoder(structure);
  Vantor::Data::Encode(encoder, kUniqueIDColumn);
  Vantor::Data::Encode(encoder, kUInt32Column);
  return structure;
}

NullDB::NullDB() : Database(kNullDomain, Vantor::Key32()) {}

Vantor::Reference<Request> NullDB::OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const {
  failed();
  return Vantor::Reference<Request>();
}

ORV::Database::Table::RecordType GetRecordByUniqueID(ORV::Database::Table& table, std::uint32_t uid) {
  const ORV::Database::Column* first = table.GetLast();
  const unsigned int none = table.GetRecordCount();
  if (!first || first->GetWidth() < sizeof uid) return ORV::Database::Table::RecordType(table, none);
  for (const unsigned int row : table.GetContent().GetIndices()) {
    const ORV::Database::Table::RecordType record(table, row);
    if (Vantor::Detail::LoadLittleEndian<std::uint32_t>(record.GetField(*first)) == uid) return record;
  }
  return ORV::Database::Table::RecordType(table, none);
}

}  // namespace Quarry
