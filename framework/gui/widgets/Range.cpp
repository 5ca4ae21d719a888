#include "framework/gui/widgets/Range.h"

#include "framework/core/TBinder.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"

#include <algorithm>
#include <cmath>

// The align pass of a range, one member per variant:
//
//   bit  meaning                                   from
//   ---  ----------------------------------------  -------------------------------------
//   0    the bar runs along y (x when clear)       layout byte bit 0
//   1    the thumb is placed from the far end      layout byte bit 1
//   2    the thumb is left where the drag puts it  the drag state, or layout byte bit 2
//
// Steps: the scale (pixels per unit); the bar object brought up to date, for
// its minimum length; the thumb's length and start; the thumb's rectangle
// (not while dragging); the bar object on whole pixels with its far edge
// where the thumb's is; the renderer's align last, so the range's own layers
// follow. Only changed rectangles mark anything.

namespace Vantor::GLX {

struct Range::Private {
  template <bool kAlongY, bool kFromFar, bool kDragging>
  static void OnAlign(Core::Object& node, Vantor::Object& layoutData);

  struct OnAlignBinder {
    using Function = Core::Object::LayoutFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &OnAlign<kFlags...>;
    }
  };
  using Table = Vantor::Detail::TBinder<OnAlignBinder, 3>;

  static void Measure(Core::Object& node, Vantor::Object& layoutData);
};

namespace {

/// A rectangle from its extents along and across an axis.
Rect OnAxes(unsigned int axis, float along, float across, float length, float breadth) noexcept {
  return axis ? Rect{across, along, breadth, length} : Rect{along, across, length, breadth};
}

const Detail::CStyle& CompiledStyle(const Object& object) noexcept { return *object.GetLayoutData().cstyle; }

}  // namespace

template <bool kAlongY, bool kFromFar, bool kDragging>
void Range::Private::OnAlign(Core::Object& node, Vantor::Object& layoutData) {
  constexpr unsigned int kAxis = kAlongY ? 1 : 0;
  Range& range = static_cast<Range&>(node);
  const Size& size = range.Core::Object::GetSize();
  const float along = Detail::OnAxis(size, kAxis);
  const float across = Detail::OnAxis(size, 1 - kAxis);
  range.mScale = along / range.mTotal;
  Core::Object::Internal::Refresh(range.mBar);
  const float length =
      std::max(range.mScale * range.mLength, Detail::OnAxis(CompiledStyle(range.mBar).GetBlock().minimum, kAxis));
  const float start = kFromFar ? (along - length) - range.mOffset * range.mScale : range.mOffset * range.mScale;
  if constexpr (!kDragging) {
    const Rect thumb = OnAxes(kAxis, start, 0, length, across);
    range.mThumb.SetRect(thumb);
    range.mThumb.Core::Object::SetSize({thumb.width, thumb.height});
  }
  const float pixel = std::rint(start);
  range.mBar.Core::Object::SetRect(OnAxes(kAxis, pixel, 0, std::rint(start - pixel + length), std::rint(across)));
  range.GetRenderer().OnAlign(range, layoutData);
}

void Range::Private::Measure(Core::Object& node, Vantor::Object& layoutData) {
  Range& range = static_cast<Range&>(node);
  Core::Object::Internal::Refresh(range.mBar);
  const Size& bar = CompiledStyle(range.mBar).GetBlock().minimum;
  const Size& own = CompiledStyle(range).GetBlock().minimum;
  range.GetLayoutData().measured_size = {std::max(bar.width, own.width), std::max(bar.height, own.height)};
  range.GetRenderer().OnAccommodate(range, layoutData);
}

Range::Range() {
  // The thumb takes the input and draws nothing; the bar object draws it.
  EnableDraw(mThumb, Key32(), false);
  mThumb.SetMouseCursor(System::kMouseCursorPointer);
  mBar.EnableMouse(false, false);
  mBar.SetAlignment(kPositioningAbsolute, kOrientationFit, kOrientationFit);
  mBar.SetParent(*this);
  mThumb.SetParent(*this);
}

void Range::EnableResize(bool enable) {
  mResize = enable;
  RebuildLayout(GetLayoutData().propagate);
}

void Range::SetRange(float total, float offset, float length) {
  total = std::max(total, 0.0001f);
  length = std::min(length, total);
  offset = std::min(std::max(offset, 0.0f), total - length);
  if (total == mTotal && offset == mOffset && length == mLength) return;
  mTotal = total;
  mOffset = offset;
  mLength = length;
  Realign();
}

void Range::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  const unsigned int layout = ApplyStyle();
  const bool alongY = (layout & kFlowY) != 0;
  mThumb.EnableMove(!alongY, alongY);
  mThumb.EnableResize(!alongY && mResize, alongY && mResize);
  accommodate = &Private::Measure;
  align = Private::Table::kFunctions[(layout | mDragState) & 7u];
}

bool Range::OnMessage(Object& source, Msg& msg) {
  if (&source != &mThumb) return AbstractViewBar::OnMessage(source, msg);
  const Transaction stage = IsTransaction(msg);
  if (stage == kTransactionBegin || stage == kTransactionEnd || stage == kTransactionCancel) {
    mDragState = stage == kTransactionBegin ? kDragging : 0;
    RebuildLayout(GetLayoutData().propagate);
  }
  return AbstractViewBar::OnMessage(source, msg);
}

}  // namespace Vantor::GLX
