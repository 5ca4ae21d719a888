#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "services/quarry/Database.h"

#include <cstdint>

namespace Quarry::Cloud {

/// A record database that mirrors one repository of the maker's server:
/// edits travel to the server as write logs and come back into the table
/// through a synchronisation. Adds the administration commands to the
/// record database's operations. Made by the cloud namespace's factory
/// (CloudDB is the implementation). Main thread.
class Database : public Quarry::Database {
  VANTOR_OBJECT_CLASS(Database, Quarry::Database, "Quarry::Cloud::Database")
 public:
  /// Reports a large file's progress by name; false stops the transfer.
  using LargeFileProgress = Vantor::FnOfType<bool(Vantor::WStringView name, float& progress)>;
  using LargeFileDone = Vantor::FnOfType<void()>;

  Database(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey, bool writable)
      : Quarry::Database(session, domain, classKey, writable) {}
  /// The same on no file.
  Database(Vantor::Key32 domain, Vantor::Key32 classKey) : Quarry::Database(domain, classKey) {}

  // In slot order after those of Quarry::Database.

  /// With level 2: the server drops the repository's superseded events.
  virtual void Compact() = 0;
  /// With level 2: the server's caches are compiled, compressed here.
  virtual void CompileCaches() = 0;
  /// Does nothing here.
  virtual void RegisterLargeFileType(Vantor::Key32 type, const LargeFileProgress& progress, const LargeFileDone& done);
  virtual bool DownloadLargeFile(Vantor::CStringView url, Vantor::CStringView name, Vantor::Key32 type,
                                 Vantor::ArrayViewOfType<const unsigned char> hash) = 0;
  virtual void OnCopyItems(std::uint32_t target, UIDs uids, Vantor::Key32 domain, bool move) = 0;
};

}  // namespace Quarry::Cloud
