/*
 * Supplies the product that the wrappers under test load: OnConfigure describes the test
 * instrument and OnCreate makes one. The setters of TestProduct write process-wide atomics that
 * OnCreate reads at each creation, so a changed layout or failure lasts into later tests until
 * Reset.
 */
#include "hosts/common/testing/TestProduct.h"

#include "framework/system/AudioPlugin.h"
#include "hosts/common/testing/TestInstrument.h"

#include <atomic>
#include <stdexcept>

namespace Vantor::Testing {
namespace {

std::atomic<unsigned int> gInputs{0};
std::atomic<unsigned int> gOutputs{2};
std::atomic<bool> gFailing{false};
std::atomic<unsigned int> gConfigurations{0};

}  // namespace

void TestProduct::SetLayout(unsigned int inputs, unsigned int outputs) noexcept {
  gInputs = inputs;
  gOutputs = outputs;
}

// Leaves gConfigurations as it is, so a test has to compare GetConfigureCount with an earlier
// reading rather than with a fixed number.
void TestProduct::Reset() noexcept {
  SetLayout(0, 2);
  SetFailing(false);
}

void TestProduct::SetFailing(bool failing) noexcept { gFailing = failing; }

unsigned int TestProduct::GetConfigureCount() noexcept { return gConfigurations.load(); }

}  // namespace Vantor::Testing

namespace Vantor::System {

void AudioPlugin::OnConfigure(Configuration& configuration) {
  ++Testing::gConfigurations;
  configuration.vendorName = CStringView(Testing::TestInstrument::kVendor);
  configuration.productName = CStringView(Testing::TestInstrument::kProduct);
  configuration.pluginID = Testing::TestInstrument::kProductID;
  configuration.isInstrument = true;
  configuration.parameterCount = Testing::TestInstrument::kParameterCount;
}

AudioPlugin::Client* AudioPlugin::OnCreate(AudioPlugin& host, Configuration& configuration) {
  // Thrown before the configuration is written or an instrument made, so a failed creation does
  // not show in the instrument counts.
  if (Testing::gFailing) throw std::runtime_error("the test product refuses to start");
  configuration.inputs = static_cast<std::uint8_t>(Testing::gInputs.load());
  configuration.outputs = static_cast<std::uint8_t>(Testing::gOutputs.load());
  return new (Heap{}) Testing::TestInstrument(host);
}

}  // namespace Vantor::System
