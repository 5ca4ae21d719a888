/*
 * Carries a state block through load and save as opaque bytes: decoding copies the payload and its
 * version, encoding emits both again.
 */
#include "instrument/engine/Unknown.h"

namespace Plexa::Engine {

Unknown::Unknown(Nodal::Core::Access& access, Vantor::Key32 component, Vantor::Key32 instance)
    : Nodal::Component(access, instance, kPersistent), mComponentKey(component) {}

void Unknown::OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool) {
  mVersion = version;
  const auto remaining = static_cast<unsigned int>(decoder.GetRemaining());
  // Decoding again replaces the block kept before; without this the new bytes would follow it.
  mBytes.Clear();
  mBytes.Append(Vantor::ArrayViewOfType<const unsigned char>(decoder.GetCursor(), remaining));
  decoder.Skip(remaining);
}

std::uint16_t Unknown::OnEncode(Vantor::Data::Encoder& encoder) const {
  encoder.Write(mBytes.GetData(), mBytes.GetSize());
  return mVersion;
}

}  // namespace Plexa::Engine
