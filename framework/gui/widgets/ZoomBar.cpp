#include "framework/gui/widgets/ZoomBar.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/TBinder.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPortScrolling.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/widgets/Range.h"
#include "framework/system/Services.h"

#include <algorithm>
#include <cmath>

// A drag step, with d = the previous drag offset - the current one and L the
// bar's length:
//
//   modifier   zoom z                               pan p
//   ---------  -----------------------------------  --------------------------
//   none       8 × d across, 0 when mostly along x  view range × d along ÷ L
//   Shift      8 × d across                         0
//   Command    8 × d across, about the view start   0
//   Option     0                                    total × d along ÷ L
//
// "Mostly along x" is |d.x| more than twice |d.y|. On a bar that runs from
// the far end the movement along it counts the other way. The new range is the
// working range × L ÷ (z + L), never below the view's minimum; the offset
// moves so the zoom point keeps its share of the view, then by the pan.

namespace Vantor::GLX {

struct ViewPort::Private::ZoomBar::OnAlignBinder {
  using Function = Core::Object::LayoutFn;
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &OnAlign<kFlags...>;
  }
};

float ViewPort::Private::ZoomBar::st_zoompos = 0;
Point ViewPort::Private::ZoomBar::st_dragz{};
float ViewPort::Private::ZoomBar::st_range = 0;
float ViewPort::Private::ZoomBar::st_vo = 0;
float ViewPort::Private::ZoomBar::st_vr = 0;

namespace {

constexpr Key32 kBarStyle{"bar"};
/// Cross over along movement above which a drag counts as mostly along x.
constexpr float kMostlyX = 2;
/// Keeps the ratio finite for a drag that moves one axis only.
constexpr float kRatioBias = 0.00001f;
/// Pixels of zoom per pixel of cross movement.
constexpr float kZoomPerPixel = 8;

Rect OnAxes(unsigned int axis, float along, float length, float breadth) noexcept {
  return axis ? Rect{0, along, breadth, length} : Rect{along, 0, length, breadth};
}

bool IsNull(const ViewPort& viewPort) noexcept { return &viewPort == Vantor::Detail::NullInstance<ViewPort>::instance; }

}  // namespace

ViewPort::Private::ZoomBar::ZoomBar() : mAlignFunction(Detail::GetStandardLayout(0).align) {
  SetMouseCursor(System::kMouseCursorZoom);
  mThumb.EnableMouse(false, false);
  mThumb.SetAlignment(kPositioningAbsolute, kOrientationFit, kOrientationFit);
  mThumb.SetParent(*this);
}

void ViewPort::Private::ZoomBar::SetRange(float total, float offset, float length) {
  // An empty content has a total of 0, which would place the thumb at 0 × (length ÷ 0).
  total = std::max(total, kLeastTotal);
  // The view port's every align sets the range: only a new one changes the bar's picture.
  if (total == mTotal && offset == mOffset && length == mLength) return;
  if (total != mTotal) mSavedOffset = mSavedLength = 0;
  mTotal = total;
  mOffset = offset;
  mLength = length;
  Realign();
}

void ViewPort::Private::ZoomBar::OnSetStyle(const Style& style) {
  const Style* bar = style.FindChild(kBarStyle);
  if (!bar) return;
  mThumb.SetStyle(*bar);
  Core::Object::Internal::Refresh(mThumb);
  const float minimum = Detail::OnAxis(mThumb.GetLayoutData().cstyle->GetBlock().minimum, Axis());
  mMinimumThumb = std::max(minimum, kMinimumThumb);
}

void ViewPort::Private::ZoomBar::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  const Detail::LayoutPair standard = Detail::GetStandardLayout(static_cast<unsigned char>(ApplyStyle()));
  accommodate = standard.accommodate;
  mAlignFunction = standard.align;
  align = Vantor::Detail::TBinder<OnAlignBinder, 2>::kFunctions[GetLayoutData().layout_flags & 3u];
}

template <bool kAlongY, bool kFromFar>
void ViewPort::Private::ZoomBar::OnAlign(Core::Object& node, Vantor::Object& layoutData) {
  constexpr unsigned int kAxis = kAlongY ? 1 : 0;
  auto& bar = static_cast<ZoomBar&>(node);
  bar.mAlignFunction(node, layoutData);
  const Size& size = bar.Core::Object::GetSize();
  const float scale = Detail::OnAxis(size, kAxis) / bar.mTotal;
  const float start = std::nearbyint(bar.mOffset * scale);
  const float end = std::nearbyint(start + bar.mLength * scale);
  const float length = std::max(end - start, bar.mMinimumThumb);
  const float along = kFromFar ? Detail::OnAxis(size, kAxis) - start - length : start;
  const Rect place = OnAxes(kAxis, along, length, Detail::OnAxis(size, 1 - kAxis));
  Object& thumb = bar.mThumb;
  if (place == Rect{thumb.GetPosition().x, thumb.GetPosition().y, thumb.GetSize().width, thumb.GetSize().height})
    return;
  thumb.SetRect(place);
  thumb.Realign();
}

Core::Return ViewPort::Private::ZoomBar::OnMouseClick(unsigned char buttons) {
  ViewPort& viewPort = GetContainingViewPort(*this);
  if (IsNull(viewPort)) return Core::kMouseCaptureNone;
  mMinimumRange = Detail::OnAxis(viewPort.GetView().GetMinRange(), Axis());
  if ((buttons & 1u) != 0) {
    ToggleZoom(viewPort);
    return Core::kMouseCaptureClick;
  }
  BeginDrag();
  return Core::kMouseCaptureIncremental;
}

void ViewPort::Private::ZoomBar::ToggleZoom(ViewPort& viewPort) {
  const bool slow = (System::GetModifierKeys() & System::kModifierShift) != 0;
  const float seconds = slow ? kSlowToggleSeconds : kToggleSeconds;
  const unsigned int axis = Axis();
  const float max = Detail::OnAxis(viewPort.GetView().GetMaxRange(), axis);
  if (mLength == max && mSavedLength != 0) return Zoom(viewPort, axis, seconds, mSavedOffset, mSavedLength, 0);
  mSavedOffset = mOffset;
  mSavedLength = mLength;
  if (mLength != max) return Zoom(viewPort, axis, seconds, 0, max, 0);
  Zoom(viewPort, axis, seconds, 0.25f * max, 0.5f * max, 0);
}

void ViewPort::Private::ZoomBar::BeginDrag() {
  Report(kTransactionBegin, mOffset, mLength);
  const unsigned int axis = Axis();
  const float length = Detail::OnAxis(Core::Object::GetSize(), axis);
  float at = std::clamp(Detail::OnAxis(GetMousePosition(*this), axis), 0.0f, length);
  if (FromFar()) at = length - at;
  st_zoompos = mOffset + at * mLength / length;
  st_dragz = {0, 0};
  st_range = mTotal;
  st_vo = mOffset;
  st_vr = mLength;
  mSavedOffset = mSavedLength = 0;
}

void ViewPort::Private::ZoomBar::OnMouseDrag(const Point& offset) {
  const Point d{st_dragz.x - offset.x, st_dragz.y - offset.y};
  if (d.x == 0 && d.y == 0) return;
  st_dragz = offset;
  const unsigned int axis = Axis();
  const float length = Detail::OnAxis(Core::Object::GetSize(), axis);
  const unsigned char keys = System::GetModifierKeys();
  const bool command = (keys & System::kModifierCommand) != 0;
  const bool zoomOnly = command || (keys & System::kModifierShift) != 0;
  const bool panOnly = (keys & System::kModifierAlternate) != 0;
  const bool mostlyX = (std::fabs(d.x) + kRatioBias) / (std::fabs(d.y) + kRatioBias) > kMostlyX;
  const float zoom = panOnly || (!zoomOnly && mostlyX) ? 0.0f : kZoomPerPixel * Detail::OnAxis(d, 1 - axis);
  const float anchor = command ? st_vo : st_zoompos;
  const float range = std::max(st_vr * length / std::max(zoom + length, 1.0f), mMinimumRange);
  const float panScale = panOnly ? st_range : range;
  // Over a view of no range the zoom point has no share; 0 / 0 would reach the view as its offset.
  const float share = st_vr > 0 ? std::clamp((anchor - st_vo) / st_vr, 0.0f, 1.0f) : 0.0f;
  const float along = FromFar() ? -Detail::OnAxis(d, axis) : Detail::OnAxis(d, axis);
  const float pan = zoomOnly ? 0.0f : panScale * along / length;
  st_vo -= share * (range - st_vr) + pan;
  st_vr = range;
  st_zoompos = std::min(std::max(st_zoompos - pan, st_vo), st_vo + range);
  Report(kTransactionPerform, st_vo, range);
}

// The bar hears what the view shows only at the next frame's layout; a release
// before it would send the view back to where the step before the last left it.
void ViewPort::Private::ZoomBar::OnMouseRelease() { Report(kTransactionEnd, st_vo, st_vr); }

void ViewPort::Private::ZoomBar::Report(Transaction stage, float offset, float range) {
  Data::Dynamic properties;
  Data::Detail::Setter<Transaction>::Set(properties, Property::kStage, stage);
  Data::Detail::Setter<unsigned int>::Set(properties, Property::kIndex, 0u);
  Data::Detail::Setter<float>::Set(properties, Range::kOffset, offset);
  Data::Detail::Setter<float>::Set(properties, Range::kRange, range);
  Data::Detail::Setter<Orientation>::Set(properties, Range::kEdge, kOrientationCenter);
  Event::Emit(*this, MsgID::kTransaction, std::move(properties));
}

}  // namespace Vantor::GLX
