#pragma once

#include "framework/core/Library.h"
#include "framework/system/tests/LocalServer.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

namespace ORV::Testing {

/// A tests' server (the python script kScript, see LocalServer) over TLS,
/// one per suite, named in the service settings with its certificate
/// trusted before each test opens its shell instance. The script is given
/// as a constant array: inline constexpr char kMyServer[] = MY_SERVER_SCRIPT;
template <const char* kScript>
class LocalServerTest : public ShellTest {
 protected:
  static void SetUpTestSuite() {
    sCore = &Vantor::AquireLibrary();
    sCore->Retain();
    sServer = new Vantor::System::LocalServer;
    sHost = sServer->Start(kScript, true);
  }
  static void TearDownTestSuite() {
    delete sServer;
    sServer = nullptr;
    sCore->Release();
  }

  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_FALSE(sHost.empty()) << "python3 and openssl run the tests' server";
    UseServer();
  }
  void TearDown() override {
    for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
    ShellTest::TearDown();
  }

  /// The server and its certificate, read by the next shell library that starts.
  static void UseServer() {
    setenv("KERF_SERVICE_SERVER", sHost.c_str(), 1);
    setenv("KERF_SERVICE_CERTIFICATES", sServer->GetCertificate().c_str(), 1);
  }

  static inline Vantor::Library* sCore = nullptr;
  static inline Vantor::System::LocalServer* sServer = nullptr;
  static inline std::string sHost;
};

}  // namespace ORV::Testing
