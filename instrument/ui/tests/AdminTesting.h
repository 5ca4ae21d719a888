#pragma once

#include "framework/system/primitives/Thread.h"
#include "instrument/ui/AdminContentPanel.h"
#include "shell/tests/ShellFixture.h"

#include <stdlib.h>

#include <chrono>
#include <string>

// What the admin frame's tests share.

namespace Plexa::Nimbus::Testing {

/// The shell's fixture, naming the service at sHost, when it is set, before
/// the shell library (and with it the service client) starts.
class AdminShell : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (sHost.empty()) return;
    setenv("KERF_SERVICE_SERVER", sHost.c_str(), 1);
    setenv("KERF_SERVICE_PATH", "quarry/api.php", 1);
    setenv("KERF_SERVICE_CERTIFICATES", sCertificate.c_str(), 1);
  }
  void TearDown() override {
    ShellTest::TearDown();
    for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
  }

 public:
  static inline std::string sHost;
  static inline std::string sCertificate;
};

/// Clock ticks of panel until its job is gone; whether it went within limit.
inline bool RunJobOut(Admin::ContentPanel& panel, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (panel.GetJob()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Vantor::System::SuspendThread(2);
    panel.OnClock(0.025f);
  }
  return true;
}

}  // namespace Plexa::Nimbus::Testing
