#include "services/quarry/Session.h"
#include "services/quarry/tests/QuarryTesting.h"

#include "framework/core/Library.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Quarry {
namespace {

using Testing::WaitingDatabase;

constexpr Vantor::Key32 kDomain{"Nimbus"};

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    session->RegisterNamespace(Vantor::CStringView("Nimbus", 6), [this](Session&, Vantor::Key32 domain, Vantor::Key32 cls) {
      ++made;
      return new (Vantor::Heap{}) WaitingDatabase(domain, cls);
    });
  }

  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Session> session{&Session::Aquire(false)};
  unsigned int made = 0;
};

TEST_F(SessionTest, ADatabaseIsMadeOnceAndAnUnknownDomainGetsTheNullOne) {
  EXPECT_TRUE(Session::IsAwake());
  EXPECT_EQ(Quarry::session, session.Get());
  EXPECT_EQ(session->Search(kDomain, Vantor::Key32(7u)), nullptr);
  Database& first = session->Retrieve(kDomain, Vantor::Key32(7u));
  EXPECT_EQ(&session->Retrieve(kDomain, Vantor::Key32(7u)), &first);
  EXPECT_EQ(session->Search(kDomain, Vantor::Key32(7u)), &first);
  EXPECT_NE(&session->Retrieve(kDomain, Vantor::Key32(8u)), &first);
  EXPECT_EQ(made, 2u);
  EXPECT_EQ(first.GetDomain(), kDomain);
  EXPECT_EQ(first.GetClassKey(), Vantor::Key32(7u));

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
  Vantor::Reference<Request> kept = database.GetChunks({keys, 1}, {uids, 2}, [&arrived] { ++arrived; }, [] {});
  Vantor::Reference<Request> dropped = database.GetChunks({keys, 1}, {uids, 1}, [&arrived] { ++arrived; }, [] {});
  ASSERT_EQ(database.fetches.size(), 2u);
  EXPECT_EQ(database.fetches[0].uids, (std::vector<std::uint32_t>{5, 6}));
  dropped = nullptr;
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
  EXPECT_EQ(found.GetData(), table.GetRows().GetData() + table.GetRowWidth());
  EXPECT_FALSE(GetRecordByUniqueID(table, 42).IsValid());
  // A row the content filter hides is not found.
  table.SetContentFilter(nullptr, [](void*, const ORV::Database::Table&, ORV::Database::Table::Results& results) {
    results.GetIndices().Pop();
  });
  EXPECT_FALSE(GetRecordByUniqueID(table, 41).IsValid());
  EXPECT_TRUE(GetRecordByUniqueID(table, 40).IsValid());
}

TEST(SessionLife, TheSessionEndsWithItsLastHolderAndABuildLaterIsNew) {
  const Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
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
  EXPECT_EQ(&session->GetRepositories(kDomain, AccessLevel::kRead, result, failure), &none) << "no lister";
  EXPECT_EQ(failures, 2);

  std::vector<std::pair<std::string, AccessLevel>> asked;
  session->RegisterNamespace(
      Vantor::CStringView("local", 5),
      [&asked](Vantor::CStringView name, AccessLevel level, const RepositoriesCallback& answer,
               const FailureCallback&) -> Request& {
        asked.emplace_back(std::string(name.GetData(), name.GetSize()), level);
        const Repository repositories[] = {
            Repository(Vantor::Key32(3u), Vantor::Reference<Vantor::Data::Dynamic, false>(new (Vantor::Heap{}) Vantor::Data::Dynamic()))};
        answer({repositories, 1});
        return *Vantor::Detail::NullInstance<Request>::instance;
      },
      [](Session&, Vantor::Key32 domain, Vantor::Key32 cls) { return new (Vantor::Heap{}) WaitingDatabase(domain, cls); });
  session->GetRepositories(Vantor::Key32("local"), AccessLevel::kWrite, result, failure);
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, AccessLevel>>{{"local", AccessLevel::kWrite}}));
  EXPECT_EQ(listed, (std::vector<std::uint32_t>{3u}));
  EXPECT_EQ(failures, 2);
}

}  // namespace
}  // namespace Quarry
