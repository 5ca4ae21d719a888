#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Compare.h"
#include "framework/core/Key.h"
#include "framework/core/Sequence.h"
#include "framework/core/file/FileSystem.h"
#include "services/quarry/Database.h"
#include "services/quarry/Session.h"

namespace Quarry::Local {

/// A database of the local namespace: its records come from the folders it
/// indexes. Callers recognise one by its class record before they cast, and
/// edit only its folder list here; the back end that walks the folders
/// derives from it. Main thread.
class Database : public Quarry::Database {
  VANTOR_OBJECT_CLASS(Database, Quarry::Database, "Quarry::Local::Database")
 public:
  using Quarry::Database::Database;
  ~Database() override = default;

  /// Replaces the indexed folders with paths and keeps them.
  virtual void SetPaths(Vantor::ArrayViewOfType<const Vantor::WString> paths) = 0;
  /// The indexed folders, each ending in "/".
  virtual Vantor::Array<Vantor::WString> GetPaths() const = 0;
};

/// The name of the local namespace: its key is the domain of every local database.
inline constexpr Vantor::CStringView kNamespace{"local", 5};

/// File-name extensions without the dot, compared ignoring case.
using FileTypes = Vantor::Sequence<Vantor::WString, Vantor::Detail::Null, Vantor::CaseInsensitive>;

/// The product's hooks. Adds the extensions whose files are records of database.
using GetFileTypesHook = void (*)(const Quarry::Database& database, FileTypes& types);
/// Fills metadata with the encoded record of the file at path (EncodeMetaData);
/// false skips the file. Runs on the rescan's worker.
using ReadMetaDataHook = bool (*)(const Quarry::Database& database, Vantor::File::FileSystem& files,
                                  Vantor::WStringView path, Vantor::Array<unsigned char>& metadata);
/// Writes metadata (encoded as above) to the file of row; false when it could not.
using UpdateMetaDataHook = bool (*)(const Quarry::Database& database, Vantor::File::FileSystem& files,
                                    const ORV::Database::Table::RecordType& row,
                                    Vantor::ArrayViewOfType<const unsigned char> metadata);

/// Stores the hooks, replacing earlier ones, and registers the local
/// namespace with session.
void RegisterClass(Session& session, GetFileTypesHook getFileTypes, ReadMetaDataHook readMetaData,
                   UpdateMetaDataHook updateMetaData);

/// Lists the local repositories at once: every folder of the product's
/// shared "schema" folder named by at least 8 hex digits whose "schema.xml"
/// has a non-empty "Properties" element, keyed by the name's first four
/// bytes. Answers once (also with no repository) and returns the null request.
Request& GetRepositories(Vantor::CStringView name, AccessLevel level, const RepositoriesCallback& result,
                         const FailureCallback& failure);

/// Appends folder to database's list, dropping any entry that differs from
/// it only in letter case, and keeps the list.
void AddPath(Database& database, Vantor::WStringView folder);

}  // namespace Quarry::Local
