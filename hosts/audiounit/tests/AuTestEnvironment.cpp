#include "hosts/common/testing/PluginTestEnvironment.h"
#include "hosts/common/testing/TestProduct.h"

// The tests play the Audio Unit deliverable. Its folders are a temporary
// home, chosen before the first unit opens.

namespace Vantor::System::Testing {
namespace {

/// Every test starts with the default test product.
class ProductReset final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { Vantor::Testing::TestProduct::Reset(); }
};

[[maybe_unused]] ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(
    new Vantor::Testing::PluginTestEnvironment("kerf-au", kApplicationAudioUnit));
[[maybe_unused]] const bool gListening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ProductReset);
  return true;
}();

}  // namespace
}  // namespace Vantor::System::Testing
