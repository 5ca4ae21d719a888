#include "instrument/app/IPC.h"

#include "framework/core/Reference.h"
#include "framework/core/UTF8.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/Files.h"
#include "framework/system/primitives/Clock.h"
#include "framework/system/tests/AppFixture.h"
#include "instrument/app/IPCPrivate.h"
#include "shell/Library.h"
#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Plexa {
namespace {

using ORV::Testing::RunTool;
using ORV::Testing::WaitUntil;
using Vantor::Reference;
using Vantor::WString;
using Private = IPC::Private;
namespace fs = std::filesystem;

constexpr unsigned int kServiceKey = 0x12345678;
constexpr unsigned int kClientKey = 0xCAFE0001;
/// Set for a copy of the test program started by another test: the caches
/// folder the two share and the file the copy writes its results to.
constexpr const char* kSharedCaches = "PLEXA_IPC_SHARED_CACHES";
constexpr const char* kResults = "PLEXA_IPC_RESULTS";

std::string Narrow(Vantor::WStringView text) {
  Vantor::CString utf8;
  Vantor::EncodeUTF8(text, utf8);
  return std::string(utf8.GetData(), utf8.GetSize());
}

WString Wide(const std::string& text) {
  WString wide;
  Vantor::DecodeUTF8(Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size())), wide);
  return wide;
}

Vantor::ArrayViewOfType<const unsigned char> View(const std::string& bytes) { return ORV::Testing::View(bytes); }

Vantor::Array<unsigned char> Message(const std::string& text) { return Vantor::Array<unsigned char>(View(text)); }

std::string Hex(unsigned int value) { return Narrow(Private::ToHex(value).GetView()); }

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

/// The names in a folder, sorted; none when it cannot be listed.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    names.push_back(entry->path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

/// Makes the file's time seconds ago.
void Age(const std::string& path, std::int64_t seconds) {
  ASSERT_TRUE(Vantor::System::SetFileTime(Wide(path), static_cast<std::uint64_t>(Vantor::System::GetTime() - seconds)));
}

std::uint64_t TimeOf(const std::string& path) {
  std::uint64_t time = 0;
  EXPECT_TRUE(Vantor::System::GetFileTime(Wide(path), time)) << path;
  return time;
}

/// Each test with a shell library of its own in a temporary home, whose
/// caches folder holds the service's tree (or the one a parent test shares),
/// and the debug log's ring open so that tests can read what was logged.
class IPCTest : public Vantor::System::Linux::AppTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-ipc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mHome = pattern;
    const char* shared = getenv(kSharedCaches);
    mCaches = shared ? std::string(shared) : mHome + "/caches/";
    setenv("KERF_FOLDER_CACHES", mCaches.c_str(), 1);
    setenv("KERF_FOLDER_USER_DATA", (mHome + "/data").c_str(), 1);
    setenv("KERF_FOLDER_DESKTOP", (mHome + "/desktop").c_str(), 1);
    for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
    AppTest::SetUp();
    mLog = &Vantor::Debug::Enable(*mApp, Reference<Vantor::System::File>());
    mLogStart = Vantor::Debug::GetRingCount();
    mLibrary = &ORV::Library::Aquire(7, Vantor::WStringView(L"Orvane"), Vantor::WStringView(L"Kerf"));
  }
  void TearDown() override {
    // The service ends with the library.
    mLibrary = nullptr;
    mLog = nullptr;
    AppTest::TearDown();
    for (const char* name : {"KERF_FOLDER_CACHES", "KERF_FOLDER_USER_DATA", "KERF_FOLDER_DESKTOP"}) unsetenv(name);
    std::error_code ignored;
    fs::remove_all(mHome, ignored);
  }

  IPC& Service() { return IPC::Aquire(kServiceKey); }
  std::string Root() const { return mCaches + "Orvane/" + Hex(kServiceKey) + "/"; }
  std::string FolderOf(const IPC::Instance& client) const { return Root() + Narrow(client.GetFolder().GetView()); }

  void Tick() { mApp->OnTimer(); }
  /// Ticks the main timer until done says so, for up to twenty seconds.
  template <class Done>
  bool TickUntil(Done done) {
    return WaitUntil([&] {
      Tick();
      return done();
    });
  }

  /// Whether text was logged on "File" since the test began.
  bool WasLogged(const std::string& text) const {
    const std::vector<std::string> messages = ORV::Testing::LoggedSince(mLogStart);
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  }

  std::string mHome;
  std::string mCaches;
  Reference<Vantor::Debug::Library, false> mLog;
  unsigned int mLogStart = 0;
  Reference<ORV::Library, false> mLibrary;
};

TEST_F(IPCTest, TheRootNamesTheServiceKeyLeastSignificantByteFirstAndTheFirstKeyWins) {
  IPC& service = Service();
  EXPECT_EQ(Narrow(service.GetRoot().GetView()), mCaches + "Orvane/78563412/");
  EXPECT_TRUE(fs::is_directory(Root()));
  EXPECT_EQ(&IPC::Aquire(0x0BADF00D), &service);
  EXPECT_FALSE(fs::exists(mCaches + "Orvane/" + Hex(0x0BADF00D)));
}

// Names in the root that were not eight hex digits were decoded all the
// same; now they name no client.
TEST_F(IPCTest, OnlyEightHexDigitsNameAKeyOrAnId) {
  struct Case {
    const wchar_t* name;
    bool read;
    unsigned int value;
  };
  const Case cases[] = {
      {L"78563412", true, 0x12345678},
      {L"0100cafe", true, 0xFECA0001},
      {L"0100CAFE", true, 0xFECA0001},
      {L"7856341", false, 0},
      {L"785634120", false, 0},
      {L"7856341g", false, 0},
      {L"desc", false, 0},
      {L"", false, 0},
      {L"78 63412", false, 0},
      {L"7856341\u00e9", false, 0},
  };
  for (const Case& c : cases) {
    unsigned int value = 7;
    EXPECT_EQ(Private::ToBytes(c.name, value), c.read) << Narrow(c.name);
    EXPECT_EQ(value, c.read ? c.value : 7u) << Narrow(c.name);
  }
  EXPECT_EQ(Hex(0x12345678), "78563412");
  EXPECT_EQ(Narrow(Private::MakePath(1).GetView()), "01000000/");
}

TEST_F(IPCTest, RegistrationsUnderOneKeyTakeConsecutiveIdsAndWriteTheirFolders) {
  IPC& service = Service();
  IPC::Instance first(service, kClientKey, View("first client"));
  IPC::Instance second(service, kClientKey, View("second"));
  ASSERT_TRUE(first.IsRegistered());
  ASSERT_TRUE(second.IsRegistered());
  EXPECT_EQ(second.GetID(), first.GetID() + 1);
  EXPECT_EQ(Narrow(first.GetFolder().GetView()), Hex(kClientKey) + "/" + Hex(first.GetID()) + "/");
  EXPECT_EQ(Entries(FolderOf(first)), (std::vector<std::string>{"alive", "desc", "inbox"}));
  EXPECT_EQ(Contents(FolderOf(first) + "desc"), "first client");
  EXPECT_EQ(Contents(FolderOf(second) + "desc"), "second");
  EXPECT_TRUE(fs::is_directory(FolderOf(second) + "inbox"));
  EXPECT_LE(Vantor::System::GetTime() - static_cast<std::int64_t>(TimeOf(FolderOf(second) + "alive")), 2);
  EXPECT_TRUE(fs::exists(Root() + "touch"));
  EXPECT_TRUE(WasLogged("CreateClient"));
}

TEST_F(IPCTest, ARegistrationPassesOverAnIdFolderThatAnotherProcessMade) {
  IPC& service = Service();
  const unsigned int taken = Private::st_id + 1;
  fs::create_directories(Root() + Hex(kClientKey) + "/" + Hex(taken));
  IPC::Instance client(service, kClientKey, View("late"));
  EXPECT_EQ(client.GetID(), taken + 1);
  EXPECT_TRUE(Entries(Root() + Hex(kClientKey) + "/" + Hex(taken)).empty());
}

TEST_F(IPCTest, UnregisteringEmptiesTheClientFolderAndKeepsItSoItsIdStaysTaken) {
  IPC& service = Service();
  std::string folder;
  {
    IPC::Instance client(service, kClientKey, View("brief"));
    folder = FolderOf(client);
    std::ofstream(folder + "inbox/01000000") << "unread";
  }
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(Entries(folder).empty());
}

TEST_F(IPCTest, ThreeMessagesBecomeThreeInboxFilesNamedAfterConsecutiveCounterValues) {
  IPC& service = Service();
  IPC::Instance sender(service, kClientKey, View("sender"));
  IPC::Instance receiver(service, kClientKey + 1, View("receiver"));
  const IPC::ClientID to(receiver.GetKey(), receiver.GetID());
  for (const char* text : {"one", "two", "three"}) EXPECT_TRUE(sender.SendMessage(to, Message(text)));
  const std::string inbox = FolderOf(receiver) + "inbox/";
  ASSERT_TRUE(TickUntil([&] { return Entries(inbox).size() == 3; }));

  const std::vector<std::string> names = Entries(inbox);
  unsigned int first = 0;
  ASSERT_TRUE(Private::ToBytes(Wide(names[0]).GetView(), first));
  // The names sort by their lowest byte first; these three stay below a carry.
  EXPECT_EQ(names, (std::vector<std::string>{Hex(first), Hex(first + 1), Hex(first + 2)}));
  EXPECT_EQ(Contents(inbox + Hex(first)), "one");
  EXPECT_EQ(Contents(inbox + Hex(first + 1)), "two");
  EXPECT_EQ(Contents(inbox + Hex(first + 2)), "three");
  std::istringstream counter(RunTool("od -An -tu4 " + Root() + "counter"));
  unsigned int last = 0;
  EXPECT_TRUE(counter >> last);
  EXPECT_EQ(last, first + 2);
}

// More than 32 unread messages overwrote the oldest ones; a full ring now
// refuses the newest, and every message it took arrives.
TEST_F(IPCTest, AFullOutgoingRingRefusesAMessageInsteadOfOverwritingAnUnreadOne) {
  IPC& service = Service();
  IPC::Instance sender(service, kClientKey, View("sender"));
  IPC::Instance receiver(service, kClientKey + 1, View("receiver"));
  const IPC::ClientID to(receiver.GetKey(), receiver.GetID());
  // No tick yet: the background task has not started and reads nothing.
  for (int i = 0; i < 32; ++i) EXPECT_TRUE(sender.SendMessage(to, Message(std::to_string(i)))) << i;
  EXPECT_FALSE(sender.SendMessage(to, Message("32")));

  const std::string inbox = FolderOf(receiver) + "inbox/";
  ASSERT_TRUE(TickUntil([&] { return Entries(inbox).size() == 32; }));
  std::set<std::string> arrived;
  for (const std::string& name : Entries(inbox)) arrived.insert(Contents(inbox + name));
  std::set<std::string> sent;
  for (int i = 0; i < 32; ++i) sent.insert(std::to_string(i));
  EXPECT_EQ(arrived, sent);
}

// An entry shorter than its 8 destination bytes made the writer read past
// it; such an entry is now passed over without taking a counter value.
TEST_F(IPCTest, AnOutgoingEntryTooShortForADestinationIsPassedOver) {
  IPC& service = Service();
  IPC::Instance receiver(service, kClientKey, View("receiver"));
  std::ofstream(Root() + "counter", std::ios::binary).write("\x09\x00\x00\x00", 4);
  Reference<IPC::ByteBlock> shortEntry(*new (Vantor::Heap{}) IPC::ByteBlock(Message("12345")));
  ASSERT_TRUE(Private::GetOutgoing(service).Write(shortEntry));
  ASSERT_TRUE(receiver.SendMessage({receiver.GetKey(), receiver.GetID()}, Message("whole")));
  Private::SendMessages(service);
  EXPECT_EQ(Entries(FolderOf(receiver) + "inbox"), (std::vector<std::string>{Hex(10)}));
  EXPECT_EQ(Contents(FolderOf(receiver) + "inbox/" + Hex(10)), "whole");
}

// A message file was made empty and filled afterwards, so a reader could
// take a message before its bytes were there; it now moves in whole.
TEST_F(IPCTest, AMessageReachesTheInboxWholeOrNotAtAll) {
  IPC& service = Service();
  IPC::Instance receiver(service, kClientKey, View("receiver"));
  const Vantor::WString folder = Wide(FolderOf(receiver));
  const std::string bytes = "whole message";
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  ASSERT_TRUE(Private::Deliver(folder.GetView(), Private::ToHex(5).GetView(), data, bytes.size()));
  EXPECT_EQ(Contents(FolderOf(receiver) + "inbox/" + Hex(5)), bytes);
  EXPECT_EQ(Entries(FolderOf(receiver)), (std::vector<std::string>{"alive", "desc", "inbox"}));

  fs::remove_all(FolderOf(receiver) + "inbox");
  EXPECT_FALSE(Private::Deliver(folder.GetView(), Private::ToHex(6).GetView(), data, bytes.size()));
  EXPECT_EQ(Entries(FolderOf(receiver)), (std::vector<std::string>{"alive", "desc"}));
}

// A counter file of another length started again at 1 at every message,
// because the 4 bytes written left its length as it was: every message
// then took number 1 and overwrote the one before in the inbox.
TEST_F(IPCTest, ACounterOfAnotherLengthStartsAgainAtOneAndCountsOnFromThere) {
  IPC& service = Service();
  std::ofstream(Root() + "counter", std::ios::binary) << "12345";
  EXPECT_EQ(Private::Increment(service, service.GetRoot(), Private::kCounter), 1u);
  EXPECT_EQ(fs::file_size(Root() + "counter"), 4u);
  EXPECT_EQ(Private::Increment(service, service.GetRoot(), Private::kCounter), 2u);
  EXPECT_EQ(Contents(Root() + "counter"), std::string("\x02\x00\x00\x00", 4));
}

// Touch tried again every 25 ms for ever when its file could never be
// made; registration too would never have ended.
TEST_F(IPCTest, TouchAndRegistrationThatCanNeverSucceedEnd) {
  IPC& service = Service();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Private::Touch(Wide(Root() + "missing/").GetView(), Private::kAlive));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

  fs::remove_all(Root());
  IPC::Instance client(service, kClientKey, View("homeless"));
  EXPECT_FALSE(client.IsRegistered());
  EXPECT_EQ(client.GetID(), 0u);
  EXPECT_FALSE(fs::exists(Root()));
}

TEST_F(IPCTest, PurgingDeletesAClientUntouchedForSixtyOneSecondsAndKeepsOneOfFiftyNine) {
  IPC& service = Service();
  // Clients of another process, as it left them.
  const std::string dead = Root() + Hex(kClientKey) + "/" + Hex(0x7000) + "/";
  const std::string living = Root() + Hex(kClientKey) + "/" + Hex(0x7001) + "/";
  const std::string silent = Root() + Hex(kClientKey) + "/" + Hex(0x7002) + "/";
  for (const std::string& folder : {dead, living, silent}) fs::create_directories(folder + "inbox");
  std::ofstream(dead + "inbox/" + Hex(3)) << "never read";
  std::ofstream(dead + "alive");
  std::ofstream(living + "alive");
  Age(dead + "alive", 61);
  Age(living + "alive", 59);

  Private::PurgeTheDead(service);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(living + "alive"));
  // Without an alive file nothing says it is dead.
  EXPECT_TRUE(fs::is_directory(silent + "inbox"));
  EXPECT_TRUE(fs::exists(Root() + "touch"));
  EXPECT_TRUE(WasLogged("purging"));
}

// This process's own clients were never entered in the instance map, so
// purging refreshed none of them and could delete a live client of its own.
TEST_F(IPCTest, PurgingRefreshesThisProcessesClientsBeforeJudgingThem) {
  IPC& service = Service();
  IPC::Instance client(service, kClientKey, View("mine"));
  Age(FolderOf(client) + "alive", 61);
  Private::PurgeTheDead(service);
  ASSERT_TRUE(fs::exists(FolderOf(client) + "alive"));
  EXPECT_LE(Vantor::System::GetTime() - static_cast<std::int64_t>(TimeOf(FolderOf(client) + "alive")), 2);
}

TEST_F(IPCTest, FoldersWhoseNamesAreNoHexIdsAreNeitherPurgedNorListed) {
  IPC& service = Service();
  const std::string foreignKey = Root() + "notahex1/" + Hex(1) + "/";
  const std::string foreignId = Root() + Hex(kClientKey) + "/old-client/";
  for (const std::string& folder : {foreignKey, foreignId}) {
    fs::create_directories(folder);
    std::ofstream(folder + "alive");
    std::ofstream(folder + "desc") << "odd";
    Age(folder + "alive", 600);
  }
  Private::PurgeTheDead(service);
  EXPECT_TRUE(fs::exists(foreignKey + "alive"));
  EXPECT_TRUE(fs::exists(foreignId + "alive"));

  Reference<IPC::ClientMap> previous;
  Private::CollectClients(service, previous);
  EXPECT_TRUE(previous->GetValue().Empty());
}

TEST_F(IPCTest, TheBackgroundTaskPublishesEveryClientWithItsDescription) {
  IPC& service = Service();
  IPC::Instance first(service, kClientKey, View("alpha"));
  IPC::Instance second(service, kClientKey + 1, View("beta"));
  // Another process's client.
  const std::string other = Root() + Hex(kClientKey) + "/" + Hex(0x9000) + "/";
  fs::create_directories(other);
  std::ofstream(other + "desc") << "gamma";

  Reference<IPC::ClientMap> clients;
  ASSERT_TRUE(TickUntil([&] {
    service.GetClients(clients);
    return clients.Get() && clients->GetValue().GetSize() == 3;
  }));
  auto description = [&](unsigned int key, unsigned int id) {
    const Vantor::Array<unsigned char>* bytes = clients->GetValue().SearchValue(IPC::ClientID(key, id), nullptr);
    return bytes ? ORV::Testing::AsString(bytes->GetView()) : std::string("(none)");
  };
  EXPECT_EQ(description(kClientKey, first.GetID()), "alpha");
  EXPECT_EQ(description(kClientKey + 1, second.GetID()), "beta");
  EXPECT_EQ(description(kClientKey, 0x9000), "gamma");
  ASSERT_TRUE(TickUntil([&] { return WasLogged("m_global_instances_changed_bg"); }));
}

TEST_F(IPCTest, WithoutATouchFileTheBackgroundTaskNeverListsTheClients) {
  IPC& service = Service();
  const std::string other = Root() + Hex(kClientKey) + "/" + Hex(0x9000) + "/";
  fs::create_directories(other);
  std::ofstream(other + "desc") << "unseen";
  for (int i = 0; i < 20; ++i) {
    Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Reference<IPC::ClientMap> clients;
  service.GetClients(clients);
  EXPECT_TRUE(clients->GetValue().Empty());
  EXPECT_FALSE(WasLogged("m_global_instances_changed_bg"));
}

// The incoming ring overwrote its oldest unread entries too; now a full
// ring takes no more.
TEST_F(IPCTest, CollectingAnInboxQueuesOneEntryPerMessageUntilTheRingIsFull) {
  IPC& service = Service();
  IPC::Instance receiver(service, kClientKey, View("receiver"));
  const std::string inbox = FolderOf(receiver) + "inbox";
  for (unsigned int number = 1; number <= 40; ++number) std::ofstream(inbox + "/" + Hex(number)) << number;

  const IPC::ClientID client(receiver.GetKey(), receiver.GetID());
  Private::CollectInbox(service, client, Wide(inbox).GetView());
  IPC::Ring& incoming = Private::GetIncoming(service);
  EXPECT_EQ(incoming.GetWriteCount(), 32u);
  Reference<IPC::ByteBlock> entry;
  ASSERT_TRUE(incoming.Read(entry));
  std::string expected(8, '\0');
  for (int i = 0; i < 4; ++i) {
    expected[i] = static_cast<char>(client.Get<0>() >> (8 * i));
    expected[4 + i] = static_cast<char>(client.Get<1>() >> (8 * i));
  }
  EXPECT_EQ(ORV::Testing::AsString(entry->GetValue().GetView()), expected);
  // The main thread's tick takes what is left.
  Tick();
  Tick();
  EXPECT_EQ(incoming.GetReadCount(), 32u);
  EXPECT_EQ(Entries(inbox).size(), 40u);
}

TEST_F(IPCTest, AClientThatOutlivesItsServiceUndoesNothing) {
  Reference<IPC::Instance, false> client(new (Vantor::Heap{}) IPC::Instance(Service(), kClientKey, View("late")));
  const std::string folder = FolderOf(*client);
  mLibrary = nullptr;
  EXPECT_FALSE(client->SendMessage({kClientKey, client->GetID()}, Message("to no one")));
  client = nullptr;
  EXPECT_TRUE(fs::exists(folder + "desc"));
}

/// What one process of the two does: registers clients and counts,
/// alternately; ids and numbers, in the order it got them.
struct Work {
  std::vector<unsigned int> ids;
  std::vector<unsigned int> numbers;
};

Work RegisterAndCount(IPC& service, unsigned int rounds) {
  Work work;
  std::vector<Reference<IPC::Instance, false>> clients;
  for (unsigned int round = 0; round < rounds; ++round) {
    clients.emplace_back(new (Vantor::Heap{}) IPC::Instance(service, kClientKey, View("worker")));
    work.ids.push_back(clients.back()->GetID());
    work.numbers.push_back(Private::Increment(service, service.GetRoot(), Private::kCounter));
  }
  return work;
}

constexpr unsigned int kRounds = 150;

// Run alone, one process; started by the next test, the copy beside it.
TEST_F(IPCTest, OneProcessRegisteringAndCountingNeverRepeatsAnIdOrANumber) {
  IPC& service = Service();
  const char* results = getenv(kResults);
  if (results) {
    std::ofstream(std::string(results) + ".ready");
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(std::string(results) + ".go"); }));
  }
  const Work work = RegisterAndCount(service, kRounds);
  EXPECT_EQ(std::set<unsigned int>(work.ids.begin(), work.ids.end()).size(), kRounds);
  EXPECT_EQ(std::count(work.ids.begin(), work.ids.end(), 0u), 0);
  EXPECT_TRUE(std::is_sorted(work.numbers.begin(), work.numbers.end()));
  EXPECT_EQ(std::set<unsigned int>(work.numbers.begin(), work.numbers.end()).size(), kRounds);
  if (!results) return;
  std::ofstream out(results);
  for (unsigned int i = 0; i < kRounds; ++i) out << work.ids[i] << ' ' << work.numbers[i] << '\n';
}

TEST_F(IPCTest, TwoProcessesRegisteringAndCountingAtOnceNeverShareAnIdOrANumber) {
  IPC& service = Service();
  const std::string results = mHome + "/copy-results";
  std::vector<std::string> variables;
  for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
  variables.push_back(std::string(kSharedCaches) + "=" + mCaches);
  variables.push_back(std::string(kResults) + "=" + results);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string program = fs::read_symlink("/proc/self/exe");
  std::string filter = "--gtest_filter=IPCTest.OneProcessRegisteringAndCountingNeverRepeatsAnIdOrANumber";
  char* argv[] = {program.data(), filter.data(), nullptr};
  pid_t copy = -1;
  ASSERT_EQ(posix_spawn(&copy, argv[0], nullptr, nullptr, argv, envp.data()), 0);

  const bool ready = WaitUntil([&] { return fs::exists(results + ".ready"); });
  std::ofstream(results + ".go");
  const Work work = RegisterAndCount(service, kRounds);
  int status = 0;
  ASSERT_EQ(waitpid(copy, &status, 0), copy);
  ASSERT_TRUE(ready);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy's own checks failed";

  std::set<unsigned int> ids(work.ids.begin(), work.ids.end());
  std::set<unsigned int> numbers(work.numbers.begin(), work.numbers.end());
  std::istringstream copied(Contents(results));
  unsigned int lines = 0;
  for (unsigned int id = 0, number = 0; copied >> id >> number; ++lines) {
    EXPECT_TRUE(ids.insert(id).second) << "id " << id << " twice";
    EXPECT_TRUE(numbers.insert(number).second) << "number " << number << " twice";
  }
  EXPECT_EQ(lines, kRounds);
  EXPECT_EQ(ids.size(), 2 * kRounds);
  // Every number from 1 on was handed out once.
  EXPECT_EQ(*numbers.rbegin(), 2 * kRounds);
  EXPECT_EQ(Entries(Root() + Hex(kClientKey)).size(), 2 * kRounds);
}

}  // namespace
}  // namespace Plexa
