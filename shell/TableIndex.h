#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "shell/Database.h"

namespace ORV {

/// What a table keeps beside its rows so that lookups need not walk them
/// (lists of rows by value, orders of rows): the table tells it of every
/// change of its rows and columns, on the thread that makes the change, each
/// hook before or after the change as it says. The database gives each new
/// table its own (Database::OnCreateTableIndex); this base keeps nothing and
/// its shared instance is every table's index by default.
///
/// A row's field changes only through RecordType::Write, which names the new
/// bytes; a heap block a field names is filled before the field names it and
/// stays as it is while named.
class Database::TableIndex : public Vantor::Object {
  VANTOR_OBJECT_CLASS(TableIndex, Vantor::Object, "ORV::Database::TableIndex")
 public:
  constexpr TableIndex() noexcept = default;

  /// The index of copy, a new table with the rows of the one this index
  /// belongs to; the base gives itself.
  virtual Vantor::Reference<TableIndex> OnCopy(const Table& copy) const;
  /// After the columns, the rows or the heap changed wholesale (cleared,
  /// decoded, rebuilt, restored, swapped in).
  virtual void OnReset(const Table&) noexcept {}
  /// After a row of zeros was appended as row.
  virtual void OnAdd(const Table&, unsigned int /*row*/) noexcept {}
  /// Before row goes and the rows after it move down by one.
  virtual void OnRemove(const Table&, unsigned int /*row*/) noexcept {}
  /// Before the column's field of row takes bytes (the column's width).
  virtual void OnWrite(const Table&, unsigned int /*row*/, const Column&, const unsigned char* /*bytes*/) noexcept {}
  /// Before rows a and b exchange their bytes.
  virtual void OnSwap(const Table&, unsigned int /*a*/, unsigned int /*b*/) noexcept {}
  /// After every row i took the bytes of row order[i].
  virtual void OnReorder(const Table&, Vantor::ArrayViewOfType<const unsigned int> /*order*/) noexcept {}
};

}  // namespace ORV

namespace Vantor::Detail {
/// The index that keeps nothing; it lives as long as the process.
template <>
ORV::Database::TableIndex* NullInstance<ORV::Database::TableIndex>::instance;
}  // namespace Vantor::Detail
