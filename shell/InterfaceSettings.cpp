/*
 * Keeps one style sheet scale per sheet id and kind of build in the global settings, as four bytes
 * under a computed key. Writer and reader build the same key and use the same byte order, so a
 * float comes back bit for bit.
 */
#include "shell/InterfaceSettings.h"

#include "framework/core/Array.h"
#include "framework/gui/library/Restart.h"
#include "framework/system/Platform.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace ORV {

using namespace Vantor;

namespace {

constexpr Key32 kScale{"Scale"};
constexpr unsigned int kHashFactor = 33;
constexpr unsigned int kFloatBytes = 4;

}  // namespace

Key32 StyleSheetScaleKey(unsigned int id) {
  const unsigned int suffix = kScaleIDs[System::kApplicationType].GetValue();
  return Key32((kScale.GetValue() * kHashFactor + id) * kHashFactor + suffix);
}

void SetStyleSheetScale(unsigned int id, float scale) {
  const auto bits = std::bit_cast<std::uint32_t>(scale);
  Array<unsigned char> bytes;
  // Lowest byte first whatever the machine's own order: 1.25 has the bits 0x3FA00000 and is stored
  // as 00 00 A0 3F.
  for (unsigned int i = 0; i < kFloatBytes; ++i) bytes.Append(static_cast<unsigned char>(bits >> (8 * i)));
  StoreSetting(global->GetSettings(), StyleSheetScaleKey(id), std::move(bytes));
  GLX::Restart(FnOfType<void()>());
}

float GetStyleSheetScale(unsigned int id, float fallback) {
  const Bytes* stored = FindSetting(global->GetSettings(), StyleSheetScaleKey(id));
  // Settings files come from disk: anything but a scale in range reads as none.
  if (!stored || stored->GetValue().GetSize() != kFloatBytes) return fallback;
  const Array<unsigned char>& bytes = stored->GetValue();
  std::uint32_t bits = 0;
  for (unsigned int i = 0; i < kFloatBytes; ++i) bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  const float scale = std::bit_cast<float>(bits);
  // The bounds are the table's first and last entries, so the table must stay ascending. Both ends
  // count: 1.75 passes, 2.0 gives the fallback.
  const bool inRange = std::isfinite(scale) && scale >= kStyleSheetSizes[0].scale &&
                       scale <= kStyleSheetSizes[std::size(kStyleSheetSizes) - 1].scale;
  return inRange ? scale : fallback;
}

}  // namespace ORV
