/*
 * Checks how the metadata of local files is read and written: in a folder's .metadata file or
 * inside a preset's own document, depending on the file and on the database's class key. The
 * fixture builds databases over a small schema and turns a folder, name and type into a table row.
 * UpdateMetaData takes that row with encoded record bytes; ReadMetaData goes the other way, from a
 * path to encoded bytes, which Fields decodes into a map for comparison. The files under mFolder
 * are the shared state, so what one call stores a later call finds, even through another database.
 */
#include "services/nimbus/LocalMetaData.h"

#include "framework/core/UTF8.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/Library.h"
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/engine/GlobalNotification.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "services/nimbus/MetaDataFile.h"
#include "services/nimbus/ModuleMetaData.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/tests/QuarryTesting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Plexa::Nimbus {
namespace {

using Engine::Testing::TestEngine;
using Quarry::DataType;
using Quarry::Testing::WaitingDatabase;
using Table = ORV::Database::Table;

// The order of the types matters: GetFileType falls back to the first one, wav, when it gets no
// column, while GetFileTypes is expected to list tst before wav.
const char kSchema[] = R"(<S><Properties types="wav;tst"/><Structure>
<CString id="Path"/><CString id="Name"/><Enum id="FileType"/><CString id="Category"/></Structure></S>)";

// Rows are filled through the constants but the schema names its columns by text. A constant that
// no longer matched its column's name would leave that column unfilled, so the mismatch is stopped
// at compile time.
static_assert(kPath == Vantor::Key32("Path") && kName == Vantor::Key32("Name") && kFileType == Vantor::Key32("FileType"));

// The view borrows the string's characters, so the string must outlive every use of the view. The
// callers here pass it straight to SetMetaData, with a string that lives at least until that call
// returns.
Vantor::CStringView View(const std::string& text) {
  return Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size()));
}

/// A record of a category.
Vantor::Array<unsigned char> Categorised(const std::string& category) {
  // The record holds kCategory and nothing else. A path, name or file type that appears beside it
  // in a later read was therefore added by ReadMetaData and did not come from storage.
  Vantor::Data::Dynamic record;
  Quarry::SetMetaData(record, DataType::kCString, kCategory, View(category), false);
  return Quarry::EncodeMetaData(record);
}

/// The fields this unit knows of encoded record bytes, each as text.
std::map<Vantor::Key32, std::string> Fields(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  // Keys outside the list below are dropped silently, which is why Read can also hand out the size
  // of the decoded record. Indexing the result with [] gives an empty string for an absent key, so
  // a missing field shows as a mismatch.
  const Vantor::Reference<Vantor::Data::Dynamic> record = Quarry::DecodeMetaData(bytes);
  std::map<Vantor::Key32, std::string> fields;
  for (const Vantor::Key32 key : {kPath, kName, kFileType, kCategory, kTempoField, kLoopField, Quarry::kMetaData})
    if (const Vantor::Array<unsigned char>* field = Quarry::FindField(*record, key))
      fields[key] = std::string(field->begin(), field->end());
  return fields;
}

/// A plug-in's client that answers its engine module, as a framework instance does.
class ModuleClient final : public Vantor::System::AudioPlugin::NullClient {
 public:
  // The client keeps a plain pointer and does not own the module, so the module must outlive the
  // host that the client is attached to.
  explicit ModuleClient(Nodal::Module& module) : mModule(&module) {}
  // The address combines a type and a property key, so the cast below is made just for a request
  // for a Nodal::Module under this key. For other addresses the value stays as the caller set it.
  void OnGetProperty2(Vantor::Address address, void* value) override {
    if (address == Vantor::Address::Of<Nodal::Module>(kInstanceModuleProperty))
      *static_cast<Nodal::Module**>(value) = mModule;
  }

 private:
  Nodal::Module* mModule;
};

class LocalMetaDataTest : public Engine::Testing::DiskEngineTest {
 protected:
  // Runs before each test body, so the registration is in place before a module is saved or
  // opened.
  LocalMetaDataTest() { RegisterModuleMetaData(); }

  std::string Utf8Folder() const { return mFolder + "/"; }
  Vantor::WString Folder() const { return Path(""); }

  /// A database of classKey with the test schema.
  Vantor::Reference<WaitingDatabase> Database(std::uint32_t classKey) {
    // Each call makes a new database without rows from an earlier one. Two databases of the same
    // class in a test therefore share just the files on disk.
    Vantor::Reference<WaitingDatabase> database(new (Vantor::Heap{})
                                                    WaitingDatabase(Vantor::Key32("local"), Vantor::Key32(classKey)));
    database->Initalise(*Quarry::Testing::ReadSchema(kSchema), 1);
    return database;
  }
  /// A row of database for the file name.type in folder.
  static Table::RecordType Row(WaitingDatabase& database, const std::string& folder, const std::string& name,
                               const std::string& type) {
    // The file named by the row need not exist. For Kick.WAV the row holds the folder with its
    // closing slash, the name "Kick" and the type "WAV" without a dot.
    Vantor::Data::Dynamic record;
    Quarry::SetMetaData(record, DataType::kCString, kPath, View(folder), false);
    Quarry::SetMetaData(record, DataType::kCString, kName, View(name), false);
    Quarry::SetMetaData(record, DataType::kEnum, kFileType, View(type), false);
    Table& table = database.GetTable();
    Table::RecordType row = table.AddRecord();
    Quarry::MetaDataToRecord(record, row);
    return row;
  }
  std::map<Vantor::Key32, std::string> Read(WaitingDatabase& database, const std::string& name,
                                            unsigned int* count = nullptr) {
    Vantor::Array<unsigned char> bytes;
    EXPECT_TRUE(ReadMetaData(database, *fileSystem, Path(name).GetView(), bytes));
    // The size is taken from the whole decoded record, before Fields filters it, so it also counts
    // fields that Fields would not show.
    if (count) *count = Quarry::DecodeMetaData(bytes.GetView())->GetSize();
    return Fields(bytes.GetView());
  }
  /// Saves a preset whose own record has category.
  void SavePreset(TestEngine& module, const std::string& name, const std::string& category) {
    // The record has to be set before Save, because it reaches the file as part of the saved
    // document. A failing ASSERT in this helper ends the helper alone; the calling test goes on.
    Vantor::Data::Detail::Setter<Quarry::Field>::Set(module.GetPropertySet(), Quarry::kMetaData,
                                                     *new (Vantor::Heap{}) Quarry::Field(Categorised(category)));
    ASSERT_TRUE(module.Save(Path(name), false));
  }
  std::string StoredCategory(Vantor::Data::Dynamic& properties) {
    // Two cases stay apart here: "none" means that the module holds no record, while an empty
    // string means that it holds one without a category.
    const Quarry::Field* stored = Vantor::Data::Detail::Setter<Quarry::Field>::Get(properties, Quarry::kMetaData);
    if (!stored) return "none";
    return Fields(stored->GetValue().GetView())[kCategory];
  }
};

TEST_F(LocalMetaDataTest, AFileWithoutAnEntryReadsAsItsPathNameAndTypeAlone) {
  for (const std::uint32_t classKey : {1u, 2u}) {
    const auto database = Database(classKey);
    unsigned int count = 0;
    // No such file is written first, so the three fields come from the path alone: "Loop 1.wav"
    // splits at its dot into the name "Loop 1" and the type "wav".
    const auto fields = Read(*database, "Loop 1.wav", &count);
    EXPECT_EQ(fields, (std::map<Vantor::Key32, std::string>{{kPath, Utf8Folder()}, {kName, "Loop 1"}, {kFileType, "wav"}}))
        << classKey;
    EXPECT_EQ(count, 3u) << "and nothing else";
  }
  EXPECT_FALSE(std::filesystem::exists(Native(".metadata"))) << "reading writes nothing";
  const auto database = Database(1);
  EXPECT_EQ(Read(*database, "README").count(kFileType), 0u) << "no extension, no file type";
}

TEST_F(LocalMetaDataTest, TheFirstEntryOfKickWavMakesAFileOfTwentyBytesAndItsRecord) {
  const auto database = Database(1);
  const Vantor::Array<unsigned char> record = Categorised("Drums");
  // The row gives the extension in capitals, yet the script below expects the key of "Kick.wav",
  // because the extension is lower-cased before it is hashed.
  ASSERT_TRUE(UpdateMetaData(*database, *fileSystem, Row(*database, Utf8Folder(), "Kick", "WAV"), record.GetView()));
  // A reader outside the C++ code unpacks the file, so an error shared by encoder and decoder
  // cannot hide. The twenty bytes are five little-endian 32-bit words: header, version, count, key
  // and length. The script prints the first sixteen and the record, and compares the length with
  // the file size instead of printing it.
  Write("check.py",
        "import struct, sys\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "header, version, count, key, length = struct.unpack_from('<IIIII', data, 0)\n"
        "assert (header, version, count, key) == (0xEA56BA15, 0, 1, 0x3439C7E3), [hex(x) for x in (header, key)]\n"
        "assert len(data) == 20 + length, (len(data), length)\n"
        "sys.stdout.write(data[:16].hex(' ') + '|' + data[20:].hex())\n");
  // Standard error is merged into the pipe, so the text of a failed Python assert lands in output
  // and is shown by the check on pclose.
  FILE* pipe = popen(("python3 '" + Native("check.py") + "' '" + Native(".metadata") + "' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (const std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
  ASSERT_EQ(pclose(pipe), 0) << output;
  std::string hex;
  for (const unsigned char byte : record) {
    // Two hex digits and the terminating zero that snprintf writes.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  // Each word is stored low byte first: the header 0xEA56BA15 gives 15 ba 56 ea, the count 1 gives
  // 01 00 00 00 and the key 0x3439C7E3 gives e3 c7 39 34.
  EXPECT_EQ(output, "15 ba 56 ea 00 00 00 00 01 00 00 00 e3 c7 39 34|" + hex);
  EXPECT_EQ(Read(*database, "Kick.WAV")[kCategory], "Drums");
  EXPECT_EQ(Read(*database, "Kick.wav")[kCategory], "Drums") << "the extension's case does not matter";
  EXPECT_EQ(Read(*database, "kick.wav").count(kCategory), 0u) << "the name's does";
}

TEST_F(LocalMetaDataTest, ARecordAndAPathBeyondLatin1FindTheSameEntry) {
  const auto database = Database(1);
  // The accented letter takes two UTF-8 bytes and the cup three. The row carries these bytes while
  // the path carries wide characters, so both must be brought to the same code points before
  // hashing or the keys differ.
  const std::string name = "Caf\xC3\xA9 \xE2\x98\x95";  // "Café ☕"
  const Vantor::Array<unsigned char> record = Categorised("Warm");
  ASSERT_TRUE(UpdateMetaData(*database, *fileSystem, Row(*database, Utf8Folder(), name, "Wav"), record.GetView()));
  const auto fields = Read(*database, name + ".Wav");
  EXPECT_EQ(fields.at(kCategory), "Warm") << "the record's key used to keep only bytes";
  EXPECT_EQ(fields.at(kName), name) << "record texts are UTF-8";
}

TEST_F(LocalMetaDataTest, APresetsOwnRecordWinsOutsideClassOne) {
  SavePreset(engine, "Preset.tst", "FromDocument");
  const Vantor::Array<unsigned char> folderEntry = Categorised("FromFolder");
  // Writing the folder entry directly leaves the document's own record as it was saved. Both
  // sources now exist for one file with different categories, so each read below shows which
  // source it used.
  ASSERT_TRUE(WriteFolderEntry(Folder().GetView(), GetEntryKey(Vantor::WStringView(L"Preset.tst", 10)),
                               folderEntry.GetView()));
  EXPECT_EQ(Read(*Database(2), "Preset.tst")[kCategory], "FromDocument");
  EXPECT_EQ(Read(*Database(1), "Preset.tst")[kCategory], "FromFolder");
  EXPECT_EQ(Fields(GetPresetMetaData(*fileSystem, Path("Preset.tst")).GetView())[kCategory], "FromDocument");
  // The file exists but its content is no preset, so the empty answer depends on the content and
  // not on a missing file.
  Write("Loop.wav", "RIFF");
  EXPECT_TRUE(GetPresetMetaData(*fileSystem, Path("Loop.wav")).Empty()) << "no preset document";
}

TEST_F(LocalMetaDataTest, UpdatingAPresetOpenInTwoInstancesUpdatesBothModules) {
  // Declared before the hosts and therefore released after them, since locals are destroyed in
  // reverse order.
  const Vantor::Reference<Vantor::Object, false> platform(&Vantor::System::AquireLibrary());
  SavePreset(engine, "Preset.tst", "Old");
  // This module opens the file that engine has just saved, so two modules now hold the same
  // document, both with the category "Old". The third one below holds a different document and
  // must stay unchanged.
  TestEngine& second = Nodal::Testing::Make<TestEngine>(*network);
  second.Attach(network->GetRoot().GetAccess(second.Edit()));
  ASSERT_TRUE(second.Open(Path("Preset.tst")));
  TestEngine& other = Nodal::Testing::Make<TestEngine>(*network);
  other.Attach(network->GetRoot().GetAccess(other.Edit()));
  SavePreset(other, "Other.tst", "Other");
  // The hosts are attached before the update because they make the modules reachable: each client
  // answers a request for the instance's module with its own one.
  Vantor::Testing::StandaloneHost hosts[3] = {{0, 2}, {0, 2}, {0, 2}};
  hosts[0].Attach(*new (Vantor::Heap{}) ModuleClient(engine));
  hosts[1].Attach(*new (Vantor::Heap{}) ModuleClient(second));
  hosts[2].Attach(*new (Vantor::Heap{}) ModuleClient(other));

  const auto database = Database(2);
  const Vantor::Array<unsigned char> record = Categorised("New");
  ASSERT_TRUE(UpdateMetaData(*database, *fileSystem, Row(*database, Utf8Folder(), "Preset", "tst"), record.GetView()));
  EXPECT_EQ(StoredCategory(engine.GetPropertySet()), "New");
  EXPECT_EQ(StoredCategory(second.GetPropertySet()), "New");
  EXPECT_EQ(StoredCategory(other.GetPropertySet()), "Other") << "another document";
  EXPECT_EQ(Fields(GetPresetMetaData(*fileSystem, Path("Preset.tst")).GetView())[kCategory], "New")
      << "the document itself";
  EXPECT_FALSE(std::filesystem::exists(Native(".metadata"))) << "a preset keeps its record inside";
}

TEST_F(LocalMetaDataTest, AFileThatIsNoPresetGetsAFolderEntryInEveryClass) {
  Write("Loop.wav", "RIFF");
  const auto database = Database(2);
  const Vantor::Array<unsigned char> record = Categorised("Loops");
  // For a preset, class 2 stores the record in the document. These four bytes are no preset
  // document, so the record goes to the folder's file instead, where a class 1 database finds it
  // too: the entry key comes from the file name, not from the class.
  ASSERT_TRUE(UpdateMetaData(*database, *fileSystem, Row(*database, Utf8Folder(), "Loop", "wav"), record.GetView()));
  EXPECT_EQ(Read(*database, "Loop.wav")[kCategory], "Loops");
  EXPECT_EQ(Read(*Database(1), "Loop.wav")[kCategory], "Loops");
}

TEST_F(LocalMetaDataTest, AWriteThatFailsAnswersFalse) {
  const Vantor::Array<unsigned char> record = Categorised("Lost");
  for (const std::uint32_t classKey : {1u, 2u}) {
    const auto database = Database(classKey);
    // The subfolder "gone" is never created, so there is neither a preset to update nor a folder
    // to hold an entry, and both classes must report the failure.
    EXPECT_FALSE(UpdateMetaData(*database, *fileSystem, Row(*database, Utf8Folder() + "gone/", "Kick", "wav"),
                                record.GetView()))
        << "the hook used to answer true whatever happened; class " << classKey;
  }
}

TEST_F(LocalMetaDataTest, TheFileTypeIsTheColumnsLabelOrTheFirstOfTheList) {
  const auto database = Database(1);
  // "Aif" is not among the schema's types, yet it comes back with its capital letter: the label in
  // the column is not checked against the list.
  const Table::RecordType row = Row(*database, Utf8Folder(), "Kick", "Aif");
  EXPECT_EQ(GetFileType(*database, row, Quarry::Database::GetColumnByID(database->GetTable(), kFileType)),
            Vantor::CString("Aif"));
  EXPECT_EQ(GetFileType(*database, row, nullptr), Vantor::CString("wav"));
  // This database is never given a schema, so it has no list of types to fall back on and the
  // answer is empty.
  WaitingDatabase bare(Vantor::Key32("local"), Vantor::Key32(1u));
  EXPECT_TRUE(GetFileType(bare, row, nullptr).Empty());

  Quarry::Local::FileTypes types;
  GetFileTypes(*database, types);
  std::vector<std::wstring> listed;
  for (const auto& type : types) listed.emplace_back(type.key.begin(), type.key.end());
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"tst", L"wav"}));
}

}  // namespace
}  // namespace Plexa::Nimbus
