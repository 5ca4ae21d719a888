/*
 * Checks the locator that lets the file system open records of online databases through ":cld/"
 * paths made of class, record and chunk ids. The fixture points the data folders into the test
 * folder, registers a factory for databases, and attaches the locator to the file system. Tests
 * then add records, put chunk files into the cache, and open paths either through the file system
 * or on the locator itself. A cached chunk opens as its bytes, an uncached one as a small preload
 * document, and a missing record as an empty file. The last test follows a module from the preload
 * document through the fetch to the downloaded content.
 */
#include "services/nimbus/Locator.h"

#include "audio/network/PresetFile.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/system/linux/App.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "services/nimbus/ModuleMetaData.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Session.h"
#include "services/quarry/tests/QuarryTesting.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Plexa::Nimbus {
namespace {

namespace fs = std::filesystem;
using Engine::Testing::Part;
using Engine::Testing::TestEngine;
using Quarry::Testing::WaitingDatabase;
using Table = ORV::Database::Table;

/// Class 1 lists records with a name, a file type, pins and an id; class 2
/// has none of those columns.
constexpr std::uint32_t kNamed = 1;
constexpr std::uint32_t kBare = 2;
// The four bytes all differ, so the byte order shows in a path: ids are written low byte first,
// and 0x12345678 becomes 78563412.
constexpr std::uint32_t kRecord = 0x12345678u;

// Neither schema declares a unique id column, yet Add finds one in both tables through
// kUniqueIDColumn.
const char kNamedSchema[] = R"(<S><Structure><CString id="Name"/><Enum id="FileType"/><UInt32 id="Pins"/>
<UInt32 id="VSTs"/></Structure></S>)";
const char kBareSchema[] = R"(<S><Structure><CString id="Title"/></Structure></S>)";

// The schema spells these two columns as text while Add writes them through the constants, so the
// two must hash alike for the values to arrive.
static_assert(kPins == Vantor::Key32("Pins") && kVstID == Vantor::Key32("VSTs"));

// Converts to UTF-8, which serves both for file system paths and for readable text when a
// comparison fails.
std::string Narrow(Vantor::WStringView text) {
  Vantor::CString utf8;
  Vantor::EncodeUTF8(text, utf8);
  return std::string(utf8.begin(), utf8.end());
}

class LocatorTest : public Engine::Testing::DiskEngineTest {
 protected:
  // The order counts: the folders and variables are set before the app and the session are
  // acquired, so a folder looked up from then on lies in the test folder. The namespace is
  // registered before a test can ask the session for a database.
  LocatorTest() {
    for (const char* name : {"user", "shared"}) fs::create_directories(mFolder + "/" + name);
    setenv("KERF_FOLDER_USER_DATA", (mFolder + "/user/").c_str(), 1);
    setenv("KERF_FOLDER_SHARED_DATA", (mFolder + "/shared/").c_str(), 1);
    app = &Vantor::System::Linux::App::Aquire();
    session = &Quarry::Session::Aquire(false);
    // Class 1 gets the schema with names, and any other class the bare one. The cast gives the
    // lambda the base pointer as its return type.
    session->RegisterNamespace(kNamespace, [](Quarry::Session&, Vantor::Key32 domain, Vantor::Key32 cls) {
      auto* database = new (Vantor::Heap{}) WaitingDatabase(domain, cls);
      database->Initalise(*Quarry::Testing::ReadSchema(cls.GetValue() == kNamed ? kNamedSchema : kBareSchema), 1);
      return static_cast<Quarry::Database*>(database);
    });
    const Vantor::File::FileSystem::Lock lock(*fileSystem);
    locator->Attach(lock, true);
  }
  ~LocatorTest() override {
    {
      // The locator is detached first, while the databases and the session it may consult still
      // exist. The inner braces release the lock before those references are dropped, and the
      // variables are cleared last.
      const Vantor::File::FileSystem::Lock lock(*fileSystem);
      locator->Detach(lock);
    }
    databases.clear();
    session = nullptr;
    unsetenv("KERF_FOLDER_USER_DATA");
    unsetenv("KERF_FOLDER_SHARED_DATA");
  }

  WaitingDatabase& Open(std::uint32_t cls) {
    // The downcast holds because the factory registered for this namespace creates nothing but
    // WaitingDatabase objects. The extra reference keeps the database alive until the fixture is
    // torn down.
    auto& database = static_cast<WaitingDatabase&>(session->Retrieve(Vantor::Key32(kNamespace), Vantor::Key32(cls)));
    databases.emplace_back(&database);
    return database;
  }
  /// Adds a record of uid with a name, a file type, pins and an id where the table has them.
  Table::RecordType Add(WaitingDatabase& database, std::uint32_t uid, const std::string& name = "Kick",
                        const std::string& type = "tst") {
    // The same record is offered to both kinds of table. A bare table has no column for these
    // fields, so there just the unique id below is written.
    Vantor::Data::Dynamic record;
    Quarry::SetMetaData(record, Quarry::DataType::kCString, kName,
                        Vantor::CStringView(name.data(), static_cast<unsigned int>(name.size())), false);
    Quarry::SetMetaData(record, Quarry::DataType::kEnum, kFileType,
                        Vantor::CStringView(type.data(), static_cast<unsigned int>(type.size())), false);
    // The pins and the id are fixed values that come back in the preload payload, where the script
    // prints them as 02000001 and 4b657266.
    Quarry::SetMetaData(record, Quarry::DataType::kUInt32, kPins, 0x02000001u, false);
    Quarry::SetMetaData(record, Quarry::DataType::kUInt32, kVstID, 0x4B657266u, false);
    Table& table = database.GetTable();
    Table::RecordType row = table.AddRecord();
    Quarry::MetaDataToRecord(record, row);
    // The id is written straight into its column, apart from the metadata fields. The lookup after
    // it returns the row as the table finds it by this id, so a caller gets a row that the locator
    // can reach in the same way.
    row.Write(*Quarry::Database::GetColumnByID(table, Quarry::kUniqueIDColumn), &uid);
    return Quarry::GetRecordByUniqueID(table, uid);
  }
  /// Puts bytes in the cache as the content chunk of record uid.
  void Cache(WaitingDatabase& database, std::uint32_t uid, const std::string& bytes) {
    // The database itself names the cache file, so the bytes land where the locator will look for
    // this chunk. The folders above it may not exist yet.
    const fs::path path = Narrow(database.GetChunkPath(uid, kContent).GetView());
    fs::create_directories(path.parent_path());
    // The unnamed stream is closed at the end of this statement, so the bytes are written out
    // before a test opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  /// What the file system opens for path: the bytes, or "refused".
  std::string OpenText(const std::wstring& path) {
    const Vantor::File::FileSystem::Lock lock(*fileSystem);
    // Open takes the path as a changeable string, hence this local one. It also reports through
    // key which locator opened the path, and that is checked once the status is good.
    Vantor::WString opened(Vantor::WStringView(path.data(), static_cast<unsigned int>(path.size())));
    std::uint64_t time = 0;
    Vantor::Key32 key;
    Vantor::File::InStream stream = fileSystem->Open(lock, opened, time, key);
    if (!stream.file->Status()) return "refused";
    EXPECT_EQ(key, Vantor::Key32(kNamespace)) << "the online locator opened it";
    const Vantor::Array<unsigned char> bytes = Vantor::File::ReadToEnd(stream);
    return std::string(bytes.begin(), bytes.end());
  }

  Vantor::Reference<Vantor::Object> app;
  Vantor::Reference<Quarry::Session> session;
  std::vector<Vantor::Reference<Quarry::Database>> databases;
  // Built before the constructor body runs, which then attaches it.
  Vantor::Reference<Locator> locator{new (Vantor::Heap{}) Locator()};
};

TEST_F(LocatorTest, CloudPathsAreTheThreeIdsAndTheNameWhereTheTableHasOne) {
  WaitingDatabase& named = Open(kNamed);
  WaitingDatabase& bare = Open(kBare);
  struct Case {
    const Quarry::Database& database;
    Table::RecordType record;
    Vantor::Key32 chunk;
    const wchar_t* path;
  };
  // The first case reads as class 1, record 0x12345678, the content chunk, then name and type
  // joined by a dot. The second changes record, chunk and type and keeps characters beyond Latin-1
  // unescaped. The bare table has no name, so its path ends after the third id without a slash.
  const Case cases[] = {
      {named, Add(named, kRecord), kContent, L":cld/01000000/78563412/809979d3/Kick.tst"},
      {named, Add(named, 7, "Caf\xC3\xA9 \xE2\x98\x95", "kf"), kPreview, L":cld/01000000/07000000/47758cc2/Caf\u00E9 \u2615.kf"},
      {bare, Add(bare, kRecord), kContent, L":cld/02000000/78563412/809979d3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Narrow(Locator::MakeCloudPath(c.database, c.record, c.chunk).GetView()),
              Narrow(Vantor::WStringView(c.path, wcslen(c.path))));
}

TEST_F(LocatorTest, PathsThatAreNoContentPathsAreRefusedAndTheStreamKept) {
  WaitingDatabase& named = Open(kNamed);
  Add(named, kRecord);
  // The content is in the cache, so a refusal below is due to the form of the path and not to
  // missing data.
  Cache(named, kRecord, "content");
  const wchar_t* refused[] = {
      L":CLD/01000000/78563412/809979d3",
      L":cld",
      L":cld/",
      L":cld/01000000/78563412",
      L":cld/01000000/78563412/47758cc2",   // a preview
      L":cld/01000000/785634zz/809979d3",   // no hex
      L":cld/01000000/785634/809979d3",     // six digits
      L":cld/01000000//78563412/809979d3",  // an empty part
      L"/tmp/809979d3",
  };
  const std::string kept = "kept";
  for (const wchar_t* text : refused) {
    Vantor::WString path(Vantor::WStringView(text, wcslen(text)));
    // The stream and the time start with recognisable values. A refusal must leave both alone, as
    // another locator may still be asked: the same file object, four bytes remaining and the time
    // 99.
    Vantor::File::InStream stream =
        Vantor::File::ReadMemory({reinterpret_cast<const unsigned char*>(kept.data()), 4});
    const Vantor::System::File* before = stream.file.Get();
    std::uint64_t time = 99;
    EXPECT_FALSE(locator->OnOpen(path, stream, time)) << Narrow(path.GetView());
    EXPECT_EQ(stream.file.Get(), before) << Narrow(path.GetView());
    EXPECT_EQ(stream.remaining, 4u);
    EXPECT_EQ(time, 99u);
  }
  EXPECT_EQ(OpenText(L":cld/01000000/78563412/809979d3"), "content") << "while the well-formed path opens";
}

TEST_F(LocatorTest, ACachedChunkOpensByEveryFormOfItsPath) {
  WaitingDatabase& named = Open(kNamed);
  Add(named, kRecord);
  Cache(named, kRecord, "cached content");
  // The three ids alone decide what opens. A closing slash, a file name, further folders and
  // capital hex digits make no difference.
  for (const wchar_t* path : {L":cld/01000000/78563412/809979d3", L":cld/01000000/78563412/809979d3/",
                              L":cld/01000000/78563412/809979d3/Kick.tst", L":cld/01000000/78563412/809979D3",
                              L":cld/01000000/78563412/809979d3/any/other.name"})
    EXPECT_EQ(OpenText(path), "cached content") << Narrow(Vantor::WStringView(path, wcslen(path)));
}

TEST_F(LocatorTest, AnUncachedChunkOfARecordOpensAsItsPreloadDocument) {
  WaitingDatabase& named = Open(kNamed);
  Add(named, kRecord);
  Nodal::Detail::PresetFile preload;
  // The view's length is 31 characters for the prefix and the three ids, one slash and seven for
  // "Kick.kf". The record's own type is "tst", so the "kf" found in the payload must come from
  // this path.
  ASSERT_TRUE(preload.Open(*fileSystem, Vantor::WStringView(L":cld/01000000/78563412/809979d3/Kick.kf", 39), true));
  EXPECT_EQ(preload.OnGetClassID(), Locator::kPreloadClass);
  const Vantor::Array<unsigned char>& payload = preload.GetChunk();
  Write("payload.bin", std::string(payload.begin(), payload.end()));
  // The payload is a 16-bit count, that many 16-bit characters of the extension, and four 32-bit
  // words: class, record id, pins and id. That makes 18 + 2n bytes, or 22 for the two letters of
  // "kf".
  Write("payload.py",
        "import struct, sys\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "n, = struct.unpack_from('<H', data, 0)\n"
        "ext = ''.join(chr(c) for c in struct.unpack_from('<%dH' % n, data, 2))\n"
        "cls, uid, pins, vst = struct.unpack_from('<IIII', data, 2 + 2 * n)\n"
        "assert len(data) == 18 + 2 * n\n"
        "print(data[:6].hex(' '), ext, '%08x %08x %08x %08x' % (cls, uid, pins, vst))\n");
  FILE* pipe = popen(("python3 '" + Native("payload.py") + "' '" + Native("payload.bin") + "' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (const std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
  ASSERT_EQ(pclose(pipe), 0) << output;
  // The first six bytes are the count 2 and then "k" and "f" as 16-bit units, low byte first.
  EXPECT_EQ(output, "02 00 6b 00 66 00 kf 00000001 12345678 02000001 4b657266\n");

}

TEST_F(LocatorTest, AMissingRecordOpensAsTheEmptyFile) {
  // The database of class 2 is open but holds no record 5, so the path is well formed and still
  // leads nowhere. This counts as an opened empty file, not as a refusal.
  Open(kBare);
  Vantor::WString path(Vantor::WStringView(L":cld/02000000/05000000/809979d3", 31));
  Vantor::File::InStream stream;
  std::uint64_t time = 0;
  EXPECT_TRUE(locator->OnOpen(path, stream, time));
  EXPECT_EQ(stream.remaining, 0u);
  Vantor::WString unknown(Vantor::WStringView(L":cld/09000000/05000000/809979d3", 31));
  EXPECT_TRUE(locator->OnOpen(unknown, stream, time)) << "an unknown database: the null database's empty file";
  EXPECT_EQ(stream.remaining, 0u);
}

TEST_F(LocatorTest, TheLocatorIsKeyedAndNamedNimbus) {
  EXPECT_EQ(locator->GetKey(), Vantor::Key32("Nimbus"));
  Vantor::WStringView name;
  // An address with an empty key asks for the name. With another key the view is left as it was,
  // which is empty here.
  locator->OnGetProperty2(Vantor::Address::Of<Vantor::WStringView>(Vantor::Key32()), &name);
  EXPECT_EQ(Narrow(name), "Nimbus");
  Vantor::WStringView other;
  locator->OnGetProperty2(Vantor::Address::Of<Vantor::WStringView>(Vantor::Key32("other")), &other);
  EXPECT_TRUE(other.Empty());
}

TEST_F(LocatorTest, AModuleOpeningAnUncachedRecordFetchesItThenOpensTheDownload) {
  RegisterModuleMetaData();
  // The values 11 and 22 are saved in a local file that later serves as the download. The reader
  // gets parts at the same places but without these values, so finding them there proves that the
  // content was loaded.
  engine.AddPart(1, 0).value = 11;
  engine.AddPart(2, 0).value = 22;
  ASSERT_TRUE(engine.Save(Path("content.tst"), false));
  TestEngine& reader = Nodal::Testing::Make<TestEngine>(*network);
  reader.AddPart(1, 0);
  reader.AddPart(2, 0);
  reader.Attach(network->GetRoot().GetAccess(reader.Edit()));
  WaitingDatabase& named = Open(kNamed);
  Add(named, kRecord);

  // Open succeeds although the content is not there yet: the module gets the preload document, and
  // the database records the fetch without answering it.
  ASSERT_TRUE(reader.Open(Vantor::WStringView(L":cld/01000000/78563412/809979d3/Kick.tst", 40)));
  ASSERT_EQ(named.fetches.size(), 1u) << "the preload document asked for the content";
  EXPECT_EQ(named.fetches[0].uids, std::vector<std::uint32_t>{kRecord});
  EXPECT_EQ(named.fetches[0].keys, std::vector<Vantor::Key32>{kContent});

  // The chunk must be in the cache before the fetch is answered, because the answer makes the
  // reader open the content during this step.
  Cache(named, kRecord, Read("content.tst"));
  ASSERT_TRUE(named.Answer(0, true));
  std::vector<int> values;
  for (const Nodal::Component& component : reader.GetComponents())
    if (component.IsA<Part>()) values.push_back(static_cast<const Part&>(component).value);
  EXPECT_EQ(values, (std::vector<int>{11, 22})) << "the downloaded chunk opened";
}

}  // namespace
}  // namespace Plexa::Nimbus
