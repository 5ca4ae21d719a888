#include "framework/gui/widgets/Range.h"

#include "framework/core/NullInstance.h"
#include "framework/core/TBinder.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/Align.h"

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

  /// The alignment whose corner is the track's origin, by layout bits 0-1:
  /// x from the left, y from the top, x from the right, y from the bottom.
  static constexpr Alignment kJumpOrigin[4] = {kAlignLeft, kAlignTop, kAlignRight, kAlignBottom};
};

float Range::st_ortholockpos = 0;

namespace {

/// A rectangle from its extents along and across an axis.
Rect OnAxes(unsigned int axis, float along, float across, float length, float breadth) noexcept {
  return axis ? Rect{across, along, breadth, length} : Rect{along, across, length, breadth};
}

const Detail::CStyle& CompiledStyle(const Object& object) noexcept { return *object.GetLayoutData().cstyle; }

constexpr Key32 kBarStyle{"bar"};

/// Layout bits 0 (the axis) and 1 (runs from the far end).
unsigned int AxisBits(const Object& object) noexcept { return object.GetLayoutData().layout_flags & 3u; }

/// The orientation, on axis, of a grabbed handle; a part that is no handle counts as the whole thumb.
Orientation EdgeOf(unsigned int handle, unsigned int axis) noexcept {
  return handle < 9 ? Detail::kAlignmentToOrientation[handle][axis] : kOrientationCenter;
}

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

void Range::OnSetStyle(const Style& style) {
  const Style& chosen =
      const_cast<Style&>(style).QueryChildByID(kBarStyle, *Vantor::Detail::NullInstance<Style>::instance);
  mThumb.SetStyle(chosen);
  mBar.SetStyle(chosen);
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
  const Transaction stage = IsTransaction(msg);
  if (&source != &mThumb || stage == kNoTransaction) return AbstractViewBar::OnMessage(source, msg);
  if (stage != kTransactionPerform) {
    mDragState = stage == kTransactionBegin ? kDragging : 0;
    RebuildLayout(GetLayoutData().propagate);
  }
  ForwardThumb(stage, GetEventIndex(msg, MsgID::kTransaction));
  return true;
}

void Range::ForwardThumb(Transaction stage, unsigned int handle) {
  const unsigned int bits = AxisBits(*this);
  const unsigned int axis = bits & kFlowY;
  float offset = mOffset;
  float length = mLength;
  // Before the first align there is no scale to read the thumb with; the values stand.
  if (mScale > 0) {
    const float unit = 1 / mScale;
    Core::Object::Internal::Refresh(mThumb);
    length = unit * Detail::OnAxis(mThumb.GetLayoutData().measured_size, axis);
    offset = Detail::OnAxis(mThumb.GetPosition(), axis) * unit;
    if (bits & kFlowInvert) offset = (mTotal - length) - offset;
    offset = Snap(offset);
    SetRange(mTotal, offset, length);
  }
  Data::Dynamic properties;
  Data::Detail::Setter<Transaction>::Set(properties, Property::kStage, stage);
  Data::Detail::Setter<unsigned int>::Set(properties, Property::kIndex, 0u);
  Data::Detail::Setter<float>::Set(properties, kOffset, offset);
  Data::Detail::Setter<float>::Set(properties, kRange, length);
  Data::Detail::Setter<Orientation>::Set(properties, kEdge, EdgeOf(handle, axis));
  Event::Emit(*this, MsgID::kTransaction, std::move(properties));
}

float Range::Snap(float offset) const noexcept {
  if (mSnap == 0) return offset;
  const float rest = offset - std::floor(offset / mSnap) * mSnap;
  // The zone is 8 pixels of the bar when the thumb shows the stored length.
  const float zone = 8 * mLength / Detail::OnAxis(Core::Object::GetSize(), AxisBits(*this) & kFlowY);
  if (rest >= zone && rest <= mSnap - zone) return offset;
  return mSnap * std::rint(offset / mSnap);
}

Core::Return Range::OnMouseClick(unsigned char buttons) {
  // A bar not laid out yet has no scale to turn the pointer into an offset.
  if ((buttons & 1u) != 0 || !(mScale > 0)) return AbstractViewBar::OnMouseClick(buttons);
  const unsigned int bits = AxisBits(*this);
  const unsigned int axis = bits & kFlowY;
  const Point track = Detail::Align(Core::Object::GetSize(), GetMousePosition(*this), Private::kJumpOrigin[bits]);
  const float target = std::clamp(Detail::OnAxis(track, axis) / mScale - 0.5f * mLength, 0.0f, mTotal - mLength);
  Data::Dynamic properties;
  Data::Detail::Setter<float>::Set(properties, kOffset, target);
  if (!Event::Emit(*this, kJumpID, std::move(properties))) return AbstractViewBar::OnMouseClick(buttons);
  SetMouseCursor(System::kMouseCursorNone);
  mThumb.SetMouseCursor(System::kMouseCursorNone);
  st_ortholockpos = Detail::OnAxis(GetWindow().GetMousePosition(), 1 - axis);
  mJumpHeld = true;
  return Core::kMouseCaptureDrag;
}

void Range::OnMouseRelease() {
  // Only a held jump hid the pointer; any other press ends as usual.
  if (!mJumpHeld) return AbstractViewBar::OnMouseRelease();
  mJumpHeld = false;
  const unsigned int axis = AxisBits(*this) & kFlowY;
  Core::Window& window = GetWindow();
  const float along = std::trunc(Detail::OnAxis(window.GetMousePosition(), axis));
  const float across = std::trunc(st_ortholockpos);
  window.SetMousePosition(axis ? Point{across, along} : Point{along, across});
  SetMouseCursor(System::kMouseCursorArrow);
  mThumb.SetMouseCursor(System::kMouseCursorPointer);
}

}  // namespace Vantor::GLX
