/*
 * Connects the local namespace to a session, lists its repositories from disk and adds folders to
 * a database's list. RegisterClass stores the three hooks in globals shared by all local databases
 * and gives the session GetRepositories and the DatabaseImpl factory. The hooks start as functions
 * that do nothing or return false, and a null argument puts those back, so a caller can call a
 * hook without testing it. GetRepositories does its work before it returns and leaves its failure
 * callback unused.
 */
#include "framework/core/Conversions.h"
#include "framework/core/Hex.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/WholeFile.h"
#include "framework/core/file/XML.h"
#include "framework/system/Directory.h"
#include "services/quarry/Constants.h"
#include "services/quarry/LocalDatabaseImpl.h"
#include "services/quarry/SessionImpl.h"
#include "services/quarry/TableData.h"
#include "shell/Library.h"

namespace Quarry {

namespace Local {
namespace {

void GetFileTypesNull(const Quarry::Database&, FileTypes&) {}
bool ReadMetaDataNull(const Quarry::Database&, Vantor::File::FileSystem&, Vantor::WStringView,
                      Vantor::Array<unsigned char>&) {
  return false;
}
bool UpdateMetaDataNull(const Quarry::Database&, Vantor::File::FileSystem&, const ORV::Database::Table::RecordType&,
                        Vantor::ArrayViewOfType<const unsigned char>) {
  return false;
}

/// The folder name of a repository: at least eight hex digits.
bool IsKeyName(Vantor::WStringView name) {
  if (name.GetSize() < 8) return false;
  // Only the first eight characters are tested, so a longer name such as "0A1B2C3D-old" passes as
  // well.
  for (unsigned int i = 0; i < 8; ++i) {
    const wchar_t c = name[i];
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'))) return false;
  }
  return true;
}

/// Whether a and b differ at most in the letter case of code points below 256.
bool SameIgnoringCase(Vantor::WStringView a, Vantor::WStringView b) {
  const Vantor::CaseInsensitive less;
  // Two names of which neither sorts before the other are equal under this comparison.
  return !less(a, b) && !less(b, a);
}

}  // namespace

// The hooks stand outside the unnamed namespace because DatabaseImpl's source reaches
// g_updatemetadata through an extern declaration.
GetFileTypesHook g_getfiletypes = &GetFileTypesNull;
ReadMetaDataHook g_readmetadata = &ReadMetaDataNull;
UpdateMetaDataHook g_updatemetadata = &UpdateMetaDataNull;

void RegisterClass(Session& session, GetFileTypesHook getFileTypes, ReadMetaDataHook readMetaData,
                   UpdateMetaDataHook updateMetaData) {
  g_getfiletypes = getFileTypes ? getFileTypes : &GetFileTypesNull;
  g_readmetadata = readMetaData ? readMetaData : &ReadMetaDataNull;
  g_updatemetadata = updateMetaData ? updateMetaData : &UpdateMetaDataNull;
  session.RegisterNamespace(kNamespace, &GetRepositories, &Quarry::Create<DatabaseImpl>);
}

Request& GetRepositories(Vantor::CStringView, AccessLevel, const RepositoriesCallback& result, const FailureCallback&) {
  const Vantor::WString base = Detail::GetPath(false, false, Vantor::ToWString(kNamespace).GetView(), kSchemaDir);
  Vantor::Array<Repository> repositories;
  const Vantor::Reference<Vantor::System::Directory> listing = Vantor::System::Directory::Create(base.GetView(), false);
  bool isFolder = false;
  Vantor::WString name;
  while (listing->GetNext(isFolder, name)) {
    if (!IsKeyName(name.GetView())) continue;
    Vantor::WString path = base;
    path.Append(name.GetView());
    path.Append(Vantor::WStringView(L"/", 1));
    path.Append(DatabaseImpl::kSchema);
    const Vantor::Array<unsigned char> bytes = Vantor::File::Open(path.GetView());
    Vantor::Reference<Vantor::Data::Dynamic> schema(new (Vantor::Heap{}) Vantor::Data::Dynamic());
    Vantor::File::kXML.OnReset(*schema);
    Vantor::File::kXML.OnUnpack(bytes.GetView(), *schema, Vantor::File::ErrorHandler());
    // The pointer leads to an element inside schema, not to a separate tree.
    Vantor::Data::Dynamic* properties =
        Vantor::File::XML::GetChildByTag(Detail::GetSchemaRoot(*schema), Vantor::CStringView("Properties", 10));
    // The element's tag is one of its entries: a value besides it is needed.
    if (!properties || properties->GetSize() < 2) continue;
    const Vantor::Array<unsigned char> key = Vantor::Data::HexToBytes(Vantor::ToCString(name.GetView()).GetView());
    // The four bytes read below must exist; a name that converts to fewer is skipped.
    if (key.GetSize() < 4) continue;
    // The first byte becomes the lowest: 01 02 03 04 gives the key 0x04030201.
    const std::uint32_t value = static_cast<std::uint32_t>(key[0]) | static_cast<std::uint32_t>(key[1]) << 8 |
                                static_cast<std::uint32_t>(key[2]) << 16 | static_cast<std::uint32_t>(key[3]) << 24;
    repositories.Append(Repository(Vantor::Key32(value), Vantor::Reference<Vantor::Data::Dynamic, false>(properties)));
  }
  result(repositories.GetView());
  return *Vantor::Detail::NullInstance<Request>::instance;
}

// A folder already listed moves to the end and takes the new spelling: adding "c:/music/" to
// "C:/Music/", "D:/" leaves "D:/", "c:/music/". The list is built in full first and then set once,
// so the database handles one change and not two.
void AddPath(Database& database, Vantor::WStringView folder) {
  Vantor::Array<Vantor::WString> paths;
  for (const Vantor::WString& path : database.GetPaths())
    if (!SameIgnoringCase(path.GetView(), folder)) paths.Append(path);
  paths.Append(Vantor::WString(folder));
  database.SetPaths(paths.GetView());
  // ORV::global is used only when the shell library exists. The folder list has been set by then,
  // so leaving early loses none of it.
  if (!ORV::Library::Exists()) return;
  Vantor::File::PropertySet& settings = ORV::global->GetSettings();
  Vantor::Reference<Vantor::Object> empty(new (Vantor::Heap{}) Vantor::ObjectOf<Vantor::Array<unsigned char>>());
  const auto address = Vantor::Address::Of<Vantor::ObjectOf<Vantor::Array<unsigned char>>>(Vantor::Key32(0xFFFFFFFFu));
  // The empty object is stored and removed under the same address, so the two calls must keep
  // using one address value.
  settings.OnStoreObject(address, empty);
  settings.OnRemoveObject(address);
}

}  // namespace Local

// The factory that RegisterClass gives the session for this namespace. It returns a plain pointer
// to a new heap object.
template <>
Database* Create<Local::DatabaseImpl>(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey) {
  return new (Vantor::Heap{}) Local::DatabaseImpl(session, domain, classKey);
}

}  // namespace Quarry
