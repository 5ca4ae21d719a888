#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/Reference.h"
#include "services/quarry/Database.h"
#include "services/quarry/Request.h"

#include "framework/core/Dynamic.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/XML.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarry::Testing {

/// A fetch that waits until the test answers it; it holds its callbacks
/// until then or until it is aborted.
class PendingRequest final : public Request {
  VANTOR_OBJECT_CLASS(PendingRequest, Request, "Quarry::Testing::PendingRequest")
 public:
  PendingRequest(const Database::Callback& done, const Database::Callback& failed) : mDone(done), mFailed(failed) {}

  void OnAbort() override {
    mDone = Database::Callback();
    mFailed = Database::Callback();
    SetPending(false);
  }
  /// Calls back as a back end does: holding the request meanwhile.
  void Answer(bool arrived) {
    const Vantor::Reference<Request> held(this);
    const Database::Callback callback = arrived ? mDone : mFailed;
    OnAbort();
    if (callback.IsSet()) callback();
  }

 private:
  Database::Callback mDone;
  Database::Callback mFailed;
};

/// A database whose fetches wait for the test, granting read access unless
/// told otherwise. It holds its requests weakly, as back ends do.
class WaitingDatabase final : public Database {
  VANTOR_OBJECT_CLASS(WaitingDatabase, Database, "Quarry::Testing::WaitingDatabase")
 public:
  struct Fetch {
    std::vector<std::uint32_t> uids;
    std::vector<Vantor::Key32> keys;
    Vantor::Detail::WeakReference<Request> request;
  };

  WaitingDatabase(Vantor::Key32 domain, Vantor::Key32 classKey) : Database(domain, classKey) {}
  ~WaitingDatabase() override {
    if (ended) ++*ended;
  }

  bool CheckAccess(AccessLevel level) const override { return readable && level == AccessLevel::kRead; }
  Vantor::Reference<Request> OnGetChunks(UIDs uids, Keys keys, const Callback& done,
                                         const Callback& failed) const override {
    Vantor::Reference<Request> request(new (Vantor::Heap{}) PendingRequest(done, failed));
    fetches.push_back({{uids.begin(), uids.end()}, {keys.begin(), keys.end()},
                       Vantor::Detail::WeakReference<Request>(request.Get())});
    return request;
  }

  /// Answers fetch index when its asker still holds it; false when the
  /// request is gone.
  bool Answer(unsigned int index, bool arrived) {
    Request* request = fetches.at(index).request.Get();
    if (request == Vantor::Detail::NullInstance<Request>::instance) return false;
    static_cast<PendingRequest*>(request)->Answer(arrived);
    return true;
  }

  void OnSynchronise(std::uint32_t, std::uint32_t) override {
    if (synchronised) synchronised->push_back(GetClassKey().GetValue());
  }

  /// Makes this database hold other, as a schema's dependency list does.
  void DependOn(Database& other) { GetDependencyList().Append(Vantor::Reference<Database>(&other)); }

  /// Adds a record with uid.
  void AddRecord(std::uint32_t uid) {
    ORV::Database::Table& table = GetTable();
    table.AddRecord().Write(*table.GetLast(), &uid);
  }

  bool readable = true;
  mutable std::vector<Fetch> fetches;
  /// Counted up when the database ends, when set.
  int* ended = nullptr;
  /// Where OnSynchronise appends the class key, when set.
  std::vector<std::uint32_t>* synchronised = nullptr;
};

/// The schema document of XML text.
inline Vantor::Reference<Vantor::Data::Dynamic> ReadSchema(const std::string& text) {
  Vantor::Reference<Vantor::Data::Dynamic> schema(new (Vantor::Heap{}) Vantor::Data::Dynamic());
  Vantor::File::kXML.OnReset(*schema);
  Vantor::File::kXML.OnUnpack(
      {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())}, *schema,
      Vantor::File::ErrorHandler());
  return schema;
}

/// A database in its table-store file that can take a schema as a back end
/// does when it installs one.
class SchemaDatabase final : public Database {
  VANTOR_OBJECT_CLASS(SchemaDatabase, Database, "Quarry::Testing::SchemaDatabase")
 public:
  SchemaDatabase(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey)
      : Database(session, domain, classKey, true) {}

  /// Grants the levels whose bits are set in levels.
  bool CheckAccess(AccessLevel level) const override { return levels >> static_cast<unsigned int>(level) & 1; }
  bool IsItemOwner(std::uint32_t uid) const override { return uid == owned; }
  void OnAddItem(const Fields& fields) override { calls.push_back("add " + std::to_string(fields.GetSize())); }
  void OnUpdateItem(std::uint32_t uid, const Fields&) override { calls.push_back("update " + std::to_string(uid)); }
  void OnRemoveItem(std::uint32_t uid) override { calls.push_back("remove " + std::to_string(uid)); }
  void OnClear() override { calls.push_back("clear"); }
  void OnSetSchema(const Vantor::Data::Dynamic&) override { calls.push_back("schema"); }
  void OnSynchronise(std::uint32_t, std::uint32_t) override { calls.push_back("synchronise"); }
  Vantor::Reference<Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const override {
    failed();
    return Vantor::Reference<Request>();
  }

  /// Rebuilds the table from schema.
  void Install(const Vantor::Data::Dynamic& schema) {
    Private::st_schema = &schema;
    GetTable().Rebuild(GetAccess());
    Private::st_schema = nullptr;
  }

  unsigned int levels = 7;
  std::uint32_t owned = 0;
  std::vector<std::string> calls;
};

}  // namespace Quarry::Testing
