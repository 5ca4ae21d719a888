/*
 * Constructs a column with codecs that do nothing, so the table's encoder and decoder can call
 * them without a test.
 */
#include "shell/Column.h"

#include "shell/Table.h"

namespace ORV {

namespace {

void WriteNothing(const Database::Column&, Vantor::Data::Encoder&) {}
bool ReadNothing(Database::Column&, Vantor::Data::Decoder&) { return true; }

}  // namespace

Database::Column::Column(Table& table, Vantor::Key32 key, unsigned short type)
    : mTable(&table), mKey(key), mType(type), mEncode(&WriteNothing), mDecode(&ReadNothing) {
  // Comes after the initialisers because the hook is handed this column and both codecs.
  mClientData = table.GetDatabase().OnCreateColumnClientData(*this, mEncode, mDecode);
  table.Add(*this);
}

Database::Column::~Column() = default;

}  // namespace ORV
