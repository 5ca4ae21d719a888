#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/file/InStream.h"
#include "framework/core/file/OutStream.h"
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
  /// A drive file's folder and name: narrow texts, which the server keys
  /// the file by (never a path).
  using DriveText = Vantor::Array<char>;
  using DriveDone = Vantor::FnOfType<void()>;
  using DriveFailed = Vantor::FnOfType<void()>;
  using DriveResult = Vantor::FnOfType<void(bool)>;
  using DriveURL = Vantor::FnOfType<void(const Vantor::ArrayViewOfType<const char>&)>;
  using DriveHash = Vantor::FnOfType<void(const Vantor::ArrayViewOfType<const unsigned char>&)>;

  Database(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey, bool writable)
      : Quarry::Database(session, domain, classKey, writable) {}
  /// The same on no file.
  Database(Vantor::Key32 domain, Vantor::Key32 classKey) : Quarry::Database(domain, classKey) {}

  // In slot order after those of Quarry::Database.

  /// With level 2: the server drops the repository's superseded events.
  virtual void Compact() = 0;
  /// With level 2: the server's caches are compiled, compressed here.
  virtual void CompileCaches() = 0;

  // The drive's files. Each operation is one command on the web API queue;
  // its answer reaches the callbacks only while the caller holds the
  // request returned. A file the server does not have calls back nothing.

  /// Stores the rest of input (taken over, read whole now) as the file.
  virtual Request& UploadFile(const DriveText& folder, const DriveText& name, Vantor::File::InStream& input,
                              const DriveDone& done, const DriveFailed& failed) = 0;
  /// Writes the file into output (taken over), then calls done.
  virtual Request& DownloadFile(const DriveText& folder, const DriveText& name, Vantor::File::OutStream& output,
                                const DriveDone& done, const DriveFailed& failed) = 0;
  /// The address the file can be fetched from.
  virtual Request& GetURL(const DriveText& folder, const DriveText& name, const DriveURL& done,
                          const DriveFailed& failed) = 0;
  /// The file's 20-byte digest (as CalculateFileHash computes it).
  virtual Request& GetHash(const DriveText& folder, const DriveText& name, const DriveHash& done,
                           const DriveFailed& failed) = 0;
  virtual Request& RenameFile(const DriveText& folder, const DriveText& name, const DriveText& newName,
                              const DriveResult& done, const DriveFailed& failed) = 0;
  virtual Request& DeleteFile(const DriveText& folder, const DriveText& name, const DriveResult& done,
                              const DriveFailed& failed) = 0;
  /// Does nothing here.
  virtual void RegisterLargeFileType(Vantor::Key32 type, const LargeFileProgress& progress, const LargeFileDone& done);
  virtual bool DownloadLargeFile(Vantor::CStringView url, Vantor::CStringView name, Vantor::Key32 type,
                                 Vantor::ArrayViewOfType<const unsigned char> hash) = 0;
  virtual void OnCopyItems(std::uint32_t target, UIDs uids, Vantor::Key32 domain, bool move) = 0;
};

}  // namespace Quarry::Cloud
