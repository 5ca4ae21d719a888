#pragma once

#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "shell/Table.h"

namespace Quarry {

class DatabaseView;

/// A product's plug-in attached to one database, made by the extension
/// factory registered under a key the database's schema names. Every hook
/// does nothing here; a product overrides those it needs. Main thread.
class Extension : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Extension, Vantor::Object, "Quarry::Extension")
 public:
  /// The database's caches are being cleared.
  virtual void OnClearCache() {}
  /// Narrows the database's visible rows; called at every content rebuild.
  virtual void OnFilter(ORV::Database::Table::Results& results) { static_cast<void>(results); }
  /// Decorates a view of the database that is being built.
  virtual void OnCreateView(DatabaseView& view, Vantor::Key32 key) {
    static_cast<void>(view);
    static_cast<void>(key);
  }
};

}  // namespace Quarry
