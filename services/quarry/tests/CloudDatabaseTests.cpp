/*
 * Drives cloud databases against a real server and checks the whole round of an edit: it is
 * queued, leaves in one write at the next tick, is stored as a revision, and its answer starts a
 * synchronisation. The fixture seeds the server's repositories once for the suite, and Open brings
 * a database to rest before a test edits it. What reached the server is read from its captured log
 * lines, so a test that counts lines creates its LogCapture before opening. Queries on the SQLite
 * file, cached chunk files and the messages a database emits complete the evidence, and the last
 * tests go through the views.
 */
#include "services/quarry/tests/CloudTesting.h"
#include "services/quarry/tests/GUILibraryTesting.h"
#include "services/quarry/tests/QuarryTesting.h"
#include "services/quarry/tests/RecordEditorTesting.h"

#include "framework/core/ByteOrder.h"
#include "services/quarry/CloudDB.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/View.h"

#include "framework/core/NullInstance.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/tests/ScriptedProgram.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace Quarry::Testing {
namespace {

using Cloud::CloudDB;

/// The repositories of this suite, one per test, keyed kFirst + number.
constexpr std::uint32_t kFirst = 0x0A0B0D00u;
// Starts at 1 and has no gaps, because the suite's setup loops up to kCount and finds repository n
// at index n - 1. A new entry goes before kCount; kWrites, for example, has the key 0x0A0B0D01.
enum Repository : std::uint32_t {
  kWrites = 1,
  kCleared,
  kRefused,
  kLarge,
  kOwned,
  kChunks,
  kDropped,
  kEnds,
  kCompacted,
  kCompactedFirst,
  kBroken,
  kCaches,
  kNoCaches,
  kWide,
  kSchema,
  kRacing,
  kViewed,
  kRemovedRows,
  kBatchEdit,
  kSchemaEditor,
  kNearlyFull,
  kUnsent,
  kCount,
};

constexpr Vantor::Key32 kName{"Name"};
constexpr Vantor::Key32 kPreview{"preview"};
// No test stores a value under this key, so the server has none to give for it.
constexpr Vantor::Key32 kExtra{"extra"};

/// A repository's schema: writers may add, 9 administers.
std::string SchemaOf(const std::string& writers, const std::string& more = std::string()) {
  // The text in more lands inside the Properties tag, so it must be attributes with a leading
  // space, such as " note=\"replaced\"".
  return "<Schema><Properties title=\"T\" write=\"" + writers + "\" admin=\"9\"" + more +
         "/><Structure><UInt32 id=\"Owner\"/><CString id=\"Name\"/></Structure></Schema>";
}

/// A schema with a tag column, writers 34 and 56.
std::string TaggedSchema() {
  return "<Schema><Properties title=\"T\" write=\"34;56\" admin=\"9\"/><Structure><UInt32 id=\"Owner\"/>"
         "<Tags id=\"Genre\"/></Structure></Schema>";
}

std::string CompactedSchema() {
  // The dependency is written as a decimal key: 0x0A0B0D00 + 10 is 168496394.
  return SchemaOf("34;56", " dependencies=\"" + std::to_string(kFirst + kCompactedFirst) + "\"");
}

// Bytes in memory order, which the log prints as hex: 9 appears as 09000000 on a little-endian
// machine.
std::string Word(std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

std::string Name(std::uint32_t repository) { return HexName(kFirst + repository); }

// The order of the pairs does not survive: the first test gives kMetaData before kOwner, and the
// server logs kOwner first.
Database::Fields FieldsOf(std::initializer_list<std::pair<Vantor::Key32, std::string>> pairs) {
  Database::Fields fields;
  for (const auto& [key, value] : pairs) fields.Insert(key, Bytes(value));
  return fields;
}

/// A view of database as the content of a window on the test's GUI library,
/// closed before the library goes.
struct WindowedView {
  explicit WindowedView(Database& database)
      : view(DatabaseView::Create(database)), window(new (Vantor::Heap{}) Vantor::GLX::Window()) {
    // From here the window refers to the view as well, which is why Close has to undo this before
    // letting go.
    window->SetContent(*view);
  }
  ~WindowedView() { Close(); }
  // A copy would share the window, and the first of the two to be destroyed would empty it under
  // the other.
  WindowedView(const WindowedView&) = delete;
  WindowedView& operator=(const WindowedView&) = delete;

  /// Empties the window, then lets go of it and of the view; once.
  void Close() {
    // Makes a second call harmless: a test may close early, and the destructor then finds no
    // window.
    if (!window.Get()) return;
    // The null object takes the view's place as content, so the view is out of the window's tree
    // before either reference is dropped.
    window->SetContent(*Vantor::Detail::NullInstance<Vantor::GLX::Object>::instance);
    window = nullptr;
    view = nullptr;
  }
  // Valid only until Close, which clears the reference this dereferences.
  DatabaseViewImpl& Impl() const { return static_cast<DatabaseViewImpl&>(*view); }

  Vantor::Reference<DatabaseView> view;
  Vantor::Reference<Vantor::GLX::Window, false> window;
};

/// One repository per test on the suite's server, its schema granting 34
/// and 56 write access (only 34 on the server for kRefused).
class CloudDatabaseTest : public CloudTest {
 protected:
  static void SetUpTestSuite() {
    QuarryServer::Repositories repositories;
    // For kRefused the server grants 34 alone while Open installs a schema that lets 56 write too.
    // That gap lets a write pass the check here and be refused there.
    for (std::uint32_t i = 1; i < kCount; ++i) repositories.emplace_back(kFirst + i, SchemaOf(i == kRefused ? "34" : "34;56"));
    // Synchronisations bring the server's schema: the dependency must be there too.
    repositories[kCompacted - 1].second = CompactedSchema();
    // The batch edit waits for rows to come back from the server, so the server's schema needs the
    // Genre column too, not just the local copy.
    repositories[kBatchEdit - 1].second = TaggedSchema();
    sServer = new QuarryServer(std::move(repositories));
  }

  void TearDown() override {
    // Listeners go first, as they are attached to the databases, and both go before the base
    // fixture takes down what they rest on.
    mListeners.clear();
    mDatabases.clear();
    CloudTest::TearDown();
  }

  /// The cloud database of repository once its first synchronisation has
  /// ended, with schema installed as a synchronisation would; the test
  /// holds it and hears its messages.
  CloudDB& Open(std::uint32_t repository, const std::string& schema = SchemaOf("34;56")) {
    // Uses EXPECT throughout, since ASSERT cannot return from a function that has a result. A
    // failed wait is therefore reported, but the test runs on.
    Database& opened = mSession->Retrieve(Vantor::Key32(kSpace), Vantor::Key32(kFirst + repository));
    EXPECT_TRUE(opened.IsA<Cloud::Database>()) << "the cloud factory makes cloud databases";
    auto& database = static_cast<CloudDB&>(opened);
    // This reference keeps the database alive for the test; a session lets go of databases that
    // nobody holds.
    mDatabases.emplace_back(&database);
    // The first synchronisation has to end before the schema is installed, or its result could
    // still replace that schema.
    EXPECT_TRUE(TickUntil([&database] { return !database.IsSynchronisePending(); }));
    database.Initalise(*ReadSchema(schema), 77);
    // As the synchronisation that brings a schema ends.
    database.EndActivity(Vantor::WStringView());
    // Attached last, so messages of the opening are not recorded. Databases opened by the same
    // test share one message list, so a text may occur once for each of them.
    mListeners.emplace_back(new (Vantor::Heap{}) Listener(
        database, [this](Vantor::WStringView text) { messages.push_back(Narrow(text)); }));
    return database;
  }

  /// The server's log lines that begin with prefix, in order.
  static std::vector<std::string> Lines(const std::string& prefix) {
    // The choice of prefix matters: "Write X" matches the edits and the " stored as revision"
    // lines alike, "Write X:" only the edits, and "Write X stored" only the confirmations.
    std::vector<std::string> lines;
    for (const auto& [level, text] : LogCapture::sLines)
      if (text.rfind(prefix, 0) == 0) lines.push_back(text);
    return lines;
  }
  static std::size_t Count(const std::string& prefix) { return Lines(prefix).size(); }

  // Compares whole texts and looks back to the last clear of messages, so clear them before
  // waiting for a text that was told before.
  bool Told(const std::string& text) const { return std::find(messages.begin(), messages.end(), text) != messages.end(); }

  /// What the server's SQLite file answers to sql.
  static std::string Query(const std::string& sql) {
    // The statement stands in double quotes for the shell, so SQL strings inside it need single
    // quotes. The result keeps the line break of sqlite3, hence "1\n" in the comparisons.
    return Printed("sqlite3 " + sServer->GetDatabase() + " \"" + sql + "\"");
  }

  /// Writes the chunk file of uid under key with text.
  static void PutChunkFile(const CloudDB& database, std::uint32_t uid, Vantor::Key32 key, const std::string& text) {
    // An ofstream creates no folders, so the item's folder must exist first. The stream is a
    // temporary, so the file is written and closed when its statement ends.
    std::filesystem::create_directories(Narrow(database.GetItemFolder(uid).GetView()));
    std::ofstream(Narrow(database.GetChunkPath(uid, key).GetView()), std::ios::binary) << text;
  }
  static std::string ChunkFile(const CloudDB& database, std::uint32_t uid, Vantor::Key32 key) {
    return ReadText(Narrow(database.GetChunkPath(uid, key).GetView()));
  }

  /// Adds a row of uid owned by owner, as a synchronisation would bring it.
  static void AddRow(CloudDB& database, std::uint32_t uid, std::uint32_t owner) {
    // Touches only the local table: nothing is queued or sent, and the server does not learn of
    // the row. The uid goes into the table's last column. The schema must have an Owner column,
    // because the lookup's result is dereferenced unchecked.
    ORV::Database::Table& table = database.GetTable();
    ORV::Database::Table::RecordType row = table.AddRecord();
    row.Write(*table.GetLast(), &uid);
    row.Write(*Database::GetColumnByID(table, kOwner), &owner);
  }

  using Listener = Vantor::SignalListener<Vantor::WStringView>;
  // The listeners capture the fixture and append to messages, so they must not outlive it.
  std::vector<Vantor::Reference<Listener, false>> mListeners;
  std::vector<Vantor::Reference<Database>> mDatabases;
  std::vector<std::string> messages;
};

TEST_F(CloudDatabaseTest, EditsOfOneTickTravelInOneWriteInTheirOrderAndTheAnswerSynchronises) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  CloudDB& database = Open(kWrites);
  ASSERT_EQ(Count("Synchronise " + Name(kWrites)), 1u) << "opening synchronises";
  // The server gives the first record uid 1, which the next two calls rely on. No such row exists
  // here yet; the administrator may change and remove it all the same.
  database.AddItem(FieldsOf({{kMetaData, "hi"}, {kOwner, Word(9)}}));
  database.UpdateItem(1, FieldsOf({{kName, "new name"}}));
  database.RemoveItem(1);
  ASSERT_NE(database.GetPendingWrites(), nullptr);
  EXPECT_EQ(database.GetPendingWrites()->GetSize(), 1u) << "one batch";
  // One tick moves the queue into a request. Until the answer comes the database shows the upload
  // as its activity, while the queue itself stays in place, empty, for further edits.
  Vantor::System::TickMainTimer();
  ASSERT_NE(database.GetActivity(), nullptr);
  EXPECT_EQ(Narrow(database.GetActivity()->GetText()), "Uploading");
  EXPECT_TRUE(database.GetActivity()->GetFlag());
  EXPECT_TRUE(database.GetPendingWrites()->Empty()) << "sent at the tick";

  // The first line came from opening, so the second can only come from the write's answer.
  ASSERT_TRUE(TickUntil([] { return Count("Synchronise " + Name(kWrites)) == 2; })) << "the answer synchronises";
  const std::string write = "Write " + Name(kWrites);
  // Reads as the number of fields for an add, and as the uid and the number of fields for a
  // change. 6869 is "hi" and 6e6577206e616d65 is "new name". Three edits give a single revision.
  EXPECT_EQ(Lines(write), (std::vector<std::string>{write + ": add 2 70b2d70d=09000000 a6191f88=6869",
                                                    write + ": change 1 1 " + HexName(kName.GetValue()) +
                                                        "=6e6577206e616d65",
                                                    write + ": remove 1", write + " stored as revision 1"}));
  ASSERT_TRUE(TickUntil([&database] { return !database.IsSynchronisePending(); }));
  EXPECT_EQ(database.GetActivity(), nullptr);
  // One row of events stands for the whole write, however many edits it carries.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM events WHERE repository = " + std::to_string(kFirst + kWrites)), "1\n");
}

TEST_F(CloudDatabaseTest, AClearAfterUnsentChangesSendsTheClearAlone) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  CloudDB& database = Open(kCleared);
  database.AddItem(FieldsOf({{kMetaData, "gone"}}));
  database.AddItem(FieldsOf({{kMetaData, "gone too"}}));
  // Clearing makes the queued adds pointless, so they are dropped from the batch: the log has the
  // clear and no add before it.
  database.Clear();
  const std::string write = "Write " + Name(kCleared);
  ASSERT_TRUE(TickUntil([&write] { return Count(write + " stored") == 1; }));
  EXPECT_EQ(Lines(write), (std::vector<std::string>{write + ": clear", write + " stored as revision 1"}));
}

TEST_F(CloudDatabaseTest, AWriteTheServerRefusesSaysWriteFailedAndSynchronises) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("user56@example.com", "secret56"));
  // The copy of the schema here still lets 56 write; the server's no longer does.
  CloudDB& database = Open(kRefused);
  database.AddItem(FieldsOf({{kMetaData, "refused"}}));
  ASSERT_TRUE(TickUntil([this] { return Told("Write failed"); }));
  // A null queue, unlike the empty one left after a sent batch, shows that the refusal threw the
  // queue away.
  EXPECT_TRUE(database.GetPendingWrites() == nullptr) << "the queued writes are dropped";
  // A refused write synchronises as well, so the database returns to the server's state; the first
  // line again stems from opening.
  ASSERT_TRUE(TickUntil([] { return Count("Synchronise " + Name(kRefused)) == 2; }));
  EXPECT_EQ(Count("Write " + Name(kRefused) + " stored"), 0u);
  EXPECT_NE(tether::GetUserID(), 0u) << "a refusal does not sign out";
}

TEST_F(CloudDatabaseTest, ABatchPastItsLimitGoesAsTwoWritesTheSecondAfterTheFirstsAnswer) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  CloudDB& database = Open(kLarge);
  // Class key 4, code 1, count 1, key 4, length 4: the batch four bytes short of its limit (the most a
  // record may take, one a change's record id would fill), and the next add would pass it.
  const std::string large(Cloud::kMaxBatch - 18, 'x');
  database.AddItem(FieldsOf({{kMetaData, large}}));
  // This add needs 1 + 1 + 4 + 4 + 5 = 15 bytes and only four are free, so the full batch is sent
  // without waiting for a tick and a new one begins.
  database.AddItem(FieldsOf({{kMetaData, "small"}}));
  ASSERT_NE(database.GetPendingWrites(), nullptr);
  EXPECT_EQ(database.GetPendingWrites()->GetSize(), 1u) << "the full batch went at once, the new one waits";
  const std::string write = "Write " + Name(kLarge);
  // The queue empties only when the second batch leaves, and at that moment the server has stored
  // exactly one write. Sending both at once would leave their order open.
  ASSERT_TRUE(TickUntil([&database] { return database.GetPendingWrites()->Empty(); }));
  EXPECT_EQ(Count(write + " stored"), 1u) << "the second batch leaves on the first's answer";
  ASSERT_TRUE(TickUntil([&write] { return Count(write + " stored") == 2; }));
  // The log shows the first 16 bytes of a long value and then its length in brackets; 736d616c6c
  // is "small".
  EXPECT_EQ(Lines(write), (std::vector<std::string>{write + ": add 1 a6191f88=78787878787878787878787878787878...(" +
                                                        std::to_string(large.size()) + ")",
                                                    write + " stored as revision 1", write + ": add 1 a6191f88=736d616c6c",
                                                    write + " stored as revision 2"}));
  // Opening accounts for one line and the second write for the other: the first write's answer
  // must send the waiting batch, not synchronise.
  ASSERT_TRUE(TickUntil([] { return Count("Synchronise " + Name(kLarge)) == 2; })) << "once, after the last";
}

TEST_F(CloudDatabaseTest, AnAddThatWouldPassTheServersLimitBeginsTheNextBatch) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  CloudDB& database = Open(kNearlyFull);
  // Ten bytes short of the limit; a 2 KiB add used to join the batch, whose body then passed the
  // server's 64 MiB and was refused whole ("Write failed").
  database.AddItem(FieldsOf({{kMetaData, std::string(Cloud::kMaxBatch - 24, 'x')}}));
  // Takes 1 + 1 + 4 + 4 + 2048 = 2058 bytes against the ten that are free.
  database.AddItem(FieldsOf({{kMetaData, std::string(2048, 'y')}}));
  ASSERT_NE(database.GetPendingWrites(), nullptr);
  EXPECT_EQ(database.GetPendingWrites()->GetSize(), 1u) << "the full batch went at once";
  const std::string write = "Write " + Name(kNearlyFull);
  ASSERT_TRUE(TickUntil([&write] { return Count(write + " stored") == 2; }));
  EXPECT_FALSE(Told("Write failed"));
}

TEST_F(CloudDatabaseTest, WhatNoBatchCanCarryIsRefusedBeforeAChunkFileGoes) {
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  CloudDB& database = Open(kUnsent);
  // The value alone fills a batch, so with its key, length and counts it fits in none. AddItem
  // returns false and nothing is queued.
  EXPECT_FALSE(database.AddItem(FieldsOf({{kMetaData, std::string(Cloud::kMaxBatch, 'x')}})));
  EXPECT_TRUE(Told("Record too large"));
  AddRow(database, 1, 9);
  PutChunkFile(database, 1, kPreview, "kept");
  // Changes the back end cannot send used to delete the record's chunk files first.
  Database::Fields many;
  // Fills the edit up to kMaxFields; the preview added next is the one field too many. It is also
  // the field whose cached file must survive the refusal.
  for (std::uint32_t key = 1; key <= Cloud::kMaxFields; ++key) many.Insert(Vantor::Key32(key), Bytes("v"));
  many.Insert(kPreview, Bytes("new"));
  messages.clear();
  database.UpdateItem(1, many);
  // The other limit: a single field, but too large for any batch. Both checks have to come before
  // the chunk file is deleted, since a refused change brings no new value to replace it.
  database.UpdateItem(1, FieldsOf({{kPreview, std::string(Cloud::kMaxBatch, 'x')}}));
  EXPECT_EQ(messages, (std::vector<std::string>{"Too many fields", "Record too large"}));
  EXPECT_EQ(ChunkFile(database, 1, kPreview), "kept");
  EXPECT_TRUE(database.GetPendingWrites() == nullptr || database.GetPendingWrites()->Empty()) << "nothing queued";
}

TEST_F(CloudDatabaseTest, ARefusedAddIsToldItsCallerAndTheViewWhateverWasSentAfterIt) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("user56@example.com", "secret56"));
  CloudDB& database = Open(kRefused);
  int refusals = 0;
  // The callback is for the refusal alone. The true returned here only says that the add was
  // queued, not that the server took it.
  ASSERT_TRUE(database.AddItem(FieldsOf({{kMetaData, "refused"}}), [&refusals] { ++refusals; }));
  Vantor::System::TickMainTimer();
  // A synchronisation sent before the write's answer used to take that answer away: the refusal went unheard.
  database.Synchronise();
  ASSERT_TRUE(TickUntil([&] { return refusals == 1 && Told("Write failed"); }));
  // Leaves time for a second call, which the exact count after it would reveal.
  Settle();
  EXPECT_EQ(refusals, 1);
}

TEST_F(CloudDatabaseTest, TheOwnerMayChangeARecordAnotherWriterIsRefusedHere) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("user34@example.com", "secret34"));
  CloudDB& database = Open(kOwned);
  EXPECT_TRUE(database.CheckAccess(AccessLevel::kWrite));
  EXPECT_FALSE(database.CheckAccess(AccessLevel::kManage));
  database.AddItem(FieldsOf({{kMetaData, "mine"}, {kOwner, Word(34)}}));
  const std::string write = "Write " + Name(kOwned);
  ASSERT_TRUE(TickUntil([&write] { return Count(write + " stored as revision 1") == 1; }));
  // Both rows are local: 2 belongs to another user, 1 to the one signed in. Ownership is looked up
  // by uid, and a uid without a row counts as not owned.
  AddRow(database, 2, 56);
  AddRow(database, 1, 34);
  EXPECT_TRUE(database.IsItemOwner(1));
  EXPECT_FALSE(database.IsItemOwner(2));
  EXPECT_FALSE(database.IsItemOwner(3)) << "no such row";
  database.UpdateItem(1, FieldsOf({{kName, "changed"}}));
  ASSERT_TRUE(TickUntil([&write] { return Count(write + " stored as revision 2") == 1; }));
  // The answer synchronises, and edits made meanwhile are dropped without a word.
  ASSERT_TRUE(TickUntil([&database] { return !database.IsSynchronisePending() && !database.IsSynchronising(); }));

  // User 56 may write to the repository in general, so what follows tests ownership and not write
  // access.
  ASSERT_TRUE(SignIn("user56@example.com", "secret56"));
  EXPECT_TRUE(database.CheckAccess(AccessLevel::kWrite));
  EXPECT_FALSE(database.IsItemOwner(1));
  messages.clear();
  database.UpdateItem(1, FieldsOf({{kName, "taken"}}));
  database.RemoveItem(1);
  EXPECT_EQ(messages, (std::vector<std::string>{"Access Denied", "Access Denied"}));
  EXPECT_TRUE(database.GetPendingWrites()->Empty()) << "nothing queued";
  // Gives a write that was queued by mistake the chance to leave, so the count after it is not
  // taken too early.
  for (int tick = 0; tick < 10; ++tick) Vantor::System::TickMainTimer();
  Settle();
  // The colon leaves out the confirmations: the two lines are the add and the change of user 34.
  EXPECT_EQ(Count(write + ":"), 2u) << "nothing reached the server";
}

TEST_F(CloudDatabaseTest, TheServerRefusesAHandMadeWriteFromAUserWithoutWriteAccess) {
  // Goes around the client and its own checks, so the refusal must come from the server. Neither
  // the log of events nor the table of records may have gained a row.
  const std::string printed = Printed("python3 " QUARRY_TEST_DATA "/write_client.py " + sServer->GetHost() + " " +
                                      sServer->GetCertificate() + " " + kSpace + " " + std::to_string(kR1));
  EXPECT_EQ(printed, "error Not Allowed\n");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM events WHERE repository = " + std::to_string(kR1)), "0\n");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM records WHERE repository = " + std::to_string(kR1)), "0\n");
}

TEST_F(CloudDatabaseTest, ChunksAreFetchedOnlyForRecordsMissingAFileAllInOneRequest) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  CloudDB& database = Open(kChunks);
  database.AddItem(FieldsOf({{kMetaData, "m1"}, {kPreview, "p1"}}));
  database.AddItem(FieldsOf({{kMetaData, "m2"}, {kPreview, "p2"}}));
  ASSERT_TRUE(TickUntil([] { return Count("Write " + Name(kChunks) + " stored") == 1; }));
  ASSERT_TRUE(TickUntil([&database] { return !database.IsSynchronisePending(); }));
  Settle();

  int done = 0, failed = 0;
  // The views point into the vector arguments, which live only until the lambda returns.
  const auto fetch = [&](std::vector<Vantor::Key32> keys, std::vector<std::uint32_t> uids) {
    return database.GetChunks({keys.data(), static_cast<unsigned int>(keys.size())},
                              {uids.data(), static_cast<unsigned int>(uids.size())}, [&done] { ++done; },
                              [&failed] { ++failed; });
  };
  // Record 3 has both files, so it should never appear in a request.
  PutChunkFile(database, 3, kMetaData, "here");
  PutChunkFile(database, 3, kPreview, "here");
  struct Case {
    std::vector<Vantor::Key32> keys;
    std::vector<std::uint32_t> uids;
  };
  // No keys, no missing file, and no ids: in each case there is nothing to fetch, so the done
  // function runs inside the call and no batch is opened.
  for (const Case& c : {Case{{}, {1, 2}}, Case{{kMetaData, kPreview}, {3}}, Case{{kMetaData}, {}}}) {
    done = 0;
    const Vantor::Reference<Request> request = fetch(c.keys, c.uids);
    EXPECT_EQ(done, 1) << "at once";
    EXPECT_EQ(Api().GetOpenBatch(), nullptr) << "nothing sent";
  }

  // Records 1 and 2 each lack a different file. Both are asked for under both keys, so one command
  // serves them: 2 keys of 2 ids, with the complete record 3 left out.
  PutChunkFile(database, 1, kMetaData, "old");
  PutChunkFile(database, 2, kPreview, "old");
  done = 0;
  Vantor::Reference<Request> request = fetch({kMetaData, kPreview}, {3, 1, 2});
  ASSERT_NE(Api().GetOpenBatch(), nullptr);
  EXPECT_EQ(Api().GetOpenBatch()->requests.GetSize(), 1u) << "one command for both";
  ASSERT_TRUE(TickUntil([&done] { return done == 1; }));
  EXPECT_EQ(Lines("GetChunks " + Name(kChunks)),
            std::vector<std::string>{"GetChunks " + Name(kChunks) + ": 2 keys of 2 ids"});
  // The "old" file was present but is replaced too, because the request covers both keys for a
  // record that lacks either.
  EXPECT_EQ(ChunkFile(database, 1, kMetaData), "m1");
  EXPECT_EQ(ChunkFile(database, 1, kPreview), "p1");
  EXPECT_EQ(ChunkFile(database, 2, kMetaData), "m2");
  EXPECT_EQ(ChunkFile(database, 2, kPreview), "p2");
  EXPECT_EQ(ChunkFile(database, 3, kPreview), "here");

  // The server has no value of kExtra: the cached file stays.
  PutChunkFile(database, 1, kExtra, "kept");
  // Without a missing file no request would be sent, and the missing answer for kExtra would not
  // be put to the test.
  std::filesystem::remove(Narrow(database.GetChunkPath(1, kPreview).GetView()));
  done = 0;
  request = fetch({kExtra, kPreview}, {1});
  ASSERT_TRUE(TickUntil([&done] { return done == 1; }));
  EXPECT_EQ(ChunkFile(database, 1, kExtra), "kept");
  EXPECT_EQ(ChunkFile(database, 1, kPreview), "p1");
  EXPECT_EQ(failed, 0);
}

TEST_F(CloudDatabaseTest, ADroppedChunkRequestCallsNothing) {
  const LogCapture capture;
  CloudDB& database = Open(kDropped);
  int calls = 0;
  const std::uint32_t uid = 5;
  Vantor::Reference<Request> request =
      database.GetChunks({&kMetaData, 1}, {&uid, 1}, [&calls] { ++calls; }, [&calls] { ++calls; });
  ASSERT_TRUE(request->IsPending());
  // Dropped before the tick, yet the batch still carries the command, as the log line below shows.
  // The reply then finds no one to tell: neither function runs and no folder is made for the item.
  request = Vantor::Reference<Request>();
  ASSERT_TRUE(TickUntil([] { return Count("GetChunks " + Name(kDropped)) == 1; }));
  Settle();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(std::filesystem::exists(Narrow(database.GetItemFolder(uid).GetView()))) << "nor saves anything";
}

TEST_F(CloudDatabaseTest, ADatabaseThatEndsWhileItsRequestWaitsHearsNothing) {
  const LogCapture capture;
  CloudDB& database = Open(kEnds);
  // Taken now, since the database is gone by the time the folder is checked.
  const std::string folder = Narrow(database.GetItemFolder(5).GetView());
  int calls = 0;
  const std::uint32_t uid = 5;
  const Vantor::Reference<Request> request =
      database.GetChunks({&kMetaData, 1}, {&uid, 1}, [&calls] { ++calls; }, [&calls] { ++calls; });
  // The listener and the fixture's reference are let go, so that nothing in the test keeps the
  // database alive while the request is still held.
  mListeners.clear();
  mDatabases.clear();
  // Opening another database makes the session let go of those nobody holds.
  mSession->Retrieve(Vantor::Key32(kSpace), Vantor::Key32(kR1));
  ASSERT_TRUE(TickUntil([this] { return !mSession->Search(Vantor::Key32(kSpace), Vantor::Key32(kFirst + kEnds)); }));
  EXPECT_FALSE(request->IsPending()) << "the database's end aborted it";
  // The command had already been queued, so the server still receives it; its answer must not
  // reach the ended database.
  ASSERT_TRUE(TickUntil([] { return Count("GetChunks " + Name(kEnds)) == 1; }));
  Settle();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(CloudDatabaseTest, CompactionCompactsTheDependenciesFirstAndSynchronisesOnSuccess) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  // Opened before the database that depends on it, so the dependency resolves to this same object,
  // and its messages land in the shared list.
  CloudDB& dependency = Open(kCompactedFirst);
  CloudDB& database = Open(kCompacted, CompactedSchema());
  ASSERT_EQ(database.GetDependencies().GetSize(), 1u);
  ASSERT_EQ(database.GetDependencies()[0].Get(), &dependency);
  const std::string write = "Write " + Name(kCompacted);
  std::size_t stored = 0;
  // Edits made while a synchronisation replays are dropped: each waits for the one its write started.
  const auto quiet = [&database] { return !database.IsSynchronisePending() && !database.IsSynchronising(); };
  // Waits for rest before each add and for the confirmation after it, so "one" becomes uid 1 at
  // revision 1 and "two" uid 2 at revision 2.
  for (const char* value : {"one", "two"}) {
    ASSERT_TRUE(TickUntil(quiet));
    ASSERT_TRUE(database.AddItem(FieldsOf({{kMetaData, value}})));
    ++stored;
    ASSERT_TRUE(TickUntil([&] { return Count(write + " stored") == stored; }));
  }
  ASSERT_TRUE(TickUntil(quiet));
  database.UpdateItem(1, FieldsOf({{kMetaData, "one again"}}));
  ASSERT_TRUE(TickUntil([&write] { return Count(write + " stored") == 3; }));
  ASSERT_TRUE(TickUntil([&database] { return !database.IsSynchronisePending() && !database.GetActivity(); }))
      << "every write synchronises, the last included";
  // Counted instead of assumed, so the last line of the test can ask for exactly one more.
  const std::size_t synchronised = Count("Synchronise " + Name(kCompacted));

  database.Compact();
  // One "Compact Ok" from each of the two databases. The log lines then prove the order, with the
  // dependency first.
  ASSERT_TRUE(TickUntil([this] { return std::count(messages.begin(), messages.end(), "Compact Ok") == 2; }));
  EXPECT_EQ(Lines("Compact "), (std::vector<std::string>{"Compact " + Name(kCompactedFirst) + " done",
                                                         "Compact " + Name(kCompacted) + " done"}));
  const std::string repository = std::to_string(kFirst + kCompacted);
  // Three rows have become one at revision 3. After the 04, each record reads 00, its uid, a field
  // count of 1, the key, a length and the bytes: uid 1 with 9 bytes, "one again", and uid 2 with 3
  // bytes, "two". The replaced "one" is gone.
  EXPECT_EQ(Query("SELECT revision, hex(log) FROM events WHERE repository = " + repository),
            "3|04" "0001000000" "01" "A6191F88" "09000000" "6F6E6520616761696E"
            "0002000000" "01" "A6191F88" "03000000" "74776F\n")
      << "a clear, then each record's add with its last fields, at the last revision";
  ASSERT_TRUE(TickUntil([&] { return Count("Synchronise " + Name(kCompacted)) == synchronised + 1; }));
}

// The request of a synchronisation and that of a write share one slot: a
// write sent while a synchronisation waited replaced its request, whose
// answer then reached nobody, and the database never synchronised again.
TEST_F(CloudDatabaseTest, AWriteSentWhileASynchronisationWaitsLeavesTheNextOneFree) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  CloudDB& database = Open(kRacing);
  const std::string write = "Write " + Name(kRacing);
  const std::string synchronise = "Synchronise " + Name(kRacing);
  database.AddItem(FieldsOf({{kMetaData, "first"}}));
  // Stops at the moment the first write's answer has started its synchronisation and that one is
  // still waiting. The second add has to be made in this gap, so do not wait for rest here.
  ASSERT_TRUE(TickUntil([&database] { return database.IsSynchronisePending(); }) && Count(write + " stored") == 1);
  database.AddItem(FieldsOf({{kMetaData, "second"}}));
  ASSERT_TRUE(TickUntil([&] { return Count(write + " stored") == 2; }));
  // One line each for the opening, the first write and the second.
  ASSERT_TRUE(TickUntil([&] { return Count(synchronise) == 3; })) << "the second write synchronises too";
  ASSERT_TRUE(TickUntil([&database] { return !database.IsSynchronisePending(); }));
}

TEST_F(CloudDatabaseTest, ACompactionTheServerCouldNotDoSaysFailAndDoesNotSynchronise) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  CloudDB& database = Open(kBroken);
  // Plants an event that the server cannot read back, so its compaction fails on the stored data
  // and not on access.
  Query("INSERT INTO events VALUES ('Kerf', " + std::to_string(kFirst + kBroken) + ", 1, X'FF')");
  database.Compact();
  ASSERT_TRUE(TickUntil([this] { return Told("Compact FAIL"); }));
  for (int tick = 0; tick < 10; ++tick) Vantor::System::TickMainTimer();
  Settle();
  // A failed compaction changed nothing on the server, so there is nothing to synchronise.
  EXPECT_EQ(Count("Synchronise " + Name(kBroken)), 1u) << "only the one of opening";
  EXPECT_FALSE(Told("Compact Ok"));

  // The administrator is still signed in, so only the running activity can hold the two commands
  // back. The open batch is read without a tick in between, since a tick would send it and hide
  // it.
  Database::Activity::Start(database, kSynchronising, false);
  database.Compact();
  database.CompileCaches();
  EXPECT_EQ(Api().GetOpenBatch(), nullptr) << "a busy database sends nothing";
  // Ends the activity first, so that the next part tests the access check alone.
  database.EndActivity(Vantor::WStringView());

  ASSERT_TRUE(SignIn("user34@example.com", "secret34"));
  messages.clear();
  database.Compact();
  database.CompileCaches();
  EXPECT_EQ(Api().GetOpenBatch(), nullptr) << "a writer may not compact: nothing is sent";
  // These two commands are refused silently, unlike an edit, which says "Access Denied".
  EXPECT_TRUE(messages.empty());
}

TEST_F(CloudDatabaseTest, CompiledCachesAreTheRepositorysLogCompressedHere) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  CloudDB& empty = Open(kNoCaches);
  empty.CompileCaches();
  ASSERT_TRUE(TickUntil([this] { return Told("Compiled Caches Ok"); }));
  EXPECT_EQ(Lines("CompileCaches " + Name(kNoCaches)),
            std::vector<std::string>{"CompileCaches " + Name(kNoCaches) + ": upload of 0 bytes"})
      << "no entries still send the class key and kUpload";

  // The same text is awaited again below; without the clear that wait would end at once.
  messages.clear();
  CloudDB& database = Open(kCaches);
  const std::string write = "Write " + Name(kCaches);
  // A long run of one byte and then a record of two fields, in separate writes, so the cache
  // covers two revisions of different shape.
  database.AddItem(FieldsOf({{kMetaData, std::string(5000, 'a')}}));
  ASSERT_TRUE(TickUntil([&write] { return Count(write + " stored") == 1; }));
  database.AddItem(FieldsOf({{kMetaData, "b"}, {kOwner, Word(9)}}));
  ASSERT_TRUE(TickUntil([&write] { return Count(write + " stored") == 2; }));
  // A busy database ignores CompileCaches, so the synchronisation after the last write has to
  // finish first.
  ASSERT_TRUE(TickUntil([&database] { return !database.GetActivity(); }));
  database.CompileCaches();
  ASSERT_TRUE(TickUntil([this] { return Told("Compiled Caches Ok"); }));
  EXPECT_EQ(Lines("CompileCaches " + Name(kCaches) + " cache"),
            std::vector<std::string>{"CompileCaches " + Name(kCaches) + " cache of revision 2"});
  const std::string printed = Printed("/usr/bin/python3 " QUARRY_TEST_DATA "/cache_check.py " + sServer->GetDatabase() +
                                      " " + kSpace + " " + std::to_string(kFirst + kCaches));
  // The first 11 characters are exactly "revision 2,". The script's verdict is checked both ways:
  // "equal" must occur and "different" must not.
  EXPECT_EQ(printed.substr(0, 11), "revision 2,");
  EXPECT_NE(printed.find("equal"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("different"), std::string::npos) << printed;
}

// The field count is one byte: 256 fields were written as a count of 0
// followed by 256 fields, and the server read the rest of the batch as
// garbage. Such an edit is refused before anything is queued now.
TEST_F(CloudDatabaseTest, AnEditOfMoreFieldsThanOneCountByteHoldsIsRefusedBeforeQueueing) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  CloudDB& database = Open(kWide);
  // The order matters: 256 goes first, while no queue exists, so a null queue proves the refusal.
  // After the accepted 255 there is one.
  for (const unsigned int count : {256u, 255u}) {
    Database::Fields fields;
    fields.Insert(kMetaData, Bytes("m"));
    // With kMetaData already in, starting at 1 brings the total to count.
    for (unsigned int i = 1; i < count; ++i) fields.Insert(Vantor::Key32(1000 + i), Bytes("v"));
    messages.clear();
    database.AddItem(fields);
    database.UpdateItem(7, fields);
    if (count > Cloud::kMaxFields) {
      EXPECT_EQ(messages, (std::vector<std::string>{"Too many fields", "Too many fields"}));
      EXPECT_EQ(database.GetPendingWrites(), nullptr) << "nothing queued";
    } else {
      EXPECT_TRUE(messages.empty());
      ASSERT_NE(database.GetPendingWrites(), nullptr);
      EXPECT_EQ(database.GetPendingWrites()->GetSize(), 1u);
    }
  }
  const std::string write = "Write " + Name(kWide);
  ASSERT_TRUE(TickUntil([&write] { return Count(write + ": ") >= 2; }));
  // The full count reaches the server unchanged for both kinds of edit: 255 fields for the add,
  // and 255 for the change of uid 7.
  EXPECT_EQ(Lines(write + ": add 255 ").size(), 1u);
  EXPECT_EQ(Lines(write + ": change 7 255 ").size(), 1u);
}

TEST_F(CloudDatabaseTest, ANewSchemaTravelsAsXmlAfterTheClassKey) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  CloudDB& database = Open(kSchema);
  // The extra attribute marks the new text, so finding it in the server's table shows that the
  // schema was replaced there.
  database.SetSchema(*ReadSchema(SchemaOf("34;56", " note=\"replaced\"")));
  ASSERT_TRUE(TickUntil([] { return Count("SetSchema " + Name(kSchema)) == 1; }));
  EXPECT_NE(Query("SELECT schema FROM repositories WHERE key = " + std::to_string(kFirst + kSchema))
                .find("note=\"replaced\""),
            std::string::npos);
}

TEST_F(CloudDatabaseTest, F5OnTheStoreViewAsksTheServerForASynchronisation) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  GUILibrary gui("Cloud view tests");
  Vantor::Reference<View> view =
      View::Create(Vantor::Key32("Kerf"), {Vantor::Key32(kSpace), Vantor::Key32(kFirst + kViewed)},
                   *Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance);
  {
    // The context lives only in this block, around the visit, and is gone before the timer ticks
    // below.
    const Vantor::GLX::Core::Context access;
    Vantor::GLX::Core::Object::Internal::Visit(*view);
  }
  ASSERT_TRUE(view->GetDatabaseView().GetDatabase().IsA<Cloud::Database>());
  // The database comes from the view and not from Open, so no schema is installed by hand and no
  // listener is attached.
  auto& database = static_cast<CloudDB&>(view->GetDatabaseView().GetDatabase());
  const std::string synchronise = "Synchronise " + Name(kViewed);
  ASSERT_TRUE(TickUntil([&database] { return !database.IsSynchronisePending(); }));
  // Taken after the opening has come to rest, so the one further line can only be due to the key.
  const std::size_t before = Count(synchronise);
  EXPECT_GE(before, 1u) << "opening synchronises";
  Vantor::GLX::Event key(Vantor::GLX::MsgID::kKeyDown);
  Vantor::Data::Detail::Setter<Vantor::System::KeyCode>::Set(key, Vantor::GLX::Property::kKeycode,
                                                             static_cast<Vantor::System::KeyCode>(5));
  view->GetClientArea(0).Emit(key);
  EXPECT_TRUE(TickUntil([&] { return Count(synchronise) == before + 1; })) << Count(synchronise);
  ASSERT_TRUE(TickUntil([&database] { return !database.IsSynchronisePending(); }));
  // The view goes before the library that it was built on.
  view = nullptr;
  gui.library = nullptr;
}

TEST_F(CloudDatabaseTest, RemovingTheSelectionSendsTheOwnedRecordsAndRefusesEachForeignOneOnce) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("user34@example.com", "secret34"));
  GUILibrary gui("Cloud view tests");
  CloudDB& database = Open(kRemovedRows);
  // Uids 1 and 3 belong to the user, 2 and 4 to another, so the selection mixes records that may
  // be removed with ones that may not.
  AddRow(database, 1, 34);
  AddRow(database, 2, 56);
  AddRow(database, 3, 34);
  AddRow(database, 4, 56);
  Vantor::Reference<DatabaseView> view = DatabaseView::Create(database);
  Vantor::Reference<Vantor::GLX::Object, false> root(new (Vantor::Heap{}) Vantor::GLX::Object());
  view->SetParent(*root);
  // A visit of the tree stands in for a frame; the list has its four items only after it.
  const auto frame = [&root] {
    const Vantor::GLX::Core::Context access;
    Vantor::GLX::Core::Object::Internal::Visit(*root);
  };
  frame();
  auto& impl = static_cast<DatabaseViewImpl&>(*view);
  ASSERT_EQ(impl.GetResultsPane().GetList().GetNumItem(), 4u);
  for (unsigned int position = 0; position < 4; ++position) {
    Vantor::GLX::Event request(Vantor::GLX::MsgID::kListSelect);
    Vantor::Data::Detail::Setter<unsigned int>::Set(request, Vantor::GLX::Property::kIndex, position);
    // With the state set to true each event adds its row, so the selection grows to four instead
    // of moving along.
    Vantor::Data::Detail::Setter<bool>::Set(request, Vantor::GLX::Property::kState, true);
    impl.GetResultsPane().GetList().Emit(request);
  }
  ASSERT_EQ(view->GetSelection().GetSize(), 4u);
  messages.clear();
  DatabaseViewImpl::RemoveSelection(impl);
  // One refusal for each foreign record, and they must not stop the removal of the owned ones.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Access Denied"), 2);
  const std::string write = "Write " + Name(kRemovedRows);
  ASSERT_TRUE(TickUntil([&write] { return Count(write + ": remove") == 2; }));
  ASSERT_TRUE(TickUntil([&database] { return !database.IsSynchronisePending(); }));
  Settle();
  std::vector<std::string> removed = Lines(write + ":");
  // Sorted because the test does not prescribe the order in which the selection is worked through.
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{write + ": remove 1", write + ": remove 3"}));
  // The view leaves its parent first; then view, root and library are released in that order.
  view->Detach();
  view = nullptr;
  root = nullptr;
  gui.library = nullptr;
}

TEST_F(CloudDatabaseTest, ABatchEditSendsOneChangeForEachRecordItChanged) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("user34@example.com", "secret34"));
  GUILibrary gui("Cloud view tests");
  CloudDB& database = Open(kBatchEdit, TaggedSchema());
  // Stored through the server, which then knows 34 owns them: uids 1 to 3.
  for (const std::vector<std::string>& tags : std::vector<std::vector<std::string>>{{"a"}, {"b"}, {"a", "b"}}) {
    Vantor::Data::Dynamic record;
    SetMetaData(record, DataType::kUInt32, kOwner, 34u, false);
    SetTags(record, "Genre", tags);
    Database::Fields fields;
    fields.Insert(kMetaData, EncodeMetaData(record));
    fields.Insert(kOwner, Bytes(Word(34)));
    database.AddItem(fields);
  }
  const std::string write = "Write " + Name(kBatchEdit);
  ASSERT_TRUE(TickUntil([&write] { return Count(write + " stored") == 1; }));
  // The rows must come from the synchronisation, not from AddRow, so that the editor works on
  // metadata as the server returned it.
  ASSERT_TRUE(TickUntil([&database] { return database.GetTable().GetRecordCount() == 3; })) << "synchronised back";
  ASSERT_TRUE(TickUntil([&database] { return !database.IsSynchronisePending(); }));

  WindowedView windowed(database);
  DatabaseViewImpl& impl = windowed.Impl();
  // The results are computed first, since the selection below is made by position in them.
  impl.GetQuery().GetResults();
  for (unsigned int position = 0; position < 3; ++position) impl.GetResultsPane().GetSelection().Retrieve(position);
  ASSERT_EQ(impl.GetSelection().GetSize(), 3u);
  ASSERT_TRUE(DatabaseViewImpl::CanEditSelection(impl, impl.GetSelection())) << "34 owns every record";
  DatabaseViewImpl::EditSelection(impl);
  RecordEditor* form = nullptr;
  // The form opens as a child of an overlay in the window's foreground, so both levels are
  // searched; the check after the loops catches a form that never opened.
  for (Vantor::GLX::Core::Object* overlay = windowed.window->GetForeground().GetFirst(); overlay;
       overlay = overlay->GetNext())
    for (Vantor::GLX::Core::Object* child = overlay->GetFirst(); child; child = child->GetNext())
      if (child->IsA<RecordEditor>()) form = static_cast<RecordEditor*>(child);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->GetMode(), RecordEditor::kEditSelection);
  // Adds the tag to the whole selection, and Return then submits the form.
  static_cast<RecordEditor::Tags&>(*EditorTest::FieldOf(*form, "Genre")).OnAddTag(L"a");
  EditorTest::PressReturn(form->GetFieldList());

  ASSERT_TRUE(TickUntil([&write] { return Count(write + " stored") == 2; })) << "the changes go in one write";
  std::vector<std::string> changed = Lines(write + ": change");
  // Adding a leaves uids 1 and 3 as they were, so only uid 2 is written, with kMetaData as its one
  // field.
  ASSERT_EQ(changed.size(), 1u) << "the records already tagged a are not written";
  EXPECT_EQ(changed[0].rfind(write + ": change 2 1 " + HexName(kMetaData.GetValue()) + "=", 0), 0u) << changed[0];
  ASSERT_TRUE(TickUntil([&database] { return !database.IsSynchronisePending(); }));
  Settle();
}

TEST_F(CloudDatabaseTest, TheSchemaEditorsApplySendsSetSchemaAndTheNextSynchronisationBringsItBack) {
  const LogCapture capture;
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  GUILibrary gui("Cloud view tests");
  CloudDB& database = Open(kSchemaEditor);
  // Makes sure that the column is new, or finding it at the end would prove nothing.
  ASSERT_EQ(Database::GetColumnByID(database.GetTable(), Vantor::Key32("Extra")), nullptr);
  WindowedView windowed(database);
  DatabaseViewImpl& impl = windowed.Impl();
  DatabaseViewImpl::EditSchema(impl);
  Vantor::GLX::Window* schemaWindow = Vantor::Data::Detail::Setter<Vantor::GLX::Window>::Get(impl, Vantor::Key32());
  ASSERT_NE(schemaWindow, nullptr);
  // Searches the editor's window depth first for a button with exactly this text and returns null
  // if there is none. It keeps the window's pointer, so it must not be called once Apply has
  // closed the window.
  const auto button = [schemaWindow](const wchar_t* text) -> Vantor::GLX::Object* {
    std::vector<Vantor::GLX::Core::Object*> open{&schemaWindow->GetContent()};
    while (!open.empty()) {
      Vantor::GLX::Core::Object* at = open.back();
      open.pop_back();
      if (at->IsA<Vantor::GLX::Button>() &&
          Vantor::GLX::GetText(static_cast<Vantor::GLX::Object&>(*at), Vantor::Key32()) == Vantor::WString(text))
        return static_cast<Vantor::GLX::Object*>(at);
      for (Vantor::GLX::Core::Object* child = at->GetFirst(); child; child = child->GetNext()) open.push_back(child);
    }
    return nullptr;
  };
  std::string schema = SchemaOf("34;56");
  // Placed just before the closing tag, so the new column comes last in the structure.
  schema.insert(schema.find("</Structure>"), "<UInt32 id=\"Extra\"/>");
  const std::string file = mRoot + "/schema.xml";
  std::ofstream(file) << schema;
  // Takes the place of the file dialog: the scripted program answers with the path of the prepared
  // schema, so Import needs no user.
  Vantor::System::Testing::ScriptedProgram zenity(mRoot, "zenity");
  zenity.Script({file});
  Vantor::GLX::Event press(Vantor::GLX::MsgID::kMouseDown);
  ASSERT_NE(button(L"Import"), nullptr);
  button(L"Import")->Emit(press);
  ASSERT_EQ(zenity.Runs().size(), 1u);
  // Import only loads the text into the editor; the server must not hear of it before it is
  // applied.
  EXPECT_EQ(Count("SetSchema " + Name(kSchemaEditor)), 0u) << "nothing before Apply";
  button(L"Apply")->Emit(press);
  EXPECT_EQ(Vantor::Data::Detail::Setter<Vantor::GLX::Window>::Get(impl, Vantor::Key32()), nullptr) << "closed";

  ASSERT_TRUE(TickUntil([] { return Count("SetSchema " + Name(kSchemaEditor)) == 1; }));
  EXPECT_NE(Query("SELECT schema FROM repositories WHERE key = " + std::to_string(kFirst + kSchemaEditor))
                .find("Extra"),
            std::string::npos);
  // Both conditions are needed: the column shows that the schema was rebuilt, and the end of the
  // synchronisation that no request is left running.
  EXPECT_TRUE(TickUntil([&database] {
    return !database.IsSynchronisePending() && Database::GetColumnByID(database.GetTable(), Vantor::Key32("Extra"));
  })) << "the synchronisation after the rebuild brings the new schema";
  Settle();
  // Closes the view while library and database are still there; the destructor's own call then
  // does nothing.
  windowed.Close();
  Vantor::System::TickMainTimer();
}

}  // namespace
}  // namespace Quarry::Testing
