#pragma once

#include "audio/network/Integral32.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Sequence.h"

#include <cstdint>

// The keyed integer settings of analyses and players. A caller puts values
// under the definitions' keys into a sorted Properties sequence and hands it
// to Analysis::Create or Player::Create; a missing key takes the
// definition's default.
//
//   Chrona::Properties properties;
//   properties.Insert(Chrona::Detail::kHopSize.key, DSP::Integral32(256));

namespace Chrona {

/// Settings by key, each read as a signed 32-bit integer.
using Properties = Vantor::Sequence<Vantor::Key32, DSP::Integral32>;

namespace Detail {

/// One setting: its name for display, its key, its range and default.
struct PropertyDef {
  /// Empty for the player's settings, which have no display name.
  Vantor::WStringView name;
  Vantor::Key32 key;
  std::int32_t minimum;
  std::int32_t maximum;
  std::int32_t defaultValue;
  /// 1 for the plain numeric settings, 0 for switches and choices; read by nothing.
  std::uint8_t flag;
  /// The text of a value, or null when the value is shown as it is.
  Vantor::WString (*display)(std::uint32_t value);
};

extern const PropertyDef kBlockSize;
extern const PropertyDef kHopSize;
extern const PropertyDef kHorizontalAverage;
extern const PropertyDef kVerticalAverageWidth;
extern const PropertyDef kThreshold;
extern const PropertyDef kSnap;
extern const PropertyDef kMonoFill;
extern const PropertyDef kFill;
extern const PropertyDef kFillDiv;
extern const PropertyDef kEnhance;
extern const PropertyDef kReference;
extern const PropertyDef kLoop;
extern const PropertyDef kPlayerHopSizeRatio;
extern const PropertyDef kPlayerStride;
extern const PropertyDef kPlayerExpandMono;

/// The detection thresholds the Threshold setting picks from.
inline constexpr unsigned int kThresholdCount = 7;
inline constexpr float kThresholds[kThresholdCount] = {1.35f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f};

/// The analysis settings a settings page lists: BlockSize to Ref, in that
/// order (Loop and the player's settings are not among them).
Vantor::ArrayViewOfType<const PropertyDef> GetPropertyDefs() noexcept;

/// The threshold of a Threshold value with two decimals ("1.35", "4.00");
/// values past the table show its last entry.
Vantor::WString GetThresholdDisplay(std::uint32_t value);

/// The value under definition's key, its default when absent, held to
/// [minimum, maximum]: a table index (Threshold) or a hop that must divide
/// the FFT is never out of range afterwards.
std::int32_t ReadProperty(const Properties& properties, const PropertyDef& definition) noexcept;

}  // namespace Detail

}  // namespace Chrona
