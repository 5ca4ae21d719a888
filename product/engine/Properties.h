#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "shell/GlobalSettings.h"

#include <cstdint>
#include <cstring>

// The engine's keyed values: each a byte array (ORV::Bytes) in a property
// set, little-endian. An absent or short value reads as its default.
//
// Engine settings, in the module's property set:
//
//   key         name         bytes  default
//   ----------  -----------  -----  -----------------------------------------------
//   0xE3173EEF  SliceData    14     SliceData.h
//   0xB6ED3972  RootKey      4      36
//   0xAB9FA01A  white keys   1      off (bit 0)
//   0x0CE25FB4  Beats        4      float; absent: from the sample's tempo
//
// Slice settings, in the slice group's property set:
//
//   key         name        bytes  default                 meaning
//   ----------  ----------  -----  ----------------------  ---------------------------------
//   0xC4B4DE9A  Position    4      0                       start frame in the sample
//   0xC088D6A7  Length      4      2147483647              own length; absent: to the next slice
//   0x7C88A33F  Loop        16     flags 0, start + n/4,   flags (LoopFlags bits), start,
//                                  length 2 (n/4), 15 ms   length, cross-fade in ms (float)
//   0x0E17C5A3  Shift       4      0                       frames
//   0xF9BAF36D  FadeOut     4      15.0                    ms (float), when the tail is off
//   0xC5881311  TailLength  4      125.0                   ms (float), when the tail is on
//   0x7C8CC9EF  Tail        4      the engine's default    0 or 1
//   0x7C89BC9B  Note        4      none                    the user's key (16 bits)
//   0x2500B3BC  ChokeGroup  1      0                       0 none
//   0x6A54C712  Properties  4      0x101                   bit 0 enabled; bit 8 set on write
//
// The product's preserve switch, in the shell's global settings: key
// 0xC1EA0E18, bit 0 of one byte, on when absent.

namespace Kerf {

using ORV::Bytes;

inline constexpr Vantor::Key32 kRootKey{0xB6ED3972u};
inline constexpr Vantor::Key32 kWhiteKeys{0xAB9FA01Au};
inline constexpr Vantor::Key32 kBeats{0x0CE25FB4u};
inline constexpr Vantor::Key32 kPreserveSettings{0xC1EA0E18u};

inline constexpr Vantor::Key32 kPosition{0xC4B4DE9Au};
inline constexpr Vantor::Key32 kLength{0xC088D6A7u};
inline constexpr Vantor::Key32 kLoop{0x7C88A33Fu};
inline constexpr Vantor::Key32 kShift{0x0E17C5A3u};
inline constexpr Vantor::Key32 kFadeOut{0xF9BAF36Du};
inline constexpr Vantor::Key32 kTailLength{0xC5881311u};
inline constexpr Vantor::Key32 kTail{0x7C8CC9EFu};
inline constexpr Vantor::Key32 kNote{0x7C89BC9Bu};
inline constexpr Vantor::Key32 kChokeGroup{0x2500B3BCu};
inline constexpr Vantor::Key32 kProperties{0x6A54C712u};

inline constexpr std::uint8_t kDefaultRootKey = 36;
inline constexpr std::int32_t kNoLength = 2147483647;
inline constexpr float kDefaultFadeOut = 15.0f;
inline constexpr float kDefaultTailLength = 125.0f;
inline constexpr float kDefaultCrossFade = 15.0f;
inline constexpr std::uint32_t kSlicePropertiesDefault = 0x101;

/// The byte array under key, or null.
inline Bytes* FindBytes(Vantor::Data::Dynamic& properties, Vantor::Key32 key) {
  return ORV::FindSetting(properties, key);
}

inline bool HasValue(Vantor::Data::Dynamic& properties, Vantor::Key32 key) {
  return FindBytes(properties, key) != nullptr;
}

/// Stores bytes under key as a new byte array, so holders of the old one keep it.
inline void StoreBytes(Vantor::Data::Dynamic& properties, Vantor::Key32 key,
                       Vantor::ArrayViewOfType<const unsigned char> bytes) {
  ORV::StoreSetting(properties, key, Vantor::Array<unsigned char>(bytes));
}

inline void RemoveValue(Vantor::Data::Dynamic& properties, Vantor::Key32 key) {
  ORV::RemoveSetting(properties, key);
}

/// The first sizeof(T) bytes under key, or fallback when they are not there.
template <class T>
T ReadValue(Vantor::Data::Dynamic& properties, Vantor::Key32 key, T fallback) {
  const Bytes* stored = FindBytes(properties, key);
  if (!stored || stored->GetValue().GetSize() < sizeof(T)) return fallback;
  T value;
  std::memcpy(&value, stored->GetValue().GetData(), sizeof(T));
  return value;
}

template <class T>
void StoreValue(Vantor::Data::Dynamic& properties, Vantor::Key32 key, T value) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  StoreBytes(properties, key, {bytes, sizeof(T)});
}

}  // namespace Kerf
