#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"

#include <utility>

// The product's global settings: a property set that survives from one run
// of the product to the next. Every value is a byte array under the key of
// its name, a boolean being one byte, 0 or 1. The shell's own entries:
//
//   key              value                                         absent
//   ---------------  --------------------------------------------  -----------------
//   Debug            bool: the in-application IDE is on            false
//   GraphicsConfig   the GUI's options: 32-bit count, then per     no options
//                    option its 32-bit key and 32-bit value, in
//                    ascending key order
//   RelativeMouse    bool: windows use relative mouse movement     true
//   Animations       bool: GUI animations are allowed              true
//   InstanceState    the standalone application's last instance    nothing restored
//                    state (Instance.h)
//   Analytics        the queue of usage records not sent yet       created empty
//                    (Analytics.h)

namespace ORV {

using Bytes = Vantor::ObjectOf<Vantor::Array<unsigned char>>;
using BytesSetter = Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>;

inline constexpr Vantor::Key32 kDebug{"Debug"};
inline constexpr Vantor::Key32 kGraphicsConfig{"GraphicsConfig"};
inline constexpr Vantor::Key32 kRelativeMouse{"RelativeMouse"};
inline constexpr Vantor::Key32 kAnimations{"Animations"};
inline constexpr Vantor::Key32 kInstanceState{"InstanceState"};
inline constexpr Vantor::Key32 kAnalytics{"Analytics"};

/// The byte array under key, or null.
inline Bytes* FindSetting(Vantor::Data::Dynamic& settings, Vantor::Key32 key) {
  return BytesSetter::Find(settings, BytesSetter::AddressOf(key));
}

/// The boolean under key: bit 0 of its first byte; fallback when there is none.
inline bool ReadBoolSetting(Vantor::Data::Dynamic& settings, Vantor::Key32 key, bool fallback) {
  const Bytes* value = FindSetting(settings, key);
  return value && !value->GetValue().Empty() ? (value->GetValue()[0] & 1) != 0 : fallback;
}

/// Stores bytes under key as a new byte array in one step, so that a
/// listener of the settings hears of the store with the new value in place.
inline void StoreSetting(Vantor::Data::Dynamic& settings, Vantor::Key32 key, Vantor::Array<unsigned char> bytes) {
  Vantor::Reference<Vantor::Object> box(new (Vantor::Heap{}) Bytes(std::move(bytes)));
  settings.OnStoreObject(BytesSetter::AddressOf(key), box);
}

inline void RemoveSetting(Vantor::Data::Dynamic& settings, Vantor::Key32 key) {
  settings.OnRemoveObject(BytesSetter::AddressOf(key));
}

inline void StoreBoolSetting(Vantor::Data::Dynamic& settings, Vantor::Key32 key, bool value) {
  BytesSetter::Set(settings, key, Vantor::Array<unsigned char>{static_cast<unsigned char>(value ? 1 : 0)});
}

}  // namespace ORV
