#include "framework/gui/layout/ClipFrameAlign.h"

#include "framework/core/TBinder.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/ObjectHelpers.h"

// A clip frame aligns with the standard function of its index and corrects
// the result:
//
//   flag              step
//   ----------------  -----------------------------------------------------------
//   kBoundAlongFlow   before: each child's maximum along the flow axis is bounded
//                     to the room inside the padding; the standard align runs twice
//   kFlowAlongY       the bound is on the height instead of the width
//   kClampToPadding   after: no child starts before its margin plus the padding
//   kNotSingleChild   every child is handled, else the first alone

namespace Vantor::GLX {

namespace {

/// Calls visit on the first child, or on every child oldest first.
template <bool kEvery, class Visitor>
void ForEachHandled(ClipFrame& frame, Visitor visit) {
  if constexpr (kEvery) {
    Core::Object::Internal::ForEachChild(frame, visit);
  } else if (Core::Object* first = frame.GetLast()) {
    visit(*first);
  }
}

/// The larger coordinate; the target where either is NaN.
float Clamped(float now, float target) noexcept { return now > target ? now : target; }

}  // namespace

template <bool kClampToPadding, bool kBoundAlongFlow, bool kFlowAlongY, bool kNotSingleChild>
void ClipFrame::Align(ClipFrame& frame, Detail::LayoutData& record) {
  if constexpr (kBoundAlongFlow) {
    if (frame.GetLast()) {
      const Margin& padding = record.cstyle->GetBlock().padding;
      const Size& size = frame.GetSize();
      const Size maximum = kFlowAlongY ? Size{kLarge.width, size.height - (padding.top + padding.bottom)}
                                       : Size{size.width - (padding.left + padding.right), kLarge.height};
      ForEachHandled<kNotSingleChild>(frame, [&maximum](Core::Object& child) {
        if (child.IsA<Object>()) SetBounds(static_cast<Object&>(child), kID, kSmall, maximum);
      });
    }
    frame.mStandard.align(frame, record);
  }
  frame.mStandard.align(frame, record);
  if constexpr (kClampToPadding) {
    ForEachHandled<kNotSingleChild>(frame, [&record](Core::Object& child) {
      Detail::BringUpToDate(child);
      const Margin& padding = record.cstyle->GetBlock().padding;
      const Margin& margin = static_cast<const Detail::LayoutData&>(child.GetLayoutData()).cstyle->GetBlock().margin;
      const Point& now = child.GetPosition();
      child.SetPosition({Clamped(now.x, margin.left + padding.left), Clamped(now.y, margin.top + padding.top)});
    });
  }
}

namespace Detail {

const ClipFrame::AlignFn* const kClipFrameAlignTable = Vantor::Detail::TBinder<ClipFrame::AlignBinder, 4>::kFunctions;

}  // namespace Detail

}  // namespace Vantor::GLX
