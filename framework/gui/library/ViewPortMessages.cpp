/*
 * Turns the input that reaches a view port into moves of its view and returns whether the message
 * was used. A plain view port's wheel and the bars' edits set the view at once, while keys, jumps
 * and the zooming wheel start a timed change. In a plain view port the immediate moves first stop
 * a running scroll, which would otherwise go on changing the same offset.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/ViewPortScrolling.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Window.h"
#include "framework/system/Services.h"

#include <cmath>

// The wheel, the keys and the bars' edits move the view. Pixels per wheel
// unit: 40 across x, 20 down y.

namespace Vantor::GLX {

namespace {

constexpr float kWheelX = 40;
constexpr float kWheelY = 20;
/// A wheel unit zooms by 2 to the power of this times its y delta.
constexpr float kWheelZoom = -0.5f;
constexpr float kWheelZoomSeconds = 0.125f;

constexpr Key32 kJump("Jump");
constexpr Key32 kOffset("offset");
constexpr Key32 kRange("range");



}  // namespace

unsigned int ViewPort::ScrollAxis() const {
  const unsigned int flow = mContent->GetLayoutData().layout_flags & kFlowY;
  const unsigned int command = (System::GetModifierKeys() & System::kModifierCommand) != 0;
  // The sum's lowest bit is the axis, so each condition flips it and two cancel out: content
  // flowing in y gives 1, y; with the command key held it gives 2, x.
  return (mFlipScrollAxis + flow + command) & 1u;
}

bool ViewPort::OnMessage(Object& source, Msg& msg) {
  const Key32 id = msg.GetID();
  if (id == MsgID::kMouseWheel) return OnWheel(Data::Detail::Setter<Point>::Get(msg, Property::kDelta, kOrigin));
  if (id == MsgID::kKeyDown) return OnKey(Data::Detail::Setter<System::KeyCode>::Get(msg, Property::kKeycode, System::KeyCode{}));
  if (id == kJump) {
    const float offset = Data::Detail::Setter<float>::Get(msg, kOffset, 0);
    // The axis is the sender's flow, which EnsureBar sets for the bars.
    StartScroll(source.GetLayoutData().layout_flags & kFlowY, std::nearbyint(offset));
    return true;
  }
  if (id == MsgID::kTransaction && source.IsA<AbstractViewBar>()) return OnBarTransaction(source, msg);
  return false;
}

bool ViewPort::OnWheel(const Point& delta) {
  View& view = *mView;
  if (!IsZoomable()) {
    StopScroll(false);
    StopScroll(true);
    const unsigned int s = ScrollAxis();
    const Scale scale = Data::Detail::Setter<Scale>::Get(*mContent, MsgID::kMouseWheel, Scale{});
    const Point& offset = view.GetOffset();
    const Size& pixel = view.GetPixelSize();
    // When the scroll axis is x, the two deltas trade places, so a vertical wheel moves x. The
    // offset runs against the delta: with scale and pixel size 1, a y delta of -1 adds 20 to y.
    view.SetOffset({offset.x - kWheelX * scale.x * Detail::OnAxis(delta, 1 - s) * pixel.width,
                    offset.y - kWheelY * scale.y * Detail::OnAxis(delta, s) * pixel.height});
  } else {
    // A view port that follows another zooms by the bar of the one it follows.
    AbstractViewBar* bar = &GetBar(false);
    if (MasterLink* link = Data::Detail::Setter<MasterLink>::Get(*this, kMaster); link && link->source->IsA<ViewPort>())
      bar = &static_cast<ViewPort&>(*link->source).GetBar(false);
    // Without a bar to zoom by, the wheel stays unhandled and the focus stays put.
    if (bar == Vantor::Detail::NullInstance<AbstractViewBar>::instance) return false;
    const float range = view.GetViewRange().width;
    // A delta of 2 halves the range, -2 doubles it.
    const float newRange = std::exp2(kWheelZoom * delta.y) * range;
    const float mouse = GetWindow().GetMousePosition().x;
    const AbsolutePosition body = GetAbs(*mBody);
    const float at = (mouse - body.position.x) / body.scale.x / view.GetViewSize().width;
    const float pixel = newRange / view.GetViewSize().width;
    // Keeps the content under the pointer in place, then rounds down to a whole pixel. From offset
    // 0 and range 100 to range 50 with the pointer a quarter across, the offset becomes 12.5, and
    // unit 25 stays under it.
    const float offset = std::floor((view.GetOffset().x - (newRange - range) * at) / pixel) * pixel;
    Zoom(*this, false, kWheelZoomSeconds, offset, newRange, 0);
  }
  Core::desktop->SetFocus(*this);
  return true;
}

bool ViewPort::OnKey(System::KeyCode key) {
  // The four keys have to be consecutive codes in the order of the steps below, which they index.
  if (key < System::kKeyHome || key > System::kKeyPageDown) return false;
  View& view = *mView;
  const unsigned int s = ScrollAxis();
  const bool inverted = s ? view.GetInversion().y : view.GetInversion().x;
  const float sign = IsZoomable() && inverted ? -1.0f : 1.0f;
  const float offset = Detail::OnAxis(view.GetOffset(), s);
  const float range = Detail::OnAxis(view.GetViewRange(), s);
  const float page = IsZoomable() ? range * 0.5f : range + 1;
  // Used as a step, this carries Home and End to or past the end from any offset within the range;
  // the target is not limited here.
  const float max = Detail::OnAxis(view.GetMaxRange(), s);
  // Home, End, Page Up, Page Down.
  const float steps[] = {-max, max, -page, page};
  StartScroll(s, offset + sign * steps[key - System::kKeyHome]);
  return true;
}

bool ViewPort::OnBarTransaction(Object& bar, Msg& msg) {
  const unsigned int axis = bar.GetLayoutData().layout_flags & kFlowY;
  View& view = *mView;
  const float offset = Data::Detail::Setter<float>::Get(msg, kOffset, 0);
  if (IsZoomable()) {
    Size range = view.GetViewRange();
    // A message without a range sets it to 0, so bars of a zoomable view port have to send one.
    Detail::OnAxis(range, axis) = Data::Detail::Setter<float>::Get(msg, kRange, 0);
    view.SetViewRange(range);
  } else {
    StopScroll(axis);
  }
  // Read after the range is set, so the other axis keeps its current offset.
  Point at = view.GetOffset();
  Detail::OnAxis(at, axis) = offset;
  view.SetOffset(at);
  return true;
}

}  // namespace Vantor::GLX
