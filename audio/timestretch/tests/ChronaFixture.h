#pragma once

#include "audio/timestretch/Analysis.h"
#include "audio/timestretch/Library.h"
#include "audio/timestretch/Log.h"
#include "framework/core/Reference.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/primitives/Thread.h"
#include "framework/system/tests/AppFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Chrona::Testing {

/// The platform library over a caches folder of the test's own under /tmp,
/// removed afterwards; Hold acquires the time-stretch library, which the
/// fixture lets go before the platform library ends.
class ChronaTest : public Vantor::System::Linux::AppTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-chrona-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
    mCaches = mRoot + "/caches/";
    std::filesystem::create_directories(mCaches);
    setenv("KERF_FOLDER_CACHES", mCaches.c_str(), 1);
    AppTest::SetUp();
  }
  void TearDown() override {
    mLibrary = nullptr;
    mLog = nullptr;
    AppTest::TearDown();
    unsetenv("KERF_FOLDER_CACHES");
    std::error_code ignored;
    std::filesystem::remove_all(mRoot, ignored);
  }

  Library& Hold() {
    mLibrary = AquireLibrary();
    return static_cast<Library&>(*mLibrary);
  }

  /// Whether done holds, asked every 10 ms; the bound only keeps a hung job from reaching CTest's timeout,
  /// since a minute of audio takes over twenty seconds under the sanitizers on a busy machine.
  template <class Done>
  static bool Eventually(Done done) {
    for (int i = 0; i < 9000 && !done(); ++i) Vantor::System::SuspendThread(10);
    return done();
  }

  static bool WaitFinished(const Analysis& analysis) {
    return Eventually([&]() -> bool { return analysis.GetProgress().finished; });
  }

  /// Keeps the debug log's ring, with its clock, from here on.
  void EnableLog() {
    mLog = &Vantor::Debug::Enable(*mApp, Vantor::Reference<Vantor::System::File>());
    mLogStart = Vantor::Debug::GetRingCount();
  }
  /// The lines logged to "Chrona" since EnableLog, oldest first.
  std::vector<std::string> LoggedLines() const {
    std::vector<std::string> lines;
    for (unsigned int i = mLogStart; i != Vantor::Debug::GetRingCount(); ++i) {
      const Vantor::Debug::RingEntry entry = Vantor::Debug::GetRingEntry(i);
      if (entry.key != log.GetKey().GetValue()) continue;
      lines.emplace_back(entry.GetText().GetData(), entry.GetText().GetSize());
    }
    return lines;
  }

  std::string mRoot;
  std::string mCaches;
  Vantor::Reference<Vantor::Object, false> mLibrary;
  Vantor::Reference<Vantor::Debug::Library, false> mLog;
  unsigned int mLogStart = 0;
};

}  // namespace Chrona::Testing
