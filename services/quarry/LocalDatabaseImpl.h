#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "services/quarry/LocalDatabase.h"
#include "services/quarry/SessionImpl.h"
#include "services/quarry/Synchroniser.h"
#include "shell/Clock.h"
#include "shell/FolderMonitor.h"

#include <cstdint>

namespace Quarry::Local {

/// The local back end: one row per file of a registered type under the
/// folders of its "paths" file, rebuilt by a background rescan whenever the
/// schema, the folder list or a watched tree changes. Every file keeps the
/// uid it was first given, kept in the "uids" file beside "paths" across
/// restarts, so edits opened before a rescan still reach their own file and
/// what refers to a record by uid finds it after a restart. A file renamed
/// between two rescans keeps its uid: the file that appeared with the
/// identity of one that went is that one. Main thread.
class DatabaseImpl final : public Database {
  VANTOR_OBJECT_CLASS(DatabaseImpl, Database, "Quarry::Local::DatabaseImpl")
 public:
  class Synchroniser;

  /// A watched folder.
  struct Folder {
    Vantor::WString path;
    std::uint64_t checksum = 0;
    Vantor::Reference<ORV::FolderMonitor> monitor;
  };
  /// A file's uid and the identity it had at the last rescan (System::GetFileIdentity).
  struct Uid {
    std::uint32_t uid = 0;
    std::uint64_t identity = 0;
  };
  /// The uid of every file path the last rescan found.
  using UidMap = Vantor::Sequence<Vantor::WString, Uid>;

  static constexpr Vantor::WStringView kSchema{L"schema.xml", 10};
  static constexpr Vantor::WStringView kPathsFile{L"paths", 5};
  static constexpr Vantor::WStringView kUidsFile{L"uids", 4};
  /// The schema property naming the default folder under the documents folder.
  static constexpr Vantor::Key32 kDefaultFolder{0x5A4F1FE4u};
  static constexpr Vantor::WStringView kCouldNotWriteMetadata{L"Could not write metadata", 24};
  static constexpr Vantor::WStringView kCouldNotWrite{L"Could not write ", 16};
  static constexpr Vantor::WStringView kUpdated{L"Updated", 7};

  DatabaseImpl(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey);
  ~DatabaseImpl() override;

  bool CheckAccess(AccessLevel) const override { return true; }
  bool IsItemOwner(std::uint32_t) const override { return true; }
  void RegisterClient() override;
  void UnregisterClient() override;
  void OnSetSchema(const Vantor::Data::Dynamic& schema) override;
  void OnUpdateItem(std::uint32_t uid, const Fields& fields) override;
  void OnSynchronise(std::uint32_t checksum, std::uint32_t revision) override;
  Vantor::Reference<Request> OnGetChunks(UIDs uids, Keys keys, const Callback& done,
                                         const Callback& failed) const override;
  void SetPaths(Vantor::ArrayViewOfType<const Vantor::WString> paths) override;
  Vantor::Array<Vantor::WString> GetPaths() const override;

  /// A monitor's report that folder's tree now has checksum.
  void UpdatePathChecksum(const Vantor::WString& folder, std::uint64_t checksum);

  const Vantor::WString& GetPathsFile() const noexcept { return mPathsFile; }
  const Vantor::WString& GetUidsFile() const noexcept { return mUidsFile; }
  const UidMap& GetUids() const noexcept { return mUids; }
  const Vantor::WString& GetSchemaFile() const noexcept { return mSchemaFile; }
  std::uint32_t GetRevision() const noexcept { return mRevision; }
  const Vantor::Array<Folder>& GetFolders() const noexcept { return mFolders; }

 private:
  friend class Synchroniser;

  void WritePaths();
  void ReadUids();
  void WriteUids();
  /// Saves bytes at path, posting "Could not write " and the file's name on failure.
  void SaveFile(Vantor::WStringView path, Vantor::ArrayViewOfType<const unsigned char> bytes);
  void ReadSchema(std::uint32_t stored);
  void ReadPaths();
  Vantor::Reference<ORV::FolderMonitor> Watch(const Folder& folder);
  void StartRescan();
  static void OnUpdate(void* context);

  Vantor::WString mPathsFile;
  Vantor::WString mUidsFile;
  Vantor::WString mSchemaFile;
  std::uint32_t mSynchroniseCount = 0;
  std::uint32_t mRevision = 1;
  Vantor::Array<Folder> mFolders;
  Vantor::Array<unsigned char> mPathsBytes;
  /// What the "uids" file holds, as last read or written.
  Vantor::Array<unsigned char> mUidsBytes;
  std::uint32_t mClients = 0;
  ORV::Clock* mUpdateClock = nullptr;
  UidMap mUids;
  std::uint32_t mHighestUid = 0;
};

/// The shell's file system the hooks are handed.
Vantor::File::FileSystem& GetFileSystem();

/// The rescan: a worker walks every folder twice, counting the files of the
/// registered types and then reading each through the read hook into the
/// temporary table, and hands each tree's checksum to its monitor so the
/// monitor does not report the state just indexed.
class DatabaseImpl::Synchroniser final : public Quarry::Synchroniser {
 public:
  Synchroniser(Quarry::Database& database, ORV::Database::Table& table, DatabaseImpl& local);

 private:
  void OnProcessBG(Quarry::Database& database, ORV::Database::Table& table, Progress& progress,
                   const StopFlag& stop) override;
  void OnComplete(Quarry::Database& database, ORV::Database::Table& table) override;

  template <bool kRead>
  void ProcessFolderBG(Quarry::Database& database, ORV::Database::Table& table, const Vantor::WString& folder,
                       ORV::FolderMonitor::ChecksumCalculator& checksum, Progress& progress, const StopFlag& stop);
  /// A file the rescan found that the last one did not: its row and path.
  struct Found {
    unsigned int row;
    Vantor::WString path;
    std::uint64_t identity;
  };

  /// Gives the row of the file at path its uid: the one it had, else (once
  /// the walk is done) that of the file it was renamed from, else the next.
  void TakeUid(ORV::Database::Table& table, unsigned int row, const Vantor::WString& path);
  /// The uids of the files new to this rescan.
  void GiveNewUids(ORV::Database::Table& table);

  Vantor::Reference<Vantor::File::FileSystem> mFiles;
  FileTypes mTypes;
  ReadMetaDataHook mRead;
  Vantor::Array<Folder> mFolders;
  /// The last rescan's uids, and this one's.
  UidMap mOldUids;
  UidMap mUids;
  Vantor::Array<Found> mNew;
  std::uint32_t mHighestUid;
  std::uint32_t mProcessed = 0;
  float mStep = 1.0f;
};

}  // namespace Quarry::Local

namespace Quarry {

/// The local namespace's factory.
template <>
Database* Create<Local::DatabaseImpl>(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey);

}  // namespace Quarry
