#include "framework/system/Platform.h"
#include "hosts/common/testing/TestProduct.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

// The tests play the Audio Unit deliverable. Its folders are a temporary
// home, chosen before the first unit opens.

namespace Vantor::System::Testing {
namespace {

class AuTestEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-au-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mHome = pattern;
    setenv("KERF_FOLDER_USER_DATA", (mHome + "/data").c_str(), 1);
    setenv("KERF_FOLDER_DESKTOP", (mHome + "/desktop").c_str(), 1);
    for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
    kApplicationType = kApplicationAudioUnit;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(mHome, ignored);
  }

 private:
  std::string mHome;
};

/// Every test starts with the default test product.
class ProductReset final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { Vantor::Testing::TestProduct::Reset(); }
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new AuTestEnvironment);
[[maybe_unused]] const bool gListening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ProductReset);
  return true;
}();

}  // namespace
}  // namespace Vantor::System::Testing
