/*
 * Moves a view port's offset and view range, either at once through its View or over time through
 * animations keyed by axis. The reveals work out a target offset and pass it to a scroll, a direct
 * set or Zoom, which plays a ZoomStep. Auto-reveal, drag scrolling and syncing react to events
 * instead: each stores a listener object in a view port's bag under a fixed key. The drag and sync
 * callbacks hold their view ports weakly and check the type before casting.
 */
#include "framework/gui/library/ViewPortScrolling.h"

#include "framework/gui/library/Animation.h"
#include "framework/core/Signal.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/TransferFunctions.h"
#include "framework/gui/library/ZoomStep.h"

#include <algorithm>
#include <utility>

namespace Vantor::GLX {

namespace {

constexpr float kRevealSeconds = 0.25f;

// One key per axis lets x and y zoom side by side, while a Stop under one key leaves the other
// axis running.
Key32 AnimationKey(bool axis) noexcept { return axis ? Key32("y") : Key32("x"); }

// The upper bound is applied last and wins: with max 100 and range 150, a value of 20 ends as 100
// - 150 = -50, so a view larger than its content gets a negative offset.
float Clamp(float value, float max, float range) noexcept { return std::min(std::max(value, 0.0f), max - range); }

/// A listener of a view, kept in an object's bag.
class ViewListener final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ViewListener, Vantor::Object, "GLX::ViewPort::ViewListener")
 public:
  ViewListener(ViewPort::View& view, FnOfType<void()> callback) : mListener(view, std::move(callback)) {}

 private:
  SignalListener<> mListener;
};

const Key32 kAutoReveal("AutoRevealAll");
const Key32 kDragDropAutoScroll("DragDropAutoScroll");
/// The share of the view range a drag's auto-scroll moves per step.
constexpr float kDragDropStep = 0.5f;

/// Source's value on the synced axes, the target's own on the others.
Size Pick(const Size& source, const Size& target, bool x, bool y) noexcept {
  return {x ? source.width : target.width, y ? source.height : target.height};
}

void FollowSource(ViewPort& source, ViewPort& target, bool x, bool y) {
  // Both contents are brought up to date first, since the measured sizes read below may be stale
  // until then.
  Core::Object::Internal::Refresh(source.GetContent());
  Core::Object::Internal::Refresh(target.GetContent());
  Object& content = target.GetContent();
  const Size size = Pick(source.GetContent().GetLayoutData().measured_size, content.GetLayoutData().measured_size, x, y);
  const Detail::CStyle::Block& self = content.SearchMod(Key32("self")).GetBlock();
  // Written only when the bounds differ, so that a notification for mere scrolling builds no new
  // style.
  if (self.minimum != size || self.maximum != kLarge) {
    const Reference<const Detail::CStyle> bounded(
        &Detail::CStyle::Create(content.SearchMod(Key32("self")), Detail::CStyle::Bounds(size, kLarge)));
    content.SetMod(Key32("self"), *bounded);
  }
  ViewPort::View& from = source.GetView();
  ViewPort::View& to = target.GetView();
  const Point offset{x ? from.GetOffset().x : to.GetOffset().x, y ? from.GetOffset().y : to.GetOffset().y};
  to.SetView(offset, Pick(from.GetViewRange(), to.GetViewRange(), x, y));
}

}  // namespace

void ViewPort::StartScroll(bool axis, float offset) { kScrollTo[axis](*this, offset); }

void ViewPort::StopScroll(bool axis) { kStopScrollTo[axis](*this); }

// Margin counts in content units here, as it goes into CalculateReveal unconverted; the free
// Reveal takes pixels. A span longer than the view is scrolled to, not zoomed out to.
void ViewPort::Reveal(bool axis, float start, float length, float margin, bool animate) {
  View& view = *mView;
  const float to = Detail::CalculateReveal(Detail::OnAxis(view.GetMaxRange(), axis),
                                           Detail::OnAxis(view.GetOffset(), axis),
                                           Detail::OnAxis(view.GetViewRange(), axis), start, length, margin);
  if (animate) return StartScroll(axis, to);
  // Changing one axis of a copy leaves the other axis where it is.
  Point offset = view.GetOffset();
  Detail::OnAxis(offset, axis) = to;
  view.SetOffset(offset);
}

void ViewPort::EnableDragDropAutoScroll(bool enable) {
  const Address address = Address::Of<Vantor::Object>(kDragDropAutoScroll);
  // Removing first makes a second enable replace the listener, and is all that disabling needs.
  OnRemoveObject(address);
  if (!enable) return;
  const Vantor::Detail::WeakReference<Core::Object> self(*this);
  Reference<Vantor::Object> listener = CreateDragListener(
      [self](Core::Object&) {
        // After the view port's death the weak reference shows the null object, which the type
        // check turns away before the cast.
        Core::Object& port = *self;
        if (port.IsA<ViewPort>() && port.HasWindow()) static_cast<ViewPort&>(port).StartAutoScroll(kDragDropStep, false);
      },
      [self](Core::Object&) {
        Core::Object& port = *self;
        if (port.IsA<ViewPort>()) static_cast<ViewPort&>(port).StopAutoScroll();
      });
  OnStoreObject(address, listener);
}

void Zoom(ViewPort& viewPort, bool axis, float duration, float offset, float range, float margin) {
  ViewPort::View& view = viewPort.GetView();
  const float max = Detail::OnAxis(view.GetMaxRange(), axis);
  // Turns the pixel margin into content units at the scale of the requested range: range 200 in a
  // view of 400 pixels with margin 20 gives 10, so offset 50 becomes 40 and the range 220.
  const float spare = margin * range / Detail::OnAxis(view.GetViewSize(), axis);
  const float toRange = std::min(range + 2 * spare, max);
  const float toOffset = std::min(offset - spare, max - toRange);
  // Stopped before the ZoomStep is made, because its constructor reads the start values from the
  // view as the old animation left it.
  Stop(viewPort, AnimationKey(axis));
  Play(viewPort, AnimationKey(axis), CreateCallback(duration, Detail::ZoomStep(viewPort, axis, toOffset, toRange), kLinear));
}

void Reveal(ViewPort& viewPort, bool axis, float start, float length, float margin) {
  ViewPort::View& view = viewPort.GetView();
  const float max = Detail::OnAxis(view.GetMaxRange(), axis);
  const float offset = Detail::OnAxis(view.GetOffset(), axis);
  const float range = Detail::OnAxis(view.GetViewRange(), axis);
  if (length > range) return Zoom(viewPort, axis, kRevealSeconds, start, length, margin);
  const float end = start + length;
  // A span that ends exactly at the view's end does not count as showing, so it still scrolls to
  // gain its margin.
  if (offset <= start && start < offset + range && end >= offset && end < offset + range) return;
  const float spare = margin * range / Detail::OnAxis(view.GetViewSize(), axis);
  const float to = offset >= start ? start - spare : start - range + spare + std::min(range - spare, length);
  // The spare is already part of the target offset, hence margin 0; the unchanged range makes this
  // zoom a plain scroll.
  Zoom(viewPort, axis, kRevealSeconds, Clamp(to, max, range), range, 0);
}

void RevealAll(ViewPort& viewPort) {
  // A zoom still running would take the view back to its end afterwards.
  for (const bool axis : {false, true}) Stop(viewPort, AnimationKey(axis));
  ViewPort::View& view = viewPort.GetView();
  view.SetViewRange(view.GetMaxRange());
}

void EnableAutoRevealAll(ViewPort& viewPort, bool enable) {
  const Address address = Address::Of<ViewListener>(kAutoReveal);
  viewPort.OnRemoveObject(address);
  if (!enable) return;
  ViewPort::View& view = viewPort.GetView();
  // From the size shown whole now: a first zoom is no change of the content's size.
  auto revealOnResize = [&view, seen = view.GetMaxRange()]() mutable {
    const Size max = view.GetMaxRange();
    if (max == seen) return;
    // Recorded before the range is set, so that the notification this causes finds the size
    // already seen and returns.
    seen = max;
    view.SetViewRange(max);
  };
  Reference<Vantor::Object> listener(new (Vantor::Heap{}) ViewListener(view, std::move(revealOnResize)));
  viewPort.OnStoreObject(address, listener);
  // The listener answers only later size changes, so the first reveal has to be made here.
  RevealAll(viewPort);
}

void SyncViewports(ViewPort& source, ViewPort& target, bool x, bool y) {
  Reference<Vantor::Object> link(new (Vantor::Heap{}) MasterLink(static_cast<Core::Object&>(source)));
  target.OnStoreObject(Address::Of<MasterLink>(kMaster), link);
  const Vantor::Detail::WeakReference<Core::Object> from(source), to(target);
  // The callback holds both ends weakly, so two view ports synced both ways do not keep each other
  // alive.
  Reference<Vantor::Object> listener(new (Vantor::Heap{}) ViewListener(source.GetView(), [from, to, x, y] {
    Core::Object& s = *from;
    Core::Object& t = *to;
    if (!s.IsA<ViewPort>() || !t.IsA<ViewPort>()) return;
    FollowSource(static_cast<ViewPort&>(s), static_cast<ViewPort&>(t), x, y);
  }));
  target.OnStoreObject(Address::Of<ViewListener>(kMaster), listener);
}

namespace Detail {

float CalculateReveal(float max, float offset, float range, float start, float length, float margin) noexcept {
  if (start > offset && start + length < offset + range) return offset;
  // A span further on is brought in at the far edge, one further back at the near edge. With
  // offset 0, range 100, start 150, length 30 and margin 10 the result is 150 - 100 + 10 + 30 =
  // 90. For length 300 the min gives 90 instead, so the result is 150 and the start sits on the
  // near edge.
  const float to = start > offset ? start - range + margin + std::min(range - margin, length) : start - margin;
  return Clamp(to, max, range);
}

}  // namespace Detail

}  // namespace Vantor::GLX
