#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "services/quarry/Database.h"

#include <cstdint>

// The client data of a record table, in the table-store file (little-endian):
//
//   offset  size  field
//   ------  ----  ------------------------------------------------------------
//   0       4     tag 0x0B883376
//   4       4     n: byte count of the schema text
//   8       n     the schema document as XML text
//   8+n     4     schema checksum
//   12+n    4     revision
//   16+n    4     sort column id
//
// The table structure a database hands the table store is this block, then
// one column record per column to the end of the bytes: 4 column id, 2 raw
// width (the table-store column type, SessionImpl::kRawDataTypes), then the
// column client data (ColumnData.h).

namespace Quarry {

/// What a record table holds beside its rows: the schema it was built from
/// and the back end's synchronisation state. Properties and structure point
/// into the schema (its root element's "Properties" and "Structure"
/// children, the null element when absent; the root itself while the schema
/// is empty).
class Database::TableData final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(TableData, Vantor::Object, "Quarry::Database::TableData")
 public:
  static constexpr std::uint32_t kTag = 0x0B883376u;

  /// The empty schema, the null schema hash, revision 0, no sort column.
  TableData();
  TableData(const TableData&) = delete;
  TableData& operator=(const TableData&) = delete;

  /// Points properties and structure at the schema's elements.
  void LocateElements();

  Vantor::Data::Dynamic schema;
  std::uint32_t checksum;
  std::uint32_t revision = 0;
  Vantor::Data::Dynamic* properties;
  Vantor::Data::Dynamic* structure;
  Vantor::Key32 sortColumn;
};

namespace Detail {

/// The schema document's root element: its first element, or the document
/// itself when it has none.
Vantor::Data::Dynamic& GetSchemaRoot(Vantor::Data::Dynamic& schema);

}  // namespace Detail

}  // namespace Quarry
