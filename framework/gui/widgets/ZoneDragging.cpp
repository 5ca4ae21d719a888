#include "framework/core/WeakReference.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/ZonePrivate.h"

#include <algorithm>
#include <cmath>

// A zone's parts, by the strip of its box the pointer is in:
//
//            left  centre  right        cursor    left  centre  right
//   top      0     1       2            top       6     5       7
//   middle   3     4 / 9   5            middle    4     own     4
//   bottom   6     7       8            bottom    7     5       6
//
// The right strip is tested before the centre, the top before the bottom,
// so on zones thinner than two handles those win. The centre is 4 (move)
// with a move flag, else 9 (nothing). Corner cursors 6 and 7 swap when the
// parent mirrors one axis. A zone thinner than one handle would offer only
// its right (bottom) edge, which cannot shrink it further once it touches
// its limit there: the opposite edge is offered instead, judged against the
// zone's own limits, not those of whichever zone was dragged last.

namespace Vantor::GLX {

namespace {

using Weak = Vantor::Detail::WeakReference<Core::Object>;

constexpr unsigned int kTop = 1, kLeft = 3, kCentre = 4, kRight = 5, kBottom = 7;

bool IsEdgeOrCorner(unsigned int part) noexcept { return part != kCentre && part != Zone::kNoPart; }

/// The cursor of part; own over the centre and over nothing.
System::MouseCursor CursorOf(unsigned int part, bool mirror, System::MouseCursor own) noexcept {
  constexpr System::MouseCursor kFalling = System::kMouseCursorResizeTopLeftBottomRight;
  constexpr System::MouseCursor kRising = System::kMouseCursorResizeBottomLeftTopRight;
  switch (part) {
    case 0:
    case 8:
      return mirror ? kRising : kFalling;
    case 2:
    case 6:
      return mirror ? kFalling : kRising;
    case kLeft:
    case kRight:
      return System::kMouseCursorResizeLeftRight;
    case kTop:
    case kBottom:
      return System::kMouseCursorResizeTopBottom;
    default:
      return own;
  }
}

const Object& ParentOf(const Zone& zone) noexcept { return static_cast<const Object&>(zone.GetParent()); }

}  // namespace

Rect Zone::Private::st_rect{};
Zone::Private::Limits Zone::Private::st_bounds{};
Point Zone::Private::st_drag_z{};
Size Zone::Private::st_min{0, 0};

Zone::Private::Limits Zone::Private::LimitsOf(const Zone& zone) {
  if ((zone.mFlags & kBounds) == 0) return st_noclip;
  const Size& parent = zone.GetParent().GetSize();
  return {0, 0, parent.width, parent.height};
}

template <bool kMoveX, bool kMoveY, bool kResizeX, bool kResizeY>
Core::Return Zone::Private::OnMouseOver(Zone& zone) {
  const Point local = GetMousePosition(zone);
  const Scale& scale = zone.GetParent().GetScale();
  const float hx = std::fabs(zone.mHandle / scale.x), hy = std::fabs(zone.mHandle / scale.y);
  const bool mirror = (scale.x < 0) != (scale.y < 0);
  const Size& size = zone.Core::Object::GetSize();
  unsigned int column = 1, row = 1;
  if constexpr (kResizeX) column = local.x >= size.width - hx ? 2 : (local.x >= hx ? 1 : 0);
  if constexpr (kResizeY) row = local.y < hy ? 0 : (local.y >= size.height - hy ? 2 : 1);
  unsigned int part = row * 3 + column;
  if (part == kCentre && !(kMoveX || kMoveY)) part = kNoPart;
  const Point& at = zone.GetPosition();
  if (part == kTop && scale.y < 0 && size.height < hy && at.y < 0.0001f) part = kBottom;
  if (part == kRight || part == kBottom) {
    const Limits limits = LimitsOf(zone);
    if (part == kRight && size.width < hx && at.x + size.width >= limits.right) part = kLeft;
    if (part == kBottom && size.height < hy && at.y + size.height >= limits.bottom) part = kTop;
  }
  const System::MouseCursor cursor = CursorOf(part, mirror, zone.mCursor);
  zone.mGrabbed = static_cast<unsigned char>(part);
  zone.mHoverCursor = cursor;
  zone.Core::Object::SetMouseCursor(cursor);
  return IsEdgeOrCorner(part) ? Core::kReturnTakeAlone : Core::kReturnTake;
}

template <unsigned int kPart>
void Zone::Private::OnMouseDrag(Zone& zone, const Point& offset) {
  if constexpr (kPart == kNoPart) {
    zone.Object::OnMouseDrag(offset);
  } else {
    constexpr unsigned int kColumn = kPart % 3, kRow = kPart / 3;
    const Point m = GetMouseDrag(ParentOf(zone), offset);
    const Point d{m.x - st_drag_z.x, m.y - st_drag_z.y};
    st_drag_z = m;
    Rect& r = st_rect;
    const Limits& b = st_bounds;
    if constexpr (kColumn == 0) {
      // The right edge stays where it is.
      const float right = r.x + r.width;
      const float x = std::max(right - std::max(r.width - d.x, st_min.width), b.left);
      r.width = std::max(right - x, 0.0f);
      r.x = x;
    }
    if constexpr (kRow == 0) {
      const float bottom = r.y + r.height;
      const float y = std::max(bottom - std::max(r.height - d.y, st_min.height), b.top);
      r.height = std::max(bottom - y, 0.0f);
      r.y = y;
    }
    if constexpr (kColumn == 2) r.width = std::max(std::min(r.width + d.x, b.right - r.x), 0.0f);
    if constexpr (kRow == 2) r.height = std::max(std::min(r.height + d.y, b.bottom - r.y), 0.0f);
    if constexpr (kPart == kCentre) {
      // The far limit wins over the near one for a zone wider than its limits.
      if ((zone.mFlags & kMoveX) != 0) r.x = std::min(std::max(r.x + d.x, b.left), b.right - r.width);
      if ((zone.mFlags & kMoveY) != 0) r.y = std::min(std::max(r.y + d.y, b.top), b.bottom - r.height);
    }
    zone.SetRect(r);
    zone.Realign();
    TransactionMsg::Emit(zone, kTransactionPerform, kPart);
  }
}

const Zone::Private::OverFn* const Zone::Private::st_onmouseover =
    Vantor::Detail::TBinder<Zone::Private::OnMouseOverBinder, 4>::kFunctions;
const std::array<Zone::Private::DragFn, 10> Zone::Private::st_onmousedrag =
    Zone::Private::MakeDragTable(std::make_index_sequence<10>());

Core::Return Zone::OnMouseOver(Core::MouseOver, unsigned char) {
  if (MouseEnabled() == 0) return Core::kReturnChildren;
  return Private::st_onmouseover[mFlags & 0xFu](*this);
}

Core::Return Zone::OnMouseClick(unsigned char buttons) {
  if ((buttons & 1u) != 0) mGrabbed = kNoPart;
  if (mGrabbed == kNoPart) return Object::OnMouseClick(buttons);
  const unsigned int part = mGrabbed;
  const Point& at = GetPosition();
  const Size& laidOut = Core::Object::GetSize();
  Private::st_drag_z = {0, 0};
  Private::st_rect = {at.x, at.y, laidOut.width, laidOut.height};
  const Weak alive(this);
  TransactionMsg::Emit(*this, kTransactionBegin, part);
  // A handler of the begin may have let the zone go: there is nothing to drag.
  if (IsNull(*alive)) return Core::kMouseCaptureClick;
  Core::Object::SetMouseCursor(System::kMouseCursorNone);
  if (part == kCentre) {
    const unsigned int positioning = GetLayoutData().align_flags & 3u;
    if (positioning == kPositioningFloat || positioning == kPositioningAbsolute) SendTop();
  } else {
    // The modifier again from the style in force, at the size it gave.
    const Size remembered = GetSize();
    ClearBounds(*this, kSizeKey);
    SetSize(remembered);
    // An axis the part does not resize keeps the zone's own size, not the laid-out one.
    if (part % 3 == 1) Private::st_rect.width = remembered.width;
    if (part / 3 == 1) Private::st_rect.height = remembered.height;
  }
  Private::st_bounds = Private::LimitsOf(*this);
  return Core::kMouseCaptureDrag;
}

void Zone::OnMouseDrag(const Point& offset) { Private::st_onmousedrag[mGrabbed](*this, offset); }

void Zone::OnMouseRelease() {
  if (mGrabbed == kNoPart) return Object::OnMouseRelease();
  Core::Object::SetMouseCursor(mHoverCursor);
  TransactionMsg::Emit(*this, kTransactionEnd, mGrabbed);
}

}  // namespace Vantor::GLX
