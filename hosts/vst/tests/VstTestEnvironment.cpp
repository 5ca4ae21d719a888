#include "framework/system/Platform.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

// The plug-in's process state (the platform library, the Configuration, the
// host's name) lives from the first VSTPluginMain to the end of the test
// program, as in a host. Its folders are a temporary home, chosen before.

namespace Vantor::System::Common::Testing {
namespace {

class VstTestEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-vst-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mHome = pattern;
    setenv("KERF_FOLDER_USER_DATA", (mHome + "/data").c_str(), 1);
    setenv("KERF_FOLDER_DESKTOP", (mHome + "/desktop").c_str(), 1);
    for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
    kApplicationType = kApplicationVST;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(mHome, ignored);
  }

 private:
  std::string mHome;
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new VstTestEnvironment);

}  // namespace
}  // namespace Vantor::System::Common::Testing
