#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Sequence.h"
#include "services/quarry/DataType.h"
#include "shell/Table.h"

// The client data of a record column, in the table-store file (little-endian;
// a text is a 16-bit byte count, then the bytes):
//
//   size       field
//   ---------  -------------------------------------------------------------
//   4          type-name key of the column's DataType
//   2 + m      the column's name
//   4          f: number of flags
//   4 x f      the flag keys, in schema order
//   only for Enum (12) and Tags (13):
//   4          c: number of labels
//   c times    label key (4), label text (2 + length), ascending key
//
// A type-name key the store does not know gives type 14 (no type), which
// has no label block.

namespace Quarry {

/// What a record column holds beside its cells: its value type, its name,
/// its flags and, for Enum and Tags columns, the labels its cells name by
/// key. Main thread.
class ColumnData final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ColumnData, Vantor::Object, "Quarry::ColumnData")
 public:
  /// The label dictionary: the djb2 key of each label to the label.
  using Labels = Vantor::Sequence<Vantor::Key32, Vantor::CString>;

  explicit ColumnData(ORV::Database::Table& table) noexcept : table(&table) {}

  /// Whether the flag list holds flag.
  bool CheckFlag(Vantor::Key32 flag) const noexcept;
  /// The key of label, added to the dictionary when new (which makes the
  /// table's content stale, as any change does).
  Vantor::Key32 AquireTag(Vantor::CStringView label);
  /// The dictionary's entries in ascending key order.
  const Labels& IterateTags() const noexcept { return labels; }
  /// Whether the column's client data carries a label block.
  bool HasLabels() const noexcept { return type == DataType::kEnum || type == DataType::kTags; }

  ORV::Database::Table* table;
  DataType type = DataType::kNoType;
  Vantor::CString name;
  Vantor::Array<Vantor::Key32> flags;
  Labels labels;
};

}  // namespace Quarry
