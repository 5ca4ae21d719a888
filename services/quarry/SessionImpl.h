#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "services/quarry/DataType.h"
#include "services/quarry/Database.h"
#include "services/quarry/Session.h"
#include "shell/Clock.h"

#include <cstdint>
#include <optional>

namespace Quarry {

/// The session's state behind Session: the registries, the open databases,
/// the purge clock and the type-name table. The one instance lives in the
/// framework's singleton holder. Main thread.
class SessionImpl : public Session {
  VANTOR_OBJECT_CLASS(SessionImpl, Session, "Quarry::SessionImpl")
 public:
  /// Per DataType 0 to 13 the key of its type name, the element tag of a
  /// schema column.
  static constexpr Vantor::Key32 kDataTypes[kDataTypeCount] = {
      Vantor::Key32("UInt8"),       Vantor::Key32("UInt16"),      Vantor::Key32("UInt32"),  Vantor::Key32("UInt64"),
      Vantor::Key32("Float32"),     Vantor::Key32("Float64"),     Vantor::Key32("Date32"),  Vantor::Key32("Binary"),
      Vantor::Key32("ArrayUInt32"), Vantor::Key32("ArrayUInt64"), Vantor::Key32("CString"), Vantor::Key32("WString"),
      Vantor::Key32("Enum"),        Vantor::Key32("Tags")};
  /// Per DataType the table-store column type of its cell: 1 to 8 that many
  /// plain bytes, 0 a block in the table's variable heap.
  static constexpr unsigned short kRawDataTypes[kDataTypeCount] = {1, 2, 4, 8, 4, 8, 4, 0, 0, 0, 0, 0, 4, 0};
  /// The schema checksum of a database without a schema: the checksum of no bytes.
  static const std::uint32_t kNullSchemaHash;

  SessionImpl();
  /// Purges, breaks the references open databases hold on one another,
  /// purges again and orphans what others still hold; never waits.
  ~SessionImpl() override;

  /// The DataType whose type-name key is key; kNoType for any other key.
  static DataType GetDataType(Vantor::Key32 key) noexcept;

  /// Files a database that is being built under its class and domain
  /// (replacing the session's hold on an earlier one there) and schedules a
  /// purge for the next tick.
  void Enter(Database& database);
  /// Takes a database that ends out of the open databases: one the session
  /// did not own (on the stack, inside another object) must not stay filed.
  void Leave(Database& database) noexcept;
  /// The purge: releases every open database only the session holds.
  static void OnPurge(void* context);
  /// A preference update of kind: a new signed-in user synchronises every
  /// open database once.
  void OnUpdatePrefs(unsigned int kind);

  /// The open databases by class << 32 | domain.
  using Databases = Vantor::Sequence<std::uint64_t, Vantor::Reference<Database>>;
  const Databases& GetOpenDatabases() const noexcept { return mDatabases; }

 private:
  friend class Session;

  /// One sweep from the last entry to the first; whether a database it
  /// released had dependencies, whose release may leave more to sweep.
  bool Sweep();
  void Purge();

  /// The file layer (the schema's XML format among it) outlives every database.
  Vantor::Reference<Vantor::Object> mFiles;
  std::uint32_t mUserID;
  std::optional<Vantor::SignalListener<unsigned int>> mPrefsListener;
  Namespaces mNamespaces;
  Extensions mExtensions;
  Databases mDatabases;
  Vantor::Reference<ORV::Clock> mPurgeClock;
  Vantor::Reference<NullDB> mNullDatabase;
};

namespace Detail {

/// The key under which the session files the database of classKey in domain.
constexpr std::uint64_t DatabaseKey(Vantor::Key32 domain, Vantor::Key32 classKey) noexcept {
  return std::uint64_t{classKey.GetValue()} << 32 | domain.GetValue();
}

}  // namespace Detail

/// The null namespace's lister: fails at once.
Request& EnumNull(Vantor::CStringView name, AccessLevel level, const RepositoriesCallback& result,
                  const FailureCallback& failure);

/// The factory of namespaces whose databases are all of one type.
template <class T>
Database* Create(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey);

/// The null namespace's factory: a null database of the null domain and no
/// class, whatever it is asked for.
template <>
Database* Create<NullDB>(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey);

}  // namespace Quarry
