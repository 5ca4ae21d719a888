#pragma once

#include "framework/core/TBinder.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/layout/OnAccommodate.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/tree/Renderer.h"

#include <array>
#include <cmath>

// The measure routine of one layout index. Its steps, in order:
//
//   step  what                                                           flag
//   ----  -------------------------------------------------------------  --------------------------
//   1     reflow := wrap; flow_sum, flex_sum, measured_size := 0         f3 (wrap)
//   2     the renderer's OnAccommodate raises the content size           always
//   3     each child, oldest first: brought up to date; its outer size   f0 (flow along y)
//         (measured size + margins) raises both axes when it is not
//         inline; an inline child adds its flex weight and its outer
//         length along the flow to flow_sum and raises the other axis;
//         reflow |= the child's
//   4     along the flow: the larger of the content and flow_sum         f0
//   5     size := content (fitted axes only) + padding                   f4 (fit x), f5 (fit y)
//   6     size := the larger of size and the minimum                     always
//   7     size := ceil(min(size, maximum) * scale), per axis             f7 (limits or scale)
//
//   f1 (invert), f2 (centre) and f6 (padding) change nothing here: the 256
//   entries have 32 behaviours. The padding is always added (0 when unset).
//
// Comparisons keep the running value where either side is NaN, so a NaN
// only ever comes from the renderer, a child or the style.

namespace Vantor::GLX::Detail {

namespace Measure {

inline float Larger(float value, float than) noexcept { return than > value ? than : value; }
inline float Smaller(float value, float than) noexcept { return than < value ? than : value; }

inline const LayoutData& RecordOf(const Core::Object& child) noexcept {
  return static_cast<const LayoutData&>(child.GetLayoutData());
}

/// Step 3 for one child.
template <bool kAlongY>
void AddChild(LayoutData& record, Core::Object& child) {
  BringUpToDate(child);
  const LayoutData& its = RecordOf(child);
  const Margin& margin = its.cstyle->GetBlock().margin;
  const float outerWidth = its.measured_size.width + margin.left + margin.right;
  const float outerHeight = its.measured_size.height + margin.top + margin.bottom;
  Size& content = record.measured_size;
  if ((its.align_flags & 3u) != kPositioningInline) {
    content.width = Larger(content.width, outerWidth);
    content.height = Larger(content.height, outerHeight);
  } else {
    record.flex_sum += kOrientationToFlex[(its.align_flags >> 2) & 3u];
    if constexpr (kAlongY) {
      record.flow_sum += outerHeight;
      content.width = Larger(content.width, outerWidth);
    } else {
      record.flow_sum += outerWidth;
      content.height = Larger(content.height, outerHeight);
    }
  }
  record.reflow = record.reflow || its.reflow;
}

}  // namespace Measure

template <bool... kFlags>
void OnAccommodate(Core::Object& node, Vantor::Object& layoutData) {
  constexpr bool kFlag[] = {kFlags...};
  constexpr bool kAlongY = kFlag[0], kWrap = kFlag[3], kFitX = kFlag[4], kFitY = kFlag[5], kBounds = kFlag[7];
  auto& record = static_cast<LayoutData&>(layoutData);
  record.reflow = kWrap;
  record.flow_sum = 0;
  record.flex_sum = 0;
  record.measured_size = {0, 0};
  node.GetRenderer().OnAccommodate(node, record);
  Core::Object::Internal::ForEachChild(node,
                                       [&record](Core::Object& child) { Measure::AddChild<kAlongY>(record, child); });
  Size& size = record.measured_size;
  if constexpr (kAlongY)
    size.height = Measure::Larger(size.height, record.flow_sum);
  else
    size.width = Measure::Larger(size.width, record.flow_sum);
  // Read after the children, whose steps run any hook: a style taken before
  // them could have been released meanwhile.
  const CStyle::Block& style = record.cstyle->GetBlock();
  size.width = (kFitX ? size.width : 0.0f) + style.padding.left + style.padding.right;
  size.height = (kFitY ? size.height : 0.0f) + style.padding.top + style.padding.bottom;
  size.width = Measure::Larger(size.width, style.minimum.width);
  size.height = Measure::Larger(size.height, style.minimum.height);
  if constexpr (kBounds) {
    size.width = std::ceil(Measure::Smaller(size.width, style.maximum.width) * style.scale);
    size.height = std::ceil(Measure::Smaller(size.height, style.maximum.height) * style.scale);
  }
}

namespace Measure {

/// The routines for indices kFirst onwards, which instantiates them.
template <std::size_t kFirst, std::size_t... I>
constexpr std::array<Core::Object::LayoutFn, sizeof...(I)> Members(std::index_sequence<I...>) noexcept {
  return {Vantor::Detail::BinderTable::Entry<OnAccommodateBinder, kFirst + I,
                                             std::make_index_sequence<kAccommodateFlagCount>>::kFunction...};
}

}  // namespace Measure

}  // namespace Vantor::GLX::Detail
