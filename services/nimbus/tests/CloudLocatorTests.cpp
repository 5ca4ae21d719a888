// The content locator over a real cloud database on quarry-server.

#include "services/quarry/tests/CloudTesting.h"

#include "framework/core/UTF8.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "services/nimbus/Locator.h"
#include "services/nimbus/ModuleMetaData.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/CloudDB.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/tests/QuarryTesting.h"

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

namespace Plexa::Nimbus {
namespace {

namespace fs = std::filesystem;
using Engine::Testing::Part;
using Engine::Testing::TestEngine;
using Quarry::Testing::QuarryServer;

/// Database 1 of the "Nimbus" namespace: records with a name, a file type,
/// pins and an id; user 9 writes.
constexpr std::uint32_t kClass = 1;
const char kSchema[] = R"(<Schema><Properties title="N" write="9" admin="9"/><Structure><CString id="Name"/>)"
                       R"(<Enum id="FileType"/><UInt32 id="Pins"/><UInt32 id="VSTs"/></Structure></Schema>)";

// One server serves the whole suite, while each test sets up its own libraries, session and
// locator. The constructor goes from the environment to the libraries, the session and then the
// locator; the destructor takes the locator off first and works back from there.
class CloudLocatorTest : public Engine::Testing::DiskEngineTest {
 protected:
  // The namespace given to the server here has to be the one the constructor registers with the
  // session, or database 1 would not be found under it.
  static void SetUpTestSuite() { sServer = new QuarryServer({{kClass, kSchema}}, "Nimbus"); }
  static void TearDownTestSuite() {
    delete sServer;
    sServer = nullptr;
  }

  CloudLocatorTest() {
    for (const char* name : {"user", "shared"}) fs::create_directories(mFolder + "/" + name);
    // The last argument 1 overwrites a value already in the environment, so the run uses the
    // folders just created below mFolder.
    setenv("KERF_FOLDER_USER_DATA", (mFolder + "/user/").c_str(), 1);
    setenv("KERF_FOLDER_SHARED_DATA", (mFolder + "/shared/").c_str(), 1);
    app = &Vantor::System::Linux::App::Aquire();
    files = &Vantor::File::AquireLibrary(Vantor::AquireLibrary());
    const std::string& host = sServer->GetHost();
    library = &tether::AquireLibrary(
        *files, tether::Configuration::Make(Vantor::CStringView(host.data(), static_cast<unsigned int>(host.size())),
                                            Vantor::CStringView("quarry/api.php", 14),
                                            Vantor::System::LocalServer::Wide(sServer->GetCertificate())));
    tether::Detail::GetLibrary().RegisterProduct(*new (Vantor::Heap{}) Quarry::Testing::CloudProduct());
    session = &Quarry::Session::Aquire(false);
    // Must come before OpenTheDownloadOf retrieves database 1: the namespace decides which kind of
    // database Retrieve gives, and the cast to CloudDB there relies on it.
    Quarry::Cloud::RegisterNamespace(*session, Vantor::CStringView("Nimbus", 6));
    const Vantor::File::FileSystem::Lock lock(*fileSystem);
    locator->Attach(lock, true);
  }
  ~CloudLocatorTest() override {
    {
      // The inner block ends the lock before the ticking below, so it is not held while the main
      // timer runs.
      const Vantor::File::FileSystem::Lock lock(*fileSystem);
      locator->Detach(lock);
    }
    database = nullptr;
    session = nullptr;
    // Requests still under way need ticks to end, so this waits until the library is gone or its
    // request list is empty, and only then are the library and the file library released.
    TickUntil([] { return !tether::Detail::LibraryExists() || tether::Detail::GetLibrary().GetRequests().Empty(); });
    library = Vantor::Reference<Vantor::Object, false>();
    files = Vantor::Reference<Vantor::Object, false>();
    unsetenv("KERF_FOLDER_USER_DATA");
    unsetenv("KERF_FOLDER_SHARED_DATA");
  }

  template <class Done>
  static bool TickUntil(Done done) {
    return Quarry::Testing::TickMainTimerUntil(done);
  }

  bool SignIn() { return Quarry::Testing::SignInAs("admin@example.com", "secret09"); }

  /// A record of a saved module (embed: with its resources, a Monolith) stored on the server, then opened by its
  /// cloud path while not cached: the module must read its parts back from the download.
  void OpenTheDownloadOf(bool embed) {
  // An ASSERT_ macro returns only from the function it stands in. A failure here ends the helper,
  // and since each test body is just this one call, nothing runs on after it.
  ASSERT_FALSE(sServer->GetHost().empty()) << "quarry-server and openssl run the tests' server";
  ASSERT_TRUE(SignIn());
  database = &session->Retrieve(kNamespace, Vantor::Key32(kClass));
  auto& cloud = static_cast<Quarry::Cloud::CloudDB&>(*database);
  ASSERT_TRUE(database->IsA<Quarry::Cloud::Database>());
  // The first synchronisation has to be over before the rows are counted below; a row it brought
  // later could be taken for the new record.
  ASSERT_TRUE(TickUntil([&cloud] { return !cloud.IsSynchronisePending(); }));

  RegisterModuleMetaData();
  engine.AddPart(1, 0).value = 11;
  engine.AddPart(2, 0).value = 22;
  ASSERT_TRUE(engine.Save(Path("content.tst"), embed));
  const std::string content = Read("content.tst");
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // file begins with "Monolith", which it must do exactly when embed is set.
  ASSERT_EQ(content.rfind("Monolith", 0) == 0, embed);
  Vantor::Data::Dynamic record;
  Quarry::SetMetaData(record, Quarry::DataType::kCString, kName, Vantor::CStringView("Kick", 4), false);
  Quarry::SetMetaData(record, Quarry::DataType::kEnum, kFileType, Vantor::CStringView("tst", 3), false);
  Quarry::SetMetaData(record, Quarry::DataType::kUInt32, kPins, 0x02000001u, false);
  Quarry::Database::Fields fields;
  fields.Insert(Quarry::kMetaData, Quarry::EncodeMetaData(record));
  fields.Insert(kContent, Quarry::Testing::Bytes(content));
  database->AddItem(fields);
  // The write's answer synchronises: the record's row comes, its content stays on the server.
  const unsigned int rows = database->GetTable().GetRecordCount();
  // Waits for the new row and for the end of the synchronisation, so the scan below runs over a
  // settled table.
  ASSERT_TRUE(TickUntil([this, &cloud, rows] {
    return database->GetTable().GetRecordCount() == rows + 1 && !cloud.IsSynchronisePending();
  }));
  // The server's ids count up: the new record has the highest.
  std::uint32_t uid = 0;
  // The first four bytes of a row are its unique id; memcpy reads them without asking for an
  // aligned address.
  for (unsigned int row = 0; row < database->GetTable().GetRecordCount(); ++row) {
    std::uint32_t each = 0;
    std::memcpy(&each, database->GetTable().GetRecord(row).GetData(), 4);
    uid = std::max(uid, each);
  }
  // The path below writes the id as two hex digits and six zeros, which is its memory-order form
  // only while it fits one byte: 5 gives 05000000, but 256 would need 00010000.
  ASSERT_LT(uid, 256u);
  // Were the chunk already on disk, the open below would prove nothing about the download.
  ASSERT_FALSE(fs::exists(Quarry::Testing::Narrow(database->GetChunkPath(uid, kContent).GetView())));

  // The reader has the same two Parts but without the values, so 11 and 22 can come only from the
  // opened content.
  TestEngine& reader = Nodal::Testing::Make<TestEngine>(*network);
  reader.AddPart(1, 0);
  reader.AddPart(2, 0);
  reader.Attach(network->GetRoot().GetAccess(reader.Edit()));
  wchar_t id[9];
  std::swprintf(id, 9, L"%02x000000", uid);
  const std::wstring path = L":cld/01000000/" + std::wstring(id) + L"/809979d3/Kick.tst";
  // A true result says that the path was accepted, not that the content has arrived; the values
  // are polled with ticks below.
  ASSERT_TRUE(reader.Open(Vantor::WStringView(path.data(), static_cast<unsigned int>(path.size()))));
  const auto values = [&reader] {
    std::vector<int> found;
    for (const Nodal::Component& component : reader.GetComponents())
      if (component.IsA<Part>()) found.push_back(static_cast<const Part&>(component).value);
    return found;
  };
  EXPECT_TRUE(TickUntil([&values] { return values() == std::vector<int>{11, 22}; }))
      << "the chunk fetched from the server opened";
  std::ifstream downloaded(Quarry::Testing::Narrow(database->GetChunkPath(uid, kContent).GetView()), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(downloaded), std::istreambuf_iterator<char>()), content)
      << "the download is the stored chunk";
  }

  static inline QuarryServer* sServer = nullptr;

  // Members are destroyed in reverse order, so app, declared first, goes last. By then the
  // destructor's body has already emptied database, session, library and files.
  Vantor::Reference<Vantor::Object> app;
  Vantor::Reference<Vantor::Object, false> files;
  Vantor::Reference<Vantor::Object, false> library;
  Vantor::Reference<Quarry::Session> session;
  Vantor::Reference<Quarry::Database> database;
  Vantor::Reference<Locator> locator{new (Vantor::Heap{}) Locator()};
};

TEST_F(CloudLocatorTest, AModuleOpeningAnUncachedRecordFetchesItFromTheServerThenOpensTheDownload) {
  OpenTheDownloadOf(false);
}

TEST_F(CloudLocatorTest, AModuleSavedWithItsResourcesOpensFromTheDownloadToo) {
  // A Monolith is read again by its path: a cloud path, which names no file, used to give "Unknown fileformat".
  OpenTheDownloadOf(true);
}

}  // namespace
}  // namespace Plexa::Nimbus
