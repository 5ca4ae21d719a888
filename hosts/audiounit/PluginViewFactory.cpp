#include "hosts/audiounit/AudioUnitEntry.h"
#include "hosts/audiounit/CFValues.h"

// The view factory a host finds under the name property 31 gives: the X11
// counterpart of the Cocoa view-factory class.

namespace Vantor::System {
namespace {

using namespace AudioUnitV2;

std::uint32_t InterfaceVersion() { return 0; }

CF::String* Description() {
  try {
    return CFValues::MakeString({"Default View", 12});
  } catch (...) {
    return nullptr;
  }
}

/// Reads the unit's property 64000, as a host would: a new container,
/// opened; the preferred size is not used.
View* UiViewForAudioUnit(void* unit, double, double) {
  if (!unit) return nullptr;
  const auto getProperty =
      reinterpret_cast<GetPropertyProc>(static_cast<AudioComponentPlugInInterface*>(unit)->Lookup(kSelectGetProperty));
  View* view = nullptr;
  std::uint32_t size = sizeof view;
  return getProperty(unit, kPropertyEditorView, kScopeGlobal, 0, &view, &size) == kNoError ? view : nullptr;
}

}  // namespace
}  // namespace Vantor::System

extern "C" const Vantor::System::AudioUnitV2::AUCocoaUIBase AudioUnitkerfV2_PluginViewFactory = {
    &Vantor::System::InterfaceVersion, &Vantor::System::Description, &Vantor::System::UiViewForAudioUnit};
