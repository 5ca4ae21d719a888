#include "hosts/vst/VstPlugin.h"

#include "framework/core/Array.h"
#include "framework/core/StringHelpers.h"
#include "framework/system/Library.h"
#include "hosts/vst/VstInstance.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace Vantor::System::Linux {

namespace {

/// Room for a vendor or product string of the host, which writes at most 64 bytes.
constexpr unsigned int kHostStringSize = 256;

/// Guards the holder's making and the host name's filling.
std::mutex gLock;
alignas(VstPlugin) unsigned char gStorage[sizeof(VstPlugin)];
VstPlugin* gPlugin = nullptr;
bool gExitHandlerSet = false;
char gHostName[VstPlugin::kHostNameLength + 1] = {};

/// Registered with atexit, which inside a shared object also runs when the
/// host unloads it.
void DestroyPlugin() {
  if (!gPlugin) return;
  gPlugin->~VstPlugin();
  gPlugin = nullptr;
}

/// Steps of VSTPluginMain after the holder: a started instance or null.
Vst::AEffect* OpenInstance(VstPlugin& plugin, Vst::HostCallback host) {
  Vst::AEffect* effect = Common::VstInstance::Create(host, plugin.GetLibrary(), plugin.GetConfiguration());
  if (!effect) return nullptr;
  try {
    VstPlugin::FillHostName(host, effect);
    Common::VstInstance::Get(effect).Start();
  } catch (...) {
    Common::VstInstance::Destroy(effect);
    return nullptr;
  }
  return effect;
}

}  // namespace

VstPlugin::VstPlugin() : mLibrary(&AquireLibrary()) {}

VstPlugin* VstPlugin::Aquire() {
  const std::lock_guard<std::mutex> lock(gLock);
  if (gPlugin) return gPlugin;
  auto* plugin = ::new (static_cast<void*>(gStorage)) VstPlugin();
  try {
    AudioPlugin::OnConfigure(plugin->mConfiguration);
  } catch (...) {
    plugin->~VstPlugin();
    return nullptr;
  }
  if (!gExitHandlerSet) gExitHandlerSet = std::atexit(&DestroyPlugin) == 0;
  gPlugin = plugin;
  return plugin;
}

void VstPlugin::FillHostName(Vst::HostCallback host, Vst::AEffect* effect) {
  const std::lock_guard<std::mutex> lock(gLock);
  if (gHostName[0]) return;
  char vendor[kHostStringSize] = {};
  char product[kHostStringSize] = {};
  host(effect, Vst::kHostGetVendorString, 0, 0, vendor, 0);
  host(effect, Vst::kHostGetProductString, 0, 0, product, 0);
  // A host that overruns its limit still leaves the strings terminated.
  vendor[kHostStringSize - 1] = product[kHostStringSize - 1] = 0;
  const unsigned int length = JoinHostName(CStringView(vendor), CStringView(product), gHostName);
  SetPluginHost({gHostName, length});
}

CStringView VstPlugin::GetHostName() noexcept { return CStringView(gHostName); }

unsigned int VstPlugin::JoinHostName(CStringView vendor, CStringView product,
                                     char (&name)[kHostNameLength + 1]) noexcept {
  char joined[2 * kHostStringSize];
  unsigned int length = CopyTerminated(joined, vendor, kHostStringSize - 1);
  joined[length++] = ' ';
  length += CopyTerminated(joined + length, product, kHostStringSize - 1);
  return CopyTerminated(name, {joined, length}, kHostNameLength);
}

}  // namespace Vantor::System::Linux

extern "C" Vantor::System::Vst::AEffect* VSTPluginMain(Vantor::System::Vst::HostCallback host) {
  using Vantor::System::Linux::VstPlugin;
  try {
    VstPlugin* plugin = VstPlugin::Aquire();
    return plugin ? Vantor::System::Linux::OpenInstance(*plugin, host) : nullptr;
  } catch (...) {
    return nullptr;
  }
}
