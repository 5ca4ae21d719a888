/*
 * Gives callers the process-wide registry of namespaces and extension factories, and opens
 * databases on demand. The public methods work on state kept in the one SessionImpl, reached by a
 * downcast. Registration fills sequences keyed by 32-bit keys; listing repositories or opening a
 * database later looks up the domain there and calls the stored function. A database already open
 * is found first, so a factory runs only when the search fails.
 */
#include "services/quarry/Session.h"

#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Singleton.h"
#include "services/quarry/SessionImpl.h"
#include "shell/tether/Account.h"

namespace Quarry {

namespace {

using TheSession = Vantor::Detail::The<SessionImpl>;

// The downcast holds because the singleton holder builds the session as a SessionImpl.
SessionImpl& Impl(Session& session) noexcept { return static_cast<SessionImpl&>(session); }
const SessionImpl& Impl(const Session& session) noexcept { return static_cast<const SessionImpl&>(session); }

}  // namespace

// Set by Aquire once construction has returned, so it is still null while the first SessionImpl
// constructor runs; the destructor clears it.
Session* session = nullptr;

Session& Session::Aquire(bool) {
  Session& awake = TheSession::Aquire();
  session = &awake;
  return awake;
}

bool Session::IsAwake() noexcept { return TheSession::IsAwake(); }

std::uint32_t Session::GetUserID() noexcept { return IsAwake() ? Impl(*session).mUserID : tether::GetUserID(); }

void Session::RegisterNamespace(Vantor::CStringView name, const DatabaseFactory& factory) {
  RegisterNamespace(name, RepositoryLister(), factory);
}

void Session::RegisterNamespace(Vantor::CStringView name, const RepositoryLister& lister,
                                const DatabaseFactory& factory) {
  Impl(*this).mNamespaces.Retrieve(Vantor::Key32(name)) = Namespace(Vantor::ToWString(name), lister, factory);
}

const Session::Namespaces& Session::GetNamespaces() const noexcept { return Impl(*this).mNamespaces; }

void Session::RegisterExtension(Vantor::Key32 key, const ExtensionFactory& factory,
                                Vantor::ArrayViewOfType<const unsigned char> bytes) {
  Impl(*this).mExtensions.Retrieve(key) = ExtensionEntry(factory, Vantor::Array<unsigned char>(bytes));
}

const Session::Extensions& Session::GetExtensions() const noexcept { return Impl(*this).mExtensions; }

Request& Session::GetRepositories(Vantor::Key32 domain, AccessLevel level, const RepositoriesCallback& result,
                                  const FailureCallback& failure) const {
  Request& none = *Vantor::Detail::NullInstance<Request>::instance;
  const Namespace* entry = GetNamespaces().SearchValue(domain, nullptr);
  // A namespace registered without a lister holds an empty function, which must not be called.
  if (!entry || !entry->Get<1>()) {
    if (failure) failure();
    return none;
  }
  return entry->Get<1>()(Vantor::ToCString(entry->Get<0>()).GetView(), level, result, failure);
}

Database& Session::Retrieve(Vantor::Key32 domain, Vantor::Key32 classKey) {
  if (Database* open = Search(domain, classKey)) return *open;
  const Namespace* entry = GetNamespaces().SearchValue(domain, nullptr);
  Database& none = *Impl(*this).mNullDatabase;
  if (!entry || !entry->Get<2>()) return none;
  // The database files itself among the open databases as it is built.
  Database* const made = entry->Get<2>()(*this, domain, classKey);
  if (!made) return none;
  // Dependencies open after the database is filed, so one that asks for this same class and domain
  // finds it through Search instead of making another.
  made->OpenDependencies();
  made->Synchronise();
  return *made;
}

Vantor::WString Session::GetDomainName(Vantor::Key32 domain) const {
  const Namespace* entry = GetNamespaces().SearchValue(domain, nullptr);
  return entry ? entry->Get<0>() : Vantor::WString();
}

Database* Session::Search(Vantor::Key32 domain, Vantor::Key32 classKey) const {
  // The class fills the upper 32 bits: class 2 in domain 1 is looked up as 0x200000001.
  const Vantor::Reference<Database>* open =
      Impl(*this).mDatabases.SearchValue(Detail::DatabaseKey(domain, classKey), nullptr);
  // The pointer carries no hold of its own, so a later purge can release the database unless the
  // caller retains it.
  return open ? open->Get() : nullptr;
}

}  // namespace Quarry
