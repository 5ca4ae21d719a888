#include "framework/gui/widgets/Split.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/widgets/SplitPrivate.h"

namespace Vantor::GLX {

namespace {

Key32 PaneKey() noexcept { return Split::kObjectType.GetKey(); }

bool IsNullStyle(const Detail::CStyle& style) noexcept {
  return &style == Vantor::Detail::NullInstance<Detail::CStyle>::instance;
}

/// The split's axis: 0 horizontal, 1 vertical.
unsigned int AxisOf(const Object& split) noexcept { return split.GetLayoutData().layout_flags & kFlowY; }

/// child's place among the children of parent, oldest first; -1 when it is not one.
int IndexOf(const Core::Object& parent, const Core::Object& child) noexcept {
  int index = 0;
  for (const Core::Object* at = parent.GetLast(); at; at = at->GetPrevious(), ++index)
    if (at == &child) return index;
  return -1;
}

}  // namespace

void Split::SetSplitSize(Object& pane, float size) {
  Size minimum{0, 0};
  Detail::OnAxis(minimum, AxisOf(*this)) = size;
  SetBounds(pane, PaneKey(), minimum, kLarge);
}

float Split::GetSplitSize(const Object& pane) const {
  const Detail::CStyle& modifier = pane.SearchMod(PaneKey());
  // Without a modifier the pane's own style says how small it may be.
  const Detail::CStyle& sized = IsNullStyle(modifier) ? Detail::CompiledStyleOf(pane.GetAppliedStyle()) : modifier;
  return Detail::OnAxis(sized.GetBlock().minimum, AxisOf(*this));
}

void Split::ClearSplitSize(Object& pane) { pane.ClearMod(PaneKey()); }

Core::Return Split::OnMouseOver(Core::MouseOver reason, unsigned char) {
  if (reason > Core::kMouseOverPress) return Core::kReturnTake;
  return Private::kMouseOverFns[GetLayoutData().layout_flags & 3u](*this);
}

Core::Return Split::OnMouseClick(unsigned char buttons) {
  Core::Object& pane = Private::GetPane(*this);
  if ((buttons & 1u) != 0 || IsNull(pane)) {
    Private::st_idx = -1;
    return Object::OnMouseClick(buttons);
  }
  Private::st_idx = IndexOf(*this, pane);
  Detail::BeginTransaction(*this, static_cast<unsigned int>(Private::st_idx));
  return Core::kMouseCaptureDrag;
}

void Split::OnMouseDrag(const Point& offset) {
  // A press the split passed on may still have been captured by whoever took
  // its MouseDown: that drag is theirs, and must not move a hovered divider.
  if (!IsDragging()) return Object::OnMouseDrag(offset);
  Private::kMouseDragFns[GetLayoutData().layout_flags & 1u](*this, offset);
  Detail::PerformTransaction(*this, static_cast<unsigned int>(Private::st_idx));
}

void Split::OnMouseRelease() {
  const Vantor::Detail::WeakReference<Core::Object> self(this);
  if (IsDragging())
    Detail::EndTransaction(*this, false);
  else
    Object::OnMouseRelease();
  // A handler of the end may have let the split go.
  if (IsNull(*self)) return;
  Private::Forget(*this);
}

bool Split::IsDragging() {
  const auto* state = Data::Detail::Setter<Detail::TransactionState>::Get(*this, Key32());
  return state && state->state == Detail::TransactionState::kOpen;
}

}  // namespace Vantor::GLX
