#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"
#include "framework/core/Dynamic.h"
#include "services/quarry/Database.h"
#include "services/quarry/Request.h"

#include <cstdint>

namespace Quarry {

class Session;

/// Makes the database of a class in a domain: a namespace's back end.
using DatabaseFactory = Vantor::FnOfType<Database*(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey)>;

/// One repository a namespace lists: its key (the class of its database) and
/// its description, whose text properties say who may use it and for what.
using Repository = Vantor::Tuple<Vantor::Key32, Vantor::Reference<Vantor::Data::Dynamic, false>>;
using RepositoriesCallback = Vantor::FnOfType<void(Vantor::ArrayViewOfType<const Repository> repositories)>;
using FailureCallback = Vantor::FnOfType<void()>;
/// Lists a namespace's repositories: answers through one of the callbacks,
/// at once or later, and returns the request that answers later (the null
/// request when it answered at once).
using RepositoryLister = Vantor::FnOfType<Request&(Vantor::CStringView name, AccessLevel level,
                                                    const RepositoriesCallback& result, const FailureCallback& failure)>;

/// The record store's process-wide session: the namespaces (back ends that
/// create databases) and the databases open in them. Built by the first
/// Aquire, it lives while anyone holds it; code that must not start the
/// record store (preset loading, audition) asks IsAwake first and then uses
/// the session pointer. Main thread.
///
///   Reference<Session> session(&Session::Aquire(false));
///   session->RegisterNamespace("Nimbus", factory);
///   Database& database = session->Retrieve(Key32("Nimbus"), classKey);
class Session : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Session, Vantor::Object, "Quarry::Session")
 public:
  /// The session, built when there is none (flag: not used); the caller
  /// retains it to keep it.
  static Session& Aquire(bool flag);
  /// Whether the session exists.
  static bool IsAwake() noexcept;
  /// The user the session signed in, 0 for nobody.
  static std::uint32_t GetUserID() noexcept;

  /// Adds the namespace called name (its key, the domain of its databases,
  /// is the name's key), or gives an existing one the new factory.
  void RegisterNamespace(Vantor::CStringView name, const DatabaseFactory& factory);
  /// The same with the namespace's repository lister.
  void RegisterNamespace(Vantor::CStringView name, const RepositoryLister& lister, const DatabaseFactory& factory);
  /// The repositories of domain that level of access is asked for, through
  /// its namespace's lister; failure at once, and the null request, for a
  /// domain no namespace has or a namespace without a lister.
  Request& GetRepositories(Vantor::Key32 domain, AccessLevel level, const RepositoriesCallback& result,
                           const FailureCallback& failure) const;
  /// The open database of classKey in domain, made by the namespace's
  /// factory at first; the null database for a domain no namespace has.
  Database& Retrieve(Vantor::Key32 domain, Vantor::Key32 classKey);
  /// The name of the namespace whose key is domain; empty for an unknown one.
  Vantor::WString GetDomainName(Vantor::Key32 domain) const;
  /// The open database of classKey in domain, or null; never makes one.
  Database* Search(Vantor::Key32 domain, Vantor::Key32 classKey) const;

 protected:
  Session();
  /// Releases the open databases.
  ~Session() override;

 private:
  using Namespace = Vantor::Tuple<Vantor::CString, DatabaseFactory, RepositoryLister>;

  Vantor::Sequence<Vantor::Key32, Namespace> mNamespaces;
  /// By class << 32 | domain.
  Vantor::Sequence<std::uint64_t, Vantor::Reference<Database>> mDatabases;
  Vantor::Reference<NullDB> mNullDatabase;
};

/// The session while it is awake, else null.
extern Session* session;

}  // namespace Quarry
