#pragma once

#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Reference.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/PropertySet.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/tests/AppFixture.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/tests/ShellTesting.h"
#include "shell/tests/TestInstance.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ORV::Testing {

/// Each test in a temporary home: the user's data and desktop folders lie in
/// a folder of its own, the service settings name no server unless the test
/// sets them, and the debug log keeps its ring so that tests can read what
/// was logged. The App is built after the folders are chosen, since it takes
/// them at its start.
class ShellTest : public Vantor::System::Linux::AppTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-shell-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mHome = pattern;
    setenv("KERF_FOLDER_USER_DATA", (mHome + "/data").c_str(), 1);
    setenv("KERF_FOLDER_DESKTOP", (mHome + "/desktop").c_str(), 1);
    for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
    AppTest::SetUp();
    mLog = &Vantor::Debug::Enable(*mApp, Vantor::Reference<Vantor::System::File>());
    mLogStart = Vantor::Debug::GetRingCount();
  }
  void TearDown() override {
    mInstances.clear();
    mLog = nullptr;
    AppTest::TearDown();
    unsetenv("KERF_FOLDER_USER_DATA");
    unsetenv("KERF_FOLDER_DESKTOP");
    std::error_code ignored;
    std::filesystem::remove_all(mHome, ignored);
  }

  /// A shell instance on the bare host; the first one builds the library.
  TestInstance& Open() {
    mInstances.emplace_back(&MakeInstance(mHost));
    return *mInstances.back();
  }
  /// Drops every instance: the library goes with the last.
  void CloseAll() { mInstances.clear(); }

  /// The product's folder, "<data>/Orvane/Kerf/".
  std::string ProductFolder() const { return mHome + "/data/Orvane/Kerf/"; }
  std::string PrefsPath() const { return ProductFolder() + "prefs"; }
  /// The bytes the prefs file holds under key, in hex; "(absent)" without
  /// them, "(undecodable)" for a file that does not read.
  std::string StoredSettingHex(Vantor::Key32 key) const {
    std::ifstream file(PrefsPath(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    Vantor::File::PropertySet settings;
    Vantor::Data::Decoder decoder(View(bytes));
    if (!settings.Decode(decoder)) return "(undecodable)";
    const Bytes* value = FindSetting(settings, key);
    if (!value) return "(absent)";
    std::string hex;
    for (unsigned char byte : value->GetValue()) {
      static constexpr char kDigits[] = "0123456789abcdef";
      hex += kDigits[byte >> 4];
      hex += kDigits[byte & 15];
    }
    return hex;
  }

  /// The messages of a debug namespace logged since the test began.
  std::vector<std::string> Logged(const char* space = "File") const { return LoggedSince(mLogStart, space); }

  /// Ticks the main timer count times.
  void Tick(unsigned int count = 1) {
    for (unsigned int i = 0; i < count; ++i) mApp->OnTimer();
  }
  /// Ticks until done says so, for up to twenty seconds.
  template <class Done>
  bool TickUntil(Done done) {
    return WaitUntil([&] {
      Tick();
      return done();
    });
  }

  /// Starts the shell program (tests/data/ShellProgram.cpp) with arguments
  /// in this test's folders; its process id.
  static pid_t StartProgram(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ORV_SHELL_PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    return pid;
  }
  /// Waits for the process's end: its exit code, -1 when a signal ended it.
  static int WaitProgram(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  /// Ends the process at once, as a crash would.
  static void KillProgram(pid_t pid) {
    kill(pid, SIGKILL);
    WaitProgram(pid);
  }

  static Vantor::WString Wide(const std::string& text) {
    Vantor::WString wide;
    Vantor::DecodeUTF8(Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size())), wide);
    return wide;
  }

  std::string mHome;
  BareHost mHost;
  std::vector<Vantor::Reference<TestInstance, false>> mInstances;
  Vantor::Reference<Vantor::Debug::Library, false> mLog;
  unsigned int mLogStart = 0;
};

}  // namespace ORV::Testing
