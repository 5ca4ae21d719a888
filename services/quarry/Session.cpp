#include "services/quarry/Session.h"

#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Singleton.h"

namespace Quarry {

namespace {

using TheSession = Vantor::Detail::The<Session>;

std::uint64_t DatabaseKey(Vantor::Key32 domain, Vantor::Key32 classKey) noexcept {
  return std::uint64_t{classKey.GetValue()} << 32 | domain.GetValue();
}

}  // namespace

Session* session = nullptr;

Session& Session::Aquire(bool) {
  Session& awake = TheSession::Aquire();
  session = &awake;
  return awake;
}

bool Session::IsAwake() noexcept { return TheSession::IsAwake(); }

std::uint32_t Session::GetUserID() noexcept { return 0; }

Session::Session() : mNullDatabase(new (Vantor::Heap{}) NullDB()) {}

Session::~Session() {
  mDatabases.Clear();
  session = nullptr;
}

void Session::RegisterNamespace(Vantor::CStringView name, const DatabaseFactory& factory) {
  RegisterNamespace(name, RepositoryLister(), factory);
}

void Session::RegisterNamespace(Vantor::CStringView name, const RepositoryLister& lister,
                                const DatabaseFactory& factory) {
  mNamespaces.Retrieve(Vantor::Key32(name)) = Namespace(Vantor::CString(name), factory, lister);
}

Request& Session::GetRepositories(Vantor::Key32 domain, AccessLevel level, const RepositoriesCallback& result,
                                  const FailureCallback& failure) const {
  Request& none = *Vantor::Detail::NullInstance<Request>::instance;
  const unsigned int found = mNamespaces.Search(domain);
  if (found == decltype(mNamespaces)::kNotFound || !mNamespaces[found].value.Get<2>()) {
    if (failure) failure();
    return none;
  }
  const Namespace& entry = mNamespaces[found].value;
  return entry.Get<2>()(entry.Get<0>().GetView(), level, result, failure);
}

Database& Session::Retrieve(Vantor::Key32 domain, Vantor::Key32 classKey) {
  if (Database* open = Search(domain, classKey)) return *open;
  const unsigned int found = mNamespaces.Search(domain);
  if (found == decltype(mNamespaces)::kNotFound) return *mNullDatabase;
  Database* const made = mNamespaces[found].value.Get<1>()(*this, domain, classKey);
  if (!made) return *mNullDatabase;
  mDatabases.Insert(DatabaseKey(domain, classKey), Vantor::Reference<Database>(made));
  return *made;
}

Vantor::WString Session::GetDomainName(Vantor::Key32 domain) const {
  const unsigned int found = mNamespaces.Search(domain);
  if (found == decltype(mNamespaces)::kNotFound) return Vantor::WString();
  return Vantor::ToWString(mNamespaces[found].value.Get<0>());
}

Database* Session::Search(Vantor::Key32 domain, Vantor::Key32 classKey) const {
  const unsigned int found = mDatabases.Search(DatabaseKey(domain, classKey));
  return found == decltype(mDatabases)::kNotFound ? nullptr : mDatabases[found].value.Get();
}

}  // namespace Quarry
