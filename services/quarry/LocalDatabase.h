#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "services/quarry/Database.h"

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

}  // namespace Quarry::Local
