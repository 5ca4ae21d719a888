/*
 * Loads and saves the slicing settings as one raw blob, so bytes that no setter touches pass
 * through a read and a store unchanged.
 */
#include "product/engine/SliceData.h"

#include "product/engine/Properties.h"

#include <cstring>

namespace Kerf {

SliceData SliceData::Read(Vantor::Data::Dynamic& properties, bool* present) {
  SliceData data;
  const Bytes* stored = FindBytes(properties, kSliceData);
  if (present) *present = stored != nullptr;
  if (!stored) return data;
  const Vantor::Array<unsigned char>& value = stored->GetValue();
  // A 6-byte value replaces bytes 0 to 5 and leaves 6 to 13 at their defaults.
  std::memcpy(data.bytes.data(), value.GetData(), value.GetSize() < kSize ? value.GetSize() : kSize);
  return data;
}

void SliceData::Store(Vantor::Data::Dynamic& properties) const {
  StoreBytes(properties, kSliceData, {bytes.data(), kSize});
}

float SliceData::GetLegacyBeats() const noexcept {
  float beats = 0.0f;
  std::memcpy(&beats, bytes.data() + 9, 4);
  return beats;
}

}  // namespace Kerf
