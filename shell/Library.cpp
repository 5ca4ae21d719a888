#include "shell/Library.h"

#include "framework/core/Library.h"
#include "shell/Clock.h"
#include "shell/Table.h"

#include <new>

namespace ORV {

namespace {

/// The null objects, in the order they are built.
struct NullMembers {
  /// They hold blocks of the standard allocator, so the core library that
  /// owns it has to outlive them: for the rest of the process.
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Clock clock;
  Library::NullFolderMonitor folderMonitor;
  Library::NullDatabase database;
  Database::Table::Results results;
  Database::Table table;
};

/// Storage that is never destroyed: objects of other units may still reach
/// a null object while static destruction runs.
union NullStorage {
  constexpr NullStorage() noexcept : none() {}
  ~NullStorage() {}

  char none;
  NullMembers members;
};

constinit NullStorage gNulls;

[[maybe_unused]] const NullMembers* const gNullsBuilt = ::new (static_cast<void*>(&gNulls.members)) NullMembers();

}  // namespace

Vantor::Reference<Vantor::Object> Library::NullDatabase::OnCreateTableClientData(Table&, TableEncoder&,
                                                                                 TableDecoder&) {
  return &Vantor::Detail::gNullObject;
}

Vantor::Reference<Vantor::Object> Library::NullDatabase::OnCreateColumnClientData(Column&, ColumnEncoder&,
                                                                                  ColumnDecoder&) {
  return &Vantor::Detail::gNullObject;
}

Vantor::Array<unsigned char> Library::NullDatabase::OnInitalise(Vantor::Key32) { return {}; }

}  // namespace ORV

namespace Vantor::Detail {
template <>
constinit ORV::Clock* NullInstance<ORV::Clock>::instance = &ORV::gNulls.members.clock;
template <>
constinit ORV::FolderMonitor* NullInstance<ORV::FolderMonitor>::instance = &ORV::gNulls.members.folderMonitor;
template <>
constinit ORV::Database* NullInstance<ORV::Database>::instance = &ORV::gNulls.members.database;
template <>
constinit ORV::Database::Table::Results* NullInstance<ORV::Database::Table::Results>::instance =
    &ORV::gNulls.members.results;
template <>
constinit ORV::Database::Table* NullInstance<ORV::Database::Table>::instance = &ORV::gNulls.members.table;
}  // namespace Vantor::Detail
