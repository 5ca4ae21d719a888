/*
 * Keeps a local database in step with its schema file, its folder list and the folders themselves.
 * OnSynchronise reads the schema, then the paths, and either starts a rescan or ends the activity.
 * SetPaths and the folder monitors report changes: both write the paths file under a raised
 * revision and then call Synchronise. mPathsBytes and mUidsBytes hold the file contents last read
 * or written, so that unchanged contents are neither taken in nor saved again. The monitors run
 * only for registered clients.
 */
#include "services/quarry/LocalDatabaseImpl.h"

#include "framework/core/Checksum.h"
#include "framework/core/Conversions.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/WholeFile.h"
#include "framework/core/file/XML.h"
#include "framework/system/Library.h"
#include "services/quarry/Constants.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/PathsFile.h"
#include "services/quarry/TableData.h"
#include "services/quarry/UidsFile.h"
#include "shell/Library.h"

namespace Quarry::Local {

// The pointer is read at each update, so hooks registered after a database was made still take
// effect.
extern UpdateMetaDataHook g_updatemetadata;

namespace {

const Vantor::WString& Namespace() {
  static const Vantor::WString name = Vantor::ToWString(kNamespace);
  return name;
}

// OnUpdateItem stores the clock under this address and OnUpdate removes it there, so both must use
// the same one.
Vantor::Address UpdateClockAddress() noexcept { return Vantor::Address::Of<ORV::Clock>(Vantor::Key32()); }

}  // namespace

Vantor::File::FileSystem& GetFileSystem() {
  if (ORV::Library::Exists()) return ORV::global->GetFileSystem();
  // Without the shell library (a tool, a test) the hooks get an empty one.
  static const Vantor::Reference<Vantor::File::FileSystem> none = Vantor::File::FileSystem::Create(true);
  return *none;
}

// mPathsBytes starts with one byte and not empty, so that the first ReadPaths takes an empty paths
// file for a change and gets as far as the default folder. The folder path is created here because
// the paths and uids files are later saved in it.
DatabaseImpl::DatabaseImpl(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey)
    : Database(session, domain, classKey, true), mPathsBytes(1u) {
  const Vantor::WString folder = Detail::GetPath(true, true, Namespace().GetView(), kPathsFile, classKey);
  Vantor::File::CreatePath(folder.GetView());
  mPathsFile = folder;
  mPathsFile.Append(kPathsFile);
  mUidsFile = folder;
  mUidsFile.Append(kUidsFile);
  mSchemaFile = Detail::GetPath(false, false, Namespace().GetView(), kSchemaDir, classKey);
  mSchemaFile.Append(kSchema);
  ReadUids();
}

// A rescan works with a reference to this database, so it is aborted before the members end.
DatabaseImpl::~DatabaseImpl() { Quarry::Synchroniser::Abort(*this); }

void DatabaseImpl::RegisterClient() {
  // Only the first client starts the monitors; later ones just raise the count.
  if (mClients++ != 0) return;
  for (Folder& folder : mFolders) folder.monitor = Watch(folder);
}

void DatabaseImpl::UnregisterClient() {
  // A call without a matching registration is ignored, which keeps the unsigned count from
  // wrapping. The monitors are let go with the last client.
  if (mClients == 0 || --mClients != 0) return;
  for (Folder& folder : mFolders) folder.monitor = Vantor::Reference<ORV::FolderMonitor>();
}

// The callback holds this without owning it, so a monitor must not outlast the database. The
// folder's stored checksum goes along as the state known so far.
Vantor::Reference<ORV::FolderMonitor> DatabaseImpl::Watch(const Folder& folder) {
  return ORV::FolderMonitor::Create(
      folder.path.GetView(), true,
      [this](const Vantor::WString& path, std::uint64_t checksum) { UpdatePathChecksum(path, checksum); },
      folder.checksum);
}

void DatabaseImpl::OnSetSchema(const Vantor::Data::Dynamic& schema) {
  Vantor::Array<unsigned char> bytes;
  Vantor::File::kXML.OnPack(const_cast<Vantor::Data::Dynamic&>(schema), bytes);
  SaveFile(mSchemaFile.GetView(), bytes.GetView());
}

void DatabaseImpl::SaveFile(Vantor::WStringView path, Vantor::ArrayViewOfType<const unsigned char> bytes) {
  if (Vantor::File::Save(path, bytes)) return;
  // The message names only the part after the last slash; a path without one is shown whole.
  unsigned int name = path.GetSize();
  while (name > 0 && path[name - 1] != L'/') --name;
  Vantor::WString message(kCouldNotWrite);
  message.Append(Vantor::WStringView(path.GetData() + name, path.GetSize() - name));
  Private::PostMessage(*this, message.GetView());
}

// Fields without a metadata chunk change nothing. The hook writes the file first and the record
// follows only when that worked, so a failed write leaves the table as it was and posts a message.
void DatabaseImpl::OnUpdateItem(std::uint32_t uid, const Fields& fields) {
  const unsigned int chunk = fields.Search(kMetaData);
  if (chunk == Fields::kNotFound) return;
  const Vantor::Array<unsigned char>& metadata = (fields.begin() + chunk)->value;
  ORV::Database::Table::RecordType row = GetRecordByUniqueID(GetTable(), uid);
  if (!row.IsValid() || !g_updatemetadata(*this, GetFileSystem(), row, metadata.GetView()))
    return Private::PostMessage(*this, kCouldNotWriteMetadata);
  MetaDataToRecord(metadata.GetView(), row);
  // A clock already running covers this update too: three updates before it fires end in one
  // kUpdated activity.
  if (mUpdateClock) return;
  Vantor::Reference<Vantor::Object> clock(new (Vantor::Heap{}) ORV::Clock());
  mUpdateClock = static_cast<ORV::Clock*>(clock.Get());
  // The database's object store keeps the clock alive after the local reference ends.
  OnStoreObject(UpdateClockAddress(), clock);
  mUpdateClock->Start_(this, &OnUpdate);
}

void DatabaseImpl::OnUpdate(void* context) {
  DatabaseImpl& database = *static_cast<DatabaseImpl*>(context);
  // Clearing the pointer lets the next update start a new clock.
  database.mUpdateClock = nullptr;
  database.OnRemoveObject(UpdateClockAddress());
  const Activity updated(database, kUpdated, false);
}

// Nothing is fetched on demand here, so done runs before the return and the request is empty.
Vantor::Reference<Request> DatabaseImpl::OnGetChunks(UIDs, Keys, const Callback& done, const Callback&) const {
  done();
  return Vantor::Reference<Request>();
}

void DatabaseImpl::SetPaths(Vantor::ArrayViewOfType<const Vantor::WString> paths) {
  Vantor::Array<Folder> previous = std::move(mFolders);
  mFolders = Vantor::Array<Folder>();
  for (const Vantor::WString& path : paths) {
    Folder folder;
    folder.path = path;
    // A folder that stays in the list keeps its checksum; the paths must match exactly, letter
    // case included.
    for (const Folder& old : previous)
      if (old.path == path.GetView()) folder.checksum = old.checksum;
    mFolders.Append(std::move(folder));
  }
  WritePaths();
  // With the count back at zero, the next OnSynchronise decides by the revision, which WritePaths
  // has just raised. Both must therefore come before Synchronise.
  mSynchroniseCount = 0;
  Synchronise();
  Private::PostMessage(*this, Vantor::WStringView());
}

Vantor::Array<Vantor::WString> DatabaseImpl::GetPaths() const {
  Vantor::Array<Vantor::WString> paths;
  for (const Folder& folder : mFolders) paths.Append(folder.path);
  return paths;
}

void DatabaseImpl::WritePaths() {
  PathsFile file;
  file.revision = ++mRevision;
  for (const Folder& folder : mFolders) file.entries.Append(PathEntry{folder.path, folder.checksum});
  // Keeping the encoded bytes stops ReadPaths from taking this write for a change from outside and
  // rebuilding mFolders.
  mPathsBytes = file.Encode();
  SaveFile(mPathsFile.GetView(), mPathsBytes.GetView());
}

void DatabaseImpl::ReadUids() {
  mUidsBytes = Vantor::File::Open(mUidsFile.GetView());
  const UidsFile file = UidsFile::Decode(mUidsBytes.GetView());
  // The loop may raise this: a stored highest of 7 with an entry of uid 9 ends as 9.
  mHighestUid = file.highest;
  for (const UidEntry& entry : file.entries) {
    mUids.Retrieve(entry.path) = Uid{entry.uid, entry.identity};
    // A file whose highest uid was cut short must not give one of its uids again.
    if (entry.uid > mHighestUid) mHighestUid = entry.uid;
  }
}

void DatabaseImpl::WriteUids() {
  UidsFile file;
  file.highest = mHighestUid;
  for (const auto& entry : mUids) file.entries.Append(UidEntry{entry.key, entry.value.uid, entry.value.identity});
  Vantor::Array<unsigned char> bytes = file.Encode();
  // The encoded form is compared, so a rescan that changed no uid writes no file.
  if (bytes == mUidsBytes.GetView()) return;
  mUidsBytes = std::move(bytes);
  SaveFile(mUidsFile.GetView(), mUidsBytes.GetView());
}

void DatabaseImpl::UpdatePathChecksum(const Vantor::WString& path, std::uint64_t checksum) {
  for (Folder& folder : mFolders) {
    // A checksum already stored is no change and starts nothing. The new one is set before
    // WritePaths, which saves it with the folder.
    if (!(folder.path == path.GetView()) || folder.checksum == checksum) continue;
    folder.checksum = checksum;
    WritePaths();
    Synchronise();
  }
}

void DatabaseImpl::ReadSchema(std::uint32_t stored) {
  const Vantor::Array<unsigned char> bytes = Vantor::File::Open(mSchemaFile.GetView());
  const std::uint32_t checksum = Vantor::Data::CalculateChecksum32(bytes.GetView());
  // An unchanged file is not parsed again. Otherwise Initalise receives the new checksum together
  // with the schema.
  if (checksum == stored) return;
  Vantor::Data::Dynamic schema;
  Vantor::File::kXML.OnReset(schema);
  Vantor::File::kXML.OnUnpack(bytes.GetView(), schema, Vantor::File::ErrorHandler());
  Initalise(schema, checksum);
}

void DatabaseImpl::ReadPaths() {
  const Vantor::Array<unsigned char> bytes = Vantor::File::Open(mPathsFile.GetView());
  // Returning here keeps the current folders together with their running monitors.
  if (bytes == mPathsBytes.GetView()) return;
  mPathsBytes = bytes;
  // An empty file counts as revision 1, so a caller still at revision 0 gets a rescan of the
  // default folder.
  mRevision = 1;
  mFolders = Vantor::Array<Folder>();
  if (!bytes.Empty()) {
    const PathsFile file = PathsFile::Decode(bytes.GetView());
    mRevision = file.revision;
    for (const PathEntry& entry : file.entries) {
      Folder folder{entry.folder, entry.checksum, Vantor::Reference<ORV::FolderMonitor>()};
      if (mClients != 0) folder.monitor = Watch(folder);
      mFolders.Append(std::move(folder));
    }
    return;
  }
  // The default folder comes from the schema's properties, which is why OnSynchronise calls
  // ReadSchema first. It lies under the documents folder and is not written to the paths file
  // here.
  const Vantor::CStringView name =
      Vantor::File::PropertySheet::Format::GetString(GetSchemaProperties(), kDefaultFolder);
  if (name.Empty()) return;
  Vantor::WString path(Vantor::System::GetPath(Vantor::System::kFolderDocuments));
  path.Append(Vantor::ToWString(name).GetView());
  mFolders.Append(Folder{Vantor::File::CorrectDirectory(path.GetView()), 0, Vantor::Reference<ORV::FolderMonitor>()});
}

void DatabaseImpl::OnSynchronise(std::uint32_t checksum, std::uint32_t revision) {
  ReadSchema(checksum);
  ReadPaths();
  const std::uint32_t calls = mSynchroniseCount++;
  // The first call after construction or SetPaths rescans only for a newer revision: 3 against 3
  // ends the activity at once, 4 against 3 rescans. Each later call rescans whatever the revisions
  // are.
  if (mRevision > revision || calls != 0) return StartRescan();
  EndActivity(Vantor::WStringView());
}

// Start belongs to the shared Quarry::Synchroniser, as does the Abort in the destructor; the
// template argument picks the class that does the work.
void DatabaseImpl::StartRescan() { Quarry::Synchroniser::Start<Synchroniser>(*this, false, *this); }

}  // namespace Quarry::Local
