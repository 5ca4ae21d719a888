/*
 * Hands a modulation source over by drag and drop: one function wraps a group's parameter
 * component and a source key in a payload and starts the drag, the other recovers that payload
 * from the dragged object.
 */
#include "instrument/ui/ModulationDrag.h"

#include "audio/sampler/Group.h"
#include "framework/core/TypeIndex.h"
#include "framework/gui/library/StartDrag.h"

namespace Sampler {

void StartModulationDrag(const Group& group, Vantor::Key32 source, Vantor::GLX::Object& object) {
  const Vantor::Reference<Plexa::Control::DragSource> payload(
      new (Vantor::Heap{}) Plexa::Control::DragSource(group.GetParameters(), source));
  // Cursor 0 is no default here: it hides the pointer for the whole drag.
  Vantor::GLX::StartDrag(object, *payload, Vantor::System::kMouseCursorArrow, Vantor::System::kMouseCursorArrow);
}

Plexa::Control::DragSource* GetModulationSource(const Vantor::GLX::Object& dragged) {
  using Setter = Vantor::Data::Detail::Setter<Vantor::GLX::Detail::DragData>;
  const Vantor::GLX::Detail::DragData* data = Setter::Get(const_cast<Vantor::GLX::Object&>(dragged), Vantor::Key32());
  if (!data) return nullptr;
  const Vantor::Key32 type = data->GetValue().Get<0>();
  Vantor::Object& payload = *data->GetValue().Get<1>();
  // The type index stored beside the payload has to match before the object itself is asked;
  // failing either test gives null, so the downcast only ever sees a DragSource.
  if (type.GetValue() != Vantor::RunTimeTypeIndex<Plexa::Control::DragSource>::value) return nullptr;
  return payload.IsA<Plexa::Control::DragSource>() ? &static_cast<Plexa::Control::DragSource&>(payload) : nullptr;
}

}  // namespace Sampler
