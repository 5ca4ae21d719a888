#include "framework/gui/library/Exchange.h"

#include "framework/core/Address.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/ExchangeCompletion.h"
#include "framework/gui/library/Multi.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ObjectRefObject.h"
#include "framework/gui/library/PlayList.h"
#include "framework/gui/library/Snapshot.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/TransferFunctions.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <algorithm>
#include <cmath>

namespace Vantor::GLX::Detail {

unsigned int g_setcontentid = 0;

namespace {

/// The longest slide, in units; it takes kSlideUnitsPerSecond⁻¹ × 192 s.
constexpr float kMaxSlide = 192;
constexpr float kSlideUnitsPerSecond = 768;
/// How far the old content drifts, as a share of the slide.
constexpr float kDriftShare = 0.125f;

Point Shifted(Point point, unsigned int axis, float by) noexcept {
  (axis ? point.y : point.x) += by;
  return point;
}

/// A snapshot of source, placed absolutely over the container's whole box, as its newest child.
Object& AddSnapshot(Object& container, Object& source) {
  Object& snapshot = CreateSnapshot(source, false);
  snapshot.SetAlignment(kPositioningAbsolute, kOrientationFit, kOrientationFit);
  snapshot.SetParent(container);
  return snapshot;
}

/// Hidden under its snapshot: opacity 0, never through a texture.
void Hide(Object& child) {
  const CStyle& mod = child.SearchMod(Key32());
  if (mod.GetBlock().opacity == 0) return;
  child.SetMod(Key32(), CStyle::Create(mod, mod.GetBlock().scale, 0, CStyle::kRenderFalse));
}

}  // namespace

template <class Axis>
void Exchange(Object& container, Object& oldChild, Object& newChild, bool forward) {
  constexpr unsigned int axis = Axis::kAxis;
  const Reference<Object> heldOld(oldChild);
  const Reference<Object> heldNew(newChild);
  Core::Object::Internal::Refresh(container);
  const float d = std::rint(std::min(OnAxis(container.GetSize(), axis) * 0.5f, kMaxSlide));
  const float t = d / kSlideUnitsPerSecond;
  const float a = std::rint(d * kDriftShare);

  Object& outgoing = AddSnapshot(container, oldChild);
  outgoing.SetPosition(oldChild.GetPosition());
  outgoing.SetSize(oldChild.GetSize());
  Animation& outMove = CreateMove(outgoing, t, Shifted(oldChild.GetPosition(), axis, forward ? -a : a), kEaseOut);
  Animation& outFade = CreateFade(outgoing, Key32(), 1, 0, t, kLinear);

  RemoveFromParent(oldChild);

  newChild.SetAlignment(kPositioningFloat, kOrientationFit, kOrientationFit);
  newChild.Realign();
  newChild.SetParent(container);
  Core::Object::Internal::Refresh(container);
  container.Realign();
  Core::Object::Internal::Refresh(container);

  Object& incoming = AddSnapshot(container, newChild);
  Hide(newChild);
  incoming.SetPosition(Shifted(newChild.GetPosition(), axis, forward ? d : -d));
  Animation& inMove = CreateMove(incoming, t, newChild.GetPosition(), kEaseOut);
  Animation& inFade = CreateFade(incoming, Key32(), 0, 1, t, kEaseIn);

  Multi& together = *new (Vantor::Heap{}) Multi();
  for (Animation* scene : {&outMove, &outFade, &inMove, &inFade}) together.AddScene(*scene);
  PlayList& list = *new (Vantor::Heap{}) PlayList();
  list.AddScene(together);
  list.AddScene(CreateCallback(ExchangeCompletion(outgoing, incoming, newChild)));

  Reference<Vantor::Object> record(new (Vantor::Heap{}) ObjectRefObject<true>(newChild));
  container.OnStoreObject(Address::Of<ObjectRefObject<true>>(Key32()), record);
  Play(container, Key32(++g_setcontentid), list);
}

template void Exchange<XAxis>(Object&, Object&, Object&, bool);
template void Exchange<YAxis>(Object&, Object&, Object&, bool);

namespace {

/// Where an object stands: its parent and its neighbours in drawing order.
struct Slot {
  Core::Object* parent;
  Core::Object* older;
  Core::Object* newer;
};

Slot SlotOf(Core::Object& object) noexcept {
  Core::Object& parent = object.GetParent();
  if (IsNull(parent)) return {nullptr, nullptr, nullptr};
  return {&parent, object.GetNext(), object.GetPrevious()};
}

void Place(Core::Object& object, const Slot& slot) {
  if (slot.older) return object.InsertAfter(*slot.older);
  if (slot.newer) return object.InsertBefore(*slot.newer);
  if (slot.parent) return object.SetParent(*slot.parent);
  object.Detach();
}

}  // namespace

void Swap(Core::Object& a, Core::Object& b) {
  if (&a == &b) return;
  const Reference<Core::Object> heldA(a);
  const Reference<Core::Object> heldB(b);
  const Slot slotA = SlotOf(a);
  const Slot slotB = SlotOf(b);
  // Neighbours trade places by one move: each slot names the other object.
  if (slotB.older == &a) return a.InsertAfter(b);
  if (slotA.older == &b) return b.InsertAfter(a);
  Place(b, slotA);
  Place(a, slotB);
}

}  // namespace Vantor::GLX::Detail
