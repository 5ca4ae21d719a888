/*
 * Swaps a container's content in one of two ways: a container whose recorded child is still in
 * place hands both objects to the animated exchange, and any other has the new child placed,
 * parented and recorded directly.
 */
#include "framework/gui/widgets/SetContent.h"

#include "framework/core/Address.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/Exchange.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/ObjectRefObject.h"

namespace Vantor::GLX::Detail {

namespace {

/// The recorded content child while it is still the container's child.
Object* RecordedChild(Object& container) {
  ObjectRefObject<true>* record = Data::Detail::Setter<ObjectRefObject<true>>::Get(container, Key32());
  // A recorded object that has since moved to another parent counts as no content, so the next
  // call places its child directly instead of exchanging against an object that is elsewhere.
  if (!record || &record->Get().GetParent() != &container) return nullptr;
  return &record->Get();
}

}  // namespace

void SetContent(Object& container, Object& child, bool forward) {
  if (Object* recorded = RecordedChild(container)) {
    if (container.GetLayoutData().layout_flags & kFlowY) return Exchange<YAxis>(container, *recorded, child, forward);
    return Exchange<XAxis>(container, *recorded, child, forward);
  }
  child.SetAlignment(kPositioningFloat, kOrientationFit, kOrientationFit);
  child.SetParent(container);
  Reference<Vantor::Object> record(new (Vantor::Heap{}) ObjectRefObject<true>(child));
  // RecordedChild looks up this same type and empty key; change both together.
  container.OnStoreObject(Address::Of<ObjectRefObject<true>>(Key32()), record);
}

}  // namespace Vantor::GLX::Detail
