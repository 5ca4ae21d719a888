// The product hooks every host layer calls: the Configuration once per
// process, then one Plexa::Instance per host.

#include "audio/network/StereoStream.h"
#include "framework/core/Conversions.h"
#include "framework/system/AudioPlugin.h"
#include "instrument/app/InstancePrivate.h"
#include "instrument/engine/Callback.h"
#include "shell/Vendor.h"

#include <cstring>

namespace Vantor::System {

namespace {

/// Tells every running host's client to show the preferences.
void ShowPreferences() {
  // The list can hold hosts of other kinds, and a host's client can be of another type, so each
  // cast below follows an IsA test.
  for (Instance& host : Instance::GetList()) {
    if (!host.IsA<AudioPlugin>()) continue;
    Object& client = static_cast<AudioPlugin&>(host).GetClient();
    if (client.IsA<ORV::Instance>()) static_cast<ORV::Instance&>(client).Notify(Key32("Preferences"));
  }
}

}  // namespace

// The product's callback hears kConfigureRequest before it is asked for the code or the instrument
// flag. A null kClass leaves productName as it was.
void AudioPlugin::OnConfigure(Configuration& configuration) {
  Plexa::Callback(Plexa::kConfigureRequest, {});
  configuration.vendorName = ToCString(ORV::kOrvane);
  if (const Plexa::Engine::Class* product = Plexa::kClass) configuration.productName = ToCString(product->GetName());
  const Array<unsigned char> code = Plexa::Callback(Plexa::kPluginCodeRequest, Plexa::kZeroWord);
  // An answer shorter than pluginID leaves the ID at 0; a longer one gives only its leading bytes,
  // copied in the machine's own byte order.
  configuration.pluginID = 0;
  if (code.GetSize() >= sizeof configuration.pluginID)
    std::memcpy(&configuration.pluginID, code.GetData(), sizeof configuration.pluginID);
  const Array<unsigned char> instrument = Plexa::Callback(Plexa::kIsInstrumentRequest, Plexa::kZeroWord);
  configuration.isInstrument = !instrument.Empty() && instrument[0] != 0;
  configuration.parameterCount = Plexa::Instance::Private::AskParameterCount(nullptr);
  configuration.hasEditor = true;
  configuration.menu.Append(Configuration::MenuEntry(WString(L"Preferences"), FnOfType<void()>(&ShowPreferences), L','));
}

AudioPlugin::Client* AudioPlugin::OnCreate(AudioPlugin& host, Configuration& configuration) {
  // Built first because the pin counts come from its engine. Plexa::kClass must be set by now, as
  // it is dereferenced here.
  auto* instance = new (Heap{}) Plexa::Instance(host, *Plexa::kClass, ORV::kOrvane);
  const Plexa::Engine::Module& engine = instance->GetEngine();
  const auto& stereo = Nodal::StereoStream::kObjectType;
  using Private = Plexa::Instance::Private;
  // Each stereo pin counts as two channels, so 3 matching pins give 6. The result goes into one
  // byte: 127 pins, or 254 channels, is the most it can hold.
  configuration.inputs = static_cast<std::uint8_t>(2 * Private::CountPins(engine.GetInputs(), stereo));
  configuration.outputs = static_cast<std::uint8_t>(2 * Private::CountPins(engine.GetOutputs(), stereo));
  return instance;
}

}  // namespace Vantor::System
