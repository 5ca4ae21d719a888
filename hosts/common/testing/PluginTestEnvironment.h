#pragma once

#include "framework/system/Platform.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace Vantor::Testing {

/// The process of a plug-in wrapper's tests, played as the deliverable
/// inside a host: its application type, and its folders in a temporary home
/// chosen before the first instance opens, with no service server named, so
/// that no setting of the user's is read or written. One per test program:
///
///   [[maybe_unused]] ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(
///       new Vantor::Testing::PluginTestEnvironment("kerf-au", System::kApplicationAudioUnit));
class PluginTestEnvironment final : public ::testing::Environment {
 public:
  /// name begins the temporary folder's name.
  PluginTestEnvironment(const char* name, unsigned char applicationType)
      : mPattern(std::string("/tmp/") + name + "-XXXXXX"), mApplicationType(applicationType) {}

  void SetUp() override {
    ASSERT_NE(mkdtemp(mPattern.data()), nullptr);
    const std::string home = mPattern;
    setenv("KERF_FOLDER_USER_DATA", (home + "/data").c_str(), 1);
    setenv("KERF_FOLDER_DESKTOP", (home + "/desktop").c_str(), 1);
    for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
    System::kApplicationType = mApplicationType;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(mPattern, ignored);
  }

 private:
  /// The folder's name once SetUp has made it.
  std::string mPattern;
  unsigned char mApplicationType;
};

}  // namespace Vantor::Testing
