#include "services/quarry/SessionImpl.h"

#include "framework/core/Checksum.h"
#include "framework/core/Library.h"
#include "framework/core/NullInstance.h"
#include "framework/core/file/Library.h"
#include "framework/system/DebugPrint.h"
#include "services/quarry/Cloud.h"
#include "services/quarry/Constants.h"
#include "shell/tether/Account.h"
#include "shell/tether/Library.h"

#include <utility>

namespace Quarry {

Vantor::Debug::Namespace log("Quarry", Vantor::Debug::kAllOutputs);

const std::uint32_t SessionImpl::kNullSchemaHash = Vantor::Data::CalculateChecksum32({});

namespace {

Vantor::Reference<ORV::Clock> NullClock() noexcept {
  return Vantor::Reference<ORV::Clock>(Vantor::Detail::NullInstance<ORV::Clock>::instance);
}

}  // namespace

SessionImpl::SessionImpl()
    : mFiles(&Vantor::File::AquireLibrary(Vantor::AquireLibrary())),
      mUserID(tether::GetUserID()),
      mPurgeClock(NullClock()) {
  if (tether::Detail::LibraryExists())
    mPrefsListener.emplace(tether::Detail::GetLibrary().GetProduct().GetSettings(),
                           [this](unsigned int kind) { OnUpdatePrefs(kind); });
  RegisterNamespace(Vantor::CStringView("null", 4), &EnumNull, &Create<NullDB>);
  mNullDatabase = new (Vantor::Heap{}) NullDB(*this);
}

SessionImpl::~SessionImpl() {
  // Those who still hold a database (a free-standing view, a worker) keep
  // it; the session neither waits for them nor leaves them pointing at it.
  mNullDatabase = nullptr;
  Purge();
  for (auto& open : mDatabases) open.value->ReleaseReferences();
  Purge();
  if (!mDatabases.Empty())
    Vantor::Debug::Detail::Print(log, Vantor::Debug::kLogTrace,
                                 "session ends while databases are held:", mDatabases.GetSize());
  for (auto& open : mDatabases) open.value->mSession = nullptr;
  mDatabases.Clear();
  mPurgeClock = NullClock();
  session = nullptr;
}

DataType SessionImpl::GetDataType(Vantor::Key32 key) noexcept {
  // A constant table, so that tables decode without a session too (a view
  // of a free-standing database, a worker's copy).
  for (unsigned int type = 0; type < kDataTypeCount; ++type)
    if (kDataTypes[type] == key) return static_cast<DataType>(type);
  return DataType::kNoType;
}

void SessionImpl::Enter(Database& database) {
  mDatabases.Retrieve(Detail::DatabaseKey(database.GetDomain(), database.GetClassKey())) =
      Vantor::Reference<Database>(&database);
  Vantor::Reference<ORV::Clock> clock(new (Vantor::Heap{}) ORV::Clock());
  clock->Start_(this, &OnPurge);
  mPurgeClock = std::move(clock);
}

void SessionImpl::Leave(Database& database) noexcept {
  const unsigned int found = mDatabases.Search(Detail::DatabaseKey(database.GetDomain(), database.GetClassKey()));
  if (found != Databases::kNotFound && mDatabases[found].value.Get() == &database) mDatabases.Remove(found);
}

void SessionImpl::OnPurge(void* context) {
  SessionImpl& owner = *static_cast<SessionImpl*>(context);
  owner.mPurgeClock = NullClock();
  owner.Purge();
}

void SessionImpl::Purge() {
  while (Sweep() && !mDatabases.Empty()) {
  }
}

bool SessionImpl::Sweep() {
  bool released = false;
  for (unsigned int i = mDatabases.GetSize(); i-- > 0;) {
    if (mDatabases[i].value->GetRetainCount() != 1) continue;
    // The entry goes before the database does, so its end meets a
    // consistent list.
    const Vantor::Reference<Database> last = std::move(mDatabases[i].value);
    mDatabases.Remove(i);
    released = released || !last->GetDependencies().Empty();
  }
  return released;
}

void SessionImpl::OnUpdatePrefs(unsigned int kind) {
  if (kind == Vantor::File::PropertySet::kPropertiesEncoding) return;
  const std::uint32_t user = tether::GetUserID();
  if (user == mUserID) return;
  mUserID = user;
  // However the token came, someone signed in since the server ended a sign-in.
  if (user != 0) Cloud::ForgetEndedSignIn();
  // A synchronisation may open databases: walk a copy of the list.
  Vantor::Array<Vantor::Reference<Database>> open;
  for (const auto& entry : mDatabases) open.Append(entry.value);
  for (const Vantor::Reference<Database>& database : open) database->Synchronise();
}

Request& EnumNull(Vantor::CStringView, AccessLevel, const RepositoriesCallback&, const FailureCallback& failure) {
  if (failure) failure();
  return *Vantor::Detail::NullInstance<Request>::instance;
}

template <>
Database* Create<NullDB>(Session& owner, Vantor::Key32, Vantor::Key32) {
  return new (Vantor::Heap{}) NullDB(owner);
}

}  // namespace Quarry
