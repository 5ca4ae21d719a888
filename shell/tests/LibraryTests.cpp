/*
 * Checks the shell library's lifetime and its settings: the null objects that stand in while no
 * library runs, the one library that open instances share, the services it starts, and the prefs
 * file it leaves behind. Most tests open an instance, reach the library through `global`, change
 * something, then close the instances or tick, and look at the file on disk. StoreText and Setting
 * work on settings in memory, DecodeFile and StoredSetting on the file's bytes, so a test can tell
 * the two states apart. The tests use `global` only while an instance is open.
 */
#include "shell/Library.h"

#include "framework/core/Decoder.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/WholeFile.h"
#include "framework/ide/client/Global.h"
#include "shell/Clock.h"
#include "shell/GlobalSettings.h"
#include "shell/ProductSheet.h"
#include "shell/Table.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ORV {
namespace {

using namespace Vantor;
using Table = Database::Table;
using Testing::AsString;
using Testing::Little;

// Run without a shell library: the null objects stand on their own.
TEST(Library, NullObjectsOfTheShellTypesStandWithoutALibrary) {
  // Stops the test if an earlier one left a library alive, since everything below is about objects
  // used without one.
  ASSERT_FALSE(Library::Exists());
  EXPECT_FALSE(Reference<Clock>()->IsRunning());

  Reference<FolderMonitor> monitor;
  // The null monitor accepts the call but must not keep the value: 42 goes in and 0 is read back.
  monitor->SetChecksum(42);
  monitor->Refresh();
  EXPECT_EQ(monitor->GetChecksum(), 0u);
  EXPECT_TRUE(monitor->IsA<FolderMonitor>());

  // The temporary Reference ends with this statement, but the null instance it points to does not,
  // so the address stays good for the comparisons below.
  Database& database = *Reference<Database>();
  EXPECT_FALSE(database.valid);
  EXPECT_FALSE(database.writable);
  EXPECT_TRUE(database.OnInitalise(Vantor::Key32("Any")).Empty());

  Table& table = *Reference<Table>();
  EXPECT_EQ(&table.GetDatabase(), &database);
  EXPECT_EQ(&table.GetClientData(), &Vantor::Detail::gNullObject);
  EXPECT_TRUE(table.GetKey().IsEmpty());
  EXPECT_TRUE(table.IsEmpty());
  // The heap of an empty table has size 2, not 0, so emptiness has to be asked of IsEmpty and not
  // read from the heap's size.
  EXPECT_EQ(table.GetHeap().GetSize(), 2u);
  EXPECT_FALSE(table.IsPersistent());
  EXPECT_TRUE(table.IsContentStale());

  // The null objects refer to each other: null results lead to the null table, which leads to the
  // null database.
  const Table::Results& results = *Reference<Table::Results>();
  EXPECT_EQ(&results.GetTable(), &table);
  EXPECT_TRUE(results.GetIndices().Empty());
}

// Here the table is a real one with a key of its own; only its database is null. That alone must
// leave it with the null client data and without persistence.
TEST(Library, TheNullDatabaseAttachesNoClientData) {
  Database& database = *Vantor::Detail::NullInstance<Database>::instance;
  Table table(database, Vantor::Key32("Scratch"));
  EXPECT_EQ(&table.GetClientData(), &Vantor::Detail::gNullObject);
  EXPECT_FALSE(table.IsPersistent()) << "the null database owns no file";
}

// Returns the bytes unchanged. A file that cannot be opened gives an empty string, so a missing
// file shows up as a failed comparison in the caller.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives the permission bits alone: a regular file's 0100600 becomes 0600. A path that stat cannot
// read gives 0, which fails a check against 0600 or 0700.
unsigned int Mode(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

/// The settings a prefs file holds; fails the test when it does not decode.
File::PropertySet DecodeFile(const std::string& path) {
  const std::string bytes = ReadFile(path);
  File::PropertySet settings;
  Data::Decoder decoder(Testing::View(bytes));
  // Bytes left over after the settings count as a failure too. The check does not stop the test,
  // so the caller still gets whatever was decoded.
  EXPECT_TRUE(settings.Decode(decoder) && decoder.AtEnd()) << path;
  return settings;
}

// The "(absent)" text keeps a missing setting apart from one stored with an empty value.
std::string Setting(File::PropertySet& settings, const char* name) {
  const Bytes* value = FindSetting(settings, Key32(name));
  return value ? AsString(value->GetValue()) : "(absent)";
}

/// A setting as the file holds it.
std::string StoredSetting(const std::string& path, const char* name) {
  File::PropertySet settings = DecodeFile(path);
  return Setting(settings, name);
}

// Changes the settings of the running library in memory, so an instance must be open. The file
// follows later, within a second of ticking or when the last instance closes.
void StoreText(const char* name, const std::string& text) {
  BytesSetter::Set(global->GetSettings(), Key32(name), Array<unsigned char>(Testing::View(text)));
}

using LibraryTest = Testing::ShellTest;

TEST_F(LibraryTest, InstancesShareOneLibraryAndTheLastOneTakesItAlong) {
  Testing::TestInstance& first = Open();
  EXPECT_TRUE(Library::Exists());
  EXPECT_EQ(&first.GetLibrary(), global);
  StoreText("Kept", "across the second instance");
  EXPECT_EQ(&Open().GetLibrary(), global);
  // The older instance goes first, so the library has to live on for the second one alone. `first`
  // must not be used past this point.
  mInstances.erase(mInstances.begin());
  EXPECT_TRUE(Library::Exists());
  CloseAll();
  EXPECT_FALSE(Library::Exists());

  // A later instance runs the whole start again, settings first.
  Open();
  EXPECT_EQ(Setting(global->GetSettings(), "Kept"), "across the second instance");
  std::vector<std::string> steps;
  for (const std::string& line : Logged())
    if (line == "Library" || line == "/Library" || line == "ORV::Library") steps.push_back(line);
  // The two instances opened together account for one start pair, which shows that the second
  // joined the running library. The later instance adds the second pair, and no closing "/Library"
  // follows because that instance is still open.
  EXPECT_EQ(steps, (std::vector<std::string>{"Library", "ORV::Library", "/Library", "Library", "ORV::Library"}));
}

TEST_F(LibraryTest, StartsItsServicesInTheirOrder) {
  Open();
  Library& library = *global;
  EXPECT_EQ(&tether::Detail::GetLibrary().GetProduct(), &library.GetProduct()) << "registered as the current product";
  EXPECT_EQ(library.GetProduct().GetID(), 7u);
  EXPECT_EQ(Testing::AsString({reinterpret_cast<const unsigned char*>(library.GetProduct().GetName().GetData()),
                               library.GetProduct().GetName().GetSize()}),
            "Kerf");
  // The test never stores this setting itself, so finding it shows that the start wrote it.
  EXPECT_NE(FindSetting(library.GetSettings(), kAnalytics), nullptr) << "the session started on the settings";
  EXPECT_EQ(std::string(library.GetResourcePool().GetName().GetData(), library.GetResourcePool().GetName().GetSize()),
            "Products");
  EXPECT_EQ(&library.GetResourcePool().GetFileSystem(), &library.GetFileSystem());
  // Asked in this order: edited resources, plain files, embedded resources.
  std::vector<unsigned int> locators;
  // Taken before the locator list is walked and held to the end of the test, so the IDE checks
  // below run under it as well.
  File::FileSystem::Lock lock(library.GetFileSystem());
  for (const File::FileSystem::Locator* locator = library.GetFileSystem().GetList().GetFirst(); locator;
       locator = locator->GetNext())
    locators.push_back(locator->GetKey().GetValue());
  EXPECT_EQ(locators,
            (std::vector<unsigned int>{Key32("IDE").GetValue(), Key32().GetValue(), Key32("Resources").GetValue()}));
  EXPECT_FALSE(library.IsIDEEnabled());
  // With the IDE off the getter still returns a usable reference, the null client, which is why
  // the address is compared and not a pointer tested for null.
  EXPECT_EQ(&library.GetIDEClient(), Vantor::Detail::NullOf<IDE::Client>());
}

// Its client had no group, and the Builder's file menu leaves such clients
// out: the product's own sheets were nowhere to open.
TEST_F(LibraryTest, TheIDEsClientIsTheProductsGroupOfFiles) {
  Open();
  global->EnableIDE(true);
  const WStringView group = global->GetIDEClient().GetGroup();
  EXPECT_EQ(std::wstring(group.GetData(), group.GetSize()), L"Kerf");
  global->EnableIDE(false);
}

// Constructed before any test runs and never read here, so its name can reach the IDE's client
// only through its construction.
const ProductSheet gLaterSheet(WStringView(L"read-later-styles.txt"));

// The Builder's menu left out the sheets that only a view read, before the
// view ever opened: nimbus-editor.txt and documentation-styles.txt.
TEST_F(LibraryTest, TheIDEsClientListsTheSheetsViewsReadLaterFromTheStart) {
  Open();
  global->EnableIDE(true);
  std::vector<std::wstring> files;
  // Only paths that come with the null object are kept, so the sheet has to be listed while no
  // real object stands behind it.
  global->GetIDEClient().EnumerateFiles([&files](const WString& path, const Object& object) {
    if (&object == &Vantor::Detail::gNullObject) files.emplace_back(path.GetData(), path.GetSize());
  });
  EXPECT_NE(std::find(files.begin(), files.end(), L"read-later-styles.txt"), files.end());
  global->EnableIDE(false);
  EXPECT_EQ(&global->GetIDEClient(), Vantor::Detail::NullOf<IDE::Client>()) << "and go with the IDE";
}

TEST_F(LibraryTest, DebugStartsTheIDEWithALogFileNamedAfterTheSecond) {
  Open();
  global->EnableIDE(true);
  EXPECT_TRUE(global->IsIDEEnabled());
  CloseAll();
  EXPECT_FALSE(IDE::Global::IsEnabled());
  EXPECT_EQ(StoredSetting(PrefsPath(), "Debug"), std::string(1, '\x01'));

  // A log of the current second exists already: the next second's name is taken.
  const std::string logs = mHome + "/desktop/Logs/Kerf/";
  // Whole seconds, the unit of the log names. With now at 1000, 1000.txt is taken and 1001.txt is
  // expected; if the clock reaches 1001 before Open, that is simply the current second's name and
  // the check still holds.
  const long long now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::filesystem::create_directories(logs);
  // The temporary stream closes at the end of the statement, so the file is complete before Open
  // looks for a free name.
  std::ofstream(logs + std::to_string(now) + ".txt") << "an earlier log";
  Open();
  EXPECT_TRUE(global->IsIDEEnabled());
  EXPECT_TRUE(IDE::Global::IsEnabled());
  EXPECT_TRUE(std::filesystem::exists(logs + std::to_string(now + 1) + ".txt"));
  EXPECT_EQ(ReadFile(logs + std::to_string(now) + ".txt"), "an earlier log");

  // Switched off, the setting goes at once and is written as false at the end.
  global->EnableIDE(false);
  EXPECT_EQ(Setting(global->GetSettings(), "Debug"), "(absent)");
  EXPECT_FALSE(IDE::Global::IsEnabled());
  CloseAll();
  // A single zero byte needs the count constructor: the literal "\0" would convert to an empty
  // string.
  EXPECT_EQ(StoredSetting(PrefsPath(), "Debug"), std::string(1, '\0'));
  Open();
  EXPECT_FALSE(global->IsIDEEnabled());
}

TEST_F(LibraryTest, SettingsWrittenByOneProcessAreReadByTheNextAndOnlyTheUserMayReadThem) {
  // The value is stored in a child process that must have ended with exit code 0 before this
  // process opens its library, so it can arrive only through the file.
  ASSERT_EQ(WaitProgram(StartProgram({"store", "Greeting", "from another process"})), 0);
  EXPECT_EQ(Mode(PrefsPath()), 0600u);
  EXPECT_EQ(Mode(ProductFolder()), 0700u);
  Open();
  EXPECT_EQ(Setting(global->GetSettings(), "Greeting"), "from another process");
}

TEST_F(LibraryTest, AChangeIsWrittenWithinASecond) {
  Open();
  // Taken before the change, so the limit covers the whole wait; the steady clock is unaffected by
  // changes to the system time.
  const auto changed = std::chrono::steady_clock::now();
  StoreText("Colour", "green");
  ASSERT_TRUE(TickUntil([&] { return std::filesystem::exists(PrefsPath()); }));
  EXPECT_LT(std::chrono::steady_clock::now() - changed, std::chrono::seconds(1));
  EXPECT_EQ(StoredSetting(PrefsPath(), "Colour"), "green");
  EXPECT_EQ(Mode(PrefsPath()), 0600u);
}

TEST_F(LibraryTest, ADamagedFileIsKeptAsideAndTheSettingsStartEmpty) {
  Open();
  StoreText("Colour", "green");
  CloseAll();
  std::string bytes = ReadFile(PrefsPath());
  // Cuts the end off a valid file so that decoding runs short. The stored "Colour" makes the file
  // longer than three bytes; otherwise the subtraction would wrap.
  bytes.resize(bytes.size() - 3);
  std::ofstream(PrefsPath(), std::ios::binary | std::ios::trunc) << bytes;

  Open();
  EXPECT_EQ(Setting(global->GetSettings(), "Colour"), "(absent)");
  EXPECT_EQ(ReadFile(ProductFolder() + "prefs.damaged"), bytes);
  const std::vector<std::string> logged = Logged();
  EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                          [](const std::string& line) { return line.find("do not decode") != std::string::npos; }));

  // The next write makes a new file and leaves the damaged one alone; a
  // second damaged file takes the next name.
  StoreText("Colour", "blue");
  CloseAll();
  EXPECT_EQ(StoredSetting(PrefsPath(), "Colour"), "blue");
  std::ofstream(PrefsPath(), std::ios::binary | std::ios::trunc) << "not settings";
  Open();
  EXPECT_EQ(ReadFile(ProductFolder() + "prefs.damaged"), bytes);
  EXPECT_EQ(ReadFile(ProductFolder() + "prefs.damaged-2"), "not settings");
}

TEST_F(LibraryTest, TheGraphicsConfigurationIsStoredInKeyOrder) {
  Open();
  EXPECT_TRUE(global->GetGraphicsConfiguration().Empty());
  Library::GraphicsConfiguration options;
  options.Insert(Key32(9u), 90u);
  options.Insert(Key32(2u), 20u);
  global->SetGraphicsConfiguration(options, false);
  const Bytes* stored = FindSetting(global->GetSettings(), kGraphicsConfig);
  ASSERT_NE(stored, nullptr);
  // Stored as the count 2, then key 2 with 20, then key 9 with 90, although 9 was inserted first.
  EXPECT_EQ(AsString(stored->GetValue()), Little(2u) + Little(2u) + Little(20u) + Little(9u) + Little(90u));
  const Library::GraphicsConfiguration read = global->GetGraphicsConfiguration();
  ASSERT_EQ(read.GetSize(), 2u);
  EXPECT_EQ(*read.SearchValue(Key32(9u), nullptr), 90u);
}

}  // namespace
}  // namespace ORV
