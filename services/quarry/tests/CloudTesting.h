#pragma once

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/Library.h"
#include "framework/system/Library.h"
#include "framework/system/Task.h"
#include "framework/system/linux/App.h"
#include "framework/system/primitives/Thread.h"
#include "framework/system/tests/LocalServer.h"
#include "framework/testing/RunTool.h"
#include "services/quarry/Cloud.h"
#include "services/quarry/CloudAPI.h"
#include "services/quarry/Constants.h"
#include "services/quarry/Session.h"
#include "shell/tether/Account.h"
#include "shell/tether/Configuration.h"
#include "shell/tether/Library.h"
#include "shell/tether/Product.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quarry::Testing {

/// The cloud namespace of the tests.
inline constexpr char kSpace[] = "Kerf";
/// The seeded repositories: R1 lists nobody, R2 lets user 34 write and user 9 administer.
inline constexpr std::uint32_t kR1 = 0x0A0B0C01u;
inline constexpr std::uint32_t kR2 = 0x0A0B0C02u;
inline constexpr std::string_view kR1Schema = R"(<Schema><Properties title="R1"/><Structure/></Schema>)";
inline constexpr std::string_view kR2Schema =
    R"(<Schema><Properties title="R2" write="34" admin="9"/><Structure/></Schema>)";
/// The seeded chunk's path below "chunks/": a chunk of R1 in kSpace.
inline constexpr char kChunkPath[] = "Kerf/010c0b0a/55667788/99aabbcc";

inline std::string HexName(std::uint32_t key) {
  char name[9];
  std::snprintf(name, sizeof name, "%02x%02x%02x%02x", key & 0xFF, key >> 8 & 0xFF, key >> 16 & 0xFF, key >> 24);
  return name;
}

/// What a shell command printed, whatever its end.
inline std::string Printed(const std::string& command) { return Vantor::Testing::CommandOutput(command); }

/// The whole of the file at path; empty when it cannot be read.
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// quarry-server on 127.0.0.1 at a free port over a fresh certificate and
/// database, seeded with the accounts 34, 56 and 9, R1, R2, the further
/// repositories given (key, schema; in namespace space), one chunk and the
/// further chunks given (path below "chunks/<space>/", bytes). Stopped and
/// its folder removed when the object ends.
/// Ticks the main timer until done says so, for up to a minute (a batch of
/// the server's largest body takes tens of seconds under ThreadSanitizer on
/// a busy machine); whether it did.
template <class Done>
bool TickMainTimerUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Vantor::System::TickMainTimer();
    Vantor::System::SuspendThread(2);
  }
  return true;
}

/// Signs in to the service as the account of email; whether the server let it.
inline bool SignInAs(const char* email, const char* password) {
  int outcome = 0;
  Vantor::Reference<tether::Detail::HttpRequest> request(&tether::Login(
      Vantor::CStringView(email), Vantor::CStringView(password), [&outcome] { outcome = 1; },
      [&outcome](const tether::Detail::Messages&) { outcome = 2; }));
  return TickMainTimerUntil([&outcome] { return outcome != 0; }) && outcome == 1;
}

class QuarryServer {
 public:
  using Repositories = std::vector<std::pair<std::uint32_t, std::string>>;
  using Chunks = std::vector<std::pair<std::string, std::string>>;

  /// The further repositories go into the namespace space.
  explicit QuarryServer(Repositories further = {}, std::string space = kSpace, Chunks chunks = {})
      : mCore(&Vantor::AquireLibrary()), mFurther(std::move(further)), mChunks(std::move(chunks)),
        mSpace(std::move(space)) {
    char pattern[] = "/tmp/kerf-quarry-server-XXXXXX";
    if (!mkdtemp(pattern)) return;
    mFolder = pattern;
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                                mFolder + "/key.pem -out " + GetCertificate() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    WriteSeed();
    Start();
  }
  ~QuarryServer() {
    // Its folder goes once it has ended: a server still closing its files
    // used to outlive the test and leave the folder half removed.
    mServer->Terminate();
    mServer->Wait();
    mServer = Vantor::Reference<Vantor::System::Task>();
    std::error_code ignored;
    if (!mFolder.empty()) std::filesystem::remove_all(mFolder, ignored);
  }
  QuarryServer(const QuarryServer&) = delete;
  QuarryServer& operator=(const QuarryServer&) = delete;

  /// "127.0.0.1:port", empty when the server did not come up.
  const std::string& GetHost() const noexcept { return mHost; }
  std::string GetCertificate() const { return mFolder + "/cert.pem"; }
  std::string GetDatabase() const { return mFolder + "/store.sqlite"; }
  std::string GetSeed() const { return mFolder + "/seed"; }
  const std::string& GetFolder() const noexcept { return mFolder; }

 private:
  static void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  void WriteSeed() {
    const std::filesystem::path seed = GetSeed();
    Write(seed / "accounts", "34 user34@example.com secret34\n56 user56@example.com secret56\n"
                             "9 admin@example.com secret09\n");
    const std::filesystem::path space = seed / "repositories" / kSpace;
    Write(space / (HexName(kR1) + ".xml"), std::string(kR1Schema));
    Write(space / (HexName(kR2) + ".xml"), std::string(kR2Schema));
    for (const auto& [key, schema] : mFurther)
      Write(seed / "repositories" / mSpace / (HexName(key) + ".xml"), schema);
    std::string chunk;
    for (int i = 0; i < 70000; ++i) chunk.push_back(static_cast<char>(i * 31 + i / 256));
    Write(seed / "chunks" / kChunkPath, chunk);
    for (const auto& [path, bytes] : mChunks) Write(seed / "chunks" / mSpace / path, bytes);
  }

  /// Starts the server on a free port it picks itself, and waits for the
  /// port file it writes once it is ready.
  void Start() {
    const std::string portFile = mFolder + "/port";
    using Vantor::System::LocalServer;
    const std::vector<Vantor::WString> arguments{
        LocalServer::Wide("--port-file"),   LocalServer::Wide(portFile),
        LocalServer::Wide("--database"),    LocalServer::Wide(GetDatabase()),
        LocalServer::Wide("--certificate"), LocalServer::Wide(GetCertificate()),
        LocalServer::Wide("--key"),         LocalServer::Wide(mFolder + "/key.pem"),
        LocalServer::Wide("--seed"),        LocalServer::Wide(GetSeed())};
    mServer = Vantor::System::Task::Create(LocalServer::Wide(QUARRY_SERVER_PROGRAM),
                                           {arguments.data(), static_cast<unsigned int>(arguments.size())});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(portFile)) {
      if (std::chrono::steady_clock::now() > deadline || !mServer->IsBusy()) return;
      Vantor::System::SuspendThread(10);
    }
    mHost = "127.0.0.1:" + ReadText(portFile);
  }

  Vantor::Reference<Vantor::Object, false> mCore;
  Repositories mFurther;
  Chunks mChunks;
  std::string mSpace;
  std::string mFolder;
  std::string mHost;
  Vantor::Reference<Vantor::System::Task> mServer;
};

/// The product the tests register with the service client.
class CloudProduct final : public tether::Product {
 public:
  CloudProduct() : Product(Vantor::File::PropertySet()), mVendor("Orvane"), mName("Kerf") {}
  unsigned int GetID() const override { return 7; }
  const Vantor::CString& GetVendor() const override { return mVendor; }
  const Vantor::CString& GetName() const override { return mName; }

 private:
  Vantor::CString mVendor;
  Vantor::CString mName;
};

/// The service client of a test on server, with its certificate trusted and
/// the product registered, and user data in a folder of its own. When the
/// object ends it waits for the client's requests, then lets everything go;
/// sessions must have ended first.
class ServiceClient {
 public:
  explicit ServiceClient(const QuarryServer& server) {
    char pattern[] = "/tmp/kerf-quarry-cloud-XXXXXX";
    if (!mkdtemp(pattern)) return;
    mRoot = pattern;
    setenv("KERF_FOLDER_USER_DATA", mRoot.c_str(), 1);
    mApp = &Vantor::System::Linux::App::Aquire();
    mFiles = &Vantor::File::AquireLibrary(*mCore);
    const std::string& host = server.GetHost();
    mLibrary = &tether::AquireLibrary(
        *mFiles, tether::Configuration::Make(Vantor::CStringView(host.data(), static_cast<unsigned int>(host.size())),
                                             Vantor::CStringView("quarry/api.php", 14),
                                             Vantor::System::LocalServer::Wide(server.GetCertificate())));
    tether::Detail::GetLibrary().RegisterProduct(*new (Vantor::Heap{}) CloudProduct());
  }
  ~ServiceClient() {
    Settle();
    mLibrary = Vantor::Reference<Vantor::Object, false>();
    mFiles = Vantor::Reference<Vantor::Object, false>();
    mApp = Vantor::Reference<Vantor::Object>();
    unsetenv("KERF_FOLDER_USER_DATA");
    if (!mRoot.empty()) std::filesystem::remove_all(mRoot);
  }
  ServiceClient(const ServiceClient&) = delete;
  ServiceClient& operator=(const ServiceClient&) = delete;

  /// Ticks until the service client has finished every request.
  static bool Settle() {
    if (!tether::Detail::LibraryExists()) return true;
    return TickMainTimerUntil([] { return tether::Detail::GetLibrary().GetRequests().Empty(); });
  }

  /// The user data folder; empty when it could not be made.
  const std::string& GetRoot() const noexcept { return mRoot; }

 private:
  Vantor::Reference<Vantor::Library, false> mCore{&Vantor::AquireLibrary()};
  std::string mRoot;
  Vantor::Reference<Vantor::Object> mApp;
  Vantor::Reference<Vantor::Object, false> mFiles;
  Vantor::Reference<Vantor::Object, false> mLibrary;
};

/// The record store session with the cloud namespace kSpace.
inline Vantor::Reference<Session> AquireCloudSession() {
  Vantor::Reference<Session> session(&Session::Aquire(false));
  Cloud::RegisterNamespace(*session, Vantor::CStringView(kSpace, 4));
  return session;
}

/// A request that records what it hears.
class RecordingRequest final : public Request {
  VANTOR_OBJECT_CLASS(RecordingRequest, Request, "Quarry::Testing::RecordingRequest")
 public:
  void OnAbort() override { heard.push_back("abort"); }
  void OnResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder) override {
    const auto* bytes = reinterpret_cast<const char*>(decoder.GetCursor());
    heard.push_back(std::to_string(key.GetValue()) + ":" + std::string(bytes, decoder.GetRemaining()));
  }
  void OnFail() override { heard.push_back("fail"); }

  std::vector<std::string> heard;
};

/// What the record store's log namespace printed, with each line's level.
struct LogCapture {
  LogCapture() : mOld(log.GetOutput()) {
    sLines.clear();
    log.SetOutput(&Capture);
  }
  ~LogCapture() { log.SetOutput(mOld); }

  static void Capture(Vantor::Key32, Vantor::Debug::LogType type, Vantor::CStringView text) {
    sLines.emplace_back(type, std::string(text.GetData(), text.GetSize()));
  }

  static inline std::vector<std::pair<int, std::string>> sLines;

 private:
  Vantor::Debug::OutputRoutine mOld;
};

/// One quarry-server for the suite; per test the App whose ticks the test
/// drives, the service client on the server with its certificate trusted,
/// and a session with the cloud namespace kSpace.
class CloudTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sServer = new QuarryServer(); }
  static void TearDownTestSuite() {
    delete sServer;
    sServer = nullptr;
  }

  void SetUp() override {
    ASSERT_FALSE(sServer->GetHost().empty()) << "quarry-server and openssl run the tests' server";
    mClient = std::make_unique<ServiceClient>(*sServer);
    mRoot = mClient->GetRoot();
    ASSERT_FALSE(mRoot.empty());
    mSession = AquireCloudSession();
  }
  void TearDown() override {
    mSession = Vantor::Reference<Session>();
    mClient.reset();
  }

  static Cloud::API& Api() { return Cloud::API::Get(Vantor::CStringView(kSpace, 4)); }

  /// Ticks the main timer until done says so, for up to ten seconds.
  template <class Done>
  bool TickUntil(Done done) {
    return TickMainTimerUntil(done);
  }
  /// Ticks until the service client has finished every request.
  bool Settle() { return ServiceClient::Settle(); }

  /// Signs in as the seeded account of email; whether the server let it.
  bool SignIn(const char* email, const char* password) { return SignInAs(email, password); }

  /// The repositories level lists for the signed-in user, in reply order; "failed" on failure.
  std::vector<std::string> List(AccessLevel level, int* calls = nullptr) {
    std::vector<std::string> listed;
    bool done = false;
    int count = 0;
    Vantor::Reference<Request> request(&Cloud::GetRepositories(
        Vantor::CStringView(kSpace, 4), level,
        [&](Vantor::ArrayViewOfType<const Repository> repositories) {
          ++count;
          for (const Repository& repository : repositories) listed.push_back(HexName(repository.Get<0>().GetValue()));
          done = true;
        },
        [&] {
          listed.push_back("failed");
          done = true;
        }));
    EXPECT_TRUE(TickUntil([&done] { return done; }));
    Settle();
    if (calls) *calls = count;
    return listed;
  }

  static inline QuarryServer* sServer = nullptr;

  std::unique_ptr<ServiceClient> mClient;
  Vantor::Reference<Session> mSession;
  std::string mRoot;
};

}  // namespace Quarry::Testing
