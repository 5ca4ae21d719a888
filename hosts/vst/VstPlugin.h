#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Reference.h"
#include "framework/system/AudioPlugin.h"
#include "hosts/vst/VstInterface.h"

namespace Vantor::System::Linux {

/// What a loaded VST plug-in keeps for the whole process: the platform
/// library and the product's Configuration. The first VSTPluginMain makes it;
/// it ends when the process exits or the host unloads the plug-in, the
/// Configuration before the platform library. Also the host's name, asked
/// once per process.
class VstPlugin {
 public:
  /// The host's name keeps at most this many characters.
  static constexpr unsigned int kHostNameLength = 130;

  /// The holder, made on the first call: the platform library, then the
  /// Configuration the product's OnConfigure fills. When that fails nothing
  /// is kept, the answer is null and the next call tries again. Any thread;
  /// one caller makes it while the others wait.
  static VstPlugin* Aquire();

  Object& GetLibrary() const noexcept { return *mLibrary; }
  AudioPlugin::Configuration& GetConfiguration() noexcept { return mConfiguration; }

  /// While the process has no host name: asks host (with effect) for its
  /// vendor and product and keeps "<vendor> <product>", cut to
  /// kHostNameLength, also as kPluginHost for the usage analytics.
  static void FillHostName(Vst::HostCallback host, Vst::AEffect* effect);
  /// The host's name; empty before the first instance.
  static CStringView GetHostName() noexcept;
  /// vendor, one blank and product in name, cut to kHostNameLength and
  /// zero-terminated; the characters written.
  static unsigned int JoinHostName(CStringView vendor, CStringView product, char (&name)[kHostNameLength + 1]) noexcept;

  VstPlugin(const VstPlugin&) = delete;
  VstPlugin& operator=(const VstPlugin&) = delete;
  /// The Configuration ends first, then the reference to the platform library.
  ~VstPlugin() = default;

 private:
  VstPlugin();

  Reference<Object> mLibrary;
  AudioPlugin::Configuration mConfiguration;
};

}  // namespace Vantor::System::Linux

/// The plug-in's entry: one call per instance the host wants. The effect
/// record of a new instance, or null when the host's version call answers 0
/// or the product cannot start.
extern "C" __attribute__((visibility("default"))) Vantor::System::Vst::AEffect* VSTPluginMain(
    Vantor::System::Vst::HostCallback host);
