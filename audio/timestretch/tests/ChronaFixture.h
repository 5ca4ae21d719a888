#pragma once

#include "audio/timestretch/Library.h"
#include "framework/core/Reference.h"
#include "framework/system/tests/AppFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
    AppTest::TearDown();
    unsetenv("KERF_FOLDER_CACHES");
    std::error_code ignored;
    std::filesystem::remove_all(mRoot, ignored);
  }

  Library& Hold() {
    mLibrary = AquireLibrary();
    return static_cast<Library&>(*mLibrary);
  }

  std::string mRoot;
  std::string mCaches;
  Vantor::Reference<Vantor::Object, false> mLibrary;
};

}  // namespace Chrona::Testing
