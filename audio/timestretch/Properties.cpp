/*
 * Turns stored settings into usable values, limiting each one to its range.
 */
#include "audio/timestretch/Properties.h"

#include "framework/core/Conversions.h"

#include <algorithm>

namespace Chrona::Detail {

Vantor::WString GetThresholdDisplay(std::uint32_t value) {
  // A value of 9 is held to index 6 and shows "4.00".
  return Vantor::ToWString(kThresholds[std::min(value, kThresholdCount - 1)], 2);
}

std::int32_t ReadProperty(const Properties& properties, const PropertyDef& definition) noexcept {
  const DSP::Integral32* cell = properties.SearchValue(definition.key, nullptr);
  // The default is returned without clamping, so it must lie within the range itself.
  if (!cell) return definition.defaultValue;
  return std::clamp(cell->GetInt(), definition.minimum, definition.maximum);
}

}  // namespace Chrona::Detail
