#pragma once

#include "hosts/audiounit/AudioUnit.h"
#include "hosts/audiounit/AudioUnitInterface.h"

#include <cstdint>

namespace Vantor::System {

/// The block AudioUnitFactory hands the host, from the C heap:
///
///   offset  size  field
///   0       32    the plug-in interface: Open, Close, Lookup, reserved (null)
///   32      32    zero
///   64      -     the storage of one AudioUnit, which Open constructs in place
///   (after) 1     whether Open built it, so that Close after a failed Open
///                 frees the block alone
struct AudioComponentPlugInInstance {
  AudioUnitV2::AudioComponentPlugInInterface interface;
  unsigned char zero[32];
  alignas(AudioUnit) unsigned char storage[sizeof(AudioUnit)];
  bool open;

  /// The unit of a block the factory made and Open opened.
  static AudioUnit& GetUnit(void* self) noexcept {
    return *std::launder(reinterpret_cast<AudioUnit*>(static_cast<AudioComponentPlugInInstance*>(self)->storage));
  }
};
static_assert(offsetof(AudioComponentPlugInInstance, storage) == 64);

}  // namespace Vantor::System

// The shared object's entry points, the only symbols it exports.

/// A new block for the host to Open; null when no memory is left.
extern "C" __attribute__((visibility("default"))) Vantor::System::AudioUnitV2::AudioComponentPlugInInterface*
AudioUnitFactory(const Vantor::System::AudioUnitV2::AudioComponentDescription* description);

/// The Component Manager's entry: one call per selector, the unit in storage.
extern "C" __attribute__((visibility("default"))) Vantor::System::AudioUnitV2::ComponentResult AudioUnitEntry(
    Vantor::System::AudioUnitV2::ComponentParameters* parameters, void* storage);

/// The pump: an embedding host calls it on its main thread, now and then, in
/// place of a run loop; it runs the timer ticks and the editor's input that
/// are due. Nothing while no unit is open.
extern "C" __attribute__((visibility("default"))) void AudioUnitIdle();

/// The view factory property 31 names (AudioUnitInterface.h, AUCocoaUIBase).
extern "C" __attribute__((visibility("default"))) const Vantor::System::AudioUnitV2::AUCocoaUIBase
    AudioUnitkerfV2_PluginViewFactory;
