#pragma once

#include "framework/core/ObjectOf.h"
#include "framework/core/TBinder.h"
#include "framework/gui/layout/Aligner.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/tree/Renderer.h"

#include <array>
#include <cmath>
#include <cstdint>

// The align routine of one layout index. Its steps, in order:
//
//   step  what                                                          flag
//   ----  ------------------------------------------------------------  ------------------------
//   1     content box: the size, inset by the padding                   f6 (padding)
//   2     the renderer's OnAlign                                        always
//   3     line state from flow_sum and flex_sum; the run start, its     f0 (along y), f1 (invert),
//         half spare pixel-rounded when centred                         f2 (centre, not with f3)
//   4     wrap path (f3 and not f0), else reflow path (record.reflow),  f3
//         else plain path: each child to its placement routine
//   5     reflow/wrap: final height from the content height, raised to  f5 (fit y),
//         the minimum, limited, scaled and pixel-rounded                f7 (limits or scale)
//
// Sums are grouped as written: the writers compare bit for bit, so a
// regrouping would move a settled child by an ulp and mark it again.
// Comparisons keep the running value where either side is NaN, as the
// measure pass does.

namespace Vantor::GLX::Detail {

namespace Align {

inline float Larger(float value, float than) noexcept { return than > value ? than : value; }
inline float Smaller(float value, float than) noexcept { return than < value ? than : value; }

/// To the nearest whole number, halves to even, through a 32-bit integer;
/// values beyond 2^23 (already whole) and NaN pass unchanged.
inline float Pixel(float value) noexcept {
  if (!(std::fabs(value) < 8388608.0f)) return value;
  return static_cast<float>(static_cast<std::int32_t>(std::nearbyint(value)));
}

/// 0.0001 as the float 0x38D1B717.
inline constexpr float kNudge = 0.0001f;

/// A centring offset or a flex share: the rounded build floors it after a nudge.
template <bool kRound>
float Share(float value) noexcept {
  if constexpr (kRound)
    return std::floor(value + kNudge);
  else
    return value;
}

/// The half spare of a centred run.
template <bool kRound>
float HalfSpare(float spare) noexcept {
  if constexpr (kRound)
    return Pixel(0.5f * spare);
  else
    return 0.5f * spare;
}

inline const LayoutData& RecordOf(const Core::Object& child) noexcept {
  return static_cast<const LayoutData&>(child.GetLayoutData());
}

inline float OuterHeight(const LayoutData& its) noexcept {
  const Margin& margin = its.cstyle->GetBlock().margin;
  return (margin.bottom + margin.top) + its.measured_size.height;
}

inline float OuterWidth(const LayoutData& its) noexcept {
  const Margin& margin = its.cstyle->GetBlock().margin;
  return (margin.left + margin.right) + its.measured_size.width;
}

inline bool IsInline(const Core::Object& child) noexcept { return (RecordOf(child).align_flags & 3u) == 0; }

/// The address of an anchored child's point: the boxed point under the empty name.
inline Address AnchorAddress() noexcept { return Address::Of<ObjectOf<Point>>(Key32(5381u)); }

/// The child's anchor point; (0, 0) is stored first when it has none.
Point AnchorOf(Core::Object& child);

/// One axis of a float or anchored child, by its orientation.
struct Axis {
  float origin, length, measured, near, far, maximum, k;
};

template <bool kRound, unsigned int kOrientation>
void PlaceAxis(const Axis& a, float& position, float& size) noexcept {
  if constexpr (kOrientation == kOrientationNear) {
    position = a.origin + a.near;
    size = a.measured * a.k;
  } else if constexpr (kOrientation == kOrientationCenter) {
    position = ((a.origin + a.near) + Share<kRound>((a.length - a.measured) * 0.5f)) - a.far;
    size = a.measured * a.k;
  } else if constexpr (kOrientation == kOrientationFar) {
    position = a.origin + a.length - (a.measured + a.far);
    size = a.measured * a.k;
  } else {
    size = Smaller(a.length - (a.near + a.far), a.maximum) * a.k;
    position = ((a.near - a.far) + a.origin) + Share<kRound>((a.length - size) * 0.5f);
  }
}

/// Across an inline child's flow: fit fills the box less the margins, never below 0.
template <bool kRound, unsigned int kOrientation>
void PlaceAcross(const Axis& a, float& position, float& size) noexcept {
  if constexpr (kOrientation == kOrientationFit) {
    position = a.origin + a.near;
    size = Larger(0.0f, a.length - (a.near + a.far)) * a.k;
  } else {
    PlaceAxis<kRound, kOrientation>(a, position, size);
  }
}

/// A float or anchored child inside box.
template <bool kRound, unsigned int kFirst, unsigned int kSecond>
void PlaceFloat(const Rect& box, const Axis& x, const Axis& y, Rect& rect) noexcept {
  if constexpr (kFirst == kOrientationFit && kSecond == kOrientationFit) {
    rect = {box.x + x.near, box.y + y.near, (box.width - (x.near + x.far)) * x.k,
            (box.height - (y.near + y.far)) * y.k};
  } else {
    PlaceAxis<kRound, kFirst>(x, rect.x, rect.width);
    PlaceAxis<kRound, kSecond>(y, rect.y, rect.height);
  }
}

/// The flex share of a stretching inline child: 0 once no weight is left.
template <bool kRound>
float FlexShare(InlineData& line, float measured, float maximum) noexcept {
  const float quotient = line.flex_left > 0 ? Share<kRound>(line.spare / line.flex_left) : 0.0f;
  const float share = Smaller(maximum - measured, quotient);
  line.spare -= share;
  line.flex_left -= 1.0f;
  return share;
}

/// An inline child of a flow that does not wrap: along the flow by its first
/// orientation (fit stretches), across by its second.
template <bool kRound, bool kAlongY, bool kInvert, unsigned int kFirst, unsigned int kSecond>
void PlaceInline(const Axis& along, const Axis& across, InlineData& line, float& position, float& size,
                 float& acrossPosition, float& acrossSize) noexcept {
  float length = along.measured;
  if constexpr (kFirst == kOrientationFit)
    length = Larger(0.0f, along.measured + FlexShare<kRound>(line, along.measured, along.maximum));
  if constexpr (kInvert) {
    line.cursor -= along.far + length;
    position = line.cursor;
    line.cursor -= along.near;
  } else {
    line.cursor += along.near;
    position = line.cursor;
    line.cursor = (line.cursor + length) + along.far;
  }
  size = length * along.k;
  PlaceAcross<kRound, kSecond>(across, acrossPosition, acrossSize);
}

/// Runs body with the record's reflow cleared, setting it back on any exit.
class ReflowCleared {
 public:
  explicit ReflowCleared(LayoutData& record) noexcept : mRecord(record) { mRecord.reflow = false; }
  ~ReflowCleared() { mRecord.reflow = true; }
  ReflowCleared(const ReflowCleared&) = delete;
  ReflowCleared& operator=(const ReflowCleared&) = delete;

 private:
  LayoutData& mRecord;
};

/// The final height of the reflow and wrap paths.
template <bool kRound, bool kFitY, bool kBounds>
void SettleHeight(LayoutData& record, float base) noexcept {
  const CStyle::Block& style = record.cstyle->GetBlock();
  float height = kFitY ? base : 0.0f;
  height = Larger(height, style.minimum.height);
  if constexpr (kBounds) {
    height = Smaller(height, style.maximum.height) * style.scale;
    if constexpr (kRound) height = Pixel(height);
  }
  record.measured_size.height = height;
}

}  // namespace Align

template <bool kRound>
template <bool... kFlags>
const LayoutData& Aligner<kRound>::AlignItem(const Rect& box, InlineData& line, Core::Object& child) {
  constexpr bool kFlag[] = {kFlags...};
  constexpr bool kAlongY = kFlag[0], kInvert = kFlag[1];
  constexpr unsigned int kPositioning = kFlag[2] + 2u * kFlag[3];
  constexpr unsigned int kFirst = kFlag[4] + 2u * kFlag[5];
  constexpr unsigned int kSecond = kFlag[6] + 2u * kFlag[7];
  Point anchor{};
  if constexpr (kPositioning == kPositioningAnchored) anchor = Align::AnchorOf(child);
  BringUpToDate(child);
  const LayoutData& its = Align::RecordOf(child);
  const CStyle::Block& style = its.cstyle->GetBlock();
  const float scale = style.scale;
  const float k = 1.0f / scale;
  const Size& measured = its.measured_size;
  const Margin& margin = style.margin;
  if constexpr (kPositioning == kPositioningAbsolute) {
    child.SetSize({measured.width * k, measured.height * k});
  } else {
    const Rect& area = kPositioning == kPositioningAnchored ? Rect{anchor.x, anchor.y, 0, 0} : box;
    const Align::Axis x{area.x, area.width, measured.width, margin.left, margin.right, style.maximum.width, k};
    const Align::Axis y{area.y, area.height, measured.height, margin.top, margin.bottom, style.maximum.height, k};
    Rect rect;
    if constexpr (kPositioning != kPositioningInline)
      Align::PlaceFloat<kRound, kFirst, kSecond>(area, x, y, rect);
    else if constexpr (kAlongY)
      Align::PlaceInline<kRound, kAlongY, kInvert, kFirst, kSecond>(y, x, line, rect.y, rect.height, rect.x,
                                                                    rect.width);
    else
      Align::PlaceInline<kRound, kAlongY, kInvert, kFirst, kSecond>(x, y, line, rect.x, rect.width, rect.y,
                                                                    rect.height);
    child.SetRect(rect);
  }
  child.SetScale({scale, scale});
  return its;
}

template <bool kRound>
template <bool... kFlags>
const LayoutData& Aligner<kRound>::WrapInlineItem(const Rect& box, InlineData& line, Core::Object& child) {
  constexpr bool kFlag[] = {kFlags...};
  constexpr bool kAlongY = kFlag[0], kInvert = kFlag[1];
  BringUpToDate(child);
  const LayoutData& its = Align::RecordOf(child);
  const CStyle::Block& style = its.cstyle->GetBlock();
  const Margin& margin = style.margin;
  const float w = its.measured_size.width, h = its.measured_size.height;
  const float k = 1.0f / style.scale;
  Point at;
  if constexpr (kAlongY) {
    at.x = (box.x + line.line_offset) + margin.left;
    if constexpr (kInvert) {
      line.cursor = line.cursor - (h + margin.bottom);
      at.y = line.cursor;
    } else {
      at.y = line.cursor + margin.top;
    }
  } else {
    at.y = (box.y + line.line_offset) + margin.top;
    if constexpr (kInvert) {
      line.cursor = line.cursor - (margin.right + w);
      at.x = line.cursor;
    } else {
      at.x = line.cursor + margin.left;
    }
  }
  child.SetRect({at.x, at.y, w * k, h * k});
  // Stored as the other placements store it, so a child keeps one scale
  // whether or not its parent wraps.
  child.SetScale({style.scale, style.scale});
  if constexpr (kAlongY)
    line.cursor = kInvert ? at.y - margin.top : (at.y + h) + margin.bottom;
  else
    line.cursor = kInvert ? at.x - margin.left : (at.x + w) + margin.right;
  return its;
}

namespace Align {

/// The placement routine of child in a parent whose flow bits are kFlowBits.
template <bool kRound, unsigned int kFlowBits>
const LayoutData& Item(const Rect& box, InlineData& line, Core::Object& child) {
  const unsigned int index = ((RecordOf(child).align_flags * 4u) & 0xFFu) + kFlowBits;
  return Aligner<kRound>::kItemTable[index](box, line, child);
}

/// The wrap path: lines along x, broken where the cursor passes the limit.
template <bool kRound, bool kInvert>
float WrapRun(Core::Object& node, LayoutData& record, const Rect& box, InlineData& line) {
  constexpr unsigned int kFlowBits = kInvert ? 2u : 0u;
  const float restart = kInvert ? box.x + box.width : box.x;
  const float limit = box.width > 0 ? (kInvert ? box.x : box.x + box.width) : (kInvert ? -kLarge.width : kLarge.width);
  float content = 0, lineHeight = 0;
  record.measured_size.height = 0;
  Core::Object::Internal::ForEachChild(node, [&](Core::Object& child) {
    if (!IsInline(child)) {
      const LayoutData& its = Item<kRound, kFlowBits>(box, line, child);
      content = Larger(content, OuterHeight(its));
      if (its.reflow) {
        Core::Object::Internal::MarkLayout(child, Core::Object::kDirtyRealign);
        BringUpToDate(child);
      }
      return;
    }
    const auto wrap = Aligner<kRound>::kWrapTable[kFlowBits];
    const LayoutData& its = wrap(box, line, child);
    const float height = OuterHeight(its);
    const bool overflow = kInvert ? line.cursor < limit : !(line.cursor <= limit);
    if (overflow) {
      line.cursor = restart;
      line.line_offset += lineHeight;
      wrap(box, line, child);
      lineHeight = height;
    } else {
      lineHeight = Larger(lineHeight, height);
    }
    // The lowest child's bottom: a closed line's height is already in line_offset.
    content = Larger(content, height + line.line_offset);
    if (its.reflow) {
      Core::Object::Internal::MarkLayout(child, Core::Object::kDirtyRealign);
      BringUpToDate(child);
    }
  });
  const Margin& padding = record.cstyle->GetBlock().padding;
  return padding.bottom + padding.top + content;
}

/// The first walk of the reflow path: the content height and flow_sum.
template <bool kRound, bool kAlongY, unsigned int kFlowBits>
float ReflowContent(Core::Object& node, LayoutData& record, const Rect& box, InlineData& line) {
  record.measured_size.height = 0;
  record.flow_sum = 0;
  float& height = record.measured_size.height;
  Core::Object::Internal::ForEachChild(node, [&](Core::Object& child) {
    const LayoutData& its = Item<kRound, kFlowBits>(box, line, child);
    const float outer = OuterHeight(its);
    const bool inlineChild = (its.align_flags & 3u) == 0;
    if constexpr (kAlongY) {
      if (inlineChild)
        record.flow_sum += outer;
      else
        height = Larger(height, outer);
    } else {
      if (inlineChild) record.flow_sum = OuterWidth(its) + record.flow_sum;
      height = Larger(height, outer);
    }
    if (its.reflow) Core::Object::Internal::MarkLayout(child, Core::Object::kDirtyRealign);
  });
  const Margin& padding = record.cstyle->GetBlock().padding;
  if constexpr (kAlongY) return (Larger(height, record.flow_sum) + padding.top) + padding.bottom;
  return (padding.bottom + padding.top) + height;
}

}  // namespace Align

template <bool kRound>
template <bool... kFlags>
void Aligner<kRound>::OnAlign(Core::Object& node, Vantor::Object& layoutData) {
  constexpr bool kFlag[] = {kFlags...};
  constexpr bool kAlongY = kFlag[0], kInvert = kFlag[1], kWrap = kFlag[3] && !kFlag[0];
  constexpr bool kCentre = kFlag[2] && !kFlag[3], kFitY = kFlag[5], kPadding = kFlag[6], kBounds = kFlag[7];
  constexpr unsigned int kFlowBits = kFlag[0] + 2u * kFlag[1];
  auto& record = static_cast<LayoutData&>(layoutData);
  const Size size = node.GetSize();
  Rect box{0, 0, size.width, size.height};
  if constexpr (kPadding) {
    const Margin& padding = record.cstyle->GetBlock().padding;
    box = {padding.left, padding.top, size.width - (padding.left + padding.right),
           size.height - (padding.top + padding.bottom)};
  }
  node.GetRenderer().OnAlign(node, record);
  const float near = kAlongY ? box.y : box.x;
  const float far = near + (kAlongY ? box.height : box.width);
  InlineData line{0, (kAlongY ? box.height : box.width) - record.flow_sum, record.flex_sum, 0};
  if constexpr (kCentre)
    line.cursor = kInvert ? far - Align::HalfSpare<kRound>(line.spare) : Align::HalfSpare<kRound>(line.spare) + near;
  else
    line.cursor = kInvert ? far : near;
  if constexpr (kWrap) {
    Align::SettleHeight<kRound, kFitY, kBounds>(record, Align::WrapRun<kRound, kInvert>(node, record, box, line));
  } else if (record.reflow) {
    record.measured_size.height = Align::ReflowContent<kRound, kAlongY, kFlowBits>(node, record, box, line);
    {
      const Align::ReflowCleared cleared(record);
      OnAlign<kFlags...>(node, record);
    }
    Align::SettleHeight<kRound, kFitY, kBounds>(record, record.measured_size.height);
  } else {
    Core::Object::Internal::ForEachChild(
        node, [&](Core::Object& child) { Align::Item<kRound, kFlowBits>(box, line, child); });
  }
}

namespace Align {

/// The members of a family from index kFirst on, which instantiates them.
template <class Binder, unsigned int kFlagCount, std::size_t kFirst, std::size_t... I>
constexpr std::array<typename Binder::Function, sizeof...(I)> Members(std::index_sequence<I...>) noexcept {
  return {Vantor::Detail::BinderTable::Entry<Binder, kFirst + I, std::make_index_sequence<kFlagCount>>::kFunction...};
}

}  // namespace Align

}  // namespace Vantor::GLX::Detail
