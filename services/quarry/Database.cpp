/*
 * Carries a record database from opening to release and turns uids and keys into the paths of its
 * files. Each constructor ends in Open, which fetches the table, installs the extensions' row
 * filter and, given a session, sets the chunk folder and enters the database there; the destructor
 * undoes this in an order that keeps whatever is still running supplied. The schema getters read
 * through the table's client data, while the activity and a running synchroniser are looked up in
 * the object store, so neither has a member to keep in step. Folder names come from UidToWString
 * and Detail::GetPath.
 */
#include "services/quarry/Database.h"

#include "framework/core/ByteOrder.h"
#include "framework/core/Conversions.h"
#include "framework/core/Encoder.h"
#include "framework/core/Hex.h"
#include "framework/core/file/Constants.h"
#include "framework/core/file/Folder.h"
#include "framework/system/Library.h"
#include "framework/system/Platform.h"
#include "services/quarry/Constants.h"
#include "services/quarry/SessionImpl.h"
#include "services/quarry/Synchroniser.h"
#include "services/quarry/TableData.h"
#include "shell/Library.h"
#include "shell/Vendor.h"
#include "shell/tether/Product.h"

namespace Quarry {

namespace {

/// The file kind of record databases, combined with the table store's own.
constexpr Vantor::Key32 kFileKind{0xF47AF97Eu};
// Stands in GetPath where the product's name would, so different products of one vendor reach the
// same folder.
constexpr Vantor::CStringView kSharedStore{"Quarry", 6};

/// The end of a database file's name per build: the three never share one.
constexpr Vantor::WStringView kFileSuffix[] = {{L".dat", 4}, {L"Vst.dat", 7}, {L"AU.dat", 6}};

// An empty name still adds its separator.
void AppendFolder(Vantor::WString& path, Vantor::WStringView name) {
  path.Append(name);
  path.Append(Vantor::ToWString(Vantor::File::kStroke));
}

void AppendFolder(Vantor::WString& path, Vantor::CStringView name) { AppendFolder(path, Vantor::ToWString(name)); }

/// The table-store file of class in domain for this build; its folder is made.
Vantor::WString MakeFilePath(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey) {
  // Runs while the base class is being constructed, before mDomain and mClass exist, so it works
  // from its arguments alone.
  const Vantor::WString space = Database::Private::GetDomain(session, domain);
  Vantor::WString path = Detail::GetPath(false, true, space.GetView(), kDatabaseDir, classKey);
  // Must come before the file name is appended: up to here the path names only folders.
  Vantor::File::CreatePath(path.GetView());
  path.Append(ORV::Detail::kArchIntel64);
  const unsigned int build = Vantor::System::kApplicationType;
  // Application type 1 gives "Vst.dat"; a type past the table, such as 3, falls back to entry 0,
  // ".dat".
  path.Append(kFileSuffix[build < std::size(kFileSuffix) ? build : 0]);
  return path;
}

// The cast is unchecked: it holds only for tables whose client data OnCreateTableClientData made.
Database::TableData& TableDataOf(const ORV::Database::Table& table) {
  return static_cast<Database::TableData&>(table.GetClientData());
}

}  // namespace

Database::Database(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey, bool writable)
    : ORV::Database(kFileKind, MakeFilePath(session, domain, classKey).GetView(), writable),
      mDomain(domain),
      mClass(classKey) {
  Open(&session);
}

Database::Database(Session& owner, Vantor::Key32 domain, Vantor::Key32 classKey) : mDomain(domain), mClass(classKey) {
  Open(&owner);
}

Database::Database(Vantor::Key32 domain, Vantor::Key32 classKey) : mDomain(domain), mClass(classKey) {
  Open(Session::IsAwake() ? session : nullptr);
}

Database::~Database() {
  // The worker of a running synchronisation ends before anything it reads goes.
  Synchroniser::Abort(*this);
  // Null when the database was opened without a session or the session has already ended.
  if (mSession) static_cast<SessionImpl*>(mSession)->Leave(*this);
  // The filter's context is this database and it walks mExtensions, so it goes before the
  // extensions do; another reference may keep the table itself alive.
  mTable->ClearContentFilter();
  mTable = nullptr;
  OnRemoveObject(Vantor::Address::Of<Activity>(Vantor::Key32()));
  ReleaseReferences();
}

// Called from constructors, so a virtual call made in here reaches Database's own version, not a
// back end's.
void Database::Open(Session* owner) {
  mSession = owner;
  mTable = &Private::Initalise(*this);
  mTable->SetContentFilter(this, &Private::PreFilter);
  // Without a session there is no namespace, hence no folder of its own.
  if (!owner) return;
  mContent = Detail::GetPath(true, true, Private::GetDomain(*owner, mDomain).GetView(), kContentDir, mClass);
  // Entered last, so that the table, filter and chunk folder are set before the session holds the
  // database.
  static_cast<SessionImpl&>(*owner).Enter(*this);
  if (writable) Vantor::File::CreatePath(mContent.GetView());
}

void Database::ReleaseReferences() noexcept {
  ReleaseExtensions();
  ReleaseDependencies();
}

void Database::ReleaseExtensions() noexcept {
  while (!mExtensions.Empty()) mExtensions.Pop();
}

void Database::ReleaseDependencies() noexcept {
  while (!mDependencies.Empty()) mDependencies.Pop();
}

// One bit per walk, so different walks may nest: with 1 running, starting 2 gives 3 and true,
// while starting 1 again gives false. Only a caller that got true may call EndWalk, or it would
// clear the mark of the walk still running outside it.
bool Database::BeginWalk(Walk walk) noexcept {
  if (mWalks & walk) return false;
  mWalks |= walk;
  return true;
}

Vantor::Data::Dynamic& Database::GetSchema() const noexcept { return TableDataOf(*mTable).schema; }

std::uint32_t Database::GetSchemaHash() const noexcept { return TableDataOf(*mTable).checksum; }

Vantor::Data::Dynamic& Database::GetSchemaProperties() const noexcept { return *TableDataOf(*mTable).properties; }

// Start, EndActivity and the destructor use this same address, the type with a default key; found
// stays null when nothing is stored there.
Database::Activity* Database::GetActivity() const {
  Vantor::Object* found = nullptr;
  const_cast<Database*>(this)->OnQueryObject(Vantor::Address::Of<Activity>(Vantor::Key32()), found);
  return static_cast<Activity*>(found);
}

bool Database::IsSynchronising() const {
  Vantor::Object* found = nullptr;
  const_cast<Database*>(this)->OnQueryObject(Vantor::Address::Of<Synchroniser>(Vantor::Key32()), found);
  return found != nullptr;
}

void Database::EndActivity(Vantor::WStringView text) {
  // Removed before the message, so a listener that looks again no longer finds it.
  OnRemoveObject(Vantor::Address::Of<Activity>(Vantor::Key32()));
  Private::PostMessage(*this, text);
}

// Keeps a view of text, not a copy: the characters must outlive the activity, as the constants in
// Constants.h do.
Database::Activity::Activity(Database& database, Vantor::WStringView text, bool flag)
    : mDatabase(&database), mText(text), mFlag(flag) {
  Private::PostMessage(database, Vantor::WStringView());
}

// The answer is a plain reference, good only while the database or another holder keeps the
// activity.
Database::Activity& Database::Activity::Start(Database& database, Vantor::WStringView text, bool flag) {
  Vantor::Reference<Vantor::Object> made(new (Vantor::Heap{}) Activity(database, text, flag));
  Activity& activity = static_cast<Activity&>(*made);
  database.OnStoreObject(Vantor::Address::Of<Activity>(Vantor::Key32()), made);
  return activity;
}

Vantor::WString Database::GetItemFolder(std::uint32_t uid) const {
  Vantor::WString folder = mContent;
  AppendFolder(folder, UidToWString(uid));
  return folder;
}

// Chunk key 258 of record 1 gives the content folder, then "01000000/02010000".
Vantor::WString Database::GetChunkPath(std::uint32_t uid, Vantor::Key32 chunk) const {
  Vantor::WString path = GetItemFolder(uid);
  path.Append(UidToWString(chunk.GetValue()));
  return path;
}

Vantor::Reference<Request> Database::GetChunks(Keys keys, UIDs uids, const Callback& done,
                                               const Callback& failed) const {
  // The back end takes uids before keys, the reverse of this method. On refusal, failed runs
  // before the caller has any request in hand.
  if (CheckAccess(AccessLevel::kRead)) return OnGetChunks(uids, keys, done, failed);
  failed();
  return Vantor::Reference<Request>();
}

NullDB::NullDB(Session& owner) : Database(owner, Vantor::Key32("null"), Vantor::Key32()) {
  // Building the table shows an activity, and no synchronisation would follow here to end it.
  EndActivity(Vantor::WStringView());
}

Vantor::WString Database::Private::GetDomain(Session& owner, Vantor::Key32 domain) {
  return owner.GetDomainName(domain);
}

ORV::Database::Table& Database::Private::Initalise(Database& database) {
  return database.RetrieveTable(Vantor::Key32("Data"));
}

void Database::Private::PostMessage(const Database& database, Vantor::WStringView text) {
  const_cast<Database&>(database).Notify(text);
}

// The context is the database Open registered. The list is read at each call, so a changed set of
// extensions needs no new registration.
void Database::Private::PreFilter(void* context, const ORV::Database::Table&, ORV::Database::Table::Results& results) {
  for (const Vantor::Reference<Extension>& extension : static_cast<Database*>(context)->mExtensions)
    extension->OnFilter(results);
}

Vantor::Reference<Request> NullDB::OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const {
  failed();
  return Vantor::Reference<Request>();
}

ORV::Database::Table::RecordType GetRecordByUniqueID(ORV::Database::Table& table, std::uint32_t uid) {
  const ORV::Database::Column* first = table.GetLast();
  // The record count is one past the last row, so it serves as the null record: 10 in a table of
  // 10 records, whose rows are 0 to 9.
  const unsigned int none = table.GetRecordCount();
  // A narrower column would let the four-byte load below run past its field.
  if (!first || first->GetWidth() < sizeof uid) return ORV::Database::Table::RecordType(table, none);
  // A linear search, so its cost grows with the rows shown.
  for (const unsigned int row : table.GetContent().GetIndices()) {
    const ORV::Database::Table::RecordType record(table, row);
    if (Vantor::Detail::LoadLittleEndian<std::uint32_t>(record.GetField(*first)) == uid) return record;
  }
  return ORV::Database::Table::RecordType(table, none);
}

// Fixing the byte order makes the name the same on any machine: 258 is 0x00000102, stored as 02 01
// 00 00, hence "02010000".
Vantor::WString UidToWString(std::uint32_t value) {
  unsigned char bytes[4];
  Vantor::Detail::StoreLittleEndian(bytes, value);
  return Vantor::ToWString(Vantor::Data::BytesToHex({bytes, 4}, false));
}

namespace Detail {

// Without a product library ORV::global is not touched and the vendor, and the product's name when
// not shared, become empty parts that still add their separators. The vendor's folder stays in the
// path even when shared is set.
Vantor::WString GetPath(bool shared, bool user, Vantor::WStringView space, Vantor::WStringView sub) {
  Vantor::WString path(Vantor::System::GetPath(user ? Vantor::System::kFolderUserData : Vantor::System::kFolderSharedData));
  const bool product = ORV::Library::Exists();
  AppendFolder(path, product ? ORV::global->GetProduct().GetVendor().GetView() : Vantor::CStringView());
  AppendFolder(path, shared ? kSharedStore : product ? ORV::global->GetProduct().GetName().GetView() : Vantor::CStringView());
  AppendFolder(path, space);
  AppendFolder(path, sub);
  return path;
}

Vantor::WString GetPath(bool shared, bool user, Vantor::WStringView space, Vantor::WStringView sub,
                        Vantor::Key32 key) {
  Vantor::WString path = GetPath(shared, user, space, sub);
  AppendFolder(path, UidToWString(key.GetValue()));
  return path;
}

}  // namespace Detail

}  // namespace Quarry
