#include "framework/core/Address.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/SplitPrivate.h"

// The divider search and the drag, one member per flag set (SplitPrivate.h
// has the table). "Along" is x for a horizontal split and y for a vertical
// one. With the panes running from the far end every length along the axis
// is measured from that end, so one walk serves both runs.
//
// Divider search, over the children oldest first:
//
//   child                      what happens
//   -------------------------  ------------------------------------------------------------
//   float or absolute          under the pointer: answer 1 at once, the pane memory kept
//   pane after the found one,  position += outer size; room += outer measured size
//   fit, or without the flag
//   resizable pane             room restarts at its outer measured size; its divider is its
//                              trailing edge, or its leading edge when it is the last inline
//                              child after a fit one; the first band holding the pointer wins
//
// Found: st_max leaves every later pane its room, capped by the pane's own
// style; answer 2 with the resize cursor. None: answer 0 with the arrow.

namespace Vantor::GLX {

namespace {

using Detail::LayoutData;
using Weak = Vantor::Detail::WeakReference<Core::Object>;

Key32 PaneKey() noexcept { return Split::kObjectType.GetKey(); }
Address PaneAddress() noexcept { return Address::Of<Weak>(PaneKey()); }

const LayoutData& RecordOf(const Core::Object& child) noexcept {
  return static_cast<const LayoutData&>(child.GetLayoutData());
}

bool IsInline(const Core::Object& child) noexcept { return (RecordOf(child).align_flags & 3u) == kPositioningInline; }

bool IsFit(const LayoutData& its) noexcept { return ((its.align_flags >> 2) & 3u) == kOrientationFit; }

template <bool kY>
float Along(const Point& point) noexcept {
  return kY ? point.y : point.x;
}

template <bool kY>
float Along(const Size& size) noexcept {
  return kY ? size.height : size.width;
}

bool Contains(const Core::Object& child, const Point& point) noexcept {
  const Point& at = child.GetPosition();
  const Size& size = child.GetSize();
  return point.x >= at.x && point.x < at.x + size.width && point.y >= at.y && point.y < at.y + size.height;
}

/// The margins before and after a pane along the run.
struct Margins {
  float lead, trail;
};

template <bool kY, bool kFarEnd>
Margins MarginsOf(const LayoutData& its) noexcept {
  const Margin& margin = its.cstyle->GetBlock().margin;
  const float near = kY ? margin.top : margin.left;
  const float far = kY ? margin.bottom : margin.right;
  return kFarEnd ? Margins{far, near} : Margins{near, far};
}

float Smaller(float value, float than) noexcept { return than < value ? than : value; }

/// What the walk has seen so far.
struct Walk {
  float position = 0;
  float room = 0;
  bool fitSeen = false;
  bool overOverlay = false;
  Reference<Core::Object, false> found;
};

/// One child of the divider search.
template <bool kY, bool kFarEnd>
void Visit(Walk& walk, Core::Object& child, const Point& local, float pointer) {
  if (walk.overOverlay) return;
  if (!IsInline(child)) {
    walk.overOverlay = Contains(child, local);
    return;
  }
  Detail::BringUpToDate(child);
  const LayoutData& its = RecordOf(child);
  const Margins margins = MarginsOf<kY, kFarEnd>(its);
  const float outer = margins.lead + margins.trail;
  const float size = Along<kY>(child.GetSize());
  const float measured = Along<kY>(its.measured_size);
  const bool fit = IsFit(its);
  walk.fitSeen = walk.fitSeen || fit;
  const bool resizable = !fit && GetFlag(static_cast<Object&>(child), Split::Private::kResizeAxis[kY], false);
  if (walk.found.Get() || !resizable) {
    walk.position += outer + size;
    walk.room += outer + measured;
    return;
  }
  walk.room = outer + measured;
  const bool leading = Split::Private::IsLastInline(child) && walk.fitSeen;
  const float edge = leading ? walk.position + margins.lead : walk.position + margins.lead + size;
  constexpr float kBand = Split::Private::kBand;
  if (edge - kBand <= pointer && pointer < edge + kBand) {
    walk.found = &child;
    Split::Private::st_dir = leading != kFarEnd ? -1.0f : 1.0f;
  }
  walk.position += outer + size;
}

}  // namespace

float Split::Private::st_initsize = 0;
float Split::Private::st_max = 0;
float Split::Private::st_dir = 1;
int Split::Private::st_idx = -1;

template <bool kY, bool kFarEnd>
Core::Return Split::Private::OnMouseOver(Split& split) {
  const Point local = GetMousePosition(split);
  const float extent = Along<kY>(split.GetSize());
  const float pointer = kFarEnd ? extent - Along<kY>(local) : Along<kY>(local);
  Walk walk;
  Core::Object::Internal::ForEachChild(split,
                                       [&](Core::Object& child) { Visit<kY, kFarEnd>(walk, child, local, pointer); });
  if (walk.overOverlay) return Core::kReturnTake;
  if (!walk.found.Get()) {
    Forget(split);
    split.SetMouseCursor(System::kMouseCursorArrow);
    return Core::kReturnChildren;
  }
  auto& pane = static_cast<Object&>(*walk.found);
  Detail::BringUpToDate(pane);
  // The pane's style without its modifiers: the size a drag gave must not
  // cap the next one.
  const Detail::CStyle& own = Detail::CompiledStyleOf(pane.GetAppliedStyle());
  Remember(split, pane);
  st_initsize = Along<kY>(pane.GetSize());
  const float measured = Along<kY>(pane.GetLayoutData().measured_size);
  st_max = Smaller(measured - walk.room + extent, Along<kY>(own.GetBlock().maximum));
  split.SetMouseCursor(kY ? System::kMouseCursorResizeTopBottom : System::kMouseCursorResizeLeftRight);
  return Core::kReturnTakeAlone;
}

template <bool kY>
void Split::Private::OnMouseDrag(Split& split, const Point& offset) {
  Core::Object& remembered = GetPane(split);
  if (IsNull(remembered)) return;
  auto& pane = static_cast<Object&>(remembered);
  const Reference<Object, false> held(&pane);
  // The offset comes in window units; the pane's size is in the split's.
  float size = st_initsize + st_dir * Along<kY>(GetMouseDrag(split, offset));
  pane.ClearMod(PaneKey());
  Detail::BringUpToDate(pane);
  const float natural = Along<kY>(pane.GetLayoutData().measured_size);
  if (size < natural) size = natural;
  // Last, so a room smaller than the natural size wins.
  if (size > st_max) size = st_max;
  const Size minimum = kY ? Size{0, size} : Size{size, 0};
  const Size maximum = kY ? Size{kLarge.width, size} : Size{size, kLarge.height};
  SetBounds(pane, PaneKey(), minimum, maximum);
  split.Realign();
}

const Split::Private::OverFn* const Split::Private::kMouseOverFns =
    Vantor::Detail::TBinder<Split::Private::OnMouseOverBinder, 2>::kFunctions;
const Split::Private::DragFn* const Split::Private::kMouseDragFns =
    Vantor::Detail::TBinder<Split::Private::OnMouseDragBinder, 1>::kFunctions;

bool Split::Private::IsLastInline(const Core::Object& object) {
  for (const Core::Object* sibling = object.GetPrevious(); sibling; sibling = sibling->GetPrevious())
    if (IsInline(*sibling)) return false;
  return true;
}

Core::Object& Split::Private::GetPane(Split& split) {
  Vantor::Object* found = nullptr;
  split.OnQueryObject(PaneAddress(), found);
  // Only Remember files under this address, so the type is known.
  return found ? **static_cast<Weak*>(found) : *Vantor::Detail::NullInstance<Core::Object>::instance;
}

void Split::Private::Remember(Split& split, Core::Object& pane) {
  Reference<Vantor::Object> entry(new (Vantor::Heap{}) Weak(pane));
  split.OnStoreObject(PaneAddress(), entry);
}

void Split::Private::Forget(Split& split) { split.OnRemoveObject(PaneAddress()); }

}  // namespace Vantor::GLX
