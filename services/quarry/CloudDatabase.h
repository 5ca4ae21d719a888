#pragma once

#include "services/quarry/Database.h"

namespace Quarry::Cloud {

/// A database of a cloud namespace: its records live on the maker's server.
/// Views recognise one by its class record (removing records is offered
/// only there); the back end derives from it. Main thread.
class Database : public Quarry::Database {
  VANTOR_OBJECT_CLASS(Database, Quarry::Database, "Quarry::Cloud::Database")
 public:
  using Quarry::Database::Database;
  ~Database() override = default;
};

}  // namespace Quarry::Cloud
