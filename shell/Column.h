#pragma once

#include "framework/core/List.h"
#include "framework/core/Reference.h"
#include "shell/Database.h"

namespace ORV {

/// One typed column of a table: its key, its type (0 a heap reference, 1 to
/// 8 plain bytes), where its field lies in a row, and the client data the
/// database attached to it. Columns are made by the table's structure
/// decoder and belong to their table's column list.
class Database::Column final : public Vantor::Item<Column, Vantor::ListPolicy<true, true>> {
  VANTOR_OBJECT_CLASS(Column, Vantor::Object, "ORV::Database::Column")
 public:

  /// Asks the table's database for the client data, then appends the column
  /// to the table's columns. The offset is the caller's to set.
  Column(Table& table, Vantor::Key32 key, unsigned short type);
  ~Column() override;

  Column(const Column&) = delete;
  Column& operator=(const Column&) = delete;

  Table& GetTable() const noexcept { return *mTable; }
  Vantor::Object& GetClientData() const noexcept { return *mClientData; }
  Vantor::Key32 GetKey() const noexcept { return mKey; }
  unsigned short GetType() const noexcept { return mType; }
  /// Where the field starts in a row.
  unsigned short GetOffset() const noexcept { return mOffset; }
  /// The field's width in bytes.
  unsigned short GetWidth() const noexcept { return Private::kDataTypeSize[mType]; }

 private:
  friend struct Database::Private;

  Table* mTable;
  Vantor::Reference<Vantor::Object> mClientData;
  Vantor::Key32 mKey;
  unsigned short mType;
  unsigned short mOffset = 0;
  ColumnEncoder mEncode;
  ColumnDecoder mDecode;
};

}  // namespace ORV
