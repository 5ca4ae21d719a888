#include "services/nimbus/Locator.h"

#include "framework/core/ByteOrder.h"
#include "framework/core/Conversions.h"
#include "framework/core/Hex.h"

namespace Plexa::Nimbus {

namespace {

void AppendID(Vantor::CString& path, std::uint32_t id) {
  unsigned char bytes[4];
  Vantor::Detail::StoreLittleEndian(bytes, id);
  path.Append('/');
  path.Append(Vantor::Data::BytesToHex({bytes, 4}, false).GetView());
}

/// The record's uid, or 0 when its table has no uid column.
std::uint32_t GetUID(const ORV::Database::Table::RecordType& record) {
  for (const ORV::Database::Column& column : record.GetTable())
    if (column.GetKey() == Quarry::kUniqueIDColumn && column.GetWidth() == 4)
      return Vantor::Detail::LoadLittleEndian<std::uint32_t>(record.GetField(column));
  return 0;
}

}  // namespace

Vantor::WString Locator::MakeCloudPath(const Quarry::Database& database, const ORV::Database::Table::RecordType& record,
                                       Vantor::Key32 chunk) {
  Vantor::CString narrow(":cld");
  AppendID(narrow, database.GetClassKey().GetValue());
  AppendID(narrow, GetUID(record));
  AppendID(narrow, chunk.GetValue());
  return Vantor::ToWString(narrow.GetView());
}

}  // namespace Plexa::Nimbus
