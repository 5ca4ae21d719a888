/*
 * Tests how a cloud database synchronises, from whole round trips with a test server down to the
 * functions that parse an answer and replay its events. Some tests write, compile caches and
 * rebuild through the server and then read the captured log; others build answers byte by byte and
 * hand them to the stored request or straight to the parser. The suite shares one server, so each
 * test that opens a database uses a repository of its own. A database must have finished its first
 * synchronisation before hand-made answers reach it, since that brings the schema the rows are
 * read with.
 */
#include "services/quarry/tests/CloudTesting.h"
#include "services/quarry/tests/QuarryTesting.h"

#include "framework/core/ByteOrder.h"
#include "framework/core/Compression.h"
#include "services/quarry/CloudDB.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Synchroniser.h"
#include "services/quarry/TableData.h"

#include <algorithm>
#include <atomic>

namespace Quarry::Testing {
namespace {

using Cloud::CloudDB;
using Table = ORV::Database::Table;

constexpr std::uint32_t kFirst = 0x0A0B0E00u;
// Offsets from kFirst, starting at 1. kCount is one past the last and ends the loop that creates
// the repositories, so new entries go before it.
enum Repository : std::uint32_t { kFresh = 1, kEvents, kAnswers, kPrefetch, kSeeded, kCount };

constexpr Vantor::Key32 kSize{"Size"};
constexpr Vantor::Key32 kPreview{"preview"};

std::string SchemaOf(const std::string& more = std::string()) {
  // The text of more lands inside the Properties tag, so it has to start with a space and hold
  // whole attributes. Owner stands before Size so that Size is not simply the first column.
  return "<Schema><Properties title=\"S\" write=\"34;56\" admin=\"9\"" + more +
         "/><Structure><UInt32 id=\"Owner\"/><UInt32 id=\"Size\"/></Structure></Schema>";
}

std::string Name(std::uint32_t repository) { return HexName(kFirst + repository); }

/// Little-endian byte strings for hand-made answers and logs.
std::string Word(std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
std::string Byte(unsigned int value) { return std::string(1, static_cast<char>(value)); }
// A count word and then the bytes: "ab" becomes 2, 0, 0, 0, 'a', 'b', and an empty string becomes
// four zero bytes.
std::string Array(const std::string& bytes) { return Word(static_cast<std::uint32_t>(bytes.size())) + bytes; }

/// A record's metadata of one field, Size.
std::string Meta(std::uint32_t size) {
  Vantor::Data::Dynamic record;
  SetMetaData(record, DataType::kUInt32, kSize, size, false);
  const Vantor::Array<unsigned char> bytes = EncodeMetaData(record);
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

/// Event 0 or 1 of uid, its changed keys and one value per key of the list (metadata, preview).
std::string Item(unsigned int code, std::uint32_t uid, const std::vector<Vantor::Key32>& changed,
                 const std::string& metadata, const std::string& preview) {
  // The number of changed keys is a single byte, so the list can hold at most 255. The two values
  // follow without keys of their own; their place alone ties them to the key list.
  std::string event = Byte(code) + Word(uid) + Byte(static_cast<unsigned int>(changed.size()));
  for (const Vantor::Key32 key : changed) event += Word(key.GetValue());
  return event + Array(metadata) + Array(preview);
}

// The order has to match the one in which Item writes its values, metadata first, because a replay
// pairs values with keys by position.
const std::vector<Vantor::Key32> kKeys{kMetaData, kPreview};

std::uint32_t Revision(const Table& table) {
  // The cast only serves to call GetClientData on a const table; the data is read and not changed.
  return static_cast<const Database::TableData&>(const_cast<Table&>(table).GetClientData()).revision;
}

/// The rows of table as (uid, Size), in row order.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Rows(Table& table) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rows;
  const ORV::Database::Column* size = Database::GetColumnByID(table, kSize);
  for (unsigned int row = 0; row < table.GetRecordCount(); ++row) {
    const Table::RecordType record(table, row);
    // The uid is kept in the table's last column, behind those of the schema. A table without a
    // Size column yields 0xFFFFFFFF for each row, so a missing schema shows up as a wrong value
    // instead of a null access.
    rows.emplace_back(Vantor::Detail::LoadLittleEndian<std::uint32_t>(record.GetField(*table.GetLast())),
                      size ? Vantor::Detail::LoadLittleEndian<std::uint32_t>(record.GetField(*size)) : 0xFFFFFFFFu);
  }
  return rows;
}

// Fixture that opens databases through the session of CloudTest, records their messages and offers
// helpers to inject answers and look at log lines and chunk files. References to opened databases
// are kept until TearDown.
class CloudSyncTest : public CloudTest {
 protected:
  static void SetUpTestSuite() {
    QuarryServer::Repositories repositories;
    // Runs from kFresh to kSeeded. Only kPrefetch gets a prefetch list, and that list has an empty
    // name in its middle.
    for (std::uint32_t i = 1; i < kCount; ++i)
      repositories.emplace_back(kFirst + i, SchemaOf(i == kPrefetch ? " prefetch=\"a;;b\"" : ""));
    sServer = new QuarryServer(std::move(repositories));
  }

  void TearDown() override {
    // The listeners are attached to the databases and write into this fixture, so they go first,
    // then the databases, and the base class is torn down when the test holds neither.
    mListeners.clear();
    mDatabases.clear();
    CloudTest::TearDown();
  }

  /// The cloud database of repository once its first synchronisation ended.
  CloudDB& Open(std::uint32_t repository) {
    Database& opened = mSession->Retrieve(Vantor::Key32(kSpace), Vantor::Key32(kFirst + repository));
    auto& database = static_cast<CloudDB&>(opened);
    // This reference keeps the database alive for the C++ reference that is returned to the test.
    mDatabases.emplace_back(&database);
    EXPECT_TRUE(TickUntil([&database] { return !database.IsSynchronisePending(); }));
    // Attached only after the first synchronisation, so messages holds nothing that was reported
    // while opening.
    mListeners.emplace_back(new (Vantor::Heap{}) Listener(
        database, [this](Vantor::WStringView text) { messages.push_back(Narrow(text)); }));
    return database;
  }

  /// Hands the database's synchronise request answer as the server's reply would.
  static void Answer(CloudDB& database, const std::string& answer) {
    Request* request = database.GetStoredRequest(Cloud::kSynchronise);
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_NE(request, nullptr);
    const auto* bytes = reinterpret_cast<const unsigned char*>(answer.data());
    Vantor::Data::Decoder decoder(bytes, bytes + answer.size());
    request->OnResponse(Cloud::kSynchronise, decoder);
  }
  /// An answer of the key list kKeys and one Events block of log.
  static std::string EventsAnswer(const std::string& log) {
    // A zero word stands ahead of the key count; the answers made for ReadSyncAnswer further down
    // begin at the count itself. The log has to begin with its revision word, followed by the
    // events.
    return Word(0) + Word(2) + Word(kMetaData.GetValue()) + Word(kPreview.GetValue()) +
           Word(Cloud::kEventsBlock.GetValue()) + Array(log);
  }

  bool Finished(CloudDB& database) {
    // Both conditions are needed: a request may still wait for its answer while no replay runs,
    // and a replay may still run once the request is answered.
    return TickUntil([&database] { return !database.IsSynchronising() && !database.IsSynchronisePending(); });
  }

  static std::vector<std::string> Lines(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const auto& [level, text] : LogCapture::sLines)
      if (text.rfind(prefix, 0) == 0) lines.push_back(text);
    return lines;
  }

  static void PutChunk(const CloudDB& database, std::uint32_t uid, Vantor::Key32 key, const std::string& text) {
    // An output stream does not create folders, so the item's folder has to exist first or nothing
    // would be written.
    std::filesystem::create_directories(Narrow(database.GetItemFolder(uid).GetView()));
    std::ofstream(Narrow(database.GetChunkPath(uid, key).GetView()), std::ios::binary) << text;
  }
  static bool HasChunk(const CloudDB& database, std::uint32_t uid, Vantor::Key32 key) {
    return std::filesystem::exists(Narrow(database.GetChunkPath(uid, key).GetView()));
  }

  using Listener = Vantor::SignalListener<Vantor::WStringView>;
  std::vector<Vantor::Reference<Listener, false>> mListeners;
  std::vector<Vantor::Reference<Database>> mDatabases;
  std::vector<std::string> messages;
};

TEST_F(CloudSyncTest, ANewDatabaseGetsTheSchemaThenTheCompiledCacheAndAsksOnFromThere) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  CloudDB& database = Open(kFresh);
  ASSERT_NE(Database::GetColumnByID(database.GetTable(), kSize), nullptr) << "the first answer brings the schema";
  const std::string write = "Write " + Name(kFresh);
  std::size_t stored = 0;
  // To be called once after each write: it raises the expected number of "stored" lines and waits
  // for exactly that many, then for the synchronisation that follows. Two writes before one call
  // could step past the awaited count.
  const auto wait = [&] {
    ++stored;
    return TickUntil([&] { return Lines(write + " stored").size() == stored; }) && Finished(database);
  };
  for (std::uint32_t size : {10u, 20u, 30u}) {
    Database::Fields fields;
    fields.Insert(kMetaData, Bytes(Meta(size)));
    // No uid is passed; the rows checked below show that the records got 1, 2 and 3 in the order
    // they were added.
    database.AddItem(fields);
    ASSERT_TRUE(wait());
  }
  EXPECT_EQ(Rows(database.GetTable()),
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 10}, {2, 20}, {3, 30}}))
      << "written records come back with the synchronisation after each write";
  // Four updates of the same record, of which only the last value, 14, may remain in its row.
  for (std::uint32_t size : {11u, 12u, 13u, 14u}) {
    Database::Fields fields;
    fields.Insert(kMetaData, Bytes(Meta(size)));
    database.UpdateItem(1, fields);
    ASSERT_TRUE(wait());
  }
  // Each write raises the revision by one: three adds and four updates make 7.
  EXPECT_EQ(Revision(database.GetTable()), 7u);
  database.CompileCaches();
  // The rebuild below has to come after this message; before it the server may have no cache to
  // send.
  ASSERT_TRUE(TickUntil([this] { return std::count(messages.begin(), messages.end(), "Compiled Caches Ok") == 1; }));

  // From nothing again: the null hash and revision 0.
  database.Rebuild();
  ASSERT_TRUE(Finished(database));
  // The whole list is compared, so this also shows that no synchronisation before the compile was
  // answered with a cache.
  EXPECT_EQ(Lines("Cache of " + Name(kFresh)), std::vector<std::string>{"Cache of " + Name(kFresh) + " sent at revision 7"});
  EXPECT_EQ(Rows(database.GetTable()),
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 14}, {2, 20}, {3, 30}}));
  EXPECT_EQ(Revision(database.GetTable()), 7u);
  EXPECT_NE(database.GetSchemaHash(), SessionImpl::kNullSchemaHash);
  // The table now stands at revision 7 with a real schema hash, and the next request has to start
  // from both instead of from nothing.
  database.Synchronise();
  ASSERT_TRUE(Finished(database));
  const std::vector<std::string> asked = Lines("Synchronise " + Name(kFresh));
  ASSERT_FALSE(asked.empty());
  const std::string expected =
      "Synchronise " + Name(kFresh) + " from revision 7 with hash " + HexName(database.GetSchemaHash()) + " keys";
  // Only the beginning is compared because the key list follows it on the same line.
  EXPECT_EQ(asked.back().substr(0, expected.size()), expected);
  EXPECT_EQ(Lines("OnSynchronise ").size(), asked.size()) << "each request is logged with the class key";
  EXPECT_EQ(Lines("OnSynchronise ").back(), "OnSynchronise " + Name(kFresh));
}

// The server's stored log of three adds at revision 7 and its cache, made
// by python3-lzo, go into the server's file: the Cache and the Events the
// server sends of them replay to the same rows.
TEST_F(CloudSyncTest, ACacheMadeByAnotherLZOReplaysAsItsLogDoes) {
  const LogCapture capture;
  std::string log;
  for (std::uint32_t uid : {1u, 2u, 3u}) {
    const std::string meta = Meta(uid * 10);
    // Unlike Item, an event in the stored log carries a value just for the keys it names, here the
    // metadata alone. No revision word is written here; the script puts it in front for the cache.
    log += Byte(0) + Word(uid) + Byte(1) + Word(kMetaData.GetValue()) + Array(meta);
  }
  const std::string path = mRoot + "/log";
  std::ofstream(path, std::ios::binary) << log;
  // Stores the log as events at revision 7 and the same log as a cache. The cache is a word with
  // the unpacked length, then the LZO data of the revision word and log. The False argument leaves
  // out the header python3-lzo would add itself. Printing "seeded" last makes any earlier failure
  // of the script visible to the assertion.
  const std::string seeded = Printed(
      "/usr/bin/python3 -c \"import sqlite3, struct, sys, lzo; d, s, r, p = sys.argv[1:]; log = open(p, 'rb').read(); "
      "c = sqlite3.connect(d); c.execute('INSERT INTO events VALUES (?, ?, 7, ?)', (s, int(r), log)); "
      "full = struct.pack('<I', 7) + log; "
      "c.execute('INSERT OR REPLACE INTO caches VALUES (?, ?, 7, ?)', (s, int(r), struct.pack('<I', len(full)) + "
      "lzo.compress(full, 1, False))); c.commit(); print('seeded')\" " +
      sServer->GetDatabase() + " " + kSpace + " " + std::to_string(kFirst + kSeeded) + " " + path);
  ASSERT_EQ(seeded, "seeded\n");

  // Opened only after the seeding, because the first synchronisation is the one that should be
  // given the cache.
  CloudDB& database = Open(kSeeded);
  ASSERT_TRUE(Finished(database));
  EXPECT_EQ(Lines("Cache of " + Name(kSeeded)).size(), 1u) << "a new database gets the cache";
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> rows{{1, 10}, {2, 20}, {3, 30}};
  EXPECT_EQ(Rows(database.GetTable()), rows);
  EXPECT_EQ(Revision(database.GetTable()), 7u);

  // With the cache rows gone the server can only answer from its log. The rebuild then has to
  // arrive at the same rows and revision as the cache did.
  ASSERT_EQ(Printed("/usr/bin/python3 -c \"import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); "
                    "c.execute('DELETE FROM caches'); c.commit(); print('gone')\" " +
                    sServer->GetDatabase()),
            "gone\n");
  database.Rebuild();
  ASSERT_TRUE(Finished(database));
  EXPECT_EQ(Lines("Events of " + Name(kSeeded)).size(), 1u) << "without a cache, the log";
  EXPECT_EQ(Rows(database.GetTable()), rows);
  EXPECT_EQ(Revision(database.GetTable()), 7u);
}

TEST_F(CloudSyncTest, ThePrefetchListAsksEachNameThenTheMetadata) {
  const LogCapture capture;
  CloudDB& database = Open(kPrefetch);
  // Opening already sent one request, made while the schema was still empty. This second one is
  // the first that can know the prefetch list.
  database.Synchronise();
  ASSERT_TRUE(Finished(database));
  const std::vector<std::string> asked = Lines("Synchronise " + Name(kPrefetch));
  // Asserted rather than expected, since both entries are indexed below.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[0].find(" keys " + HexName(kMetaData.GetValue())), std::string::npos)
      << "the empty schema asks for the metadata alone: " << asked[0];
  // The list "a;;b" yields three keys in its own order, the empty name included, and one more key
  // closes the request, four in all. Revision and hash come earlier in the line, so only its tail
  // is compared.
  const std::string keys = " keys " + HexName(Vantor::Key32("a").GetValue()) + " " + HexName(5381) + " " +
                           HexName(Vantor::Key32("b").GetValue()) + " " + HexName(0x881F19A6u);
  EXPECT_EQ(asked[1].substr(asked[1].size() - keys.size()), keys);
}

TEST_F(CloudSyncTest, EventsReplayIntoTheTableAndItsChunkFiles) {
  CloudDB& database = Open(kEvents);
  ASSERT_NE(Database::GetColumnByID(database.GetTable(), kSize), nullptr);
  // ReplayEvents reads this flag as a request to stop; zero lets it run to the end.
  const std::atomic<std::uint32_t> go{0};
  struct Case {
    const char* what;
    std::string events;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rows;
    Cloud::Detail::Replay outcome;
  };
  // Every case starts from the rows (1, 10) and (2, 20). The third and fourth are picked out by
  // index in the loop below, so a case inserted before them shifts those checks.
  const std::vector<Case> cases{
      {"an add for an existing id updates that row",
       Item(0, 2, {}, Meta(99), ""), {{1, 10}, {2, 99}}, Cloud::Detail::Replay::kDone},
      {"an add of a new id appends it", Item(0, 5, {}, Meta(50), "p5"), {{1, 10}, {2, 20}, {5, 50}},
       Cloud::Detail::Replay::kDone},
      {"a change of the preview alone keeps the row", Item(1, 1, {kPreview}, "", ""), {{1, 10}, {2, 20}},
       Cloud::Detail::Replay::kDone},
      {"removing an unknown record", Byte(2) + Word(7), {{1, 10}, {2, 20}}, Cloud::Detail::Replay::kDone},
      {"removing a record, then adding it anew", Byte(2) + Word(1) + Item(0, 1, {}, Meta(3), ""), {{2, 20}, {1, 3}},
       Cloud::Detail::Replay::kDone},
      {"a clear, then an add", Byte(5) + Item(0, 4, {}, Meta(4), ""), {{4, 4}}, Cloud::Detail::Replay::kDone},
      {"an unknown code fails after what came before", Item(0, 2, {}, Meta(98), "") + Byte(9),
       {{1, 10}, {2, 98}}, Cloud::Detail::Replay::kFailed},
      {"a value past the end fails", Byte(0) + Word(3) + Byte(0) + Word(100) + "ab", {{1, 10}, {2, 20}},
       Cloud::Detail::Replay::kFailed},
      {"a changed-key list past the end fails", Byte(1) + Word(3) + Byte(200) + Word(1), {{1, 10}, {2, 20}},
       Cloud::Detail::Replay::kFailed},
  };
  // Chunk files belong to the database and not to the temporary table, so they outlast a case. The
  // file of uid 1 is meant for the third case and that of uid 7 for the fourth.
  PutChunk(database, 1, kPreview, "old preview");
  PutChunk(database, 7, kPreview, "gone");
  for (const Case& test : cases) {
    // A new table for each case, so that the rows a failing replay leaves behind cannot reach the
    // next one.
    const Vantor::Reference<Table> copy = database.GetTable().CreateTemporary(false);
    for (std::uint32_t uid : {1u, 2u}) {
      Table::RecordType row = copy->AddRecord();
      MetaDataToRecord(Bytes(Meta(uid * 10)).GetView(), row);
      // The metadata fills only the columns of the schema; the uid has to be written into the last
      // column separately.
      row.Write(*copy->GetLast(), &uid);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(test.events.data());
    EXPECT_EQ(Cloud::Detail::ReplayEvents(database, *copy, {kKeys.data(), 2}, {bytes, static_cast<unsigned int>(test.events.size())},
                                          nullptr, go),
              test.outcome)
        << test.what;
    EXPECT_EQ(Rows(*copy), test.rows) << test.what;
    // This compares addresses, which works because the loop binds test to the elements themselves
    // and not to copies.
    if (&test == &cases[2]) {
      EXPECT_FALSE(HasChunk(database, 1, kPreview))
          << "a changed key whose value is empty deletes the cached chunk and writes none";
    }
    if (&test == &cases[3]) {
      EXPECT_FALSE(std::filesystem::exists(Narrow(database.GetItemFolder(7).GetView())))
          << "removing an unknown record still deletes its item folder";
    }
  }
  // The second case wrote this file, and it is read after all cases have run: the later clear
  // emptied its table but left the chunk of uid 5 in place.
  EXPECT_EQ(ReadText(Narrow(database.GetChunkPath(5, kPreview).GetView())), "p5") << "a chunk value is saved";

  PutChunk(database, 2, kPreview, "kept");
  // One code byte, a uid and a key, 9 bytes in all, with no value after them. The table copy used
  // here has no row for uid 2, and the file is deleted all the same.
  const std::string removeChunk = Byte(3) + Word(2) + Word(kPreview.GetValue());
  const Vantor::Reference<Table> copy = database.GetTable().CreateTemporary(false);
  EXPECT_EQ(Cloud::Detail::ReplayEvents(database, *copy, {kKeys.data(), 2},
                                        {reinterpret_cast<const unsigned char*>(removeChunk.data()), 9}, nullptr, go),
            Cloud::Detail::Replay::kDone);
  EXPECT_FALSE(HasChunk(database, 2, kPreview)) << "code 3 deletes the chunk file";

  // Any event would do here. The add is valid, so the missing row can only come from the flag.
  const std::atomic<std::uint32_t> stop{1};
  const std::string add = Item(0, 8, {}, Meta(8), "");
  EXPECT_EQ(Cloud::Detail::ReplayEvents(database, *copy, {kKeys.data(), 2},
                                        {reinterpret_cast<const unsigned char*>(add.data()),
                                         static_cast<unsigned int>(add.size())},
                                        nullptr, stop),
            Cloud::Detail::Replay::kStopped);
  EXPECT_EQ(copy->GetRecordCount(), 0u) << "the stop flag is read before the first event";
}

TEST_F(CloudSyncTest, AnswersSwapOnlyAReplayThatFinished) {
  const LogCapture capture;
  CloudDB& database = Open(kAnswers);
  ASSERT_NE(Database::GetColumnByID(database.GetTable(), kSize), nullptr);
  const std::uint32_t revision = Revision(database.GetTable());

  // A log of an unknown code: nothing of it is kept, and the same revision is asked again.
  Answer(database, EventsAnswer(Word(40) + Item(0, 1, {}, Meta(1), "") + Byte(9)));
  // Answer returns with the replay still counted as running; its result is taken over only while
  // Finished ticks.
  ASSERT_TRUE(database.IsSynchronising());
  ASSERT_TRUE(Finished(database));
  // The log adds uid 1 before the unknown code. That the table is still empty shows that events
  // are replayed into a copy, which is thrown away on failure.
  EXPECT_TRUE(Rows(database.GetTable()).empty());
  EXPECT_EQ(Revision(database.GetTable()), revision);
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Synchronisation failed"), messages.end());

  // A log of its revision word alone: an unchanged copy, a new revision.
  const unsigned int refreshed = database.GetRefreshCount();
  Answer(database, EventsAnswer(Word(12)));
  ASSERT_TRUE(Finished(database));
  EXPECT_EQ(Revision(database.GetTable()), 12u);
  EXPECT_GT(database.GetRefreshCount(), refreshed) << "swapped in";
  EXPECT_EQ(database.GetActivity(), nullptr);

  // Aborted during the replay: table and revision as they were.
  std::string many = Word(30);
  // Thousands of adds make the replay long enough for a second answer and an abort to arrive
  // during it.
  for (std::uint32_t uid = 1; uid <= 20000; ++uid) many += Item(0, uid, {}, Meta(uid), "");
  Answer(database, EventsAnswer(many));
  ASSERT_TRUE(database.IsSynchronising());
  // A valid log that would set revision 31 if it were accepted.
  Answer(database, EventsAnswer(Word(31)));
  EXPECT_EQ(Lines("already in progress"), std::vector<std::string>{"already in progress" + Name(kAnswers)})
      << "an answer during a replay is dropped";
  // No tick follows, so the abort has to take effect before it returns. The revision stays at 12,
  // neither the 30 of the replay nor the 31 of the dropped answer.
  Quarry::Synchroniser::Abort(database);
  EXPECT_FALSE(database.IsSynchronising());
  EXPECT_TRUE(Rows(database.GetTable()).empty());
  EXPECT_EQ(Revision(database.GetTable()), 12u);

  // An answer that runs past its end is dropped whole, as a failure.
  messages.clear();
  std::string cut = EventsAnswer(Word(50) + Item(0, 1, {}, Meta(1), ""));
  // The block's count now claims one byte more than the answer holds.
  cut.resize(cut.size() - 1);
  Answer(database, cut);
  // The answer is refused while it is being read, so no replay starts, and the message differs
  // from that of a failed replay. The messages were cleared above so that an earlier one cannot
  // satisfy the next check.
  EXPECT_FALSE(database.IsSynchronising());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "No Connection"), messages.end());
  EXPECT_EQ(Revision(database.GetTable()), 12u);

  // A Cache block: unpacked, replayed, its revision stored.
  const std::string log = Word(3) + Item(0, 1, {}, Meta(5), "") + Item(0, 2, {}, Meta(6), "");
  const Vantor::Array<unsigned char> frame =
      Vantor::Data::Compress(Vantor::Data::kLZO, Bytes(log).GetView());
  // Built like EventsAnswer but with the tag of a cache, whose array holds the compressed frame
  // instead of a plain log.
  Answer(database, Word(0) + Word(2) + Word(kMetaData.GetValue()) + Word(kPreview.GetValue()) +
                       Word(Cloud::kCacheBlock.GetValue()) +
                       Array(std::string(reinterpret_cast<const char*>(frame.GetData()), frame.GetSize())));
  ASSERT_TRUE(Finished(database));
  EXPECT_EQ(Rows(database.GetTable()), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 5}, {2, 6}}));
  EXPECT_EQ(Revision(database.GetTable()), 3u);
}

TEST(CloudSyncAnswerTest, ReadsOnlyWhatLiesInsideTheAnswer) {
  // One key is enough here, as the blocks are only split up and not replayed.
  const std::string keys = Word(1) + Word(kMetaData.GetValue());
  const std::string schema = Word(Cloud::kSchemaBlock.GetValue()) + Word(77) + Array("<S/>");
  // The smallest events block that is accepted: a revision word and no events.
  const std::string events = Word(Cloud::kEventsBlock.GetValue()) + Array(Word(4));
  struct Case {
    const char* what;
    std::string answer;
    bool read;
    unsigned int blocks;
  };
  // Counts reaching past the end fail the whole answer. An unknown tag does not: reading stops
  // there with success, so the events placed behind it are not counted and one block remains.
  const std::vector<Case> cases{
      {"nothing changed", Word(0), true, 0},
      {"a schema and events", keys + schema + events, true, 2},
      {"an unknown tag ends the blocks", keys + schema + Word(1) + events, true, 1},
      {"a key count past the end", Word(3) + Word(1), false, 0},
      {"a schema text past the end", keys + Word(Cloud::kSchemaBlock.GetValue()) + Word(77) + Word(9) + "<S/>", false, 0},
      {"an events block shorter than its revision word", keys + Word(Cloud::kEventsBlock.GetValue()) + Array("ab"),
       false, 0},
      {"a tag cut short", keys + "ab", false, 0},
  };
  for (const Case& test : cases) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(test.answer.data());
    Vantor::Data::Decoder decoder(bytes, bytes + test.answer.size());
    // New arrays for each case, so that blocks of an earlier answer are not counted again.
    Vantor::Array<Vantor::Key32> read;
    Vantor::Array<Cloud::Detail::SyncBlock> blocks;
    EXPECT_EQ(Cloud::Detail::ReadSyncAnswer(decoder, read, blocks), test.read) << test.what;
    EXPECT_EQ(blocks.GetSize(), test.blocks) << test.what;
  }
}

// A Cache's table reserved the rows its revision word named, and its frame's
// own size sized the decompression: the server's numbers sized allocations.
TEST(CloudSyncAnswerTest, ACacheIsBoundedByItsOwnBytes) {
  const std::string log = Word(0xFFFFFFFFu) + Item(0, 1, {}, Meta(1), "");
  // The estimate is the smaller of the revision and the bytes after the revision word divided by
  // 5, the size of an event's code and uid. The huge revision makes the bytes decide here. Below,
  // 104 bytes would allow 100 / 5 = 20 rows, but revision 2 limits them to 2.
  EXPECT_EQ(Cloud::Detail::CacheRows(Bytes(log).GetView()), (log.size() - 4) / 5);
  EXPECT_EQ(Cloud::Detail::CacheRows(Bytes(Word(2) + std::string(100, '\0')).GetView()), 2u);

  const Vantor::Array<unsigned char> frame = Vantor::Data::Compress(Vantor::Data::kLZO, Bytes(log).GetView());
  Vantor::Array<unsigned char> unpacked;
  ASSERT_TRUE(Cloud::Detail::UnpackCache(frame.GetView(), unpacked));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(unpacked.GetData()), unpacked.GetSize()), log);
  // One claim is just above the fixed limit, the other just above 256 times the packed bytes. With
  // 50 packed bytes, for example, 12800 would be the most allowed and 12801 is refused.
  for (const std::uint32_t claimed : {Cloud::Detail::kMaxCacheLog + 1, (frame.GetSize() - 4) * 256 + 1}) {
    std::string forged(reinterpret_cast<const char*>(frame.GetData()), frame.GetSize());
    // Only the length word changes and the packed data stays valid, so a refusal can come from
    // nothing but the claim.
    forged.replace(0, 4, Word(claimed));
    EXPECT_FALSE(Cloud::Detail::UnpackCache(Bytes(forged).GetView(), unpacked)) << claimed;
    // The array still held the log unpacked above, so a refusal also has to empty it.
    EXPECT_TRUE(unpacked.Empty());
  }
  // Claiming 8 bytes for 8 packed ones keeps within both limits, which leaves the decoder itself
  // to refuse the data.
  EXPECT_FALSE(Cloud::Detail::UnpackCache(Bytes(Word(8) + "garbage!").GetView(), unpacked)) << "does not decode";
}

}  // namespace
}  // namespace Quarry::Testing
