#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/Reference.h"
#include "services/quarry/Database.h"
#include "services/quarry/Request.h"

#include "framework/core/Dynamic.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/XML.h"

#include "framework/core/Library.h"
#include "framework/core/Signal.h"
#include "framework/core/file/Library.h"
#include "framework/system/Platform.h"
#include "framework/system/linux/App.h"
#include "services/quarry/Session.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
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

/// Gives database the table of the schema of XML text, as installing that
/// schema would; access is the database's own (ORV::Database::GetAccess).
inline void RebuildTable(Database& database, const std::string& schema, ORV::Database::Access access) {
  const Vantor::Reference<Vantor::Data::Dynamic> document = ReadSchema(schema);
  Database::Private::st_schema = document.Get();
  database.GetTable().Rebuild(access);
  Database::Private::st_schema = nullptr;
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
  void OnAddItem(const Fields& fields, const Callback&) override {
    calls.push_back("add " + std::to_string(fields.GetSize()));
  }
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

inline std::string Narrow(Vantor::WStringView text) { return std::string(text.begin(), text.end()); }

inline Vantor::Array<unsigned char> Bytes(const std::string& text) {
  return Vantor::Array<unsigned char>(Vantor::ArrayViewOfType<const unsigned char>(
      reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())));
}

inline constexpr Vantor::Key32 kStoreDomain{"local"};

/// A record store in a folder of its own, its namespace "local" making
/// SchemaDatabases; the test hears every status message.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-quarry-store-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
    setenv("KERF_FOLDER_USER_DATA", mRoot.c_str(), 1);
    mApp = &Vantor::System::Linux::App::Aquire();
    Wake();
  }
  void TearDown() override {
    mListeners.clear();
    session = nullptr;
    mApp = nullptr;
    Vantor::System::kApplicationType = Vantor::System::kApplicationStandalone;
    unsetenv("KERF_FOLDER_USER_DATA");
    std::filesystem::remove_all(mRoot);
  }

  void Wake() {
    session = &Session::Aquire(false);
    session->RegisterNamespace(Vantor::CStringView("local", 5),
                               [](Session& owner, Vantor::Key32 domain, Vantor::Key32 cls) -> Database* {
                                 return new (Vantor::Heap{}) SchemaDatabase(owner, domain, cls);
                               });
  }

  /// The database of cls, its messages going to messages.
  SchemaDatabase& Open(std::uint32_t cls) {
    auto& database = static_cast<SchemaDatabase&>(session->Retrieve(kStoreDomain, Vantor::Key32(cls)));
    Listen(database);
    return database;
  }
  SchemaDatabase& OpenWith(std::uint32_t cls, const std::string& schema) {
    SchemaDatabase& database = Open(cls);
    database.Initalise(*Testing::ReadSchema(schema), 99);
    messages.clear();
    database.calls.clear();
    return database;
  }
  void Listen(Database& database) {
    mListeners.emplace_back(new (Vantor::Heap{}) Listener(
        database, [this](Vantor::WStringView text) { messages.push_back(Narrow(text)); }));
  }
  /// The non-empty messages heard.
  std::vector<std::string> Told() const {
    std::vector<std::string> told;
    for (const std::string& message : messages)
      if (!message.empty()) told.push_back(message);
    return told;
  }

  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(*core)};
  std::string mRoot;
  Vantor::Reference<Vantor::Object> mApp;
  Vantor::Reference<Session> session;
  std::vector<std::string> messages;
  using Listener = Vantor::SignalListener<Vantor::WStringView>;
  std::vector<Vantor::Reference<Listener, false>> mListeners;
};

}  // namespace Quarry::Testing
