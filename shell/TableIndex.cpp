/*
 * Supplies the default index, one shared object that stores nothing, to new tables and their
 * copies.
 */
#include "shell/TableIndex.h"

namespace ORV {

namespace {

// Constant initialisation makes it ready before any dynamic initialiser that creates a table.
constinit Database::TableIndex gNoIndex;

}  // namespace

Vantor::Reference<Database::TableIndex> Database::TableIndex::OnCopy(const Table&) const {
  return Vantor::Reference<TableIndex>(const_cast<TableIndex*>(this));
}

Vantor::Reference<Database::TableIndex> Database::OnCreateTableIndex(Table&) {
  return Vantor::Reference<TableIndex>(&gNoIndex);
}

}  // namespace ORV

namespace Vantor::Detail {
template <>
constinit ORV::Database::TableIndex* NullInstance<ORV::Database::TableIndex>::instance = &ORV::gNoIndex;
}  // namespace Vantor::Detail
