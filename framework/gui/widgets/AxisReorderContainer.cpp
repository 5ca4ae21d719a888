#include "framework/gui/widgets/AxisReorderContainer.h"

#include "framework/core/Address.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/ClockListener.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/ToolkitSetUp.h"

#include <algorithm>
#include <cmath>

// The steps of a reorder:
//
//   when        what
//   ----------  ---------------------------------------------------------------
//   start       record on the list; list up to date; the view port's edge
//               auto-scroll on; each child up to date and
//               kept with its start; the dragged item on top in "reorder"; the
//               hand cursor; a layout rebuild (which now installs nothing);
//               the frame clock in the list's bag
//   drag        the candidate under the pointer, asked for and stepped back
//               towards the source while refused; on a new target, the order
//               rebuilt and its slots laid end to end with the margins
//   frame       each item keeps the share r of its distance to its slot,
//               floored, written directly with a redraw mark
//   end         clock out; state off; the children back in their order; the
//               auto-scroll off; the cursor back; the report (end, or cancel
//               when in place); the list's style and layout back

namespace Vantor::GLX {

namespace {

/// The frame clock of a reorder, kept in the list's bag: letting it go stops the slide.
class FrameClock final : public Vantor::Object {
 public:
  explicit FrameClock(FnOfType<void(float)> callback) : mListener(std::move(callback)) { mListener.Join(); }

 private:
  Detail::ClockListener mListener;
};

const Address kClockAddress = Address::Of<FrameClock>(Key32());

/// The share of the view range an edge auto-scroll step moves while an item is dragged.
constexpr float kAutoScrollStep = 0.25f;

float Leading(const Margin& margin, unsigned int axis) noexcept { return axis ? margin.top : margin.left; }
float Trailing(const Margin& margin, unsigned int axis) noexcept { return axis ? margin.bottom : margin.right; }

}  // namespace

template <class Axis>
const float List::AxisReorderContainer<Axis>::st_logfloor = kOnePercentLogFloor;

template <class Axis>
List::AxisReorderContainer<Axis>::AxisReorderContainer(List& list, unsigned int index)
    : mList(list),
      mViewPort(GetContainingViewPort(list)),
      mSource(index),
      mTarget(index),
      mCursor(list.GetMouseCursor()) {
  Record(list, this);
  Core::Object::Internal::Refresh(list);
  // The null view port keeps no auto-scroll: a list outside any scrolls nothing.
  static_cast<ViewPort&>(*mViewPort).StartAutoScroll(kAutoScrollStep, false);
  const float edge = ContentEdge();
  mHome.Reserve(list.OnGetSize());
  Core::Object::Internal::ForEachChild(list, [this, edge](Core::Object& child) {
    Core::Object::Internal::Refresh(child);
    mHome.Append({Reference<GLX::Object>(static_cast<GLX::Object&>(child)),
                  Detail::OnAxis(child.GetPosition(), kAxis) - edge});
  });
  mOrder.Reserve(mHome.GetSize());
  for (const Home& home : mHome) mOrder.Append({home.item.Get(), home.position});
  GLX::Object& dragged = *mHome[index].item;
  dragged.SendTop();
  dragged.SetState(kReorderState);
  list.SetMouseCursor(System::kMouseCursorPointer);
  list.RebuildLayout(list.GetLayoutData().propagate);
  Reference<Vantor::Object> clock(new (Vantor::Heap{}) FrameClock([this](float seconds) { OnClock(seconds); }));
  list.OnStoreObject(kClockAddress, clock);
}

template <class Axis>
List::AxisReorderContainer<Axis>::~AxisReorderContainer() {
  Core::Object& node = *mList;
  const bool alive = !IsNull(node);
  if (alive) node.OnRemoveObject(kClockAddress);
  mHome[mSource].item->ClearState(kReorderState.key);
  for (const Home& home : mHome)
    if (home.item->GetList() == &node) home.item->SendTop();
  if (alive) node.SetMouseCursor(mCursor);
  if (!IsNull(*mViewPort)) static_cast<ViewPort&>(*mViewPort).StopAutoScroll();
  if (!alive) return;
  List& list = static_cast<List&>(node);
  Event::Emit(list, MsgID::kListReorder,
              Arguments(mTarget == mSource ? kTransactionCancel : kTransactionEnd, mSource, mTarget));
  // The owner may have let the list go, or started another reorder.
  if (IsNull(*mList) || list.mReorder != this) return;
  Record(list, nullptr);
  list.ApplyStyle();
  list.RebuildLayout(list.GetLayoutData().propagate);
}

template <class Axis>
void List::AxisReorderContainer<Axis>::OnMouseDrag(const Point&) {
  if (IsNull(*mList)) return;
  const float coordinate = Detail::OnAxis(GetMousePosition(static_cast<GLX::Object&>(*mList)), kAxis) - ContentEdge();
  const unsigned int granted = Ask(Candidate(coordinate));
  if (granted != mTarget) Reorder(granted);
}

template <class Axis>
void List::AxisReorderContainer<Axis>::OnClock(float seconds) {
  const float r = std::min(std::exp2((2.857143f * seconds + 0.00028571428f) * st_logfloor), 1.0f);
  const float edge = ContentEdge();
  for (const Slot& slot : mOrder) {
    Point at = slot.item->GetPosition();
    float& along = Detail::OnAxis(at, kAxis);
    const float d = along - edge - slot.position;
    const float step = std::floor(std::fabs(d) * r);
    const float next = std::floor(slot.position + (d < 0 ? -step : d > 0 ? step : 0.0f)) + edge;
    if (next == along) continue;
    along = next;
    slot.item->SetPosition(at);
  }
}

template <class Axis>
float List::AxisReorderContainer<Axis>::ContentEdge() const {
  const Core::Object& node = *mList;
  if (IsNull(node)) return 0;
  return Leading(static_cast<const GLX::Object&>(node).GetLayoutData().cstyle->GetBlock().padding, kAxis);
}

template <class Axis>
unsigned int List::AxisReorderContainer<Axis>::Candidate(float coordinate) const noexcept {
  for (unsigned int i = mHome.GetSize(); i-- > 0;)
    if (mHome[i].position < coordinate) return i;
  return 0;
}

template <class Axis>
unsigned int List::AxisReorderContainer<Axis>::Ask(unsigned int to) {
  for (;;) {
    if (IsNull(*mList)) return mTarget;
    if (Detail::EmitRequest(mList, MsgID::kListReorder, Arguments(kTransactionPerform, mSource, to))) return to;
    // A refusal steps back towards the source; refused there too, nothing changes.
    if (to == mSource) return mTarget;
    to = to < mSource ? to + 1 : to - 1;
    if (to == mSource) return mTarget;
  }
}

template <class Axis>
void List::AxisReorderContainer<Axis>::Reorder(unsigned int target) {
  mTarget = target;
  mOrder.Clear();
  for (const Home& home : mHome) mOrder.Append({home.item.Get(), home.position});
  const Slot moved = mOrder[mSource];
  mOrder.Remove(mSource);
  mOrder.Insert(mTarget, moved);
  float p = 0;
  for (Slot& slot : mOrder) {
    Core::Object::Internal::Refresh(*slot.item);
    const Margin& margin = slot.item->GetLayoutData().cstyle->GetBlock().margin;
    slot.position = p + Leading(margin, kAxis);
    p = slot.position + Detail::OnAxis(slot.item->Core::Object::GetSize(), kAxis) + Trailing(margin, kAxis);
  }
}

template class List::AxisReorderContainer<Detail::XAxis>;
template class List::AxisReorderContainer<Detail::YAxis>;

}  // namespace Vantor::GLX
