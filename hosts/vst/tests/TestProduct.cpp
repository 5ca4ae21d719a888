#include "framework/system/AudioPlugin.h"
#include "hosts/vst/tests/TestInstrument.h"

// The product hooks of the test plug-in: a stereo instrument with an editor.

namespace Vantor::System {

void AudioPlugin::OnConfigure(Configuration& configuration) {
  configuration.vendorName = CStringView(Testing::TestInstrument::kVendor);
  configuration.productName = CStringView(Testing::TestInstrument::kProduct);
  configuration.pluginID = 0x4B665473;
  configuration.isInstrument = true;
  configuration.parameterCount = Testing::TestInstrument::kParameterCount;
}

AudioPlugin::Client* AudioPlugin::OnCreate(AudioPlugin& host, Configuration& configuration) {
  configuration.inputs = 0;
  configuration.outputs = 2;
  return new (Heap{}) Testing::TestInstrument(host);
}

}  // namespace Vantor::System
