/*
 * Checks how a module opened from a small reference document fetches the content it names and then
 * loads it. The fixture saves real content to disk, serves it under its cloud path through a file
 * locator and, with Wake, registers databases whose fetches stay open until the test calls Answer.
 * A test thus picks the moment when content arrives or fails, and watches the reader's Part
 * values, its pending request and the locator's count of opens. Wake has to run before the
 * reference document is opened, since nothing is fetched while the record store sleeps.
 */
#include "services/nimbus/ContentReference.h"
#include "services/nimbus/Locator.h"
#include "services/nimbus/ModuleMetaData.h"

#include "framework/core/file/FileLocator.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/Library.h"
#include "framework/system/linux/App.h"
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/engine/GlobalNotification.h"
#include "instrument/engine/iContentReference.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Session.h"
#include "services/quarry/tests/QuarryTesting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace Plexa::Nimbus {
namespace {

using Engine::Testing::ContentReference;
using Engine::Testing::ForeignDocument;
using Engine::Testing::Part;
using Engine::Testing::TestEngine;
using Quarry::Testing::WaitingDatabase;

// In a cloud path the least significant byte comes first: 0x1234 becomes 34120000, and record 42
// (0x2a) becomes 2a000000.
constexpr std::uint32_t kDatabaseClass = 0x1234;
constexpr std::uint32_t kRecord = 42;
/// The content chunk of record 42 of database class 0x1234.
constexpr wchar_t kCloudPath[] = L":cld/34120000/2a000000/809979d3";

/// Opens one cloud path from a file on disk, as the cloud cache would.
class CloudFile final : public Vantor::File::FileLocator {
 public:
  CloudFile(Vantor::WStringView cloudPath, Vantor::WStringView file) : mCloudPath(cloudPath), mFile(file) {}
  // Other paths are refused and not counted. The count rises before the file is opened, so an open
  // that fails on disk counts as well.
  bool OnOpen(Vantor::WString& path, Vantor::File::InStream& stream, std::uint64_t& time) const override {
    if (!(path == mCloudPath.GetView())) return false;
    ++opened;
    return OpenFile(mFile, stream, time);
  }
  // Mutable because OnOpen is const; the tests read it to tell whether the content was asked for
  // at all.
  mutable int opened = 0;

 private:
  Vantor::WString mCloudPath;
  Vantor::WString mFile;
};

/// A plug-in's client that answers its network, as a framework instance does.
class NetworkClient final : public Vantor::System::AudioPlugin::NullClient {
 public:
  explicit NetworkClient(Nodal::Network& network) : mNetwork(&network) {}
  // For this one address, value points to a Nodal::Network pointer to be filled in; for other
  // addresses it is left untouched.
  void OnGetProperty2(Vantor::Address address, void* value) override {
    if (address == Vantor::Address::Of<Nodal::Network>(kInstanceNetworkProperty))
      *static_cast<Nodal::Network**>(value) = mNetwork;
  }

 private:
  // Not owned: the network has to outlive the host this client is attached to.
  Nodal::Network* mNetwork;
};

/// A module of two Parts saved as "content.tst" (11 and 22), a reference
/// document "reference.tst" naming it as record 42 of class 0x1234, and a
/// second module, whose Parts are 0, to open it into.
class ContentReferenceTest : public Engine::Testing::DiskEngineTest {
 protected:
  ContentReferenceTest() {
    RegisterModuleMetaData();
    engine.AddPart(1, 0).value = 11;
    engine.AddPart(2, 0).value = 22;
    // EXPECT_ and not ASSERT_, because the fatal macros contain a return statement, which a
    // constructor does not allow.
    EXPECT_TRUE(engine.Save(Path("content.tst"), false));
    // The last argument, "extra", is what the reader later holds in contentRest, which shows
    // whether the reference was followed.
    Write("reference.tst",
          ForeignDocument(Engine::kContentReferenceClass, ContentReference(L"tst", kDatabaseClass, kRecord, "extra"))
              .Encode());
    reader.Attach(network->GetRoot().GetAccess(reader.Edit()));
    reader.AddPart(1, 0);
    reader.AddPart(2, 0);
    const Vantor::File::FileSystem::Lock lock(*fileSystem);
    cloud->Attach(lock, true);
  }
  ~ContentReferenceTest() override {
    const Vantor::File::FileSystem::Lock lock(*fileSystem);
    cloud->Detach(lock);
  }

  /// Wakes the record store with the online namespace, whose databases wait for the test.
  WaitingDatabase& Wake() {
    // Keeping the reference in the fixture holds the store awake after Wake returns.
    session = &Quarry::Session::Aquire(false);
    // The factory makes a WaitingDatabase for every class of the namespace, which is what makes
    // the cast of Retrieve's result below valid.
    session->RegisterNamespace(kNamespace, [](Quarry::Session&, Vantor::Key32 domain, Vantor::Key32 cls) {
      return static_cast<Quarry::Database*>(new (Vantor::Heap{}) WaitingDatabase(domain, cls));
    });
    auto& database =
        static_cast<WaitingDatabase&>(session->Retrieve(Vantor::Key32(kNamespace), Vantor::Key32(kDatabaseClass)));
    // Record 7 is there as a neighbour, so a fetch of the wrong row would show: the tests expect
    // the ids to be exactly {42}.
    database.AddRecord(7);
    database.AddRecord(kRecord);
    return database;
  }
  // While a fetch waits, the module answers its request at this address; otherwise found keeps its
  // null.
  static bool IsPending(Engine::Module& module) {
    Vantor::Object* found = nullptr;
    module.OnQueryObject(Vantor::Address::Of<Quarry::Request>(Engine::kContentReferenceClass), found);
    return found != nullptr;
  }
  // Components that are not Parts are skipped, so an untouched reader gives {0, 0} and one that
  // loaded the content gives {11, 22}.
  static std::vector<int> Values(const Engine::Module& module) {
    std::vector<int> values;
    for (const Nodal::Component& component : module.GetComponents())
      if (component.IsA<Part>()) values.push_back(static_cast<const Part&>(component).value);
    return values;
  }

  // Default initialisers run after the base class is built and before the constructor's body, so
  // the network and Path are ready here, while content.tst is not yet written; CloudFile holds
  // only its path.
  TestEngine& reader = Nodal::Testing::Make<TestEngine>(*network);
  Vantor::Reference<CloudFile> cloud{new (Vantor::Heap{}) CloudFile(kCloudPath, Path("content.tst"))};
  /// The main-thread ticks that purge the record store's databases.
  Vantor::Reference<Vantor::Object> app{&Vantor::System::Linux::App::Aquire()};
  Vantor::Reference<Quarry::Session> session;
};

TEST_F(ContentReferenceTest, ACloudPathIsTheThreeIdsInMemoryOrderHex) {
  WaitingDatabase& database = Wake();
  const auto record = Quarry::GetRecordByUniqueID(database.GetTable(), kRecord);
  EXPECT_EQ(Nodal::Testing::Text(Locator::MakeCloudPath(database, record, kContent).GetView()), kCloudPath);
  // This database has no records, so the search for id 5 finds none, and the path then carries
  // zeros in place of the record id.
  const WaitingDatabase one(Vantor::Key32(kNamespace), Vantor::Key32(1u));
  const auto none = Quarry::GetRecordByUniqueID(one.GetTable(), 5);
  EXPECT_EQ(Nodal::Testing::Text(Locator::MakeCloudPath(one, none, kPreview).GetView()),
            L":cld/01000000/00000000/47758cc2");
}

TEST_F(ContentReferenceTest, ArrivedContentOpensItsCloudPathAndEmptiesTheLabel) {
  WaitingDatabase& database = Wake();
  ASSERT_TRUE(reader.Open(Path("reference.tst")));
  ASSERT_EQ(database.fetches.size(), 1u);
  EXPECT_EQ(database.fetches[0].uids, std::vector<std::uint32_t>{kRecord});
  EXPECT_EQ(database.fetches[0].keys, std::vector<Vantor::Key32>{kContent});
  EXPECT_EQ(reader.contentRest, std::vector<std::string>{"extra"});
  EXPECT_TRUE(IsPending(reader));
  EXPECT_EQ(cloud->opened, 0);
  // Gives the check after the answer something to clear.
  reader.GetStandardComponent().SetLabel(L"Waiting");

  // Answer runs the handlers before it returns: the checks below see the content opened without a
  // single tick.
  ASSERT_TRUE(database.Answer(0, true));
  EXPECT_EQ(cloud->opened, 1);
  EXPECT_EQ(Values(reader), (std::vector<int>{11, 22}));
  EXPECT_TRUE(reader.GetStandardComponent().GetLabel().Empty());
  EXPECT_FALSE(IsPending(reader));
}

TEST_F(ContentReferenceTest, AFailedFetchTellsEveryInstanceThereIsNoConnection) {
  // Declared before host and so destroyed after it.
  const Vantor::Reference<Vantor::Object, false> platform(&Vantor::System::AquireLibrary());
  Vantor::Testing::StandaloneHost host(0, 2);
  // With this client the host has an instance that answers the network property, and the message
  // is then read from that same network.
  host.Attach(*new (Vantor::Heap{}) NetworkClient(*network));
  WaitingDatabase& database = Wake();
  ASSERT_TRUE(reader.Open(Path("reference.tst")));
  // Empties the queue, so the next message read can come only from the failed answer.
  while (!network->GetNextMessage().Empty()) {
  }
  ASSERT_TRUE(database.Answer(0, false));
  EXPECT_EQ(Nodal::Testing::Text(network->GetNextMessage().GetView()), L"No Connection");
  EXPECT_FALSE(IsPending(reader));
  EXPECT_EQ(Values(reader), (std::vector<int>{0, 0}));

  // Without read access the fetch fails at once, and nothing is left waiting.
  database.readable = false;
  // Open still returns true when its fetch fails; the failure shows in the message and in there
  // being no pending request.
  ASSERT_TRUE(reader.Open(Path("reference.tst")));
  EXPECT_EQ(Nodal::Testing::Text(network->GetNextMessage().GetView()), L"No Connection");
  EXPECT_FALSE(IsPending(reader));
}

TEST_F(ContentReferenceTest, NothingIsFetchedWhileTheRecordStoreSleeps) {
  // Holds only if every earlier test in the program has let go of its session.
  ASSERT_FALSE(Quarry::Session::IsAwake());
  // The open itself succeeds, but the reference is not followed: contentRest stays empty, where an
  // awake store gives "extra".
  EXPECT_TRUE(reader.Open(Path("reference.tst")));
  EXPECT_FALSE(IsPending(reader));
  EXPECT_TRUE(reader.contentRest.empty());
  EXPECT_FALSE(Quarry::Session::IsAwake()) << "a preset does not start the record store";
}

TEST_F(ContentReferenceTest, AModuleThatGoesWhileItsFetchWaitsIsNeverReached) {
  WaitingDatabase& database = Wake();
  TestEngine& doomed = Nodal::Testing::Make<TestEngine>(*network);
  doomed.Attach(network->GetRoot().GetAccess(doomed.Edit()));
  // A weak reference, so that watching does not itself keep the module alive.
  const Vantor::Detail::WeakReference<Nodal::Module> watch(&doomed);
  ASSERT_TRUE(doomed.Open(Path("reference.tst")));
  ASSERT_EQ(database.fetches.size(), 1u);
  // The handlers used to refer to the module directly, which the answer
  // then reached after its end.
  doomed.Detach(network->GetRoot().GetAccess(doomed.Edit()));
  // For a module that has ended, the weak reference gives the shared null instance and not a null
  // pointer. From the detach on, doomed must not be used.
  ASSERT_EQ(watch.Get(), Vantor::Detail::NullInstance<Nodal::Module>::instance) << "the module is gone";
  EXPECT_FALSE(database.Answer(0, true)) << "its end cancelled the fetch";
  EXPECT_EQ(cloud->opened, 0);
}

TEST_F(ContentReferenceTest, TheSavedMetadataHasNoNamePathOrFileType) {
  // Gives the module a name, so that its absence from the saved metadata means something.
  engine.GetStandardComponent().SetLabel(L"Named");
  ASSERT_TRUE(engine.Save(Path("named.tst"), false));
  // Reading the file back into a second module makes sure the metadata examined is what was saved,
  // not what the first module holds in memory.
  TestEngine& fresh = Nodal::Testing::Make<TestEngine>(*network);
  fresh.Attach(network->GetRoot().GetAccess(fresh.Edit()));
  ASSERT_TRUE(fresh.Open(Path("named.tst")));
  const Quarry::Field* stored =
      Vantor::Data::Detail::Setter<Quarry::Field>::Get(fresh.GetPropertySet(), Quarry::kMetaData);
  ASSERT_NE(stored, nullptr);
  // The script below reads a header of 4 + 2 + 2 = 8 bytes, so fields start at 8; a field with 4
  // bytes of data moves on by 8 + 4 = 12. Its last assert fails if the lengths do not end exactly
  // at the end of the data.
  Write("metadata.bin", Nodal::Testing::Bytes(stored->GetValue().GetView()));
  // The record's byte table: magic, child sets, field count, then key,
  // length and bytes per field.
  Write("fields.py",
        "import struct, sys\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "magic, children, count = struct.unpack_from('<IHH', data, 0)\n"
        "assert magic == 0x2B9008EC and children == 0, hex(magic)\n"
        "at = 8\n"
        "for _ in range(count):\n"
        "    key, length = struct.unpack_from('<II', data, at)\n"
        "    print('%08x' % key)\n"
        "    at += 8 + length\n"
        "assert at == len(data)\n");
  // With 2>&1 the traceback of a failed assert lands in keys too, and is shown when the exit
  // status is not 0.
  FILE* pipe = popen(("python3 '" + Native("fields.py") + "' '" + Native("metadata.bin") + "' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string keys;
  char buffer[256];
  while (const std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) keys.append(buffer, read);
  EXPECT_EQ(pclose(pipe), 0) << keys;
  // Eight digits, as the script prints them one key to a line, so a match in the output is a whole
  // key.
  const auto hex = [](Vantor::Key32 key) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", key.GetValue());
    return std::string(text);
  };
  // (The test engine has no category, hence no type field.)
  for (const Vantor::Key32 kept : {kCompany, kProduct, kPins, kHash, Quarry::kCreated, Quarry::kModified})
    EXPECT_NE(keys.find(hex(kept)), std::string::npos) << hex(kept) << "\n" << keys;
  // These absence checks would pass on empty output; the loop above, which needs its keys present,
  // rules that out.
  for (const Vantor::Key32 left : {kName, kPath, kFileType})
    EXPECT_EQ(keys.find(hex(left)), std::string::npos) << hex(left) << "\n" << keys;
  EXPECT_EQ(keys.find("7c898026"), std::string::npos) << "no name";
}

}  // namespace
}  // namespace Plexa::Nimbus
