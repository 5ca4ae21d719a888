/*
 * Runs a local database against real folders under a temporary root. A typical test lays out
 * files, opens the database through a session and ticks the main timer until the background rescan
 * has ended, then compares the table's rows, the stored files or the messages with what it
 * expects. The read hook logs each path and can hold the worker at a chosen file; the update hook
 * logs uids and gives a preset answer. Both reach the test's state through one global pointer, so
 * session and database must be let go before that pointer is cleared.
 */
#include "services/quarry/Constants.h"
#include "services/quarry/LocalDatabaseImpl.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/PathsFile.h"
#include "services/quarry/tests/QuarryTesting.h"
#include "shell/FolderMonitorImpl.h"

#include "framework/core/file/WholeFile.h"
#include "framework/system/Library.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A local database: its repositories found by their schema folders, its
// folder list kept in its "paths" file, its rows rebuilt from the files of
// its folders by a background rescan, and edits written back through the
// product's hook.

namespace Quarry::Local {
namespace {

namespace fs = std::filesystem;
using Table = ORV::Database::Table;

constexpr std::uint32_t kClass = 0x01020304u;
constexpr Vantor::Key32 kName{"Name"};

// Name is the field the read hook fills. Size is looked up by the tests as the sign that this
// schema is installed.
const char kSchemaText[] = R"(<Schema><Properties title="Samples"/><Structure>
<CString id="Name"/><Enum id="Type"><label id="a"/><label id="b"/></Enum><Tags id="Tags"/><UInt32 id="Size"/>
</Structure></Schema>)";

/// What the hooks saw and do; the read hook runs on the rescan's worker.
struct Hooks {
  // Guards the path list while the worker appends to it. ReadOrder takes no lock, so it belongs
  // after Settle.
  std::mutex lock;
  std::vector<std::string> read;  ///< paths in the order read
  std::atomic<int> reads{0};
  // A read waits while its zero-based index is at or above this value: with 1, the first read
  // returns and the second is held. The default is above a billion, so no read waits.
  std::atomic<int> allowed{1 << 30};  ///< reads that may return
  std::atomic<bool> updates{true};    ///< what the update hook answers
  // Filled without the lock: the tests look at it straight after UpdateItem returns.
  std::vector<std::uint32_t> updated;
};
// The hooks are plain functions without a context argument, so they find the running test's state
// here. It is null outside SetUp and TearDown.
Hooks* hooks = nullptr;

// Extensions are given in lower case and without a dot. The walk test also expects a file ending
// in .AIF, so matching has to ignore letter case.
void GetTypes(const Quarry::Database&, FileTypes& types) {
  types.Insert(Vantor::WString(L"wav"));
  types.Insert(Vantor::WString(L"aif"));
}

// Gives a file one field, Name, holding its file name, so the tests can match rows to files
// without looking at file content.
bool ReadFile(const Quarry::Database&, Vantor::File::FileSystem&, Vantor::WStringView path,
              Vantor::Array<unsigned char>& metadata) {
  const std::string text(path.begin(), path.end());
  {
    const std::lock_guard<std::mutex> held(hooks->lock);
    hooks->read.push_back(text);
  }
  // The counter rises before the wait, so a test that sees it reach 2 knows that the second read
  // has begun and is held. The limit is loaded afresh on each turn, so raising it from the test
  // thread releases the worker.
  const int index = hooks->reads++;
  while (index >= hooks->allowed.load()) std::this_thread::yield();
  const std::string name = fs::path(text).filename().string();
  Vantor::Data::Dynamic record;
  SetMetaData(record, DataType::kCString, kName, Vantor::CStringView(name.data(), name.size()), false);
  metadata = EncodeMetaData(record);
  return true;
}

bool UpdateFile(const Quarry::Database&, Vantor::File::FileSystem&, const Table::RecordType& row,
                Vantor::ArrayViewOfType<const unsigned char>) {
  std::uint32_t uid = 0;
  // The uid is the first four bytes of the row, which Rows relies on too. Copying them avoids a
  // read through a pointer that may not be aligned.
  std::memcpy(&uid, row.GetData(), 4);
  hooks->updated.push_back(uid);
  // The uid is logged before the answer is given, so a refused update is in the list as well.
  return hooks->updates.load();
}

std::string Narrow(const Vantor::WString& text) { return std::string(text.begin(), text.end()); }

// Turns each byte into one wide character. The cast to unsigned char keeps bytes above 127 from
// becoming negative values, and Narrow reverses the mapping.
Vantor::WString ToWide(const std::string& text) {
  Vantor::WString wide;
  for (const char c : text) {
    const wchar_t unit = static_cast<unsigned char>(c);
    wide.Append(Vantor::WStringView(&unit, 1));
  }
  return wide;
}

// Gives each test its own root folder, hook state and session. The order of the members matters
// because they are destroyed in reverse: files is made from core and goes before it, and the
// listener goes before the message list its callback appends to.
class LocalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-quarry-local-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array and not a pointer to a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    for (const char* name : {"user", "shared", "documents", "files"}) fs::create_directories(root / name);
    // The variables are set before the app is acquired, so it finds the temporary folders from the
    // start and not those of the user who runs the tests.
    setenv("KERF_FOLDER_USER_DATA", (root / "user/").c_str(), 1);
    setenv("KERF_FOLDER_SHARED_DATA", (root / "shared/").c_str(), 1);
    setenv("KERF_FOLDER_DOCUMENTS", (root / "documents/").c_str(), 1);
    app = &Vantor::System::Linux::App::Aquire();
    hooks = &hookState;
    WriteSchema(kClass, kSchemaText);
    Wake();
  }
  void TearDown() override {
    // Database and session are released while the hook pointer is still valid, since a read hook
    // called after it turns null would dereference it. The files go last, when the test no longer
    // holds anything that works on them.
    database = nullptr;
    session = nullptr;
    app = nullptr;
    hooks = nullptr;
    for (const char* name : {"KERF_FOLDER_USER_DATA", "KERF_FOLDER_SHARED_DATA", "KERF_FOLDER_DOCUMENTS"})
      unsetenv(name);
    fs::remove_all(root);
  }

  // The hooks are registered on the session object, so a session acquired by Restart needs the
  // registration again.
  void Wake() {
    session = &Session::Aquire(false);
    RegisterClass(*session, &GetTypes, &ReadFile, &UpdateFile);
  }
  /// Ends the session and its databases, as a quit does, and starts again.
  void Restart() {
    // The tick between the release and the new session gives work still queued on the main timer
    // its turn before Wake starts afresh.
    database = nullptr;
    session = nullptr;
    Vantor::System::TickMainTimer();
    Wake();
  }

  fs::path SchemaFolder(std::uint32_t cls) {
    return Narrow(Detail::GetPath(false, false, Vantor::WStringView(L"local", 5), kSchemaDir, Vantor::Key32(cls)));
  }
  void WriteSchema(std::uint32_t cls, const std::string& text) {
    fs::create_directories(SchemaFolder(cls));
    std::ofstream(SchemaFolder(cls) / "schema.xml") << text;
  }
  fs::path PathsPath() { return Narrow(database->GetPathsFile()); }

  /// Opens the database and waits for its first synchronisation to end.
  DatabaseImpl& Open() {
    // The listener is attached after Retrieve, so messages sent while the database is being
    // created are not in the list.
    database = &static_cast<DatabaseImpl&>(session->Retrieve(Vantor::Key32("local"), Vantor::Key32(kClass)));
    listener = new (Vantor::Heap{})
        Listener(*database, [this](Vantor::WStringView text) { messages.push_back(Testing::Narrow(text)); });
    Settle();
    return *database;
  }
  /// Ticks until no rescan runs.
  void Settle() {
    // The limit turns a rescan that never ends into a failure instead of a hang. The assertion
    // leaves only this function, so a caller carries on after a timeout with the failure recorded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (database->IsSynchronising() && std::chrono::steady_clock::now() < deadline) {
      Vantor::System::TickMainTimer();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_FALSE(database->IsSynchronising());
  }

  fs::path MakeFile(const std::string& relative) {
    const fs::path path = root / "files" / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << relative;
    return path;
  }
  /// The folder of the test's files, as the database lists it.
  Vantor::WString Files() { return ToWide((root / "files").string() + "/"); }
  // The vector is taken by value and lives until Settle has returned, so the view handed to
  // SetPaths stays valid throughout the rescan.
  void Index(std::vector<Vantor::WString> folders) {
    database->SetPaths(
        Vantor::ArrayViewOfType<const Vantor::WString>(folders.data(), static_cast<unsigned int>(folders.size())));
    Settle();
  }

  /// Every row's file name by its uid.
  std::map<std::uint32_t, std::string> Rows() {
    // A row without a Name maps to an empty text and so still counts. Two rows with the same uid
    // would share one entry, which makes the size checks a check for duplicates too.
    std::map<std::uint32_t, std::string> rows;
    Table& table = database->GetTable();
    for (unsigned int index = 0; index < table.GetRecordCount(); ++index) {
      const Table::RecordType row = table.GetRecord(index);
      std::uint32_t uid = 0;
      std::memcpy(&uid, row.GetData(), 4);
      const Vantor::Reference<Vantor::Data::Dynamic> record = RecordToMetaData(row);
      const Vantor::Array<unsigned char>* name = FindField(*record, kName);
      rows[uid] = name ? std::string(name->begin(), name->end()) : "";
    }
    return rows;
  }
  std::vector<std::string> ReadOrder() {
    std::vector<std::string> names;
    for (const std::string& path : hookState.read) names.push_back(fs::path(path).filename().string());
    return names;
  }

  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(*core)};
  fs::path root;
  Vantor::Reference<Vantor::Object> app;
  Vantor::Reference<Session> session;
  Vantor::Reference<DatabaseImpl, false> database;
  Hooks hookState;
  std::vector<std::string> messages;
  using Listener = Vantor::SignalListener<Vantor::WStringView>;
  Vantor::Reference<Listener, false> listener;
};

TEST_F(LocalTest, ARescanReadsTheRegisteredTypesInWalkOrderWithItsProgressAndWritesThePathsFile) {
  MakeFile("one.wav");
  MakeFile("sub/two.AIF");
  MakeFile("three.wav");
  MakeFile(".hidden.wav");
  MakeFile(".folder/four.wav");
  MakeFile("notes.txt");
  DatabaseImpl& local = Open();
  EXPECT_TRUE(Rows().empty()) << "no folders yet";
  EXPECT_NE(Database::GetColumnByID(local.GetTable(), Vantor::Key32("Size")), nullptr) << "the schema is installed";

  // Holds the second read, so that the progress can be looked at while the worker stands at a
  // known file.
  hookState.allowed = 1;
  const std::vector<Vantor::WString> folders{Files()};
  local.SetPaths(Vantor::ArrayViewOfType<const Vantor::WString>(folders.data(), 1));
  for (const float expected : {0.5f, 0.75f}) {
    // On the first pass the limit is 1, so this waits for two begun reads: one file is done, the
    // second is held, and the progress is 0.5. Then the limit becomes 2, the third read is held
    // and the progress is 0.75. The last increment, to 3, lets the third read finish.
    const int reads = hookState.allowed.load() + 1;
    while (hookState.reads.load() < reads) std::this_thread::yield();
    Vantor::System::TickMainTimer();
    ASSERT_NE(local.GetActivity(), nullptr);
    EXPECT_EQ(local.GetActivity()->GetProgress(), expected);
    ++hookState.allowed;
  }
  Settle();

  // The order of a folder walk depends on the file system, so the uids are compared with the order
  // in which the hook was called: the first file read has uid 1.
  const std::vector<std::string> order = ReadOrder();
  // Three of the six files are read. The hidden file, the file in the hidden folder and the .txt
  // file are passed over.
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(Rows(), (std::map<std::uint32_t, std::string>{{1, order[0]}, {2, order[1]}, {3, order[2]}}));

  // Decodes the file independently of the product's own reader. Version and revision take four
  // bytes each and the path length two, so the text starts at byte 10 and takes two bytes per
  // UTF-16 unit. The 8 bytes left over are the checksum of the single folder.
  FILE* python =
      popen(("python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); "
             "v,r,n=struct.unpack_from('<IIH',d); print(v,r,d[10:10+2*n].decode('utf-16-le'),len(d)-10-2*n)\" " +
             PathsPath().string())
                .c_str(),
            "r");
  ASSERT_NE(python, nullptr);
  char line[4096] = {};
  ASSERT_NE(fgets(line, sizeof line, python), nullptr);
  pclose(python);
  EXPECT_EQ(std::string(line), "2 2 " + (root / "files").string() + "/ 8\n");
}

TEST_F(LocalTest, AWatchedFolderRescansWhenAFileComesAndEveryFileKeepsItsUid) {
  for (const char* name : {"b.wav", "d.wav", "f.wav"}) MakeFile(name);
  DatabaseImpl& local = Open();
  Index({Files()});
  const std::map<std::uint32_t, std::string> before = Rows();
  ASSERT_EQ(before.size(), 3u);
  local.RegisterClient();
  // A monitor takes its first walk's result silently: the new file must come after it.
  while (local.GetFolders()[0].monitor->GetChecksum() == 0) {
    Vantor::System::TickMainTimer();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // This name sorts before the three indexed ones, so a rescan that numbered files by name would
  // give it 1 and move the others. It has to get 4.
  MakeFile("a.wav");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Nothing here calls Synchronise, so the fourth row shows that the monitor's report started a
  // rescan.
  while (Rows().size() < 4 && std::chrono::steady_clock::now() < deadline) {
    Vantor::System::TickMainTimer();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Settle();
  std::map<std::uint32_t, std::string> after = Rows();
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[4], "a.wav") << "a new file is numbered after the highest";
  // With the new file taken out, the whole maps can be compared, which checks both the uids and
  // the names of the old rows.
  after.erase(4);
  EXPECT_EQ(after, before);
  EXPECT_NE(local.GetFolders()[0].checksum, 0u) << "the report is stored";
  local.UnregisterClient();
}

TEST_F(LocalTest, ARescanHandsItsMonitorTheTreesChecksumWhichFollowsNamesAndTimesButNotContent) {
  const fs::path file = MakeFile("a.wav");
  MakeFile("sub/b.wav");
  DatabaseImpl& local = Open();
  Index({Files()});
  local.RegisterClient();
  // Ticks over two monitor periods, each walk given time to end.
  const auto walks = [&] {
    // 128 ticks with a pause of at least 500 microseconds each come to 64 milliseconds or more.
    for (int tick = 0; tick < 2 * 64; ++tick) {
      Vantor::System::TickMainTimer();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    Settle();
  };
  // The checksum a rescan gives the monitor, read before a tick lets the
  // monitor compare it with its own walk.
  const auto indexed = [&] {
    local.Synchronise();
    Vantor::Object* found = nullptr;
    // Reaches the running rescan through the database's object query, so that the loop below can
    // wait for the worker alone. Settle cannot do that job because it ticks the timer.
    local.OnQueryObject(Vantor::Address::Of<Quarry::Synchroniser>(Vantor::Key32()), found);
    EXPECT_NE(found, nullptr);
    if (found)
      while (static_cast<Quarry::Synchroniser*>(found)->IsWorking()) std::this_thread::yield();
    const std::uint64_t checksum = local.GetFolders()[0].monitor->GetChecksum();
    Settle();
    return checksum;
  };
  walks();
  const std::uint64_t first = indexed();
  EXPECT_EQ(first, static_cast<ORV::FolderMonitorImpl&>(*local.GetFolders()[0].monitor).GetComputedChecksum())
      << "the monitor's own walk of the same tree";

  // Rewriting the file changes its time as well. Putting the old time back leaves the content as
  // the only difference.
  const auto time = fs::last_write_time(file);
  std::ofstream(file) << "other content";
  fs::last_write_time(file, time);
  EXPECT_EQ(indexed(), first) << "content with its time restored";

  fs::last_write_time(file, time + std::chrono::seconds(5));
  const std::uint64_t touched = indexed();
  EXPECT_NE(touched, first) << "a touched time";
  // A rename keeps the modification time, so the name is all that differs from the touched state.
  fs::rename(file, root / "files" / "c.wav");
  EXPECT_NE(indexed(), touched) << "a rename";
  local.UnregisterClient();
}

TEST_F(LocalTest, ARestartWithAnUnchangedPathsFileDoesNotRescan) {
  MakeFile("a.wav");
  Open();
  Index({Files()});
  ASSERT_EQ(hookState.reads.load(), 1);
  Restart();
  DatabaseImpl& local = Open();
  // The counter belongs to the fixture and survives Restart, so a second scan of the one file
  // would have made it 2.
  EXPECT_EQ(hookState.reads.load(), 1);
  EXPECT_EQ(local.GetActivity(), nullptr);
  EXPECT_EQ(Rows().size(), 1u) << "the rows come from the table-store file";
  ASSERT_EQ(local.GetPaths().GetSize(), 1u);
  EXPECT_EQ(Narrow(local.GetPaths()[0]), Narrow(Files()));
}

TEST_F(LocalTest, AfterARestartARescanGivesEveryFileTheUidItHadAndNewOnesFollowTheHighestEver) {
  for (const char* name : {"b.wav", "d.wav", "f.wav"}) MakeFile(name);
  Open();
  Index({Files()});
  std::map<std::uint32_t, std::string> expected = Rows();
  ASSERT_EQ(expected.size(), 3u);
  // The three files held uids 1 to 3. Dropping d.wav leaves two rows, yet the next new file has to
  // get 4, not the freed number and not 3.
  std::erase_if(expected, [](const auto& row) { return row.second == "d.wav"; });
  fs::remove(root / "files" / "d.wav");
  Restart();
  MakeFile("a.wav");
  DatabaseImpl& local = Open();
  // The folder list did not change, so the restart alone would not rescan. The files changed
  // between the sessions are picked up by this call.
  local.Synchronise();
  Settle();
  // The map lived in memory only: a rescan after a restart numbered the files from 1 again. The
  // removed file's uid is not given again either.
  expected[4] = "a.wav";
  EXPECT_EQ(Rows(), expected);
  EXPECT_TRUE(fs::exists(Narrow(local.GetUidsFile())));
}

TEST_F(LocalTest, AFileRenamedWhileNobodyWatchedKeepsItsUidAndACopyGetsANewOne) {
  for (const char* name : {"a.wav", "b.wav", "c.txt"}) MakeFile(name);
  Open();
  Index({Files()});
  std::map<std::uint32_t, std::string> expected = Rows();
  ASSERT_EQ(expected.size(), 2u);
  for (auto& row : expected)
    if (row.second == "b.wav") row.second = "renamed.wav";
  // Uids 1 and 2 belong to the two .wav files, as c.txt is not of a registered type. The copy
  // therefore gets 3.
  expected[3] = "copy.wav";
  Restart();
  // A rename keeps the file's time; a copy beside its original is another file.
  fs::rename(root / "files" / "b.wav", root / "files" / "renamed.wav");
  fs::copy_file(root / "files" / "a.wav", root / "files" / "copy.wav");
  // Gives the copy its original's time, so content and time both match a.wav. It must still count
  // as new, because a.wav is in place and keeps its own uid.
  fs::last_write_time(root / "files" / "copy.wav", fs::last_write_time(root / "files" / "a.wav"));
  DatabaseImpl& local = Open();
  local.Synchronise();
  Settle();
  EXPECT_EQ(Rows(), expected);
}

TEST_F(LocalTest, AVersionOnePathsFileReadsWithZeroChecksumsAndIsWrittenBackAsVersionTwo) {
  MakeFile("a.wav");
  const fs::path pathsFolder = Narrow(Detail::GetPath(true, true, Vantor::WStringView(L"local", 5),
                                                      Vantor::WStringView(L"paths", 5), Vantor::Key32(kClass)));
  fs::create_directories(pathsFolder);
  // Version 1 and revision 5 as little-endian 32-bit values, followed by a 16-bit length and the
  // path in UTF-16 units.
  std::vector<unsigned char> bytes{1, 0, 0, 0, 5, 0, 0, 0};
  const Vantor::WString folder = Files();
  // Only the low byte of the length is filled and the high byte stays 0, so this works for paths
  // of up to 255 characters.
  bytes.push_back(static_cast<unsigned char>(folder.GetSize()));
  bytes.push_back(0);
  for (const wchar_t c : folder) {
    bytes.push_back(static_cast<unsigned char>(c));
    bytes.push_back(0);
  }
  // Version 1 has four bytes here where version 2 has an eight-byte checksum. A value other than
  // zero makes sure that a reader taking them for a checksum would fail the test.
  for (int i = 0; i < 4; ++i) bytes.push_back(0xAB);
  std::ofstream(pathsFolder / "paths", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  DatabaseImpl& local = Open();
  EXPECT_EQ(hookState.reads.load(), 1) << "revision 5 is above the new table's 0";
  ASSERT_EQ(local.GetFolders().GetSize(), 1u);
  EXPECT_EQ(local.GetFolders()[0].checksum, 0u);
  EXPECT_EQ(local.GetRevision(), 5u);

  // The folder is listed already, so the list keeps one entry, but the call still raises the
  // revision from 5 to 6 and writes the file in the new version. The file is read back without
  // Settle, so it has to be complete when AddPath returns.
  AddPath(local, Files());
  const Vantor::Array<unsigned char> written = Vantor::File::Open(local.GetPathsFile().GetView());
  const PathsFile file = PathsFile::Decode(written.GetView());
  ASSERT_GE(written.GetSize(), 4u);
  EXPECT_EQ(written[0], 2);
  EXPECT_EQ(file.revision, 6u);
  ASSERT_EQ(file.entries.GetSize(), 1u);
  EXPECT_EQ(file.entries[0].checksum, 0u);
}

TEST_F(LocalTest, AddingAFolderInOtherLetterCaseMovesItLastAsGiven) {
  DatabaseImpl& local = Open();
  // These folders do not have to exist, since the test looks only at the list.
  Index({ToWide("/data/Drums/"), ToWide("/data/bass/"), ToWide("/data/keys/")});
  AddPath(local, ToWide("/DATA/Bass/"));
  Settle();
  std::vector<std::string> paths;
  for (const Vantor::WString& path : local.GetPaths()) paths.push_back(Narrow(path));
  // The entry equal but for letter case is taken from the middle, and the new spelling is appended
  // at the end.
  EXPECT_EQ(paths, (std::vector<std::string>{"/data/Drums/", "/data/keys/", "/DATA/Bass/"}));
}

TEST_F(LocalTest, MetadataEditsGoThroughTheHookAndTellTheViewsOncePerTick) {
  MakeFile("a.wav");
  MakeFile("b.wav");
  DatabaseImpl& local = Open();
  Index({Files()});
  Database::Fields fields;
  Vantor::Data::Dynamic record;
  SetMetaData(record, DataType::kCString, kName, Vantor::CStringView("renamed", 7), false);
  fields.Insert(kMetaData, EncodeMetaData(record));
  // Drops the messages of the first rescan, so the later counts cover the edits alone.
  messages.clear();
  local.UpdateItem(1, fields);
  local.UpdateItem(2, fields);
  EXPECT_EQ(hookState.updated, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(Rows()[1], "renamed") << "the row changes at once";
  EXPECT_TRUE(messages.empty());
  Vantor::System::TickMainTimer();
  // A change notice carries an empty text, which tells it apart from the error messages below.
  EXPECT_EQ(messages, (std::vector<std::string>{""})) << "one notice for both";
  Vantor::System::TickMainTimer();
  EXPECT_EQ(messages.size(), 1u);

  const struct {
    std::uint32_t uid;
    // In the first case the hook refuses a row that exists. In the second the hook would agree,
    // but uid 99 has no row. Both give the same message, and at once instead of at the next tick.
    bool answer;
  } failures[] = {{1, false}, {99, true}};
  for (const auto& failure : failures) {
    messages.clear();
    hookState.updates = failure.answer;
    local.UpdateItem(failure.uid, fields);
    EXPECT_EQ(messages, (std::vector<std::string>{"Could not write metadata"})) << failure.uid;
  }
  Database::Fields noMetadata;
  noMetadata.Insert(kName, Testing::Bytes("x"));
  hookState.updated.clear();
  local.UpdateItem(1, noMetadata);
  EXPECT_TRUE(hookState.updated.empty()) << "only the metadata chunk is written";
}

TEST_F(LocalTest, APathsFileThatCannotBeWrittenIsReported) {
  DatabaseImpl& local = Open();
  // Puts a non-empty folder where the file belongs. It can neither be opened for writing nor be
  // removed as an empty folder could.
  fs::create_directories(PathsPath() / "in-the-way");
  messages.clear();
  const std::vector<Vantor::WString> folders{Files()};
  local.SetPaths(Vantor::ArrayViewOfType<const Vantor::WString>(folders.data(), 1));
  bool reported = false;
  // Looks through the whole list, because the rescan that SetPaths starts may add notices of its
  // own.
  for (const std::string& message : messages) reported |= message == "Could not write paths";
  EXPECT_TRUE(reported);
  Settle();
}

TEST_F(LocalTest, RepositoriesAreTheSchemaFoldersWithProperties) {
  // This Properties element has no attributes, and the repository is left out of the listing: an
  // empty element does not count as properties.
  WriteSchema(0x0A0B0C0Du, "<Schema><Properties/><Structure/></Schema>");
  fs::create_directories(SchemaFolder(kClass).parent_path().parent_path() / "zz");
  // Carries the complete schema, so the folder's name is the one thing that keeps it out of the
  // listing.
  std::ofstream(SchemaFolder(kClass).parent_path().parent_path() / "zz" / "schema.xml") << kSchemaText;
  std::vector<std::uint32_t> keys;
  int answers = 0;
  Request& request = session->GetRepositories(
      Vantor::Key32("local"), AccessLevel::kRead,
      [&](Vantor::ArrayViewOfType<const Repository> repositories) {
        ++answers;
        for (const Repository& repository : repositories) keys.push_back(repository.Get<0>().GetValue());
      },
      [] {});
  // The listing is answered inside the call: the callback has run once by now, and the request
  // returned is the null instance since nothing is left to wait for.
  EXPECT_EQ(&request, Vantor::Detail::NullInstance<Request>::instance);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(keys, (std::vector<std::uint32_t>{kClass}));
}

TEST_F(LocalTest, AnAbortedRescanStopsWithinOneFileRead) {
  // Far more files than the test lets through, so a rescan that ignored the stop would go well
  // past the limit checked below.
  for (int i = 0; i < 20000; ++i) std::ofstream(root / "files" / (std::to_string(i) + ".wav"));
  DatabaseImpl& local = Open();
  hookState.allowed = 1;
  const std::vector<Vantor::WString> folders{Files()};
  local.SetPaths(Vantor::ArrayViewOfType<const Vantor::WString>(folders.data(), 1));
  while (hookState.reads.load() < 2) std::this_thread::yield();
  // The worker is stuck in its second read while Abort runs on this thread, so another thread has
  // to lift the limit. The 20 milliseconds give Abort time to ask for the stop first.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    hookState.allowed = 1 << 30;
  });
  Quarry::Synchroniser::Abort(local);
  release.join();
  // Two reads had begun before the abort. One more is tolerated, for a worker that starts its next
  // file just before it sees the stop.
  EXPECT_LE(hookState.reads.load(), 3) << "the read under way, then the stop";
  EXPECT_FALSE(local.IsSynchronising());
}

}  // namespace
}  // namespace Quarry::Local

namespace Quarry::Local {
namespace {

TEST_F(LocalTest, WithoutAPathsFileTheSchemasDefaultFolderUnderTheDocumentsIsIndexed) {
  // Ties the attribute name written in the schema below to the key the database looks up, so a
  // change to one of them alone fails to compile.
  static_assert(Vantor::Key32("eghcrog").GetValue() == DatabaseImpl::kDefaultFolder.GetValue());
  WriteSchema(kClass,
              R"(<Schema><Properties eghcrog="Kerf/Samples"/><Structure><CString id="Name"/></Structure></Schema>)");
  fs::create_directories(root / "documents/Kerf/Samples");
  std::ofstream(root / "documents/Kerf/Samples/kick.wav");
  // Retrieves the database directly, because Open would wait for the rescan to end and the
  // activity could no longer be read.
  database = &static_cast<DatabaseImpl&>(session->Retrieve(Vantor::Key32("local"), Vantor::Key32(kClass)));
  ASSERT_NE(database->GetActivity(), nullptr);
  EXPECT_EQ(Testing::Narrow(database->GetActivity()->GetText()), "Synchronising");
  EXPECT_TRUE(database->GetActivity()->GetFlag()) << "the flag of the fresh file's \"Initalising\"";
  Settle();
  EXPECT_EQ(Rows(), (std::map<std::uint32_t, std::string>{{1, "kick.wav"}}));
  ASSERT_EQ(database->GetPaths().GetSize(), 1u);
  // The schema gives the folder relative to the documents folder and without a closing slash. The
  // list holds the joined path with the slash added.
  EXPECT_EQ(Narrow(database->GetPaths()[0]), (root / "documents/Kerf/Samples/").string());
  EXPECT_FALSE(fs::exists(PathsPath())) << "the default folder is not stored";
}

TEST_F(LocalTest, WithoutSchemaFoldersTheListingAnswersOnceWithNothing) {
  fs::remove_all(SchemaFolder(kClass).parent_path().parent_path());
  int answers = 0;
  // Starts at a value the listing cannot give here, so a callback that reports nothing differs
  // from one that never ran.
  unsigned int count = 99;
  Request& request = session->GetRepositories(
      Vantor::Key32("local"), AccessLevel::kRead,
      [&](Vantor::ArrayViewOfType<const Repository> repositories) {
        ++answers;
        count = repositories.GetSize();
      },
      [] {});
  EXPECT_EQ(&request, Vantor::Detail::NullInstance<Request>::instance);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace Quarry::Local

namespace Quarry::Local {
namespace {

TEST_F(LocalTest, ANewSchemaIsWrittenToItsFileAndAFailedWriteIsReported) {
  DatabaseImpl& local = Open();
  const char newSchema[] = R"(<Schema><Properties title="New"/><Structure><UInt32 id="Count"/></Structure></Schema>)";
  local.SetSchema(*Testing::ReadSchema(newSchema));
  Settle();
  // The new column is there and the old one gone, so the schema was replaced and not merged.
  EXPECT_NE(Database::GetColumnByID(local.GetTable(), Vantor::Key32("Count")), nullptr) << "read back from the file";
  EXPECT_EQ(Database::GetColumnByID(local.GetTable(), Vantor::Key32("Size")), nullptr);

  // The schema file gives way to a non-empty folder of the same name, which makes the next write
  // fail.
  fs::remove(SchemaFolder(kClass) / "schema.xml");
  fs::create_directories(SchemaFolder(kClass) / "schema.xml" / "in-the-way");
  messages.clear();
  local.SetSchema(*Testing::ReadSchema(kSchemaText));
  Settle();
  ASSERT_FALSE(messages.empty());
  // The failure has to be the first message, ahead of notices the following rescan may send.
  EXPECT_EQ(messages.front(), "Could not write schema.xml");
}

}  // namespace
}  // namespace Quarry::Local
