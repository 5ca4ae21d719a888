#pragma once

#include "audio/network/VoiceFXMap.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"

// The fourteen per-voice effect types of the instrument framework. Their
// keys are what slots and saved documents store: they never change.

namespace Plexa::Engine {

inline constexpr Vantor::Key32 kFxShape{"Shape"};    // 0x0E17A4D6
inline constexpr Vantor::Key32 kFxLP12{"LP"};        // 0x00597461
inline constexpr Vantor::Key32 kFxBP12{"BP"};        // 0x00597317
inline constexpr Vantor::Key32 kFxHP12{"HP"};        // 0x005973DD
inline constexpr Vantor::Key32 kFxNotch12{"Notch"};  // 0x0DC15021
inline constexpr Vantor::Key32 kFxLP24{"LP24"};      // 0x7C881747
inline constexpr Vantor::Key32 kFxHP24{"HP24"};      // 0x7C85E5C3
inline constexpr Vantor::Key32 kFxAM{"AM"};          // 0x005972F3
inline constexpr Vantor::Key32 kFxFM{"FM"};          // 0x00597398
inline constexpr Vantor::Key32 kFxFreqShifter{0x50E7B168u};
inline constexpr Vantor::Key32 kFxSampleRate{0x7C8C7167u};
inline constexpr Vantor::Key32 kFxBitDepth{0x7C830E68u};
inline constexpr Vantor::Key32 kFxChorus{"Chorus"};            // 0xABC16DD9
inline constexpr Vantor::Key32 kFxStereoWidth{"StereoWidth"};  // 0x8FB3E6D7

/// Appends the fourteen types to map, which must have been made with two
/// parameters per type (the sampler's), in the order of the keys above. Once:
/// a second call would register every type again. Main thread, before any
/// voice-effect processor is built.
void RegisterVoiceFX(Nodal::VoiceFX::Map& map);

namespace VoiceFX {

inline constexpr Vantor::WStringView kMix{L"Mix", 3};
inline constexpr Vantor::WStringView kRate{L"Rate", 4};
inline constexpr Vantor::WStringView kDepth{L"Depth", 5};
/// The option that adds the voice's pitch to the frequency parameter.
inline constexpr Vantor::WStringView kKeyTrack{L"KT", 2};

}  // namespace VoiceFX

}  // namespace Plexa::Engine
