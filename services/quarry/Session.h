#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"
#include "services/quarry/Database.h"
#include "services/quarry/Extension.h"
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
/// Makes a product's extension of a database from the bytes registered with
/// the factory; the database retains it.
using ExtensionFactory =
    Vantor::FnOfType<Extension&(Database& database, Vantor::ArrayViewOfType<const unsigned char> bytes)>;

/// The record store's process-wide session: the namespaces (back ends that
/// create databases), the extension factories of the products and the
/// databases open in them. Built by the first Aquire, it lives while anyone
/// holds it; code that must not start the record store (preset loading,
/// audition) asks IsAwake first and then uses the session pointer. A
/// database only the session holds goes at the main-thread tick after the
/// latest database was made. Main thread.
///
///   Reference<Session> session(&Session::Aquire(false));
///   session->RegisterNamespace("Nimbus", lister, factory);
///   session->RegisterExtension(Key32("Preview"), makePreview, {});
///   Database& database = session->Retrieve(Key32("Nimbus"), classKey);
class Session : public Vantor::Data::Dynamic {
  VANTOR_OBJECT_CLASS(Session, Vantor::Data::Dynamic, "Quarry::Session")
 public:
  /// A namespace: its name, its repository lister and its database factory.
  using Namespace = Vantor::Tuple<Vantor::WString, RepositoryLister, DatabaseFactory>;
  using Namespaces = Vantor::Sequence<Vantor::Key32, Namespace>;
  /// An extension factory and the bytes it is handed, the session's copy.
  using ExtensionEntry = Vantor::Tuple<ExtensionFactory, Vantor::Array<unsigned char>>;
  using Extensions = Vantor::Sequence<Vantor::Key32, ExtensionEntry>;

  /// The session, built when there is none (flag: not used); the caller
  /// retains it to keep it.
  static Session& Aquire(bool flag);
  /// Whether the session exists.
  static bool IsAwake() noexcept;
  /// The user the session last saw signed in, 0 for nobody; the service
  /// client's user while no session exists.
  static std::uint32_t GetUserID() noexcept;

  /// Adds the namespace called name (its key, the domain of its databases,
  /// is the name's key), or gives an existing one the new name, lister and
  /// factory.
  void RegisterNamespace(Vantor::CStringView name, const RepositoryLister& lister, const DatabaseFactory& factory);
  /// The same for a namespace that lists no repositories.
  void RegisterNamespace(Vantor::CStringView name, const DatabaseFactory& factory);
  /// The registered namespaces by key: a caller registers its own once.
  const Namespaces& GetNamespaces() const noexcept;
  /// Adds the extension factory under key with a copy of bytes, or replaces
  /// the factory and bytes of an existing one.
  void RegisterExtension(Vantor::Key32 key, const ExtensionFactory& factory,
                         Vantor::ArrayViewOfType<const unsigned char> bytes);
  /// The registered extension factories by key.
  const Extensions& GetExtensions() const noexcept;

  /// The repositories of domain that level of access is asked for, through
  /// its namespace's lister; failure at once, and the null request, for a
  /// domain no namespace has or a namespace without a lister.
  Request& GetRepositories(Vantor::Key32 domain, AccessLevel level, const RepositoriesCallback& result,
                           const FailureCallback& failure) const;
  /// The open database of classKey in domain, made by the namespace's
  /// factory at first; the null database for a domain no namespace has.
  /// Hold it to keep it beyond the next tick.
  Database& Retrieve(Vantor::Key32 domain, Vantor::Key32 classKey);
  /// The open database of classKey in domain, or null; never makes one.
  Database* Search(Vantor::Key32 domain, Vantor::Key32 classKey) const;
  /// The name of the namespace whose key is domain; empty for an unknown one.
  Vantor::WString GetDomainName(Vantor::Key32 domain) const;

 protected:
  Session() = default;
  ~Session() override = default;
};

/// The session while it is awake, else null.
extern Session* session;

}  // namespace Quarry
