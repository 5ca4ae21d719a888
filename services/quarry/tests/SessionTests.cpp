/*
 * Takes a session and its databases through their lives: opening by domain and class key,
 * fetching, purging on ticks, synchronising, and the end of the session itself. The fixture
 * registers a factory whose databases report their destruction and their synchronisation into
 * fixture members, and the tests read these to see what the session did. Opening yields a plain
 * reference that keeps nothing alive, so a test that needs a database beyond a tick wraps it in a
 * Reference. The session is dropped before the platform beneath it is torn down.
 */
#include "services/quarry/Session.h"
#include "services/quarry/tests/QuarryTesting.h"

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/system/tests/AppFixture.h"
#include "shell/tether/Configuration.h"
#include "shell/tether/Library.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Quarry {
namespace {

using Testing::WaitingDatabase;

// Must be spelt like the name SetUp registers: with another key Retrieve would find no namespace
// and return a NullDB, which Open's cast must not be given.
constexpr Vantor::Key32 kDomain{"Nimbus"};

/// The platform (whose ticks run the purge), then a session with the
/// namespace "Nimbus", whose databases wait for the test.
class SessionTest : public Vantor::System::Linux::AppTest {
 protected:
  // The factory captures the fixture, and its databases keep pointers to fixture members, so the
  // fixture must outlast them.
  void SetUp() override {
    AppTest::SetUp();
    session = &Session::Aquire(false);
    session->RegisterNamespace(Vantor::CStringView("Nimbus", 6), [this](Session&, Vantor::Key32 domain, Vantor::Key32 cls) {
      // Counts factory calls, not Retrieve calls: a database that is already open leaves it
      // unchanged.
      ++made;
      auto* database = new (Vantor::Heap{}) WaitingDatabase(domain, cls);
      database->ended = &ended;
      database->synchronised = &synchronised;
      return database;
    });
  }
  // Dropping the fixture's reference ends the session while the platform is still up and the
  // counters its databases write to still exist.
  void TearDown() override {
    session = nullptr;
    AppTest::TearDown();
  }

  // Opens the database of class cls, or returns the one already open. The cast holds because the
  // factory for kDomain makes nothing but WaitingDatabase. The result is not held: the next Tick
  // may destroy it.
  WaitingDatabase& Open(std::uint32_t cls) {
    return static_cast<WaitingDatabase&>(session->Retrieve(kDomain, Vantor::Key32(cls)));
  }
  // The purge has run by the time this returns, so a test can check its effects on the following
  // line.
  void Tick() { mApp->OnTimer(); }

  // Set when the fixture is constructed, thus before any SetUp: SessionPrefsTest passes it on
  // before this class's SetUp has run.
  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(Vantor::AquireLibrary())};
  Vantor::Reference<Session> session;
  unsigned int made = 0;
  // Raised by databases as they are destroyed. One that is purged without being destroyed does not
  // count.
  int ended = 0;
  // The class keys of databases in the order they synchronised. Opening a database adds an entry
  // too, so tests clear the list before the step they measure.
  std::vector<std::uint32_t> synchronised;
};

TEST_F(SessionTest, ADatabaseIsMadeOnceAndAnUnknownDomainGetsTheNullOne) {
  EXPECT_TRUE(Session::IsAwake());
  EXPECT_EQ(Quarry::session, session.Get());
  // Search looks among the open databases and makes none, so it finds nothing until Retrieve has
  // run.
  EXPECT_EQ(session->Search(kDomain, Vantor::Key32(7u)), nullptr);
  Database& first = session->Retrieve(kDomain, Vantor::Key32(7u));
  EXPECT_EQ(&session->Retrieve(kDomain, Vantor::Key32(7u)), &first);
  EXPECT_EQ(session->Search(kDomain, Vantor::Key32(7u)), &first);
  EXPECT_NE(&session->Retrieve(kDomain, Vantor::Key32(8u)), &first);
  EXPECT_EQ(made, 2u);
  EXPECT_EQ(synchronised, (std::vector<std::uint32_t>{7, 8})) << "each opened and synchronised once";
  EXPECT_EQ(first.GetDomain(), kDomain);
  EXPECT_EQ(first.GetClassKey(), Vantor::Key32(7u));

  // The NullDB is handed out without the factory running and is not entered among the open
  // databases, so a later Search still gives null.
  Database& unknown = session->Retrieve(Vantor::Key32("Elsewhere"), Vantor::Key32(7u));
  EXPECT_TRUE(unknown.IsA<NullDB>());
  EXPECT_EQ(made, 2u);
  EXPECT_EQ(session->Search(Vantor::Key32("Elsewhere"), Vantor::Key32(7u)), nullptr);
}

TEST_F(SessionTest, WithoutReadAccessAFetchFailsAtOnceWithTheNullRequest) {
  auto& database = static_cast<WaitingDatabase&>(session->Retrieve(kDomain, Vantor::Key32(7u)));
  const Vantor::Key32 keys[] = {Vantor::Key32(1u)};
  const std::uint32_t uids[] = {5};
  int failed = 0;
  database.readable = false;
  const Vantor::Reference<Request> refused = database.GetChunks({keys, 1}, {uids, 1}, [] {}, [&failed] { ++failed; });
  // The failure callback has run before GetChunks returned, so the count is already 1 with no tick
  // or answer in between.
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(refused.Get(), Vantor::Detail::NullInstance<Request>::instance);
  EXPECT_TRUE(database.fetches.empty());

  Database& null = session->Retrieve(Vantor::Key32("Elsewhere"), Vantor::Key32(7u));
  EXPECT_EQ(null.GetChunks({keys, 1}, {uids, 1}, [] {}, [&failed] { ++failed; }).Get(),
            Vantor::Detail::NullInstance<Request>::instance);
  EXPECT_EQ(failed, 2);
}

TEST_F(SessionTest, ARequestItsAskerDroppedIsNeverAnswered) {
  auto& database = static_cast<WaitingDatabase&>(session->Retrieve(kDomain, Vantor::Key32(7u)));
  const Vantor::Key32 keys[] = {Vantor::Key32(1u)};
  const std::uint32_t uids[] = {5, 6};
  int arrived = 0;
  // The returned Reference is what keeps a request alive: the test holds two, then lets one go
  // before anything is answered.
  Vantor::Reference<Request> kept = database.GetChunks({keys, 1}, {uids, 2}, [&arrived] { ++arrived; }, [] {});
  Vantor::Reference<Request> dropped = database.GetChunks({keys, 1}, {uids, 1}, [&arrived] { ++arrived; }, [] {});
  ASSERT_EQ(database.fetches.size(), 2u);
  EXPECT_EQ(database.fetches[0].uids, (std::vector<std::uint32_t>{5, 6}));
  dropped = nullptr;
  // Index 1 is the dropped request: Answer reports false and its callback stays silent. Index 0 is
  // still held, so arrived ends at 1 rather than 2.
  EXPECT_FALSE(database.Answer(1, true));
  EXPECT_TRUE(database.Answer(0, true));
  EXPECT_EQ(arrived, 1);
  EXPECT_FALSE(kept->IsPending());
}

TEST_F(SessionTest, RecordsAreFoundByUidAmongTheRowsTheContentShows) {
  auto& database = static_cast<WaitingDatabase&>(session->Retrieve(kDomain, Vantor::Key32(7u)));
  ORV::Database::Table& table = database.GetTable();
  ASSERT_NE(table.GetLast(), nullptr);
  EXPECT_EQ(table.GetLast()->GetKey(), kUniqueIDColumn);
  database.AddRecord(40);
  database.AddRecord(41);
  const auto found = GetRecordByUniqueID(table, 41);
  ASSERT_TRUE(found.IsValid());
  // 41 was added second, so its record starts one row width after the first row's data.
  EXPECT_EQ(found.GetData(), table.GetRows().GetData() + table.GetRowWidth());
  EXPECT_FALSE(GetRecordByUniqueID(table, 42).IsValid());
  // A row the content filter hides is not found.
  table.SetContentFilter(nullptr, [](void*, const ORV::Database::Table&, ORV::Database::Table::Results& results) {
    // Takes the last index out of the results, here that of 41. The row itself stays in the table,
    // yet the lookup misses it, while 40 is still found.
    results.GetIndices().Pop();
  });
  EXPECT_FALSE(GetRecordByUniqueID(table, 41).IsValid());
  EXPECT_TRUE(GetRecordByUniqueID(table, 40).IsValid());
}

using SessionLife = Vantor::System::Linux::AppTest;

// Uses the bare platform fixture, because SessionTest would hold a session of its own and the one
// made here could not end with the block.
TEST_F(SessionLife, TheSessionEndsWithItsLastHolderAndABuildLaterIsNew) {
  EXPECT_FALSE(Session::IsAwake());
  {
    const Vantor::Reference<Session> held(&Session::Aquire(false));
    EXPECT_TRUE(Session::IsAwake());
    held->RegisterNamespace(Vantor::CStringView("Nimbus", 6),
                            [](Session&, Vantor::Key32 domain, Vantor::Key32 cls) -> Database* {
                              return new (Vantor::Heap{}) WaitingDatabase(domain, cls);
                            });
  }
  EXPECT_FALSE(Session::IsAwake());
  EXPECT_EQ(Quarry::session, nullptr);
  const Vantor::Reference<Session> again(&Session::Aquire(false));
  // The domain was registered with the earlier session alone, so the new one answers with a
  // NullDB.
  EXPECT_TRUE(again->Retrieve(kDomain, Vantor::Key32(7u)).IsA<NullDB>()) << "namespaces are registered anew";
}

TEST_F(SessionTest, RepositoriesComeFromTheNamespacesListerAndOtherwiseFailAtOnce) {
  int failures = 0;
  std::vector<std::uint32_t> listed;
  const auto result = [&listed](Vantor::ArrayViewOfType<const Repository> repositories) {
    for (const Repository& repository : repositories) listed.push_back(repository.Get<0>().GetValue());
  };
  const auto failure = [&failures] { ++failures; };
  Request& none = *Vantor::Detail::NullInstance<Request>::instance;
  EXPECT_EQ(&session->GetRepositories(Vantor::Key32("Elsewhere"), AccessLevel::kRead, result, failure), &none);
  // This namespace was registered with a factory but no lister, which fails the same way as an
  // unknown domain: callback first, then the null request.
  EXPECT_EQ(&session->GetRepositories(kDomain, AccessLevel::kRead, result, failure), &none) << "no lister";
  EXPECT_EQ(failures, 2);

  std::vector<std::pair<std::string, AccessLevel>> asked;
  session->RegisterNamespace(
      Vantor::CStringView("local", 5),
      [&asked](Vantor::CStringView name, AccessLevel level, const RepositoriesCallback& answer,
               const FailureCallback&) -> Request& {
        asked.emplace_back(std::string(name.GetData(), name.GetSize()), level);
        // The array lives on the lister's stack, so the view passed to answer is good for the
        // length of that call; result copies the key values out of it.
        const Repository repositories[] = {
            Repository(Vantor::Key32(3u), Vantor::Reference<Vantor::Data::Dynamic, false>(new (Vantor::Heap{}) Vantor::Data::Dynamic()))};
        answer({repositories, 1});
        // The answer has already been delivered, so there is nothing left to wait for and the null
        // request serves as the return value.
        return *Vantor::Detail::NullInstance<Request>::instance;
      },
      [](Session&, Vantor::Key32 domain, Vantor::Key32 cls) { return new (Vantor::Heap{}) WaitingDatabase(domain, cls); });
  session->GetRepositories(Vantor::Key32("local"), AccessLevel::kWrite, result, failure);
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, AccessLevel>>{{"local", AccessLevel::kWrite}}));
  EXPECT_EQ(listed, (std::vector<std::uint32_t>{3u}));
  EXPECT_EQ(failures, 2);
}

TEST_F(SessionTest, ADatabaseNobodyHoldsIsGoneAfterOneTickAndAHeldOneSurvives) {
  Open(7);
  // Class 7 is opened without a holder and class 8 with one, so a single tick should end exactly
  // one of the two.
  const Vantor::Reference<Database> held(&Open(8));
  EXPECT_EQ(made, 2u);
  Tick();
  EXPECT_EQ(session->Search(kDomain, Vantor::Key32(7u)), nullptr);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(session->Search(kDomain, Vantor::Key32(8u)), held.Get());
  Tick();
  Tick();
  EXPECT_EQ(session->Search(kDomain, Vantor::Key32(8u)), held.Get()) << "a held database survives every purge";
  EXPECT_EQ(&Open(8), held.Get());
  EXPECT_EQ(made, 2u);
}

TEST_F(SessionTest, ADatabaseHeldOnlyByOneThePurgeReleasesGoesInTheSamePurge) {
  // The sweep runs from the highest key down: a dependency above its holder
  // is passed before the holder goes, so only a further sweep catches it.
  const struct { std::uint32_t holder, dependency; } cases[] = {{7, 8}, {8, 7}};
  for (const auto& c : cases) {
    // Each pass ends two databases, so without the reset the second case would read 4.
    ended = 0;
    // Neither database is held by the test, and the dependency is held by its holder alone. For
    // holder 7 and dependency 8 the sweep meets 8 while it is still held, then drops 7; for 8 and
    // 7 it drops 8 first and finds 7 free on the way down.
    Open(c.holder).DependOn(Open(c.dependency));
    Tick();
    EXPECT_EQ(ended, 2) << c.holder << " holds " << c.dependency;
    EXPECT_EQ(session->Search(kDomain, Vantor::Key32(c.dependency)), nullptr);
  }
}

TEST_F(SessionTest, DatabasesHoldingEachOtherLiveUntilTheSessionEndsWhichNeverWaitsForAHolder) {
  WaitingDatabase& a = Open(7);
  WaitingDatabase& b = Open(8);
  // Each now holds the other, so neither ever looks unheld to the purge, though nobody outside the
  // pair uses them.
  a.DependOn(b);
  b.DependOn(a);
  const Vantor::Reference<Database> kept(&Open(9));
  Tick();
  Tick();
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(session->Search(kDomain, Vantor::Key32(7u)), &a);

  // Ends the session and with it the pair, so a and b must not be used from here on. Class 9 is
  // kept alive by kept, which is why ended reads 2 and not 3.
  session = nullptr;
  EXPECT_FALSE(Session::IsAwake()) << "the release returned while the test still holds a database";
  EXPECT_EQ(ended, 2) << "the cycle is broken";
  EXPECT_EQ(kept->GetSession(), nullptr) << "what others hold no longer points at the ended session";
  EXPECT_TRUE(kept->GetItemFolder(1).GetSize() > 0);
}

TEST_F(SessionTest, ADatabaseTheSessionDoesNotOwnLeavesTheOpenDatabasesWhenItEnds) {
  {
    // Constructing the database is enough to list it as open; it lives on the stack, so the
    // session must not delete it.
    const WaitingDatabase local(kDomain, Vantor::Key32(5u));
    EXPECT_EQ(session->Search(kDomain, Vantor::Key32(5u)), &local);
    Tick();
    EXPECT_EQ(session->Search(kDomain, Vantor::Key32(5u)), nullptr) << "purged without being destroyed";
  }
  { const WaitingDatabase local(kDomain, Vantor::Key32(6u)); }
  // No tick ran while this one lived, so it was its own destruction that took it off the list.
  EXPECT_EQ(session->Search(kDomain, Vantor::Key32(6u)), nullptr);
  Tick();  // the purge would otherwise meet the ended database
  // A stale entry for class 6 would be returned here in place of a new database.
  WaitingDatabase& opened = Open(6);
  EXPECT_EQ(session->Search(kDomain, Vantor::Key32(6u)), &opened);
}

TEST_F(SessionTest, DatabasesDependingOnEachOtherSynchroniseOnceEach) {
  // Each synchronises its dependencies first: without a guard the two
  // asked each other for ever.
  WaitingDatabase& a = Open(7);
  WaitingDatabase& b = Open(8);
  a.DependOn(b);
  b.DependOn(a);
  // Opening both has already logged 7 and 8.
  synchronised.clear();
  a.Synchronise();
  // a starts and asks b first; b asks a, which is already under way and returns at once; b then
  // logs 8 and a logs 7.
  EXPECT_EQ(synchronised, (std::vector<std::uint32_t>{8, 7}));
}

TEST_F(SessionTest, TheNullNamespaceFailsAtOnceAndMakesNullDatabasesOfNoClass) {
  EXPECT_NE(session->GetNamespaces().Search(Vantor::Key32("null")), Session::Namespaces::kNotFound);
  int failures = 0;
  Request& none = *Vantor::Detail::NullInstance<Request>::instance;
  // The result callback can be left empty because this namespace calls failure alone.
  EXPECT_EQ(&session->GetRepositories(Vantor::Key32("null"), AccessLevel::kRead, {}, [&failures] { ++failures; }),
            &none);
  EXPECT_EQ(failures, 1);
  // The shared null request reports itself pending even after the failure callback has run, so
  // IsPending cannot tell whether an answer is still to come.
  EXPECT_TRUE(none.IsPending());
  Database& null = session->Retrieve(Vantor::Key32("null"), Vantor::Key32(7u));
  EXPECT_TRUE(null.IsA<NullDB>());
  EXPECT_EQ(null.GetDomain(), Vantor::Key32("null"));
  // The null namespace ignores the class asked for: 7 went in and the empty key comes out, while
  // the domain is kept.
  EXPECT_EQ(null.GetClassKey(), Vantor::Key32());
  EXPECT_FALSE(null.CheckAccess(AccessLevel::kRead));
}

TEST_F(SessionTest, ASecondRegistrationReplacesTheExtensionFactoryAndItsCopiedBytes) {
  const Vantor::Key32 key("Preview");
  // Hides the fixture's counter of the same name: here it lists which factory ran and with which
  // bytes.
  std::vector<std::string> made;
  const auto factory = [&made](const char* name) {
    return ExtensionFactory([&made, name](Database&, Vantor::ArrayViewOfType<const unsigned char> bytes) -> Extension& {
      made.push_back(name + std::string(bytes.begin(), bytes.end()));
      return *new (Vantor::Heap{}) Extension();
    });
  };
  std::string bytes = "one";
  session->RegisterExtension(key, factory("a:"), {reinterpret_cast<const unsigned char*>(bytes.data()), 3});
  // Overwrites the caller's buffer after registration, so a session that had kept only a view
  // would now show "xxx".
  bytes = "xxx";
  const Session::ExtensionEntry* entry = session->GetExtensions().SearchValue(key, nullptr);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(std::string(entry->Get<1>().begin(), entry->Get<1>().end()), "one") << "the bytes are the session's copy";

  const std::string second = "two!";
  session->RegisterExtension(key, factory("b:"), {reinterpret_cast<const unsigned char*>(second.data()), 4});
  EXPECT_EQ(session->GetExtensions().GetSize(), 1u);
  // Looked up again because the second registration replaced the entry the earlier pointer
  // referred to.
  entry = session->GetExtensions().SearchValue(key, nullptr);
  const Vantor::Reference<Extension> extension(&entry->Get<0>()(Open(7), entry->Get<1>().GetView()));
  EXPECT_EQ(made, (std::vector<std::string>{"b:two!"}));
}

/// A session made after the service client, whose signed-in user the test sets.
class SessionPrefsTest : public SessionTest {
 protected:
  // The service client and its user must be in place before the session is made, so that the
  // session starts out knowing user 5.
  void SetUp() override {
    tetherLibrary = &tether::AquireLibrary(*files, tether::Configuration());
    tether::Detail::GetLibrary().SetUserIDCache(5);
    SessionTest::SetUp();
  }
  // Reverse order of SetUp: the session goes first, while the service client it was built on still
  // exists.
  void TearDown() override {
    SessionTest::TearDown();
    tetherLibrary = nullptr;
  }

  /// A settings update of kind, with the signed-in user now user.
  void Update(unsigned int user, unsigned int kind) {
    // The user is set before the notification, so whoever handles the update already reads the new
    // one.
    tether::Detail::GetLibrary().SetUserIDCache(user);
    tether::Detail::GetLibrary().GetProduct().GetSettings().Notify(kind);
  }

  Vantor::Reference<Vantor::Object> tetherLibrary;
};

TEST_F(SessionPrefsTest, ANewSignedInUserSynchronisesEveryOpenDatabaseOnceInKeyOrder) {
  // Opened as 9, 3, 6 so that the expected 3, 6, 9 can come from key order and not from the order
  // of opening.
  const Vantor::Reference<Database> held[] = {Vantor::Reference<Database>(&Open(9)),
                                              Vantor::Reference<Database>(&Open(3)),
                                              Vantor::Reference<Database>(&Open(6))};
  EXPECT_EQ(Session::GetUserID(), 5u);
  const struct {
    unsigned int user, kind;
    std::vector<std::uint32_t> synchronised;
  } cases[] = {
      {5, 0, {}},         // the same user
      {8, 3, {}},         // before an encoding: not a change of settings
      {8, 0, {3, 6, 9}},  // a new user
      {8, 2, {}},         // that user again
      {0, 1, {3, 6, 9}},  // signed out
  };
  // The cases build on each other. After {8, 3} the session still goes by user 5, as that kind is
  // ignored, so {8, 0} counts as a change; {8, 2} then repeats 8 and does nothing, and 0 differs
  // from 8, so signing out synchronises again.
  for (const auto& c : cases) {
    synchronised.clear();
    Update(c.user, c.kind);
    EXPECT_EQ(synchronised, c.synchronised) << "user " << c.user << ", kind " << c.kind;
  }
  EXPECT_EQ(Session::GetUserID(), 0u);
}

}  // namespace
}  // namespace Quarry
