#include "framework/system/AudioPlugin.h"

// The product hooks of the wrappers' benchmarks, compiled into each of them:
// an instrument of one stereo output whose client is the shared do-nothing
// client, so that only the wrapper's own work is timed.

namespace Vantor::System {

void AudioPlugin::OnConfigure(Configuration& configuration) {
  configuration.productName = CStringView("Benchmark", 9);
  configuration.isInstrument = true;
}

AudioPlugin::Client* AudioPlugin::OnCreate(AudioPlugin&, Configuration& configuration) {
  configuration.inputs = 0;
  configuration.outputs = 2;
  return Detail::NullInstance<AudioPlugin::Client>::instance;
}

}  // namespace Vantor::System
