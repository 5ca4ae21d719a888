/*
 * Makes SQLite files of older layouts with plain sqlite3 calls, closes that handle, then opens the
 * same path through Store and checks which chunks and tokens can still be read. The other tests
 * use a store in memory. One runs a list of access requests in order against shared state, and one
 * times password checks for addresses with and without an account.
 */
#include "services/quarry/server/Store.h"

#include "services/quarry/server/tests/ServerTesting.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// The store's file: what a file of the first layout becomes, and what a
// password check costs.

namespace Quarry::Server::Testing {
namespace {

/// The first layout: chunks under the repository key's file name alone, tokens without an end.
constexpr const char* kFirstLayout = R"(
CREATE TABLE accounts (id INTEGER PRIMARY KEY, email TEXT UNIQUE NOT NULL, salt BLOB NOT NULL, digest BLOB NOT NULL);
CREATE TABLE tokens (digest BLOB PRIMARY KEY, user INTEGER NOT NULL);
CREATE TABLE repositories (space TEXT NOT NULL, key INTEGER NOT NULL, schema BLOB NOT NULL, PRIMARY KEY (space, key));
CREATE TABLE chunks (db TEXT NOT NULL, record TEXT NOT NULL, chunk TEXT NOT NULL, bytes BLOB NOT NULL,
                     PRIMARY KEY (db, record, chunk));
INSERT INTO repositories VALUES ('Kerf', 51120906, '<Schema><Properties/></Schema>');
INSERT INTO repositories VALUES ('Other', 51120906, '<Schema><Properties/></Schema>');
INSERT INTO chunks VALUES ('0a0b fc02', '01000000', '11111111', 'bad name');
INSERT INTO chunks VALUES ('0a0b fc03', '01000000', '11111111', 'bad name');
INSERT INTO chunks VALUES ('0a0b0c03', '01000000', '11111111', 'kept');
INSERT INTO chunks VALUES ('0d0d0d0d', '01000000', '11111111', 'of no repository');
INSERT INTO tokens VALUES (x'00', 9);
)";

TEST(StoreTest, AFileOfTheFirstLayoutKeepsItsChunksInEveryNamespaceOfTheirKeyAndEndsItsTokens) {
  TemporaryFolder folder;
  const std::string path = (folder.GetPath() / "store.sqlite").string();
  sqlite3* old = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &old), SQLITE_OK);
  // The script sets no user_version, so SQLite leaves it at 0, where the second layout's file
  // below carries 1.
  ASSERT_EQ(sqlite3_exec(old, kFirstLayout, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(old);
  sqlite3_close(old);

  Store store(path);
  ASSERT_TRUE(store.IsOpen());
  // A chunk row names its repository by the key's bytes in hex, lowest byte first: 0x030C0B0A is
  // 0a0b0c03, the row that holds "kept". The repositories table has the same key in decimal, which
  // the assertion ties to the hex form. Record 01000000 is likewise record 1.
  constexpr std::uint32_t kRepository = 0x030C0B0Au;
  static_assert(kRepository == 51120906u);
  EXPECT_EQ(store.GetChunk("Kerf", kRepository, 1, 0x11111111u), "kept");
  // The old chunk row has no namespace, and its key is listed under both Kerf and Other, so the
  // one chunk must be found in both.
  EXPECT_EQ(store.GetChunk("Other", kRepository, 1, 0x11111111u), "kept");
  // This key has a chunk row but no row in repositories, so there is no namespace for its chunk to
  // go to.
  EXPECT_FALSE(store.GetChunk("Kerf", 0x0D0D0D0Du, 1, 0x11111111u));
  EXPECT_FALSE(store.CheckToken(std::string(1, '\0'))) << "a token without an end has ended";
  // What the new layout keeps works as in a new file.
  const std::string token = store.NewToken(9);
  EXPECT_EQ(store.CheckToken(token), 9u);
  EXPECT_TRUE(store.PutChunk("Kerf", kRepository, 2, 7, "new"));
  EXPECT_EQ(store.GetChunk("Kerf", kRepository, 2, 7), "new");
  EXPECT_FALSE(store.GetChunk("Other", kRepository, 2, 7));
  // Opened again, it is not upgraded twice.
  Store again(path);
  ASSERT_TRUE(again.IsOpen());
  EXPECT_EQ(again.GetChunk("Kerf", kRepository, 1, 0x11111111u), "kept");
  // A second round of ending tokens would lose this one, which was made after the upgrade.
  EXPECT_EQ(again.CheckToken(token), 9u);
}

TEST(StoreTest, AFileOfTheSecondLayoutGainsTheRequestsAndKeepsEverythingElse) {
  TemporaryFolder folder;
  const std::string path = (folder.GetPath() / "store.sqlite").string();
  std::string token;
  {
    Store store(path);
    ASSERT_TRUE(store.IsOpen());
    ASSERT_TRUE(store.PutAccount(9, "admin@example.com", "the-password"));
    token = store.NewToken(9);
  }
  sqlite3* old = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &old), SQLITE_OK);
  // Turns a current file back into the second layout: the requests table goes and user_version is
  // set to 1. Account and token stay in place, so the upgrade has something to preserve.
  ASSERT_EQ(sqlite3_exec(old, "DROP TABLE requests; PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(old);

  Store store(path);
  ASSERT_TRUE(store.IsOpen());
  EXPECT_EQ(store.CheckToken(token), 9u) << "only the first layout's tokens end";
  EXPECT_EQ(store.AddRequest("new@example.com", "New User", "10.0.0.1"), Store::Asked::kStored);
  ASSERT_EQ(store.GetRequests().size(), 1u);
  EXPECT_EQ(store.GetRequests()[0].name, "New User");
}

TEST(StoreTest, ARequestIsKeptOnceForAnAddressWithoutAnAccountAndWithinItsLimits) {
  Store store(":memory:");
  ASSERT_TRUE(store.PutAccount(9, "admin@example.com", "the-password"));
  struct Case {
    const char* email;
    const char* address;
    Store::Asked asked;
  };
  const Case cases[] = {
      {"one@example.com", "10.0.0.1", Store::Asked::kStored},
      {"ONE@example.com", "10.0.0.2", Store::Asked::kKnown},    // asked already, in another case
      {"Admin@Example.com", "10.0.0.2", Store::Asked::kKnown},  // has an account
      {"two@example.com", "10.0.0.1", Store::Asked::kStored},
      {"three@example.com", "10.0.0.1", Store::Asked::kStored},
      {"four@example.com", "10.0.0.1", Store::Asked::kStored},
      {"five@example.com", "10.0.0.1", Store::Asked::kStored},
      {"six@example.com", "10.0.0.1", Store::Asked::kFull},  // past the address's limit
      {"six@example.com", "10.0.0.2", Store::Asked::kStored},
  };
  // The cases depend on their order. The first address gets one, two, three, four and five stored,
  // so six is turned away there and then taken from the second address. The two known cases store
  // nothing, which leaves 5 + 1 = 6 requests.
  for (const Case& c : cases) EXPECT_EQ(store.AddRequest(c.email, "Name", c.address), c.asked) << c.email;
  EXPECT_EQ(store.GetRequests().size(), 6u);
  // Removal ignores case, as adding does. It also takes the first address from five stored
  // requests to four, which is why seven fits below.
  EXPECT_TRUE(store.RemoveRequest("One@Example.com"));
  EXPECT_FALSE(store.RemoveRequest("one@example.com")) << "gone already";
  EXPECT_EQ(store.AddRequest("seven@example.com", "Name", "10.0.0.1"), Store::Asked::kStored) << "room again";
}

TEST(StoreTest, AnAddressWithoutAnAccountCostsWhatAWrongPasswordDoes) {
  // It used to answer before the digest: a tenth of the time, which told who has an account.
  Store store(":memory:");
  ASSERT_TRUE(store.PutAccount(34, "known@example.com", "the-password"));
  using Clock = std::chrono::steady_clock;
  std::vector<double> known, unknown;
  for (int i = 0; i < 9; ++i) {
    // Known and unknown addresses take turns, so a change in the machine's load falls on both
    // series alike.
    for (const bool isKnown : {true, false}) {
      const auto start = Clock::now();
      EXPECT_FALSE(store.CheckPassword(isKnown ? "known@example.com" : "unknown" + std::to_string(i) + "@example.com",
                                       "a-wrong-password"));
      (isKnown ? known : unknown).push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
  }
  // With nine samples index 4 is the median: nth_element puts the fifth smallest there, so a
  // single slow run hardly moves the result.
  std::nth_element(known.begin(), known.begin() + 4, known.end());
  std::nth_element(unknown.begin(), unknown.begin() + 4, unknown.end());
  // An answer in a tenth of the time would give a ratio near 0.1 and fail the lower bound, while
  // 0.5 to 2 leaves room for noise.
  const double ratio = unknown[4] / known[4];
  EXPECT_GT(ratio, 0.5) << "median " << unknown[4] << " s against " << known[4] << " s";
  EXPECT_LT(ratio, 2.0) << "median " << unknown[4] << " s against " << known[4] << " s";
  // Without this, a store that refused every password would pass the checks above.
  EXPECT_EQ(store.CheckPassword("known@example.com", "the-password"), 34u);
}

}  // namespace
}  // namespace Quarry::Server::Testing
