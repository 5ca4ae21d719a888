/*
 * Rebuilds the local table from disk on a worker. The constructor takes the folder list, the known
 * uids and the highest uid from the database, and OnProcessBG then walks the folders twice, first
 * to count and then to read. A file whose path was known gets its uid as its row is added. New
 * paths wait until the last folder is done, because only then is it known which old files went and
 * may have been renamed. OnComplete hands the uids back to the database and swaps the table in.
 */
#include "framework/core/file/Path.h"
#include "framework/system/Directory.h"
#include "framework/system/Files.h"
#include "services/quarry/LocalDatabaseImpl.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/TableData.h"

#include <cstring>

namespace Quarry::Local {

extern GetFileTypesHook g_getfiletypes;
extern ReadMetaDataHook g_readmetadata;

namespace {

constexpr std::uint64_t kFactor = 32;
constexpr std::uint64_t kStart = 5381;

bool Accepts(const FileTypes& types, Vantor::WStringView name) {
  return types.Search(Vantor::WString(Vantor::File::GetExtension(name))) != FileTypes::kNotFound;
}

}  // namespace

DatabaseImpl::Synchroniser::Synchroniser(Quarry::Database& database, ORV::Database::Table& table, DatabaseImpl& local)
    : Quarry::Synchroniser(database, table),
      mFiles(&GetFileSystem()),
      mRead(g_readmetadata),
      mFolders(local.mFolders),
      mOldUids(local.mUids),
      mHighestUid(local.mHighestUid) {
  // Asked for once, so that both walks filter by the same types and the count fits the reading.
  g_getfiletypes(database, mTypes);
}

void DatabaseImpl::Synchroniser::OnProcessBG(Quarry::Database& database, ORV::Database::Table& table,
                                             Progress& progress, const StopFlag& stop) {
  ORV::FolderMonitor::ChecksumCalculator unused;
  // Starting at 1 keeps the division below defined when no file is found. With 3 files the count
  // ends at 4 and mStep is 0.25; the reading walk starts at 1 again, so its files report 0.5, 0.75
  // and 1.0.
  mProcessed = 1;
  for (const Folder& folder : mFolders) ProcessFolderBG<false>(database, table, folder.path, unused, progress, stop);
  mStep = 1.0f / static_cast<float>(mProcessed);
  table.Allocate(mProcessed);
  mProcessed = 1;
  for (const Folder& folder : mFolders) {
    ORV::FolderMonitor::ChecksumCalculator checksum;
    ProcessFolderBG<true>(database, table, folder.path, checksum, progress, stop);
    // A stopped walk has seen only part of the tree. Its sum must not reach the monitor, and
    // GiveNewUids would take the files not yet visited for gone.
    if (stop.load(std::memory_order_relaxed) != 0) return;
    // One file time that could not be read clears ok, and the monitor is then left as it was.
    if (checksum.ok) folder.monitor->SetChecksum(checksum.sum - kStart);
  }
  GiveNewUids(table);
}

// Both walks share this recursion; with kRead false it only adds to mProcessed. Paths are joined
// by plain appending, so folder must end in a separator, as the recursion sees to for subfolders:
// "a/" and "b" become "a/b/".
template <bool kRead>
void DatabaseImpl::Synchroniser::ProcessFolderBG(Quarry::Database& database, ORV::Database::Table& table,
                                                 const Vantor::WString& folder,
                                                 ORV::FolderMonitor::ChecksumCalculator& checksum, Progress& progress,
                                                 const StopFlag& stop) {
  const Vantor::Reference<Vantor::System::Directory> listing =
      Vantor::System::Directory::Create(folder.GetView(), false);
  bool isFolder = false;
  Vantor::WString name;
  while (stop.load(std::memory_order_relaxed) == 0 && listing->GetNext(isFolder, name)) {
    Vantor::WString path = folder;
    path.Append(name.GetView());
    // Names and times are added up, so the order in which the listing gives them does not change
    // the sum.
    if constexpr (kRead) checksum.sum += ORV::FolderMonitor::HashName(name.GetView()) * kFactor;
    if (isFolder) {
      path.Append(Vantor::WStringView(L"/", 1));
      ProcessFolderBG<kRead>(database, table, path, checksum, progress, stop);
      continue;
    }
    if constexpr (kRead) {
      std::uint64_t time = 0;
      if (!Vantor::System::GetFileTime(path.GetView(), time)) checksum.ok = false;
      checksum.sum += time * kFactor;
    }
    // Filtering comes after the checksum, so a file of another type still changes the tree's sum
    // though it gets no row.
    if (!Accepts(mTypes, name.GetView())) continue;
    if constexpr (kRead) {
      Vantor::Array<unsigned char> metadata;
      // A file the hook turns down gets no row but still moves the progress on.
      if (mRead(database, *mFiles, path.GetView(), metadata)) {
        ORV::Database::Table::RecordType row = table.AddRecord();
        MetaDataToRecord(metadata.GetView(), row);
        TakeUid(table, table.GetRecordCount() - 1, path);
      }
      progress.store(static_cast<float>(++mProcessed) * mStep, std::memory_order_relaxed);
    } else {
      ++mProcessed;
    }
  }
}

void DatabaseImpl::Synchroniser::TakeUid(ORV::Database::Table& table, unsigned int row, const Vantor::WString& path) {
  std::uint64_t identity = 0;
  Vantor::System::GetFileIdentity(path.GetView(), identity);
  const Uid* known = mOldUids.SearchValue(path, static_cast<const Uid*>(nullptr));
  if (!known) return static_cast<void>(mNew.Append(Found{row, path, identity}));
  // The path alone decides here: a file replaced under the same name keeps the uid. The identity
  // is renewed so that a later rename is matched against the file as it is now.
  mUids.Retrieve(path) = Uid{known->uid, identity};
  if (const ORV::Database::Column* first = table.GetLast()) {
    ORV::Database::Table::RecordType record(table, row);
    record.Write(*first, &known->uid);
  }
}

void DatabaseImpl::Synchroniser::GiveNewUids(ORV::Database::Table& table) {
  // A file that went since the last rescan and one that appeared with its
  // identity are the same file renamed: a copy, or a file made where one was
  // deleted, has another.
  Vantor::Sequence<std::uint64_t, std::uint32_t> gone;
  for (const auto& old : mOldUids)
    if (old.value.identity != 0 && !mUids.SearchValue(old.key, static_cast<const Uid*>(nullptr)))
      gone.Retrieve(old.value.identity) = old.value.uid;
  const ORV::Database::Column* first = table.GetLast();
  // Say the highest uid is 7 and a file with uid 3 and identity 90 went. A new path with identity
  // 90 takes uid 3, and one with identity 91 gets 8. Identity 0 matches nothing.
  for (const Found& found : mNew) {
    std::uint32_t uid = 0;
    if (const unsigned int at = gone.Search(found.identity); at != decltype(gone)::kNotFound && found.identity != 0) {
      uid = gone[at].value;
      // Each old uid is given out once; a second new path with the same identity gets a fresh one,
      // so two rows never share it.
      gone.Remove(at);
    } else {
      uid = ++mHighestUid;
    }
    mUids.Retrieve(found.path) = Uid{uid, found.identity};
    // With no column to write to, the uid is still kept in the map.
    if (!first) continue;
    ORV::Database::Table::RecordType record(table, found.row);
    record.Write(*first, &uid);
  }
}

void DatabaseImpl::Synchroniser::OnComplete(Quarry::Database& database, ORV::Database::Table& table) {
  auto& local = static_cast<DatabaseImpl&>(database);
  static_cast<Quarry::Database::TableData&>(table.GetClientData()).revision = local.mRevision;
  // The new map and highest uid go in before WriteUids, which takes no arguments and so has only
  // the database's own state to save.
  local.mUids = std::move(mUids);
  local.mHighestUid = mHighestUid;
  local.WriteUids();
  database.SwapContent(table);
}

}  // namespace Quarry::Local
