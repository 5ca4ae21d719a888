#pragma once

#include "audio/network/Access.h"
#include "audio/network/Component.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/file/PropertySet.h"

#include <cstdint>

// The payload of a property-set component's block, by its version:
//
//   version  payload
//   -------  ------------------------------------------------------------------
//   1        a File::PropertySet encoding (the one written)
//   other    exactly 2 bytes, or a non-zero 16-bit word at offset 2: a legacy
//            registry without spare words; otherwise the oldest form, a 32-bit
//            count and per entry 64 bits: the key low, a 32-bit value high

namespace Nodal {

/// Keyed properties of a module saved and restored with its components and
/// undone like them; a property set in the binary format. Reads two older
/// encodings of its block.
class PropertySet : public Component {
  VANTOR_OBJECT_CLASS(PropertySet, Component, "PropertySet")

  static constexpr std::uint16_t kVersion = 1;

  /// Attaches itself, persistent, to the module of access.
  PropertySet(Core::Access& access, Vantor::Key32 key);

  Vantor::File::PropertySet& GetProperties() noexcept { return mProperties; }
  const Vantor::File::PropertySet& GetProperties() const noexcept { return mProperties; }

  /// Reads the oldest form: each value becomes a 4-byte property
  /// (little-endian) under its key, replacing one of that key; the others stay.
  void ImportLegacy(Vantor::Data::Decoder& decoder);

  void OnReset() override;
  void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool undo) override;
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override;

 private:
  Vantor::File::PropertySet mProperties;
};

}  // namespace Nodal
