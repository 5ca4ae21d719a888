#pragma once

#include "framework/core/TBinder.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/layers/LineLayer.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/library/SharedPrimitives.h"

#include <array>
#include <cstddef>
#include <utility>

// How a line draws: one straight-line routine per position and index. With
// a the rectangle's start across the line, e its extent across, CO the half
// pixel shift, LW the line width and d the bound offset, the line lies at
//
//   position  hairline (bit 5 clear)   bar (bit 5 set), LW wide
//   --------  -----------------------  --------------------------
//   near      a + CO + d               a + d
//   centre    a + e / 2 + CO + d       a + d (the near edge)
//   far       a + e + CO + d           a + e - LW + d
//
// A hairline stretches a unit line graphic (kVline or kHline, dotted with
// bit 6) along the rectangle and keeps the scale across it, so it stays one
// screen pixel thick; a bar stretches kSolidRectangle. Nothing is rounded
// or clamped.

namespace Vantor::GLX::Detail {

template <Orientation kOrientation>
template <bool kIndent, bool kWidth, bool kHeight, bool kColourBound, bool kOnY, bool kBar, bool kDots,
          bool kOffsetIsBound>
class LineLayer::OrientationWrapper<kOrientation>::Implementation final
    : public DynamicLineLayer<kColourBound, kOffsetIsBound> {
  using Base = DynamicLineLayer<kColourBound, kOffsetIsBound>;

 public:
  static constexpr unsigned int kIndex =
      Vantor::Detail::FlagIndex<kIndent, kWidth, kHeight, kColourBound, kOnY, kBar, kDots, kOffsetIsBound>();

  explicit Implementation(const Record& record)
      : Base(record, kOrientation, kIndex, LineLayer::NeedsState(kIndex)) {}

  void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& state, bool) const override {
    const Record& line = this->GetRecord();
    const LayerProperties& properties = PropertiesIn(state);
    const Rect rect = MakeRect<kIndent, kWidth, kHeight>(size, properties);
    const float start = kOnY ? rect.y : rect.x, extent = kOnY ? rect.height : rect.width;
    const float at = Position(start, extent, line, BoundOffset(state));
    const float across = kBar ? line.lineWidth : 1.0f;
    const System::Transform transform = kOnY ? StretchedTransform(matrix, rect.x, at, rect.width, across)
                                               : StretchedTransform(matrix, at, rect.y, across, rect.height);
    Shape().Render(transform, properties.colour);
  }

 private:
  /// The state's copy when the colour is bound, else the layer's own.
  const LayerProperties& PropertiesIn(const Vantor::Object& state) const noexcept {
    if constexpr (kColourBound) return static_cast<const DynamicProperties&>(state);
    return this->GetRecord();
  }

  static float BoundOffset(const Vantor::Object& state) noexcept {
    if constexpr (kOffsetIsBound) return static_cast<const DynamicProperties&>(state).offset->GetValue();
    return 0;
  }

  static float Position(float start, float extent, const Record& line, float offset) noexcept {
    if constexpr (kBar && kOrientation == kOrientationFar) return start + extent - line.lineWidth + offset;
    if constexpr (kBar) return start + offset;
    if constexpr (kOrientation == kOrientationFar) return start + extent + line.shift + offset;
    if constexpr (kOrientation == kOrientationCenter) return start + extent / 2 + line.shift + offset;
    return start + line.shift + offset;
  }

  static const System::Graphic& Shape() noexcept {
    if constexpr (kBar) return *kSolidRectangle;
    if constexpr (kOnY) return kDots ? *kHlineDotted : *kHline;
    return kDots ? *kVlineDotted : *kVline;
  }
};

template <Orientation kOrientation>
template <bool... kFlags>
const Layer& LineLayer::OrientationWrapper<kOrientation>::CreateImplementation(const Record& record) {
  return *new (Heap{}) Implementation<kFlags...>(record);
}

/// The table of one position, named from the source file that instantiates
/// its 256 implementations, so they are built there and not in every user.
template <Orientation kOrientation>
constexpr const auto& kLineImplementations =
    Vantor::Detail::TBinder<typename LineLayer::OrientationWrapper<kOrientation>::CreateImplementationBinder,
                            LineLayer::kFlags>::kFunctions;

}  // namespace Vantor::GLX::Detail
