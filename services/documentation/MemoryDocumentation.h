#pragma once

#include "framework/core/Reference.h"
#include "services/quarry/Database.h"

#include <cstdint>

namespace Creator {

/// A documentation database held in memory, for a program that documents
/// its own script bindings: it grants every access, takes each added record
/// into its table at once and keeps nothing past its own life. Its schema
/// is the documentation schema whose extension lists the namespaces of the
/// records it holds. Main thread; a session must be awake.
///
///   Reference<MemoryDocumentation> database = MemoryDocumentation::Create();
///   UpdateDocumentation(environment, "name", *database);
///   database->ListNamespaces();
class MemoryDocumentation final : public Quarry::Database {
  VANTOR_OBJECT_CLASS(MemoryDocumentation, Quarry::Database, "Creator::MemoryDocumentation")
 public:
  /// The session's extension entry of every memory database: the
  /// documentation browser over the namespaces ListNamespaces found.
  static constexpr Vantor::Key32 kExtension{"MemoryDocumentation"};

  static Vantor::Reference<MemoryDocumentation> Create();

  bool CheckAccess(Quarry::AccessLevel) const override { return true; }
  bool IsItemOwner(std::uint32_t) const override { return true; }
  /// Never refuses: refused is not called.
  void OnAddItem(const Fields& fields, const Callback& refused) override;
  void OnUpdateItem(std::uint32_t uid, const Fields& fields) override;
  Vantor::Reference<Quarry::Request> OnGetChunks(UIDs uids, Keys keys, const Callback& done,
                                                 const Callback& failed) const override;

  /// Lists the records of every first namespace level the table holds: the
  /// extension's entry gets those keys, then the database refreshes.
  void ListNamespaces();

 private:
  MemoryDocumentation();
  ~MemoryDocumentation() override = default;

  std::uint32_t mLastUid = 0;
};

}  // namespace Creator
