#include "services/quarry/Database.h"

#include "framework/core/ByteOrder.h"
#include "framework/core/Conversions.h"
#include "framework/core/Encoder.h"
#include "framework/core/Hex.h"
#include "framework/core/file/Constants.h"
#include "framework/system/Library.h"
#include "services/quarry/Session.h"
#include "shell/Library.h"
#include "shell/tether/Product.h"

namespace Quarry {

namespace {

/// The table-store column type of a 32-bit plain field.
constexpr unsigned short kUInt32Column = 4;

constexpr Vantor::Key32 kNullDomain{"null"};
constexpr Vantor::CStringView kSharedStore{"Quarry", 6};
constexpr Vantor::CStringView kContent{"content", 7};

void AppendFolder(Vantor::WString& path, Vantor::WStringView name) {
  path.Append(name);
  path.Append(Vantor::ToWString(Vantor::File::kStroke));
}

void AppendFolder(Vantor::WString& path, Vantor::CStringView name) { AppendFolder(path, Vantor::ToWString(name)); }

}  // namespace

Database::Database(Vantor::Key32 domain, Vantor::Key32 classKey)
    : mDomain(domain), mClass(classKey), mTable(&RetrieveTable(Vantor::Key32("Data"))) {}

Vantor::WString Database::GetItemFolder(std::uint32_t uid) const {
  const Vantor::WString space = Session::IsAwake() ? session->GetDomainName(mDomain) : Vantor::WString();
  Vantor::WString folder = Detail::GetPath(true, true, space, Vantor::ToWString(kContent), mClass);
  AppendFolder(folder, UidToWString(uid));
  return folder;
}

Vantor::WString Database::GetChunkPath(std::uint32_t uid, Vantor::Key32 chunk) const {
  Vantor::WString path = GetItemFolder(uid);
  path.Append(UidToWString(chunk.GetValue()));
  return path;
}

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

Vantor::WString UidToWString(std::uint32_t value) {
  unsigned char bytes[4];
  Vantor::Detail::StoreLittleEndian(bytes, value);
  return Vantor::ToWString(Vantor::Data::BytesToHex({bytes, 4}, false));
}

namespace Detail {

Vantor::WString GetPath(bool shared, bool user, Vantor::WStringView space, Vantor::WStringView sub) {
  Vantor::WString path(Vantor::System::GetPath(user ? Vantor::System::kFolderUserData : Vantor::System::kFolderSharedData));
  const bool product = ORV::Library::Exists();
  AppendFolder(path, product ? ORV::global->GetProduct().GetVendor().GetView() : Vantor::CStringView());
  AppendFolder(path, shared ? kSharedStore : product ? ORV::global->GetProduct().GetName().GetView() : Vantor::CStringView());
  AppendFolder(path, space);
  AppendFolder(path, sub);
  return path;
}

Vantor::WString GetPath(bool shared, bool user, Vantor::WStringView space, Vantor::WStringView sub,
                        Vantor::Key32 key) {
  Vantor::WString path = GetPath(shared, user, space, sub);
  AppendFolder(path, UidToWString(key.GetValue()));
  return path;
}

}  // namespace Detail

}  // namespace Quarry
