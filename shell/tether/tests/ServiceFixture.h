#pragma once

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/Library.h"
#include "framework/system/tests/AppFixture.h"
#include "framework/system/tests/LocalServer.h"
#include "shell/tether/Library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tether {

using namespace Vantor;

/// The product the tests register.
class TestProduct final : public Product {
 public:
  TestProduct() : Product(File::PropertySet()), mVendor("Orvane"), mName("Kerf") {}
  unsigned int GetID() const override { return 7; }
  const CString& GetVendor() const override { return mVendor; }
  const CString& GetName() const override { return mName; }

 private:
  CString mVendor;
  CString mName;
};

inline std::string Text(ArrayViewOfType<const unsigned char> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}
inline std::string Text(CStringView text) { return std::string(text.GetData(), text.GetSize()); }

/// The tests' server for one suite (TLS when secure), with the core library
/// held across the suite, so that the server's task never outlives the
/// allocator it came from.
struct SuiteServer {
  explicit SuiteServer(bool secure) : core(&Vantor::AquireLibrary()) {
    host = server.Start(TETHER_SERVICE_SCRIPT, secure);
  }

  CStringView GetHost() const { return CStringView(host.data(), static_cast<unsigned int>(host.size())); }

  Reference<Object, false> core;
  System::LocalServer server;
  std::string host;
};

/// The tests' web service over TLS, shared by the tests of a suite, the
/// App whose ticks each test drives by hand, and the service client library,
/// built by each test on the server with the server's certificate trusted.
/// The server keeps every body it receives (Body).
class ServiceTest : public System::Linux::AppTest {
 protected:
  static void SetUpTestSuite() { sSuite = new SuiteServer(true); }
  static void TearDownTestSuite() {
    delete sSuite;
    sSuite = nullptr;
  }

  void SetUp() override {
    AppTest::SetUp();
    ASSERT_FALSE(sSuite->host.empty()) << "python3 and openssl run the tests' service";
    mFiles = &File::AquireLibrary(*mCore);
  }
  void TearDown() override {
    mLibrary = Reference<Object, false>();
    mFiles = Reference<Object, false>();
    AppTest::TearDown();
  }

  /// The library on the tests' service with loginURL as the account path,
  /// with the test product registered.
  void StartLibrary(const char* loginURL = "api/service") {
    StartLibrary(Configuration::Make(Host(), CStringView(loginURL),
                                     System::LocalServer::Wide(sSuite->server.GetCertificate())));
  }
  void StartLibrary(const Configuration& configuration) {
    mLibrary = &AquireLibrary(*mFiles, configuration);
    Detail::GetLibrary().RegisterProduct(
        *new (Vantor::Heap{}) TestProduct());
  }

  static CStringView Host() { return sSuite->GetHost(); }

  /// Ticks the main timer until done says so, for up to ten seconds.
  template <class Done>
  bool TickUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      mApp->OnTimer();
      System::SuspendThread(2);
    }
    return true;
  }

  /// Ticks until the library has finished every request.
  bool Settle() {
    return TickUntil([] { return Detail::GetLibrary().GetRequests().Empty(); });
  }

  /// How many bodies the server has received so far.
  static int BodyCount() {
    int count = 0;
    while (std::filesystem::exists(BodyPath(count + 1))) ++count;
    return count;
  }
  /// The index-th body the server received (from 1); waits for it up to ten seconds.
  static std::string Body(int index) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(BodyPath(index))) {
      if (std::chrono::steady_clock::now() > deadline) return "(no body)";
      System::SuspendThread(2);
    }
    std::ifstream in(BodyPath(index), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static inline SuiteServer* sSuite = nullptr;

  Reference<Object, false> mFiles;
  Reference<Object, false> mLibrary;

 private:
  static std::string BodyPath(int index) { return sSuite->server.GetFolder() + "/body-" + std::to_string(index); }
};

}  // namespace tether
