#pragma once

#include "audio/network/Component.h"
#include "framework/core/Array.h"
#include "framework/core/Key.h"

#include <cstdint>

namespace Plexa::Engine {

/// Stands in for a dynamic component nobody can create (its type unknown to
/// this product): it keeps the state block it reads and writes it back
/// unchanged, so the component survives a load and a save. Its own key is
/// the instance key; it remembers the component key it was asked for,
/// under which its module files it and saves it again.
class Unknown final : public Nodal::Component {
  VANTOR_OBJECT_CLASS(Unknown, Nodal::Component, "Unknown")

  Unknown(Nodal::Core::Access& access, Vantor::Key32 component, Vantor::Key32 instance);

  /// The component key of the type this one stands for.
  Vantor::Key32 GetComponentKey() const noexcept { return mComponentKey; }
  const Vantor::Array<unsigned char>& GetBytes() const noexcept { return mBytes; }

  /// Keeps the bytes: they are the state of a component this product does not know.
  void OnReset() override {}
  /// Keeps the version and every byte of the payload.
  void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool undo) override;
  /// The kept bytes, under the kept version.
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override;

 private:
  Vantor::Key32 mComponentKey;
  std::uint16_t mVersion = 0;
  Vantor::Array<unsigned char> mBytes;
};

}  // namespace Plexa::Engine
